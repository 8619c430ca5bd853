// A built atlas as a file of the cache, and back. The layout, in this machine's byte order:
//
//   magic "TSLATLAS"   8 bytes
//   format             u32   atlas_cache_format
//   zero               u32
//   key size           u64
//   body size          u64
//   checksum           u64   content_hash of everything after the header (key, then body)
//   key                the atlas's key, compared whole: a file found under a colliding name misses
//   body               width i32, height i32, uv scale 2 x f32,
//                      custom rectangle count u64, then x u16, y u16 each,
//                      font count u64, then per font: size, ascent, descent f32, surface i32,
//                        first entry i32, entry count i32, set up u8,
//                        glyph count u64 and the glyphs as ImGui holds them,
//                      pixel count u64 and the alpha pixels, row by row.
#pragma once

#include <tessel_ui_testing/atlas_snapshot.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tessel_ui::testing {

std::string encode_atlas_file(std::string_view key, const AtlasSnapshot& snapshot);

// Nothing when the file is short, damaged, of another format or of another key.
std::optional<AtlasSnapshot> decode_atlas_file(std::string_view file, std::string_view key);

}  // namespace tessel_ui::testing

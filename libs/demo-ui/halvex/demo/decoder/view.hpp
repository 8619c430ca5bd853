// The demo's decoder page for pasted bytes: a strip with the verdict, its tone and the byte count,
// and below it the header fields in a scroll area. Rebuilt from the decoder id and the bytes every
// frame; keeps no state.
#pragma once

#include <halvex/demo/decoder/readers.hpp>
#include <halvex/demo/decoder/rows.hpp>

#include <tessel_ui/ui.hpp>

#include <string_view>

namespace halvex::demo::decode {

// The strip's inner margins and the header line's sizes, in points.
struct StripMetrics {
    float margin_left = 12;
    float margin_right = 8;
    float margin_y = 4;
    float min_content_height = 28;
    float glyph_size = 14;
    float glyph_gap = 8;
    float text_size = 12;
    float caption_gap = 4;
    float wrap_from_width = 480;  // narrower panes keep the header line on one row
};
inline constexpr StripMetrics strip_metrics{};

// The strip for `rows` (verdict first) of `byte_count` pasted bytes, across the available width.
void verdict_strip(tessel_ui::Ui& ui, const Rows& rows, std::size_t byte_count);

// The whole page: decodes the bytes and draws the strip and the header fields.
void decode_frame(tessel_ui::Ui& ui, std::string_view decoder_id, Bytes bytes);

}  // namespace halvex::demo::decode

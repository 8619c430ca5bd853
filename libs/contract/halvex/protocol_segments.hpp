// The segments of a connection dialog's protocol row (tessel_ui/form/protocol_row.hpp), made from
// the protocols' one table (protocol_kind.hpp): every dialog offers the same protocols under the same
// names and glyphs, and says only which of them may be picked.
#pragma once

#include <halvex/protocol_kind.hpp>

#include <array>
#include <cstdint>
#include <functional>

namespace tessel_ui::form {
struct ProtocolSegment;
}  // namespace tessel_ui::form

namespace halvex {

// Whether each segment shows its protocol's glyph before the name.
enum class SegmentGlyph : std::uint8_t { Shown, Hidden };

using ProtocolSegments = std::array<tessel_ui::form::ProtocolSegment, protocol_kind_count>;

// One segment per protocol in the registry's order: the protocol's name, its glyph when `glyph` is
// Shown, its kind, and whether `enabled` lets it be picked. A caller includes the row's header to
// use the result.
ProtocolSegments protocol_segments(SegmentGlyph glyph, const std::function<bool(ProtocolKind)>& enabled);

}  // namespace halvex

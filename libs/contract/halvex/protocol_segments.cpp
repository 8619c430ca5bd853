/*
 * Builds the protocol row from the protocol table, asking the caller's predicate once per kind.
 */
#include <halvex/protocol_segments.hpp>

#include <tessel_ui/form/protocol_row.hpp>

#include <utility>

namespace halvex {

// An empty `enabled` throws std::bad_function_call.
ProtocolSegments protocol_segments(SegmentGlyph glyph, const std::function<bool(ProtocolKind)>& enabled) {
    ProtocolSegments segments;
    for (std::size_t i = 0; i < protocol_kind_count; ++i) {
        // Segment index and enum value are the same number: segment 1 is OPC UA.
        const auto kind = ProtocolKind(i);
        const ProtocolInfo& info = protocol_info(kind);
        segments[i] = {.label = info.name,
                       .glyph = glyph == SegmentGlyph::Shown ? info.glyph : Glyph{},
                       .kind = std::to_underlying(kind),
                       .enabled = enabled(kind)};
    }
    return segments;
}

}  // namespace halvex

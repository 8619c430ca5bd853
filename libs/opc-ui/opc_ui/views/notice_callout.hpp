// The notice panel of the node views (why a node cannot be written, what a call needs) and the
// styled paragraph inside it, which the OPC UA dialogs lay out too.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::views {

enum class SegmentStyle : std::uint8_t { Body = 0, Code = 1, MutedCode = 2, Emphasis = 3 };

// One styled piece of a paragraph.
struct TextSegment {
    SegmentStyle style = SegmentStyle::Body;
    std::string text;
    friend bool operator==(const TextSegment&, const TextSegment&) = default;
};

// Body text proportional at 12, code and muted code monospace at 11.5, emphasis "inter-medium" at
// 12 in the code colour; wrapped at the available width, without a row limit.
tessel_ui::TextJob segments_job(std::span<const TextSegment> segments, tessel_ui::Colour body, tessel_ui::Colour code,
                                tessel_ui::Colour muted);

// A panel in the raised-surface colour (radius 6; 10 px inside left and right, 8 above and below;
// 12 px outside left and right, 4 above and 10 below) with the glyph in a 14 x 18 cell, 8 px
// before the paragraph. The panel is recorded as "notice-callout".
void notice_callout(tessel_ui::Ui& ui, std::string_view icon, std::span<const TextSegment> segments);

}  // namespace opc_ui::views

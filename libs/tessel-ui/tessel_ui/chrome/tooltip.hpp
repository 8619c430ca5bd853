// The library's one tooltip: a short text (and an optional hint such as a keyboard shortcut) next
// to the widget the pointer rests on, on a preferred side with one alternative.
#pragma once

#include <tessel_ui/placement.hpp>
#include <tessel_ui/response.hpp>

#include <limits>
#include <optional>
#include <string_view>

namespace tessel_ui::chrome {

struct TooltipPlacement {
    Placement align;       // preferred place
    Placement fallback;    // used when the preferred place does not fit on the screen
    float gap = 0;         // between the widget and the tooltip
    float max_width = std::numeric_limits<float>::infinity();

    // Below the widget, centred (above when there is no room); gap 14.
    static constexpr TooltipPlacement below() {
        return {{Side::Below, Anchor::Centre}, {Side::Above, Anchor::Centre}, 14,
                std::numeric_limits<float>::infinity()};
    }
    // Right of the widget, centred (left when there is no room); gap 16.
    static constexpr TooltipPlacement right() {
        return {{Side::Right, Anchor::Centre}, {Side::Left, Anchor::Centre}, 16,
                std::numeric_limits<float>::infinity()};
    }
    // Above the widget, centred (below when there is no room); gap 10, at most 430 wide.
    static constexpr TooltipPlacement above() {
        return {{Side::Above, Anchor::Centre}, {Side::Below, Anchor::Centre}, 10, 430};
    }
};

// Shows `text` as the tooltip of the widget once the pointer has rested on it long enough (one
// tooltip per frame, none while a pointer button is held) and returns the response unchanged. An
// empty text shows nothing.
Response tooltip(const Response& response, std::string_view text, const TooltipPlacement& placement,
                 std::optional<std::string_view> hint = std::nullopt);

}  // namespace tessel_ui::chrome

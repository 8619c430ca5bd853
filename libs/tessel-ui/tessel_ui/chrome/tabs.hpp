// The row of open views across the top of the central page: one tab per view, clicked, closed and
// dragged to a new place, with an overflow button that lists every tab once they no longer fit. The
// strip keeps no list of its own; what it remembers between frames sits in the widget memory.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tessel_ui::chrome::tabs {

enum class BadgeKind : std::uint8_t { Outlined, Filled, None };  // Filled: in the accent colour
enum class TabDot : std::uint8_t { Secondary, Warn, None };       // the dot's colour, or no dot

struct Tab {
    std::string icon;             // one "icons" glyph: the kind of view
    std::string title;
    std::string subtitle;
    std::uint64_t id = 0;         // stable identity, unique in the strip: the tab's widget ids, and
                                  // how the strip notices that another tab became active
    std::uint64_t badge_value = 0;  // the badge shows badge_value + 1
    BadgeKind badge_kind = BadgeKind::None;
    Colour colour;                // marker square and active underline
    TabDot dot = TabDot::None;
};

struct Trailing {
    float width = 0;
    std::function<void(Ui&)> body;  // drawn into the rect of that width right of the tabs
};

struct TabStrip {
    std::span<const Tab> tabs;
    std::optional<std::size_t> active;
    float max_tab_width = 300;
    bool overflow_on_demand = true;   // false: the overflow button is always shown
    bool reorder = true;
    std::function<std::string(std::size_t)> tooltip;  // empty: title, a line break and the subtitle
    std::optional<Trailing> trailing;
};

struct TabsOutput {
    std::optional<std::size_t> clicked;
    std::optional<std::size_t> closed;
    std::optional<std::pair<std::size_t, std::size_t>> moved;  // (from, to)
    std::vector<Response> responses;  // of every tab, in tab order
};

// What a tab drag carries while it runs. ImGui's drag-and-drop payload of type `drag_payload_type`
// holds the tab's id; this record, with the title and the tab's place, sits beside it in the widget
// memory.
struct TabDrag {
    std::string title;
    std::size_t index = 0;
};
inline constexpr const char* drag_payload_type = "TESSEL_TAB";

// The tab drag in progress, if any.
std::optional<TabDrag> current_drag(Context& ctx);

// The width of one tab: its fixed parts, the subtitle and the title, at most `max_tab_width`.
float tab_width(Fonts& fonts, const Tab& tab, float max_tab_width);

// Draws the strip 36 points high across the available width and reports what happened.
TabsOutput show(Ui& ui, const TabStrip& strip);

// The body of the overflow menu: the caption "Open tabs" and one row per tab; a chosen row's index
// is written into `selected`.
void open_tabs_menu(Ui& ui, std::span<const Tab> tabs, std::optional<std::size_t> active,
                    std::optional<std::size_t>& selected);

}  // namespace tessel_ui::chrome::tabs

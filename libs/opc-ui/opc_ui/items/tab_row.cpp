/*
 * Measures the four tabs and both labelled buttons, picks one of three layouts for the width at
 * hand and then draws the row in it. In the compact layout the menu also takes in the tabs and the
 * buttons, and both routes write into the same TabRowChoice, which starts empty on each call.
 * Nothing is carried out here: the caller reads the choice and acts on it.
 */
#include <opc_ui/items/workspace.hpp>

#include <opc_ui/live/text.hpp>
#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/views/frames.hpp>

#include <hvx_core/utf8.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/icon_button.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace opc_ui::items {
namespace {

using tessel_ui::Rect;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;

constexpr float row_height = 38;
constexpr float tab_height = 28;
constexpr float menu_button_side = 28;
constexpr float labelled_slack = 62;  // the menu button and the gaps around the buttons
constexpr float icon_slack = 118;     // the menu button and two icon buttons with their gaps
constexpr float tab_icon_width = 20;  // the glyph and the gap after it

struct TabEntry {
    std::string_view icon;
    std::string_view label;
    ItemsPane pane;
};

// This order is that of the tabs in the row and of their entries in the compact menu. The recorded
// ids come from the enum's number instead, so reordering the entries does not change them.
constexpr std::array<TabEntry, 4> tab_entries{{
    {icons::panels_top_bottom, "Items", ItemsPane::Items},
    {icons::line_chart, "Chart", ItemsPane::Chart},
    {icons::activity, "Publishing", ItemsPane::Publishing},
    {icons::arrow_left_right, "Trace", ItemsPane::Trace},
}};

// Wraps a tab as the trace view's filter item so that trace::item_label_width can measure it. Both
// the choice of the mode and the drawing go through here, which keeps the two widths in step.
trace::FilterItem filter_item(const TabEntry& tab) {
    trace::FilterItem item;
    item.icon = std::string(tab.icon);
    item.label = std::string(tab.label);
    return item;
}

// Serves for measuring as well as drawing: the labelled widths that decide the mode come from the
// same spec as the button drawn later.
widgets::ButtonSpec row_button(std::string_view icon, std::string_view label, bool icon_only) {
    widgets::ButtonSpec spec;
    spec.icon = icon;
    spec.label = label;
    spec.kind = widgets::ButtonKind::Quiet;
    spec.icon_only = icon_only;
    return spec;
}

// The chosen tab is a raised card; the others are plain text, strong while hovered.
void paint_tab(Ui& ui, const Rect& rect, const TabEntry& tab, const trace::ItemLayout& layout, bool chosen, bool hovered,
               float inset) {
    const tessel_ui::Painter p = ui.painter();
    const auto& c = ui.colours();
    // The shadow is painted first and one pixel lower, so the card drawn over it leaves only its
    // lower edge showing.
    if (chosen) {
        const std::uint8_t shadow = c.dark ? 0x40 : 0x1E;
        p.rect_filled(rect.translate({0, 1}), tessel_ui::Rounding(4), tessel_ui::Colour{0, 0, 0, shadow});
        p.rect(rect, tessel_ui::Rounding(4), c.panel, tessel_ui::Stroke{1, c.border});
    }
    const tessel_ui::Colour colour = chosen || hovered ? c.text : c.text_secondary;
    const float mid = rect.centre().y;
    // The 7 px are half of the 14 px glyph, as the position is its centre. With an inset of 10 the
    // glyph spans 10 to 24 and the label starts at 30.
    const float glyph_x = rect.min.x + inset + 7;
    p.glyph({glyph_x, mid}, tessel_ui::FontId{14, tessel_ui::FontFamily::Icons}, tab.icon, colour);
    // A label laid out without width is skipped, which leaves the glyph alone.
    if (layout.label->size.x > 0)
        p.galley_in({rect.min.x + inset + tab_icon_width, std::round(mid - layout.label->size.y / 2)}, *layout.label, colour);
}

// Returns the pane clicked this frame, if any. A click on the tab already shown is reported like
// the others.
std::optional<ItemsPane> tabs(Ui& row, const TabRowInput& in, bool compact) {
    std::optional<ItemsPane> clicked;
    for (const TabEntry& tab : tab_entries) {
        const trace::ItemLayout layout = trace::item_label_width(row, filter_item(tab), compact, row.colours());
        const auto id = fmt::format("items-tab-{}", static_cast<int>(tab.pane));
        const tessel_ui::Response r = row.allocate({layout.width, tab_height}, tessel_ui::Sense::Click, id);
        if (r.visible) paint_tab(row, r.rect, tab, layout, tab.pane == in.shown, r.hovered, compact ? 8 : 10);
        if (r.clicked_or_activated()) clicked = tab.pane;
    }
    return clicked;
}

bool menu_row(Ui& menu, std::string_view icon, std::string_view label) {
    return tessel_ui::popup::chosen(widgets::menu_item(menu, icon, label, std::nullopt, false, true, 2));
}

// Outside the compact mode the row itself has labelled tabs and both buttons, so the menu leaves
// them out.
void menu_body(Ui& menu, const TabRowInput& in, const WatchButton& watch, RowMode mode, TabRowChoice& out) {
    if (mode == RowMode::Compact) {
        for (const TabEntry& tab : tab_entries)
            if (menu_row(menu, tab.icon, tab.label)) out.tab = tab.pane;
        widgets::separator(menu);
        if (menu_row(menu, icons::plus, "Add items")) out.add_items = true;
        if (menu_row(menu, watch.icon, watch.text)) out.watch = true;
        widgets::separator(menu);
    }
    // The wording follows the current state, but both entries raise the same flag: it asks for a
    // change of state and does not say in which direction.
    if (in.publishing ? menu_row(menu, icons::pause, "Pause publishing") : menu_row(menu, icons::play, "Resume publishing"))
        out.toggle_publishing = true;
    // Offered only when there is a watch path. Without one the watch button already reads "Save as
    // watch list", and a second entry would say the same.
    if (in.watch_path->has_value() && menu_row(menu, icons::save, "Save as new watch list...")) out.save_new_watch_list = true;
    if (menu_row(menu, icons::folder_open, "Open watch list...")) out.open_watch_list = true;
    if (menu_row(menu, icons::copy, "Copy endpoint URL")) out.copy_endpoint = true;
}

}  // namespace

// An exact fit counts as fitting. With tabs of 360 and buttons of 100 and 130, labels need 360 +
// 230 + 62 = 652 px and icon buttons 360 + 118 = 478 px; anything narrower is compact. A long
// watch-list file name widens its button and so brings the icon buttons on sooner.
RowMode row_mode(float available, float tabs, float add_button, float watch_button) {
    if (tabs + add_button + watch_button + labelled_slack <= available) return RowMode::Labelled;
    if (tabs + icon_slack <= available) return RowMode::IconButtons;
    return RowMode::Compact;
}

WatchButton watch_button(const std::optional<std::string>& watch_path) {
    if (!watch_path) return {icons::save, "Save as watch list"};
    std::string name = live::path_file_name(*watch_path);
    // The validity check is finished before the name is moved from, and the move happens only when
    // the name is the one returned.
    return {icons::file_json, hvx_core::utf8::valid(name) ? std::move(name) : *watch_path};
}

TabRowChoice tab_row(Ui& ui, const TabRowInput& in) {
    const WatchButton watch = watch_button(*in.watch_path);
    // The full widths are measured whatever layout was drawn last, so the mode depends on the
    // width and the labels alone and cannot flip back and forth between frames.
    float full_tabs = 0;
    for (const TabEntry& tab : tab_entries) full_tabs += trace::item_label_width(ui, filter_item(tab), false, ui.colours()).width;
    const float add_width = widgets::button_width(ui, row_button(icons::plus, "Add items", false));
    const float watch_width = widgets::button_width(ui, row_button(watch.icon, watch.text, false));
    const RowMode mode = row_mode(ui.available_width(), full_tabs, add_width, watch_width);

    TabRowChoice out;
    views::ruled_strip(ui, row_height, 8, 8, [&](Ui& area) {
        area.add_space(std::floor((area.max_rect().height() - tab_height) / 2));
        area.horizontal([&](Ui& row) {
            row.set_spacing({2, 0});
            // Has to come before the menu: this assignment replaces the whole value and would wipe
            // out a pane chosen there.
            out.tab = tabs(row, in, mode == RowMode::Compact);
            row.right_to_left([&](Ui& end) {
                end.set_spacing({6, 0});
                const tessel_ui::Response more =
                    widgets::icon_button(end, icons::more_horizontal, "More subscription actions", menu_button_side);
                tessel_ui::popup::menu_below(
                    end, more, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(end.colours()),
                    [&](Ui& menu) { menu_body(menu, in, watch, mode, out); }, tessel_ui::Anchor::End);
                // Leaves only this callback; the strip and the choice made so far are still
                // completed. The buttons' actions are in the menu in this mode.
                if (mode == RowMode::Compact) return;
                const bool icon_only = mode == RowMode::IconButtons;
                // The layout runs leftwards from the edge, so the watch button ends up next to the
                // menu button and "Add items" to the left of it.
                if (widgets::button(end, row_button(watch.icon, watch.text, icon_only)).clicked_or_activated()) out.watch = true;
                if (widgets::button(end, row_button(icons::plus, "Add items", icon_only)).clicked_or_activated())
                    out.add_items = true;
            });
        });
    });
    return out;
}

}  // namespace opc_ui::items

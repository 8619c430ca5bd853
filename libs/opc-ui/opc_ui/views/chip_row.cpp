/*
 * Lays out and draws a centred row of buttons and collects the actions of those pressed. chip_row
 * builds the specs and measures all widths first, since the left edge of the first chip depends on
 * the total; chip_lefts turns the widths into positions and chip draws each button in its own
 * rectangle.
 */
#include <opc_ui/views/chip_row.hpp>

#include <opc_ui/views/frames.hpp>

#include <cmath>
#include <numeric>
#include <utility>

namespace opc_ui::views {
namespace {

namespace widgets = tessel_ui::widgets;

widgets::ButtonSpec chip_spec(const Chip& c) {
    widgets::ButtonSpec spec;
    if (c.icon) spec.icon = *c.icon;
    spec.label = c.label;
    spec.icon_size = 13;
    spec.kind = c.primary ? widgets::ButtonKind::Primary : widgets::ButtonKind::Default;
    return spec;
}

}  // namespace

std::vector<float> chip_lefts(std::span<const float> widths, float centre_x) {
    std::vector<float> lefts;
    // An empty list has to leave here, as size() - 1 would wrap around to a huge gap count.
    if (widths.empty()) return lefts;
    // Widths of 60 and 80 with one gap make 148; centred on 200, the chips start at 126 and 194.
    const float total = std::accumulate(widths.begin(), widths.end(), 0.0f) + chip_gap * float(widths.size() - 1);
    float x = centre_x - total / 2;
    for (const float w : widths) {
        lefts.push_back(x);
        x += w + chip_gap;
    }
    return lefts;
}

tessel_ui::Response chip(tessel_ui::Ui& ui, const widgets::ButtonSpec& button, const tessel_ui::Rect& rect) {
    tessel_ui::Response out;
    tessel_ui::Rect used;
    ui.child(rect, [&](tessel_ui::Ui& inner) {
        out = widgets::button(inner, button);
        used = inner.min_rect();
    });
    // The parent advances by the size the button really used, rounded by to_32nds, not by the size
    // of the rectangle offered.
    ui.advance({to_32nds(used.width()), to_32nds(used.height())});
    return out;
}

void chip_row(tessel_ui::Ui& ui, std::vector<Chip> chips, std::vector<action::UiAction>& actions, float centre_x, float top_y) {
    std::vector<widgets::ButtonSpec> specs;
    std::vector<float> widths;
    for (const Chip& c : chips) {
        specs.push_back(chip_spec(c));
        widths.push_back(widgets::button_width(ui, specs.back()));
    }
    const std::vector<float> lefts = chip_lefts(widths, centre_x);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const tessel_ui::Rect rect{{lefts[i], top_y + chip_top}, {lefts[i] + widths[i], top_y + chip_top + chip_height}};
        // The chips were passed by value, so the action can be moved out; each index is visited
        // once.
        if (chip(ui, specs[i], rect).clicked_or_activated()) actions.push_back(std::move(chips[i].action));
    }
}

}  // namespace opc_ui::views

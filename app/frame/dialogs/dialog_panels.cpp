#include "frame/dialogs/dialog_panels.hpp"

#include "frame/menus.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/checkbox.hpp>
#include <tessel_ui/widgets/menu_item.hpp>

#include <algorithm>
#include <vector>

namespace halvex::frame {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;

namespace {

tessel_ui::Response label(Ui& row, std::string_view text, Colour colour) {
    const auto galley = row.fonts().layout(TextJob::simple(text, FontId::proportional(12), colour));
    const auto r = row.allocate(galley->size, tessel_ui::Sense::Hover);
    row.painter().galley_in(r.rect.min, *galley, colour);
    return r;
}

}  // namespace

bool discover_entries(Ui& menu, const Registry& registry, DiscoveryPick& pick) {
    widgets::caption(menu, "Discover");
    bool any = false;
    for (std::size_t i = 0; i < registry.plugins().size(); ++i) {
        auto action = registry.plugins()[i]->discover_action();
        if (!action) continue;
        any = true;
        if (tessel_ui::popup::chosen(widgets::menu_item(menu, action->icon, action->title, std::nullopt, false, true, 2)))
            pick = std::pair(i, std::move(action->command));
    }
    return any;
}

std::string exported_text(std::size_t count) {
    return "Exported " + std::to_string(count) + " connection" + (count == 1 ? "" : "s") + ".";
}

void export_row(Ui& ui, bool& clicked, bool busy, const std::optional<ExportOutcome>& outcome) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        widgets::ButtonSpec spec;
        spec.icon = icons::download;
        spec.label = "Export to file…";
        spec.enabled = !busy;
        clicked = widgets::button(row, spec).clicked_or_activated() && !busy;
        if (outcome) {
            label(row, exported_text(outcome->count), row.colours().good);
            // The file's path follows, wrapped in the width left (the home folder written "~").
            const auto path = row.fonts().layout(TextJob::simple(outcome->shown, FontId::proportional(12),
                                                                 row.colours().text_secondary,
                                                                 std::max(0.0f, row.available_width())));
            const auto at = row.allocate(path->size, tessel_ui::Sense::Hover);
            row.painter().galley_in(at.rect.min, *path, row.colours().text_secondary);
        }
    });
}

bool all_selected(std::span<const ImportEntry> entries, const std::set<std::size_t>& selection) {
    const auto selectable = std::size_t(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e.problem; }));
    return selectable != 0 && selection.size() == selectable;
}

void toggle_select_all(std::span<const ImportEntry> entries, std::set<std::size_t>& selection) {
    if (all_selected(entries, selection)) {
        selection.clear();
        return;
    }
    selection.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].problem) selection.insert(i);
}

void import_select_all(Ui& ui, std::span<const ImportEntry> entries, std::set<std::size_t>& selection) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        bool ticked = all_selected(entries, selection);
        const bool any = std::any_of(entries.begin(), entries.end(), [](const auto& e) { return !e.problem; });
        if (widgets::checkbox(row, ticked, "Select all", FontId::proportional(13), 24, false, any).changed)
            toggle_select_all(entries, selection);
        label(row, std::to_string(selection.size()) + " of " + std::to_string(entries.size()) + " selected",
              row.colours().text_secondary);
    });
}

}  // namespace halvex::frame

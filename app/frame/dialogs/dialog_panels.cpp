#include "frame/dialogs/dialog_panels.hpp"

#include "frame/menus.hpp"

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/checkbox.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/seg.hpp>

#include <imgui.h>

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

tessel_ui::Response label(Ui& row, std::string_view text, Colour colour, tessel_ui::Sense sense = tessel_ui::Sense::Hover,
                          std::string_view id = {}) {
    const auto galley = row.fonts().layout(TextJob::simple(text, FontId::proportional(12), colour));
    const auto r = id.empty() ? row.allocate(galley->size, sense) : row.allocate(galley->size, sense, id);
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

void discover_hint(Ui& ui, const Registry& registry, DiscoveryPick& pick) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({4, 0});
        const auto& c = row.colours();
        const auto box = row.allocate({12, 12}, tessel_ui::Sense::Hover);
        row.painter().glyph(box.rect.centre(), 12, icons::radar, c.text_muted);
        label(row, "Not sure?", c.text_muted);
        const auto link = label(row, "Discover", c.link, tessel_ui::Sense::Click, "discover-hint");
        if (link.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        tessel_ui::popup::menu_below(row, link, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(c),
                                     [&](Ui& menu) { discover_entries(menu, registry, pick); });
        label(row, "serial ports, OPC UA servers and MQTT brokers on this network.", c.text_muted);
    });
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
            const auto line = label(row, exported_text(outcome->count), row.colours().good);
            tessel_ui::chrome::tooltip(line, outcome->path.string(), tessel_ui::chrome::TooltipPlacement::below());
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

void demo_protocol_choice(Ui& ui, bool locked, std::uint8_t& kind) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({10, 0});
        label(row, "Protocol", row.colours().text_secondary);
        std::vector<widgets::seg::Segment<std::uint8_t>> segments;
        for (std::uint8_t k = 0; k < protocol_kind_count; ++k) {
            widgets::seg::Segment<std::uint8_t> segment;
            segment.label = std::string(protocol_name(ProtocolKind(k)));
            segment.value = k;
            segment.enabled = !locked;
            segments.push_back(std::move(segment));
        }
        widgets::seg::show<std::uint8_t>(row, segments, kind);
    });
}

}  // namespace halvex::frame

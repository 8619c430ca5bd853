#include "frame/side/browse.hpp"

#include "app_helpers/colour.hpp"
#include "frame/menus.hpp"
#include "frame/side/search.hpp"
#include "frame/side/side_panel.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/letter_tile.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>

namespace halvex::frame {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

namespace {

// The row at the top of the section: the browsed connection's chip, name and protocol; a click opens
// the switch menu below it.
tessel_ui::Response connection_header(Ui& ui, const ConnectionSummary& c) {
    const auto r = ui.allocate({ui.available_width(), 28}, tessel_ui::Sense::Click, "browse-connection");
    if (!r.visible) return r;
    const auto& colours = ui.colours();
    const tessel_ui::Painter painter = ui.painter();
    const Rect& rect = r.rect;
    const float cy = rect.centre().y;
    if (r.hovered) painter.rect_filled(Rect({rect.min.x + 6, rect.min.y + 1}, {rect.max.x - 6, rect.max.y - 1}), 4,
                                       colours.hover);
    widgets::letter_tile(painter, Rect::from_centre_size({rect.min.x + 19, cy}, {14, 14}),
                         Colour::argb(parse_hex_colour(c.color)), c.initials, 1);
    const auto name = ui.fonts().layout(TextJob::simple(c.name, FontId::proportional(13), colours.text));
    const float name_x = rect.min.x + 32;
    painter.galley_in({name_x, cy - name->size.y / 2}, *name, colours.text);
    const float end = name_x + name->size.x;
    painter.glyph({end + 9, cy}, 12, icons::chevron_down, colours.text_secondary);
    const auto label =
        ui.fonts().layout(TextJob::simple(protocol_name(c.kind), FontId::proportional(11), colours.text_muted));
    painter.galley_in({end + 22, cy - label->size.y / 2}, *label, colours.text_muted);
    return r;
}

}  // namespace

std::vector<std::pair<std::size_t, std::string>> browsable_connections(const Registry& registry) {
    std::vector<std::pair<std::size_t, std::string>> out;
    for (const auto& c : registry.connections()) {
        if (!c.up()) continue;
        const auto index = registry.index_of_connection(c.id);
        if (index && registry.plugin(*index)->is_connected(c.id)) out.emplace_back(*index, c.id);
    }
    return out;
}

std::optional<std::pair<std::size_t, std::string>> browsed_connection(
    const std::vector<std::pair<std::size_t, std::string>>& browsable, const std::optional<std::string>& reveal_target) {
    if (reveal_target) {
        auto named = std::find_if(browsable.begin(), browsable.end(), [&](const auto& p) { return p.second == *reveal_target; });
        if (named != browsable.end()) return *named;
    }
    if (browsable.empty()) return std::nullopt;
    return browsable.front();
}

void browse_picker(Ui& ui, std::span<const std::string> offered, const Registry& registry,
                   std::optional<std::string>& browsed) {
    ui.set_spacing({ui.spacing().x, 0});
    widgets::caption(ui, "Browse");
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const std::string& id = offered[i];
        const ConnectionSummary* c = registry.index_of_connection(id) ? registry.summary(id) : nullptr;
        if (!c) continue;
        const tessel_ui::IdScope scope{int(i)};  // names may repeat
        if (tessel_ui::popup::chosen(widgets::choice_row(ui, Colour::argb(parse_hex_colour(c->color)), c->initials, c->name,
                                       protocol_code(c->kind), true)))
            browsed = c->id;
    }
}

void browse_section(Ui& ui, const SideInput& in, Intents& out) {
    const Registry& registry = *in.registry;
    const auto browsable = browsable_connections(registry);
    static const std::optional<std::string> no_target;
    const auto browsed = browsed_connection(browsable, in.reveal_target ? *in.reveal_target : no_target);

    Intents own;
    const auto actions = place_actions(
        registry, SideSection::Browse,
        browsed ? std::optional(std::pair<std::size_t, std::string_view>(browsed->first, browsed->second)) : std::nullopt);
    side::header(ui, "Browse", [&](Ui& row) { side::action_buttons(row, actions, own); });
    side::append(out, own);

    if (!browsed) {
        widgets::muted_note(ui, "Connect to an OPC UA server or an MQTT broker to browse it.");
        return;
    }
    std::vector<std::string> offered;
    for (const auto& [plugin, id] : browsable) offered.push_back(id);
    if (const ConnectionSummary* c = registry.summary(browsed->second)) {
        const auto row = connection_header(ui, *c);
        if (in.reveal_target)
            tessel_ui::popup::menu_below(ui, row, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(ui.colours()), [&](Ui& menu) {
                browse_picker(menu, offered, registry, *in.reveal_target);
            });
    }
    if (in.ctx) registry.plugin(browsed->first)->browse_panel(*in.ctx, browsed->second, ui);
}

}  // namespace halvex::frame

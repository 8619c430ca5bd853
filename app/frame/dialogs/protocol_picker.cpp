#include "frame/dialogs/protocol_picker.hpp"

#include "frame/app_action.hpp"
#include "frame/dialogs/app_dialog.hpp"
#include "frame/dialogs/dialog_panels.hpp"

#include <tessel_ui/desktop.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace halvex::frame {

namespace {

constexpr std::string_view protocol_picker_id = "hvx-newconn";
constexpr float protocol_row_height = 52;

using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// One protocol's row; true when it was clicked. Its item id is the protocol's name.
bool choice_row(Ui& ui, const ProtocolChoice& choice) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const float width = ui.available_width();
    const tessel_ui::Response row = ui.allocate({width, protocol_row_height}, tessel_ui::Sense::Click, choice.name);
    const tessel_ui::Rect& r = row.rect;
    const tessel_ui::Painter painter = ui.painter();
    if (row.hovered) {
        painter.rect_filled(r, 6, c.hover);
        tessel_ui::show_hand_pointer();
    }
    painter.glyph({r.min.x + 12, r.centre().y}, tessel_ui::theme::icons(14), choice.icon, c.link);
    const tessel_ui::GalleyRef name = ui.fonts().layout(TextJob::simple(choice.name, FontId::proportional(13), c.text));
    const tessel_ui::GalleyRef blurb = ui.fonts().layout(
        TextJob::simple(choice.blurb, FontId::proportional(12), c.text_secondary, std::max(0.0f, width - 120)));
    const tessel_ui::GalleyRef count =
        ui.fonts().layout(TextJob::simple(choice.count, FontId::proportional(11), c.text_muted));
    const float top = r.centre().y - (name->size.y + blurb->size.y) / 2;
    painter.galley_in({r.min.x + 30, top}, *name, c.text);
    painter.galley_in({r.min.x + 30, top + name->size.y}, *blurb, c.text_secondary);
    painter.galley_in({r.max.x - 12 - count->size.x, r.centre().y - count->size.y / 2}, *count, c.text_muted);
    return row.clicked_or_activated();
}

// "Not sure?" with the Discover button and its menu of the plug-ins' discovery actions.
void discover_hint(Ui& ui, const Registry& registry, DiscoveryPick& pick) {
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        const tessel_ui::Response icon = row.allocate({14, 28}, tessel_ui::Sense::Hover);
        row.painter().glyph(icon.rect.centre(), 14, tessel_ui::icons::radar, c.text_muted);
        // The last words wrap in the width left of the row.
        const auto text = [&](std::string_view words, float wrap = std::numeric_limits<float>::infinity()) {
            const tessel_ui::GalleyRef galley =
                row.fonts().layout(TextJob::simple(words, FontId::proportional(12), c.text_secondary, wrap));
            const tessel_ui::Response at = row.allocate(galley->size, tessel_ui::Sense::Hover);
            row.painter().galley_in(at.rect.min, *galley, c.text_secondary);
        };
        text("Not sure?");
        tessel_ui::widgets::ButtonSpec discover;
        discover.label = "Discover";
        discover.small = true;
        const tessel_ui::Response button = tessel_ui::widgets::button(row, discover);
        tessel_ui::popup::menu_below(row, button, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(c), [&](Ui& menu) {
            if (!discover_entries(menu, registry, pick))
                tessel_ui::widgets::paragraph(menu, "Nothing to discover in this build", FontId::proportional(12),
                                              c.text_muted);
        });
        text("serial ports, OPC UA servers and MQTT brokers on this network.", std::max(0.0f, row.available_width()));
    });
}

}  // namespace

std::vector<ProtocolChoice> protocol_choices(const Registry& registry) {
    std::vector<ProtocolChoice> rows;
    const auto& connections = registry.connections();
    for (std::size_t i = 0; i < registry.plugins().size(); ++i) {
        const Protocol& plugin = *registry.plugins()[i];
        const ProtocolKind kind = plugin.kind();
        const auto saved = std::count_if(connections.begin(), connections.end(),
                                         [&](const ConnectionSummary& c) { return c.kind == kind; });
        rows.push_back({fmt::format("{} saved", saved), plugin.icon(), protocol_name(kind), std::string(plugin.blurb()), i});
    }
    return rows;
}

void show_protocol_picker(ProtocolPickerState& picker, const Registry& registry, std::vector<AppAction>& out,
                          tessel_ui::Context& ctx) {
    if (!picker.is_open()) {
        // Closed by the applied choice too: the next opening starts afresh.
        forget_dialog(ctx, protocol_picker_id);
        return;
    }
    const std::vector<ProtocolChoice> choices = protocol_choices(registry);
    std::optional<std::size_t> chosen;
    DiscoveryPick discovery;
    bool cancel = false;
    const bool dismissed = show_dialog(
        ctx, {protocol_picker_id, "New connection", tessel_ui::icons::plus, 460},
        [&](Ui& body) {
            tessel_ui::widgets::paragraph(body, "What does it speak? You can switch later in the dialog.",
                                          FontId::proportional(13), body.colours().text_secondary);
            body.vertical([&](Ui& rows) {
                rows.set_spacing({0, 0});
                for (const ProtocolChoice& choice : choices)
                    if (choice_row(rows, choice)) chosen = choice.index;
            });
            discover_hint(body, registry, discovery);
        },
        [&](Ui& footer) {
            tessel_ui::widgets::ButtonSpec cancel_button;
            cancel_button.label = "Cancel";
            if (tessel_ui::widgets::button(footer, cancel_button).clicked_or_activated()) cancel = true;
        });
    if (discovery) {
        picker.close();
        forget_dialog(ctx, protocol_picker_id);
        out.push_back(act::Navigate{discovery->first, std::move(discovery->second)});
    } else if (chosen) {
        // Applying the choice closes the picker and hands the plug-in the site it was opened for.
        out.push_back(act::NewConnection{*chosen});
    } else if (cancel || dismissed) {
        picker.close();
        forget_dialog(ctx, protocol_picker_id);
    }
}

}  // namespace halvex::frame

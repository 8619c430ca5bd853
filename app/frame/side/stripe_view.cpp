/*
 * Draws the stripe and turns its clicks into intents. Each frame builds the entries afresh from
 * the panel's state and the problem count, places each button by arithmetic on the area, and hands
 * both to the rail button widget. Nothing is kept here between frames: a click only appends to the
 * output, and the highlight follows once the caller passes in the changed state. The transfer
 * button stands apart, since it anchors a menu instead of choosing a section.
 */
#include "frame/side/stripe.hpp"

#include "frame/menus.hpp"

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>

#include <cmath>
#include <string>

namespace halvex::frame {

namespace icons = tessel_ui::icons;
using tessel_ui::Rect;

namespace {

constexpr float button_side = 30;

tessel_ui::chrome::RailItem rail_item(const StripeEntry& entry) {
    tessel_ui::chrome::RailItem item;
    if (entry.shortcut) item.hint = *entry.shortcut;
    item.icon = entry.icon;
    item.name = entry.label;
    item.active = entry.selected;
    item.dot = entry.badge;
    return item;
}

}  // namespace

// The first six entries must follow the order of SideSection, because the drawing code turns a
// button's index straight into a section. With 3 problems the label reads "Problems (3)" and the
// dot shows; with none it reads "Problems (0)" without a dot.
std::array<StripeEntry, stripe_sections + 1> stripe_entries(bool side_visible, SideSection side_section,
                                                            std::size_t problems) {
    // A hidden panel highlights no button, even though it still has a current section.
    auto on = [&](SideSection section) { return side_visible && side_section == section; };
    return {{
        {"Ctrl B", icons::network, "Explorer", on(SideSection::Explorer), false},
        {std::nullopt, icons::list_tree, "Browse: address space and topics", on(SideSection::Browse), false},
        {std::nullopt, icons::folder_tree, "Project: maps, watch lists, topic maps, tags", on(SideSection::Project),
         false},
        {std::nullopt, icons::shield_check, "Certificates: OPC UA and TLS", on(SideSection::Certificates), false},
        {std::nullopt, icons::circle_dot, "Recordings", on(SideSection::Recordings), false},
        {std::nullopt, icons::bell, "Problems (" + std::to_string(problems) + ")", on(SideSection::Problems),
         problems != 0},
        {std::nullopt, icons::arrow_left_right, "Import / export connections", false, false},
    }};
}

// Centred across the area, with a step of 34 that leaves a gap of 4 between buttons 30 high. In an
// area from (0, 0) that is 40 wide, button 2 starts at x = 5 and y = 6 + 68 = 74.
Rect stripe_button_rect(const Rect& area, std::size_t index) {
    const float left = (area.min.x + area.max.x) / 2 - button_side / 2;
    return Rect::from_min_size({left, area.min.y + 6 + 34 * float(index)}, {button_side, button_side});
}

Rect stripe_transfer_rect(const Rect& area) {
    const float left = (area.min.x + area.max.x) / 2 - button_side / 2;
    // Measured from the bottom: 36 is the button's 30 plus a margin of 6, so the button stays at
    // the lower edge whatever the height.
    return Rect::from_min_size({left, area.max.y - 36}, {button_side, button_side});
}

void stripe(tessel_ui::Ui& ui, const Rect& area, bool side_visible, SideSection side_section, std::size_t problems,
            Intents& out) {
    const auto& c = ui.colours();
    const tessel_ui::Painter painter = ui.painter();
    // The background goes first, or it would cover the edge line and the buttons.
    painter.rect_filled(area, 0, c.surface);
    // The edge line, pixel-aligned just inside the right edge.
    painter.vline(painter.round_to_pixel_centre(area.max.x - 0.5f), area.min.y, area.max.y, {1, c.sunken});

    const auto entries = stripe_entries(side_visible, side_section, problems);
    // Collected in one variable rather than pushed inside the loop, so a frame yields at most one
    // section change; the last button hit would win.
    std::optional<SideSection> picked;
    for (std::size_t i = 0; i < stripe_sections; ++i) {
        const tessel_ui::IdScope scope("stripe" + std::to_string(i));
        if (tessel_ui::chrome::rail_button(ui, stripe_button_rect(area, i), rail_item(entries[i]), true)
                .clicked_or_activated())
            picked = SideSection(i);
    }
    if (picked) out.push_back(intent::ShowSide{true, *picked});

    const tessel_ui::IdScope scope("stripe-io0");
    const auto transfer =
        tessel_ui::chrome::rail_button(ui, stripe_transfer_rect(area), rail_item(entries[stripe_sections]), false);
    tessel_ui::popup::menu_below(ui, transfer, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(c), [&](tessel_ui::Ui& menu) {
        tessel_ui::widgets::caption(menu, "Connections");
        if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(menu, icons::upload, "Import connections…", std::nullopt, false, true, 2)))
            out.push_back(intent::TransferConnections{intent::TransferConnections::Step::Import});
        if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(menu, icons::download, "Export connections…", std::nullopt, false, true, 2)))
            out.push_back(intent::TransferConnections{intent::TransferConnections::Step::Export});
    });
}

}  // namespace halvex::frame

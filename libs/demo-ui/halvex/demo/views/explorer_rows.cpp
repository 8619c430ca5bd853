/*
 * Draws a connection's rows in the order of `connection.rows`. For each one, badge_parts turns the
 * badges into tree parts, show_explorer_rows fills a tree row and draws it, and what follows works
 * on the response of that draw. One tab key per row decides the selection, the tab a click asks
 * for and the target of the menu.
 */
#include <halvex/demo/views/explorer_rows.hpp>

#include <halvex/demo/browse.hpp>

#include <tessel_ui/popup.hpp>

#include <string>

namespace halvex::demo {
namespace {

namespace tree = tessel_ui::chrome::tree;

tessel_ui::Colour status_colour(std::uint8_t index, const tessel_ui::theme::Colours& colours) {
    switch (index) {
        case 1: return colours.good;
        case 2: return colours.warn;
        case 3: return colours.bad;
        default: return colours.text_muted;
    }
}

// The badge kinds in order: states, figures, a unit in trouble (amber, red glyph and text), the
// alarm count, and the attention mark.
tree::PartKind part_kind(std::uint8_t badge_kind) {
    switch (badge_kind) {
        case 0: return tree::PartKind::Muted;
        case 1: return tree::PartKind::MutedMono;
        case 2: return tree::PartKind::BadGlyph;
        case 3: return tree::PartKind::WarnGlyph;
        case 4: return tree::PartKind::WarnText;
        default: return tree::PartKind::Glyph;
    }
}

}  // namespace

std::vector<tree::TreePart> badge_parts(std::span<const fixture::RowBadge> badges,
                                        const tessel_ui::theme::Colours& colours) {
    std::vector<tree::TreePart> out;
    out.reserve(badges.size());
    for (const auto& badge : badges) {
        tree::TreePart part;
        part.kind = part_kind(badge.kind);
        part.text = badge.first;
        // The warning text part draws `extra`: the alarm count is its one text.
        if (badge.kind == 4) part.extra = badge.first;
        // Both glyph kinds need two texts: `first` is already in `text`, so `second` goes into
        // `extra`. Kinds 0, 1 and 5 leave `extra` at its default.
        if (badge.kind == 2 || badge.kind == 3) part.extra = badge.second;
        // Tests the mapped kind, not the badge's, so a badge kind above 5, which part_kind also
        // turns into Glyph, gets a status colour too.
        if (part.kind == tree::PartKind::Glyph) part.colour = status_colour(badge.index, colours);
        out.push_back(part);
    }
    return out;
}

void show_explorer_rows(tessel_ui::Ui& ui, PluginCtx& ctx, const fixture::DemoConnection& connection) {
    for (const auto& item : connection.rows) {
        const TabKey key = row_key(connection, item);
        const auto parts = badge_parts(item.badges, ui.colours());
        // The menus stay with the item when rows above come or go.
        const std::string id = "i:" + connection.id + "/" + item_key(item);
        tree::TreeRow row;
        row.id = id;
        row.icon = item.icon;
        row.label = item.label;
        row.parts = parts;
        row.depth = item.depth;
        row.mono = item.mono;
        // Set only when the item carries a value, so a count of 0 stays distinct from no count.
        if (item.item) row.count = *item.item;
        row.selected = TabKey::matches(ctx.active_tab, key);
        row.more = true;
        const auto response = tree::show(ui, row);
        if (response.row.clicked_or_activated()) ctx.request(halvex::OpenTab{key});
        const auto menu_frame = tessel_ui::popup::frame(ui.colours());
        // One body serves both the context menu and the menu below the "more" button, so the two
        // offer the same entries. It captures this iteration's locals by reference and may run
        // only while they live.
        auto body = [&](tessel_ui::Ui& menu) { item_menu(menu, item, ctx, key, connection.id); };
        tessel_ui::popup::context_menu(ui, response.row, menu_frame, body);
        if (response.more)
            tessel_ui::popup::menu_below(ui, *response.more, tessel_ui::popup::menu_gap, menu_frame, body);
    }
}

}  // namespace halvex::demo

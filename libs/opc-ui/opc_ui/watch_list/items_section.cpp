/*
 * Builds and paints the item rows of a watch-list page. `items_section` writes the header and asks
 * `item_lines` for plain row data, which `draw_line` then lays out and paints, so what a row says
 * is settled before any drawing. An item's right-hand text needs two lookups: its place in the
 * resolution result, then its resolved node among the linked subscription's live rows. Nothing is
 * kept between calls, so resolution runs again each time the section is drawn.
 */
#include <opc_ui/watch_list/items_section.hpp>

#include <opc_ui/proto/queries.hpp>
#include <opc_ui/watch_list/page_parts.hpp>
#include <opc_ui/watch_list/resolution.hpp>

#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace opc_ui::watch_list {
namespace {

using tessel_ui::FontId;

constexpr float inset = 12;
constexpr float gap = 14;
constexpr float label_share = 0.30f;
// A strict limit: with exactly 40 left the identifier is dropped, not squeezed in.
constexpr float identifier_room = 40;  // the identifier is only drawn with more room than this
const FontId label_font = FontId::proportional(13);
const FontId end_font = FontId::monospace(12.5f);
const FontId identifier_font = FontId::monospace(12);

// The pointers belong to `sub`, so the map must not outlive it. When a node occurs twice,
// `emplace` keeps the first row. A null `sub` gives an empty map, and resolved items then show no
// value.
std::map<opc_core::NodeId, const items::ItemRow*> items_by_node(const items::SubscriptionRow* sub) {
    std::map<opc_core::NodeId, const items::ItemRow*> out;
    if (!sub) return out;
    for (const items::SnapshotItem& item : sub->items) out.emplace(item->node, item.row.get());
    return out;
}

// Tells apart three cases: a null `resolved` (nothing was resolved, no text), an empty resolution
// ("not resolved" in the warning colour) and a node that resolved but has no live row (no text).
std::optional<items::ValueCell> end_of(const ::opc_ui::watch_list::ItemResolution* resolved,
                                const std::map<opc_core::NodeId, const items::ItemRow*>& live_items,
                                const tessel_ui::theme::Colours& palette) {
    if (!resolved) return std::nullopt;  // no server: nothing is resolved
    if (!*resolved) return items::ValueCell{"not resolved", palette.warn};
    const auto found = live_items.find(**resolved);
    if (found == live_items.end()) return std::nullopt;
    items::ValueCell cell = items::value_cell(*found->second, palette);
    if (!found->second->units.empty()) cell.text += " " + found->second->units;
    return cell;
}

// The end text is measured before the identifier because it sets the room left over. In a row from
// 0 to 1000 with a label 100 wide and an end text 80 wide, the end starts at 908, the middle stops
// at 894 and the identifier starts at 126, with 768 to fill.
void draw_line(tessel_ui::Ui& ui, const ItemLine& line) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Rect row = list_row(ui);
    const float x = row.min.x + inset;
    const float right = row.max.x - inset;
    const auto label = tessel_ui::widgets::one_line(ui.fonts(), line.label, label_font, c.text, row.width() * label_share);
    paint_in_row(ui, *label, x, row);
    float middle_end = right;
    if (line.end) {
        const auto end = laid_out(ui, line.end->text, end_font, line.end->colour);
        paint_in_row(ui, *end, right - end->size.x, row);
        middle_end = right - end->size.x - gap;
    }
    const float identifier_x = x + label->size.x + gap;
    if (line.identifier.empty() || middle_end - identifier_x <= identifier_room) return;
    const auto identifier = tessel_ui::widgets::one_line(ui.fonts(), line.identifier, identifier_font, c.text_muted,
                                                         middle_end - identifier_x);
    paint_in_row(ui, *identifier, identifier_x, row);
}

}  // namespace

std::vector<ItemLine> item_lines(const opc_core::watchlist::WatchList& list, const ItemsContext& context,
                                 const tessel_ui::theme::Colours& palette) {
    // Stays empty without a server, and the index check in the loop then hands `end_of` a null
    // pointer for every item.
    std::vector<::opc_ui::watch_list::ItemResolution> resolved;
    if (context.server) {
        const auto& namespaces = context.server->namespaces;
        resolved = namespaces ? ::opc_ui::watch_list::resolve_items(list, *namespaces)
                              : ::opc_ui::watch_list::resolve_items(list, {});
    }
    const auto live_items = items_by_node(context.linked);
    std::vector<ItemLine> out;
    const std::size_t shown = std::min(list.items.size(), shown_items_limit);
    for (std::size_t i = 0; i < shown; ++i) {
        const opc_core::watchlist::WatchItem& item = list.items[i];
        std::string identifier = ::opc_ui::watch_list::identifier_text(item.node);
        ItemLine line;
        line.label = item.label.value_or(identifier);
        // A label equal to the identifier counts as none, so the same text is not shown twice in a
        // row.
        if (line.label != identifier) line.identifier = std::move(identifier);
        line.end = end_of(i < resolved.size() ? &resolved[i] : nullptr, live_items, palette);
        out.push_back(std::move(line));
    }
    return out;
}

std::string items_note(const ItemsContext& context) {
    // Both pointers are needed, since the live text dereferences both.
    if (!context.linked || !context.server) return "not subscribed: Subscribe shows their values";
    return fmt::format("live from {} · {}", proto::subscription_title(*context.linked), context.server->name);
}

void items_section(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list, const ItemsContext& context) {
    if (list.items.empty()) return;
    const std::string note = items_note(context);
    tessel_ui::widgets::section_header(ui, fmt::format("Items · {}", list.items.size()), note, false);
    for (const ItemLine& line : item_lines(list, context, ui.colours())) draw_line(ui, line);
    // The check also keeps the unsigned subtraction from wrapping: 250 items give 200 rows and "50
    // more in the file below".
    if (list.items.size() > shown_items_limit)
        tessel_ui::widgets::paint_text(ui, fmt::format("{} more in the file below", list.items.size() - shown_items_limit),
                     FontId::proportional(12), ui.colours().text_muted);
}

}  // namespace opc_ui::watch_list

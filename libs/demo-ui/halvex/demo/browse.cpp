#include <halvex/demo/browse.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>

namespace halvex::demo {

namespace icons = tessel_ui::icons;
namespace tree = tessel_ui::chrome::tree;
namespace widgets = tessel_ui::widgets;
using tessel_ui::Ui;

std::string item_key(const fixture::ExplorerRow& row) {
    std::string key(row.key);
    if (row.target) {
        key += ':';
        key += *row.target;
    }
    return key;
}

std::vector<BrowseItem> browse_items(const fixture::DemoConnection& connection) {
    std::vector<BrowseItem> out;
    for (const auto& row : connection.rows) {
        out.push_back(BrowseItem{item_key(row), std::string(row.label), std::uint8_t(row.target ? 2 : 1), row.icon,
                                 row.depth > 2 ? row.depth - 2 : 0});
    }
    return out;
}

void browse_rows(Ui& ui, std::span<const BrowseItem> items, std::string_view typed, std::string_view lowered,
                 bool spacing, PluginCtx& ctx) {
    ui.set_spacing({0, 0});
    if (spacing) ui.add_space(2);
    bool drawn = false;
    for (const auto& item : items) {
        if (!lowered.empty() && hvx_core::ascii::lower(item.label).find(lowered) == std::string::npos) continue;
        tree::TreeRow row;
        row.icon = item.icon;
        row.label = item.label;
        row.depth = item.depth;
        row.query = lowered;
        drawn = true;
        if (tree::show(ui, row).row.double_clicked && item.kind == 2)
            ctx.request(request::ShowToast{item.label, "Demo protocol: browsing comes with the protocol crates",
                                           std::string(icons::info), Tone::None});
    }
    if (!drawn) tree::no_matches(ui, hvx_core::unicode::trim(typed));
    if (spacing) ui.add_space(12);
}

void item_menu(Ui& menu, std::string_view label, PluginCtx& ctx, const TabKey& key) {
    widgets::caption(menu, label);
    if (tessel_ui::popup::chosen(widgets::menu_item(menu, icons::external_link, "Open", std::nullopt, false, true, 2)))
        ctx.request(halvex::OpenTab{key});
}

TabKey row_key(const fixture::DemoConnection& connection, const fixture::ExplorerRow& row) {
    TabKey key = TabKey::with_target(std::string(row.key), connection.id);
    if (row.target) key.item = std::string(*row.target);
    return key;
}

void explorer_item_rows(Ui& ui, const fixture::DemoConnection& connection, PluginCtx& ctx, std::string_view filter) {
    for (const auto& item : connection.rows) {
        if (!filter.empty() && !hvx_core::unicode::folded_contains(item.label, filter)) continue;
        const TabKey key = row_key(connection, item);
        // The menus stay with the item when rows above come or go.
        const std::string id = "i:" + connection.id + "/" + item_key(item);
        tree::TreeRow row;
        row.id = id;
        row.icon = item.icon;
        row.label = item.label;
        row.depth = item.depth;
        row.mono = item.mono;
        row.query = filter;
        if (item.item) row.count = *item.item;
        row.selected = TabKey::matches(ctx.active_tab, key);
        row.more = true;
        const auto response = tree::show(ui, row);
        if (response.row.clicked_or_activated()) ctx.request(halvex::OpenTab{key});
        const auto menu_frame = tessel_ui::popup::frame(ui.colours());
        auto body = [&](Ui& menu) { item_menu(menu, item.label, ctx, key); };
        tessel_ui::popup::context_menu(ui, response.row, menu_frame, body);
        if (response.more) tessel_ui::popup::menu_below(ui, *response.more, tessel_ui::popup::menu_gap, menu_frame, body);
    }
}

}  // namespace halvex::demo

/*
 * Draws the demo's side panel rows and turns clicks into requests on the PluginCtx; opening a tab
 * or switching a recording is left to whoever handles those requests. item_key and row_key build
 * on the same two fields of an explorer row, its key and its optional target, one as flat text and
 * the other as a TabKey that also holds the connection.
 */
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
    // Key "device" with target "10" gives "device:10". Without a target there is no colon either,
    // so an absent target and an empty one give different keys.
    if (row.target) {
        key += ':';
        key += *row.target;
    }
    return key;
}

void browse_rows(Ui& ui, std::span<const BrowseItem> items, std::string_view typed, std::string_view lowered,
                 bool spacing, PluginCtx& ctx) {
    ui.set_spacing({0, 0});
    if (spacing) ui.add_space(2);
    // Set only by a row that passes the filter, so an empty item list also ends in the no-match
    // line, even with nothing typed.
    bool drawn = false;
    for (const auto& item : items) {
        // Only the label is lower-cased here. `lowered` has to arrive in lower case, as a capital
        // ASCII letter in it could match no label.
        if (!lowered.empty() && hvx_core::ascii::lower(item.label).find(lowered) == std::string::npos) continue;
        tree::TreeRow row;
        row.icon = item.icon;
        row.label = item.label;
        row.depth = item.depth;
        row.query = lowered;
        drawn = true;
        // tree::show draws the row and so has to stay the first operand; testing the kind first
        // would leave the other rows undrawn.
        if (tree::show(ui, row).row.double_clicked && item.kind == 2)
            ctx.request(request::ShowToast{item.label, "Demo protocol: browsing comes with the protocol crates",
                                           std::string(icons::info), Tone::None});
    }
    if (!drawn) tree::no_matches(ui, hvx_core::unicode::trim(typed));
    if (spacing) ui.add_space(12);
}

void item_menu(Ui& menu, const fixture::ExplorerRow& item, PluginCtx& ctx, const TabKey& key,
               std::string_view connection) {
    widgets::caption(menu, item.label);
    if (tessel_ui::popup::chosen(widgets::menu_item(menu, icons::external_link, "Open", std::nullopt, false, true, 2)))
        ctx.request(halvex::OpenTab{key});
    // The shell starts recording the connection, or stops the recording that runs.
    if (item.key == "device" &&
        tessel_ui::popup::chosen(
            widgets::menu_item(menu, icons::circle_dot, "Record this connection", std::nullopt, false, true, 2)))
        ctx.request(request::ToggleRecording{std::string(connection)});
}

TabKey row_key(const fixture::DemoConnection& connection, const fixture::ExplorerRow& row) {
    TabKey key = TabKey::with_target(std::string(row.key), connection.id);
    // The connection id already fills the TabKey's target, so the row's own target goes into item:
    // row target "10" under connection "plc-1" gives target "plc-1" and item "10".
    if (row.target) key.item = std::string(*row.target);
    return key;
}

}  // namespace halvex::demo

// A watch-list tab: the header strip with the file's path and its buttons (subscribe on the server
// a file would be opened on, open the items of the subscription made from it), and below it, in a
// scroll area, the page body: whether the file parsed, how its items fare on the server and live,
// how its namespaces map, which items did not resolve, and the file's text.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/watch_list/doc.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::watch_list {

inline constexpr float header_height = 38;

// What the page reads besides its document. Pointers are never null, but `target`.
struct WatchPageContext {
    const live::Snapshot* snapshot = nullptr;
    const ::opc_ui::watch_list::WatchLinks* links = nullptr;
    const live::ConnSnapshot* target = nullptr;  // where Subscribe would open the file; null: no session
    std::vector<action::UiAction>* queue = nullptr;
};

// "Subscribe on {target}", or "Subscribe" without a target.
std::string subscribe_label(const live::ConnSnapshot* target);

// The body: it only draws.
void open_dialog(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const live::Snapshot& snapshot,
                 const ::opc_ui::watch_list::WatchLinks& links, std::string_view path);

// The header strip; its buttons queue `OpenWatchList` and `OpenView`.
void watch_header(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const WatchPageContext& context);

// The header, then the body in a vertical scroll area of its own.
void watch_page(tessel_ui::Ui& ui, const ::opc_ui::watch_list::WatchDoc& doc, const WatchPageContext& context);

}  // namespace opc_ui::watch_list

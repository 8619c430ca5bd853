// The body of every OPC UA tab but a recording's: it checks in the snapshot that what the view
// needs is there, then hands over to the view's own page, draws the server page, or shows what is
// missing. It never talks to the engine: every request is queued on the page's action list.
#pragma once

#include <opc_ui/decoder/page.hpp>
#include <opc_ui/history/history_state.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/items/workspace.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/server/page.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/watch_list/page.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>

namespace opc_ui::plugin {

// What the plug-in hands the page each frame. Every pointer is never null.
struct ViewPageContext {
    items::ItemsPageContext page;  // the snapshot, the action list and what the items pages read
    items::ItemsViews* items = nullptr;
    history::HistoryForms* histories = nullptr;
    decoder::KeptBytes* decoder_bytes = nullptr;
    opc_core::codec::paste::PasteState* decoder = nullptr;
    server::PageClock clock;
    std::string_view bench_user;  // the bench login's user name, for the simulator panel
    // The loaded watch lists, their summaries and where opening one subscribes (null: no session).
    // Without the lists every watch-list key shows what is missing.
    const watch_list::RecentWatchLists* watch_lists = nullptr;
    const ::opc_ui::watch_list::Summaries* watch_summaries = nullptr;
    const live::ConnSnapshot* watch_target = nullptr;
};

void show(tessel_ui::Ui& ui, const ViewPageContext& context, const state::ViewKey& key);

struct Unavailable {
    std::string_view icon;
    std::string title;        // "{view} · {connection}" when the key's connection is listed
    std::string_view detail;  // what the view waits for
};

Unavailable unavailable_text(const state::ViewKey& key, const live::Snapshot& snapshot);

// Draws `unavailable_text` as the empty state of the ui's whole area.
void unavailable(tessel_ui::Ui& ui, const state::ViewKey& key, const live::Snapshot& snapshot);


}  // namespace opc_ui::plugin

// The plug-in's flows and action families, and what they share. Within a frame (`FrameShared`):
// the window's clock at the frame's start, the user actions waiting for `apply`, the notices the
// frame turns into toasts, the one pending dialog, and what the end of the tick hands to the shell
// (its requests and the connections its explorer is to show). Between frames (`PageState`): what
// the views start from and keep (the view list, the items pages, the explorer's expanded rows, the
// decoder's text and bytes, the recordings open in tabs, the notation node ids are written in and
// the trace tabs' copies).
//
// The flows are built in this order from references to the plug-in's state: the operations
// (writes, calls and their facts), the trust dialog and PKI rows, the watch lists, the history
// forms, the connection dialog, the subscriptions, the view and tool actions, the sites and the
// connections. Each gets only the parts it works on; the ones that hand work on to another reach it
// here.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/decoder/page.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/dialogs/window_link.hpp>
#include <opc_ui/frame/snapshot_refresh.hpp>
#include <opc_ui/history/flow.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/live/start_state.hpp>
#include <opc_ui/operations/flow.hpp>
#include <opc_ui/plugin/connections.hpp>
#include <opc_ui/plugin/sites.hpp>
#include <opc_ui/plugin/tool_actions.hpp>
#include <opc_ui/plugin/view_actions.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/recordings/recording_view.hpp>
#include <opc_ui/settings/saver.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/subscriptions/flow.hpp>
#include <opc_ui/trace/tab.hpp>
#include <opc_ui/trust/export_dialog.hpp>
#include <opc_ui/trust/flow.hpp>
#include <opc_ui/watch_list/flow.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/session_bus.hpp>
#include <hvx_core/thread.hpp>

#include <opc_engine/sim/bench_thread.hpp>

#include <tessel_ui/ui.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::plugin {

struct FrameShared {
    std::chrono::steady_clock::time_point time{};  // the window's clock at this frame's start
    std::vector<action::UiAction> actions;                 // in the order queued
    std::vector<halvex::request::ShowToast> notices;  // the plug-in's own, routed before the live link's
    std::optional<dialogs::PendingDialog> dialog;
    std::vector<halvex::PluginRequest> requests;  // handed to the shell at the end of the tick
    std::vector<std::string> reveals;             // connections the shell's explorer is to show
};

struct PageState {
    state::ViewsState views;
    items::ItemsViews items;
    live::ExplorerState explorer = live::explorer_start();
    opc_core::codec::paste::PasteState decoder = live::decoder_start();
    decoder::KeptBytes decoder_bytes;  // what the application's decoder page last handed in
    recordings::RecordingLoads recording_loads;  // the recordings open in tabs
    proto::Notation notation = proto::Notation::Index;
    trace::TraceStates traces;  // the trace tabs' copies, by connection id
};

// Hands the shell the tabs to open, the connections to reveal and the other requests, in that
// order, and empties them (plugin/apply.cpp).
void flush_requests(halvex::PluginCtx& ctx, PageState& pages, FrameShared& frame);

// What the flows are built from: the plug-in's state, its options' environment and thread starter,
// the window link the dialogs start their slow steps with, and the certificate export the
// connection dialog draws above itself.
struct FlowsParts {
    live::LiveLink& live;
    frame::SnapshotState& snapshot;
    PageState& pages;
    FrameShared& frame;
    settings::Saver& settings;
    std::shared_ptr<const opc_engine::sim::SimSetup>& bench_setup;
    const bool& bench_security;
    const hvx_core::EnvLookup& env;
    const hvx_core::DetachedSpawn& spawn;
    dialogs::WindowLink& window;  // the wake-up and what the file dialogs start with
    std::function<bool(tessel_ui::Ui&, trust::CertExportState&)> export_certificate;
};

struct Flows {
    explicit Flows(const FlowsParts& p)
        : operations{{p.live, p.frame.notices}},
          trust{{p.live, p.snapshot.snapshot, p.frame.requests, p.spawn, p.window.wake,
                 [this](std::string_view id) { return connections.connect(id); }}},
          watch_lists{{p.live, p.snapshot.snapshot, p.pages.views, p.settings, p.frame.notices, p.frame.requests,
                       p.frame.reveals, p.frame.time, p.pages.notation, p.env, p.spawn, p.window.wake,
                       [&w = p.window] { return w.dialog_host(); }}},
          history{{p.live, p.pages.views, p.frame.requests, p.frame.time, p.env, p.spawn, p.window.wake,
                   [&w = p.window] { return w.dialog_host(); }}},
          connection_dialog{{p.live, p.snapshot.snapshot, p.frame.dialog, p.frame.actions, p.frame.notices, p.frame.requests,
                             p.window, p.env, [this](std::string_view id) { return connections.connect(id); },
                             p.export_certificate}},
          subscriptions{{p.live, p.snapshot.snapshot, [&live = p.live, &snapshot = p.snapshot] { frame::refresh_snapshot(live, snapshot); }, p.pages.views, p.pages.items, p.frame.notices, p.frame.requests, p.frame.dialog,
                         [this](action::UiAction& open) { view_actions.act(open); },
                         [this](std::string_view id) { return connections.engine_state(id); }}},
          view_actions{{p.live, p.snapshot.snapshot, p.pages.views, p.pages.explorer, p.pages.notation, p.frame.reveals,
                        p.frame.requests, p.frame.dialog, watch_lists, operations, history}},
          tool_actions{{p.live, p.snapshot.snapshot, p.pages.views, p.pages.decoder, p.bench_setup, p.frame.requests}},
          sites{{p.live, p.snapshot, p.frame.requests, p.frame.dialog}},
          connections{{p.live, p.snapshot, p.bench_setup, p.bench_security, p.pages.views, p.pages.explorer, p.pages.traces,
                       p.frame.requests, p.frame.actions, p.frame.dialog, operations, trust, connection_dialog, p.env,
                       p.window.wake, [this](action::UiAction& action) { sites.act(action); }}} {}
    Flows(const Flows&) = delete;
    Flows& operator=(const Flows&) = delete;

    // Performs the queue as it stands, each action by its family (plugin/apply.cpp); what the
    // actions queue meanwhile waits for the next call.
    void apply(std::vector<action::UiAction>& queue);

    operations::Flow operations;  // writes, calls and their facts
    trust::Flow trust;
    watch_list::Flow watch_lists;
    history::Flow history;
    connection_dialog::Flow connection_dialog;
    subscriptions::Flow subscriptions;
    ViewActions view_actions;
    ToolActions tool_actions;
    Sites sites;
    Connections connections;
};

}  // namespace opc_ui::plugin

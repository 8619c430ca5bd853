// The plug-in's flows and action families, built in this order from references to the plug-in's
// state: the operations (writes, calls and their facts), the trust dialog and PKI rows, the watch
// lists, the history forms, the connection dialog, the subscriptions, the view and tool actions,
// the sites and the connections. Each gets only the parts it works on; the ones that hand work on
// to another reach it here.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/history/flow.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/operations/flow.hpp>
#include <opc_ui/plugin/connections.hpp>
#include <opc_ui/plugin/shared_state.hpp>
#include <opc_ui/plugin/sites.hpp>
#include <opc_ui/plugin/tool_actions.hpp>
#include <opc_ui/plugin/view_actions.hpp>
#include <opc_ui/plugin/window_link.hpp>
#include <opc_ui/settings/saver.hpp>
#include <opc_ui/subscriptions/flow.hpp>
#include <opc_ui/trust/export_dialog.hpp>
#include <opc_ui/trust/flow.hpp>
#include <opc_ui/watch_list/flow.hpp>

#include <opc_engine/sim/bench_thread.hpp>

#include <hvx_core/session_bus.hpp>
#include <hvx_core/thread.hpp>

#include <tessel_ui/ui.hpp>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace opc_ui::plugin {

// What the flows are built from: the plug-in's state, its options' environment and thread starter,
// the window link the dialogs start their slow steps with, and the certificate export the
// connection dialog draws above itself.
struct FlowsParts {
    live::LiveLink& live;
    live::SnapshotState& snapshot;
    PageState& pages;
    FrameShared& frame;
    settings::Saver& settings;
    std::shared_ptr<const opc_engine::sim::SimSetup>& bench_setup;
    const hvx_core::EnvLookup& env;
    const hvx_core::DetachedSpawn& spawn;
    WindowLink& window;  // the wake-up and what the file dialogs start with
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
                             p.window, p.env, p.spawn, [this](std::string_view id) { return connections.connect(id); },
                             p.export_certificate}},
          subscriptions{{p.live, p.snapshot, p.pages.views, p.pages.items, p.frame.notices, p.frame.requests, p.frame.dialog,
                         [this](action::UiAction& open) { view_actions.act(open); },
                         [this](std::string_view id) { return connections.engine_state(id); }}},
          view_actions{{p.live, p.snapshot.snapshot, p.pages.views, p.pages.explorer, p.pages.notation, p.frame.reveals,
                        p.frame.requests, p.frame.dialog, watch_lists, operations, history}},
          tool_actions{{p.live, p.snapshot.snapshot, p.pages.views, p.pages.decoder, p.bench_setup, p.frame.requests}},
          sites{{p.live, p.snapshot, p.frame.requests, p.frame.dialog}},
          connections{{p.live, p.snapshot, p.bench_setup, p.pages.views, p.pages.explorer, p.pages.traces,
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

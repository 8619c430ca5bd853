// The plug-in's turn at the start of every frame: it catches up with the application (the window's
// wake-up, the secret store, the project's sites, every explorer connection), then runs the frame
// update, in which everything that finished since the last frame is collected in a fixed order before
// anything is drawn, and hands its requests to the application. Nothing here waits: channels are
// polled, the engine's state is read under its lock only to copy, and slow work belongs to workers.
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/address_space/search_walk.hpp>
#include <opc_ui/alarms/condition_method.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/frame/connection_follow_up.hpp>
#include <opc_ui/frame/project_tags.hpp>
#include <opc_ui/frame/view_focus.hpp>
#include <opc_ui/operations/flow.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/recordings/control.hpp>
#include <opc_ui/server/session.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/state/views.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace opc_ui::plugin {

namespace {

// The saved connections' write in the frame: the text the last save left goes to the writer, the
// frame is asked for again while a write runs, and the first failure of a run of failed writes is
// told in the frame that sees it. The store in memory keeps every change either way.
void write_workspace(store::Writer& writer, store::Store& store, FrameShared& frame, tessel_ui::Context& toolkit) {
    store::Writer::Turn turn = writer.poll(store, frame.time);
    if (turn.again) toolkit.request_repaint_after(*turn.again);
    if (turn.failure)
        action::toast(frame.requests, std::string(store::not_saved_title), std::move(*turn.failure),
                      tessel_ui::icons::alert_triangle);
}

}  // namespace

void OpcPlugin::update_frame(tessel_ui::Context& toolkit, const std::optional<state::ViewKey>& active) {
    frame_.time = toolkit.scheduler().now();
    state::update_view_list(pages_.views, active);
    if (live_.engine) flows_.connections.take_engine_reports();
    if (live_.engine) frame::follow_up_connections(live_);
    if (live_.engine) alarms::take_alarm_results(live_);
    if (live_.engine) server::update_server_infos(live_);
    flows_.subscriptions.frame(toolkit.time());
    address_space::search_frame(live_);
    flows_.watch_lists.frame();
    live::route_notices(frame_.notices, live_, frame_.requests);
    recordings::frame_step({live_, snapshot_.snapshot, recordings_, pages_.recording_loads, flows_.tool_actions.recording_control(),
                            flows_.tool_actions.recording(), options_.spawn, frame_.requests},
                           toolkit.time());
    frame::refresh_snapshot(live_, snapshot_);
    // After the snapshot: its stamp tells the step whether anything moved since it last looked.
    flows_.trust.rows_step();
    flows_.operations.take_results();
    flows_.history.step(toolkit);
    frame::follow_view_focus(live_, last_focus_, snapshot_.snapshot, pages_.views, pages_.items);
    // The first frame also hands the saved inspector width to the window's panel.
    settings_.check(toolkit);
    flows_.apply(frame_.actions);
    // After the actions, so that what they saved starts its write in this frame: an idle window may
    // not draw another one soon.
    write_workspace(workspace_writer_, live_.store, frame_, toolkit);
    // What the steps after the first routing raised (a write's or a call's outcome, the actions'
    // notices) reaches the shell in this frame too: the answer's wake-up may be the last frame drawn.
    live::route_notices(frame_.notices, live_, frame_.requests);
}

void OpcPlugin::tick(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit) {
    if (ctx.active_tab) items::apply_tab_pane(pages_.items, *ctx.active_tab);
    // The first frame's handle stays: the engine and the workers wake the window through it.
    window_.follow(ctx, toolkit.repaint_handle());
    (void)live_.secrets->store().set(&ctx.secrets);
    // The sites, the explorer's connections and the recording copy only what changed: most frames
    // copy nothing.
    flows_.sites.follow(ctx.sites);
    auto& ids = live_.store.connection_ids;
    if (!std::equal(ctx.connection_ids.begin(), ctx.connection_ids.end(), ids.begin(), ids.end()))
        ids.assign(ctx.connection_ids.begin(), ctx.connection_ids.end());
    flows_.tool_actions.follow_recording(ctx.recording);
    frame::keep_project_tags(live_, tags_upkeep_, ctx.tags, toolkit.time());
    std::optional<state::ViewKey> active;
    if (ctx.active_tab)
        active = proto::parse_own_tab_key(*ctx.active_tab, [this](std::string_view id) { return flows_.connections.lists(id); });
    update_frame(toolkit, active);
    flush_requests(ctx, pages_, frame_);
}


}  // namespace opc_ui::plugin

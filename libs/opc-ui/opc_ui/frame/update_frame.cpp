// The frame update: everything that finished since the last frame is collected, in a fixed order,
// before anything is drawn. Nothing here waits: channels are polled, the engine's state is read
// under its lock only to copy, and slow work belongs to workers.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/plugin/bench_connection.hpp>
#include <opc_ui/state/view_list.hpp>

#include <tessel_ui/context.hpp>

#include <algorithm>

namespace opc_ui {

void OpcPlugin::update_frame(tessel_ui::Context& toolkit, const std::optional<ViewKey>& active) {
    state::update_view_list(pages_.views, active);
    if (live_.engine) take_engine_reports();
    move_notices_to_toasts();
    if (recordings::take_scan(recordings_)) ++live_.ui_revision;
    // The first frame also hands the saved inspector width to the window's panel.
    saved_.settings.check(toolkit);
}

// The bench's start-up report first, then the connects whose secret arrived.
void OpcPlugin::take_engine_reports() {
    if (frame::take_bench_start(live_.bench, live_.start_error, live_.sender())) ++live_.ui_revision;
    if (live_.pending_connects.empty()) return;
    frame::ConnectFailures failed =
        frame::take_deferred_connects(live_.pending_connects, saved_.store.profiles, live_.sender());
    for (const opc_engine::ConnId conn : failed.dropped)
        std::erase_if(live_.connections, [&](const plugin::LiveConnection& c) { return c.conn == conn; });
    for (frame::FrameNotice& notice : failed.notices) live_.notices.push_back(std::move(notice));
    if (!failed.dropped.empty()) ++live_.ui_revision;
}

void OpcPlugin::move_notices_to_toasts() {
    for (frame::FrameNotice& notice : live_.notices)
        app_requests_.push_back(halvex::request::ShowToast{std::move(notice.title), std::move(notice.detail),
                                                           std::move(notice.icon), halvex::Tone::None});
    live_.notices.clear();
}

}  // namespace opc_ui

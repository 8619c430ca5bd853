// The recent watch lists after a change: the snapshot's watch-list rows and the settings' copy
// follow the plug-in's list, the settings on the writer's delay from this frame's clock.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/live/watch_rows.hpp>

#include <utility>

namespace opc_ui {

void OpcPlugin::watch_list_read(const std::filesystem::path& path, opc_core::watchlist::yaml::LoadedWatchList loaded) {
    settings::remember_recent_watch(pages_.recent_watch, path, std::move(loaded));
    recent_watch_changed();
}

void OpcPlugin::recent_watch_changed() {
    live::show_recent_watch(live_, pages_.recent_watch);
    settings_.note_recent_watch(pages_.recent_watch.list, frame_time_);
}

}  // namespace opc_ui

/*
 * Keeps the listing of saved recordings fresh and holds the recordings that are open. Scans and
 * loads run on threads started through the caller's spawn function and answer over channels, which
 * are polled here without waiting. A load entry marks a folder as open; its data moves into a view
 * the first time the view is asked for after the load has finished. Closing drops both, so the
 * next open reads the folder again.
 */
#include <mqtt_ui/recordings/shelf.hpp>

#include <mqtt_engine/recording/library.hpp>

#include <algorithm>

namespace mqtt_ui::recordings {
namespace {

constexpr auto scan_pace = std::chrono::seconds(10);
// After a recording ends the next scan is due 0.8 s later, so the new folder shows up about then.
constexpr auto scan_sooner = std::chrono::milliseconds(9200);

}  // namespace

bool RecordingsShelf::follow_scan(Clock::time_point now, const std::filesystem::path& folder, const Spawn& spawn) {
    bool changed = false;
    if (scan_rx_) {
        auto got = scan_rx_->try_recv();
        // An unanswered scan ends the step here, so a second one cannot start beside it. A channel
        // that closed without an answer falls through instead: the old list stays and the receiver
        // is dropped.
        if (got.status == hvx_core::RecvStatus::Empty) return false;
        if (got && *got.value != entries_) {
            entries_ = std::move(*got.value);
            changed = true;
        }
        scan_rx_.reset();
    }
    if (last_scan_ && now - *last_scan_ < scan_pace) return changed;
    // Set before the spawn, so a refused thread is tried again after the pace of 10 s and not on
    // the next frame.
    last_scan_ = now;
    auto [tx, rx] = hvx_core::channel<std::vector<recordings::RecordingEntry>>();
    if (spawn(recordings::scan_thread, [dir = folder, tx = std::move(tx)] { tx.send(recordings::scan(dir)); }))
        scan_rx_ = std::move(rx);
    return changed;
}

bool RecordingsShelf::follow_loads() {
    bool changed = false;
    // Runs through all loads even after one has finished, so that several can finish in the same
    // step.
    for (auto& [key, load] : loads_)
        if (recordings::poll_load(load)) changed = true;
    return changed;
}

void RecordingsShelf::scan_soon() {
    // With no scan so far the first one is due anyway. Otherwise a scan begun 3 s ago now counts
    // as 12.2 s old, and the next one is due at once.
    if (last_scan_) *last_scan_ -= scan_sooner;
}

bool RecordingsShelf::busy() const {
    return scan_rx_ || std::any_of(loads_.begin(), loads_.end(), [](const auto& entry) {
               return std::holds_alternative<recordings::RecordingLoad::Loading>(entry.second.state);
           });
}

void RecordingsShelf::open(const std::filesystem::path& folder, const Spawn& spawn) {
    const std::string key = recordings::folder_key(folder);
    // A failed load counts as open too, so it is not retried until closed has removed it.
    if (loads_.contains(key)) return;
    auto [tx, rx] = hvx_core::channel<recordings::LoadAnswer>();
    if (!spawn(recordings::load_thread,
               [folder, tx = std::move(tx)] { tx.send(mqtt_engine::recording::recordings_library(folder)); })) {
        loads_.emplace(key, recordings::RecordingLoad{recordings::RecordingLoad::Failed{"no thread to read it on"}});
        return;
    }
    loads_.emplace(key, recordings::RecordingLoad{recordings::RecordingLoad::Loading{std::move(rx), folder}});
}

recordings::RecordingView* RecordingsShelf::view_of(const std::string& key) {
    // Must come before the load is looked at: its data has been moved out once a view exists, and
    // a second make_view would get the emptied remains. Map nodes do not move, so the pointer
    // holds until closed erases the view.
    if (const auto view = views_.find(key); view != views_.end()) return &view->second;
    const auto load = loads_.find(key);
    if (load == loads_.end()) return nullptr;
    recordings::poll_load(load->second);
    auto* loaded = std::get_if<recordings::RecordingLoad::Loaded>(&load->second.state);
    if (!loaded) return nullptr;
    // The view takes the reading over; the load stays as the mark that this folder is open.
    return &views_.emplace(key, recordings::make_view(std::move(loaded->recording.data))).first->second;
}

void RecordingsShelf::closed(const std::string& key) {
    if (const auto view = views_.find(key); view != views_.end()) views_.erase(view);
    // A load still under way stays in the map, so opening the folder again joins that reading
    // instead of starting a second one.
    if (const auto load = loads_.find(key); load != loads_.end() && !std::holds_alternative<recordings::RecordingLoad::Loading>(load->second.state))
        loads_.erase(load);
}

}  // namespace mqtt_ui::recordings

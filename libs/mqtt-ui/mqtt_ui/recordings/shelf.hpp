// The recordings library as the MQTT plug-in keeps it: the last listing of the recordings folder
// (newest first) with the scan that renews it on a worker every 10 s, and the recordings opened in
// a tab, each read on a worker of its own and then made into the tab's view. The plug-in owns one,
// steps it every frame and is the only writer; the side panel's rows and the recording tabs read it.
// Nothing here touches the disk on the UI thread.
#pragma once

#include <mqtt_ui/recordings/library.hpp>
#include <mqtt_ui/recordings/page.hpp>

#include <hvx_core/channel.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::recordings {

class RecordingsShelf {
public:
    // Starts a named worker thread running `body`; false when the system refuses one.
    using Spawn = std::function<bool(std::string_view name, std::function<void()> body)>;
    using Clock = std::chrono::steady_clock;

    // The last scan's list, newest first.
    const std::vector<recordings::RecordingEntry>& entries() const { return entries_; }
    // The recordings opened in a tab, by `recordings::folder_key`.
    const std::map<std::string, recordings::RecordingLoad, std::less<>>& loads() const { return loads_; }

    // Takes a finished scan's answer (the list is replaced only when something differs, so the
    // side panel's rows stay as they are between changes) and starts the next scan of `folder` when
    // one is due. At most one scan runs. True when the list changed.
    bool follow_scan(Clock::time_point now, const std::filesystem::path& folder, const Spawn& spawn);
    // Brings the loads on; true when one of them finished.
    bool follow_loads();
    // Brings the next scan closer, so that a recording that just ended shows up about 0.8 s later.
    void scan_soon();
    // A scan or a load is under way.
    bool busy() const;

    // Starts reading a recording folder unless it is already open.
    void open(const std::filesystem::path& folder, const Spawn& spawn);
    // The view of an open recording, made from its reading once the load has finished; null while
    // it loads or when it failed (the load says which).
    recordings::RecordingView* view_of(const std::string& key);
    recordings::RecordingLoad& load_of(const std::string& key) { return loads_.at(key); }
    // The tab was closed: opened again, the recording is read again, as it may have grown.
    void closed(const std::string& key);

private:
    std::vector<recordings::RecordingEntry> entries_;
    std::optional<hvx_core::Receiver<std::vector<recordings::RecordingEntry>>> scan_rx_;
    std::optional<Clock::time_point> last_scan_;
    std::map<std::string, recordings::RecordingLoad, std::less<>> loads_;
    std::map<std::string, recordings::RecordingView, std::less<>> views_;
};

}  // namespace mqtt_ui::recordings

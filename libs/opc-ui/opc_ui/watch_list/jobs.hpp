// Watch lists read and written off the window's thread, each by one "opc-job" thread. The plug-in
// keeps the pending ones in `WatchJobs`, in start order, and takes each result on a later frame.
#pragma once

#include <opc_ui/job/spawn.hpp>

#include <opc_core/watchlist/watch_list.hpp>
#include <opc_core/watchlist/yaml.hpp>
#include <opc_engine/ids.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace opc_ui::watch_list {

// The list read from a file, or the text to show (it starts with the path).
using LoadResult = hvx_core::Result<opc_core::watchlist::yaml::LoadedWatchList>;
// The whole text written, or "<path>: <reason>".
using SaveResult = hvx_core::Result<std::string>;

struct WatchSaveInput {
    std::filesystem::path target;
    opc_core::watchlist::WatchList list;
};

// Writes the list's text through the safe write (a fresh temporary file beside the target, then a
// rename), so a failed save leaves the previous file untouched and no temporary file behind. The
// target's folder must exist.
SaveResult write_watch_list(const WatchSaveInput& input);

// What a read is for: an open subscribes and tells how it went; a view's read only remembers the
// list when it parses, and says nothing otherwise.
enum class LoadPurpose : std::uint8_t { Open, View };

struct WatchLoad {
    hvx_core::Receiver<LoadResult> reply;
    std::string path;  // as asked for
    LoadPurpose purpose = LoadPurpose::Open;
};
// The subscription saved (none for a save of no subscription) and the list written.
struct SavedSubscription {
    std::string conn;
    opc_engine::SubId sub;
};
struct WatchSave {
    hvx_core::Receiver<SaveResult> reply;
    std::filesystem::path target;
    std::optional<SavedSubscription> subscription;
    opc_core::watchlist::WatchList list;
};
using WatchJob = std::variant<WatchLoad, WatchSave>;
using WatchJobs = std::vector<WatchJob>;

// Starts reading `path` and appends its entry, also when no thread started (its channel is then
// closed).
void load_watch_list(WatchJobs& jobs, const job::ThreadStarter& start, std::function<void()> wake, std::string path,
                     LoadPurpose purpose = LoadPurpose::Open);
// Starts saving and appends its entry.
void save_watch_list(WatchJobs& jobs, const job::ThreadStarter& start, std::function<void()> wake, WatchSaveInput input,
                     std::optional<SavedSubscription> subscription = std::nullopt);

}  // namespace opc_ui::watch_list

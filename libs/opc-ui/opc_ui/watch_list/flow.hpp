// The watch-list flow: opening, saving and viewing watch lists and exporting a subscription as
// CSV. Its actions prepare what is to be written and ask the shell's chooser for the file; its
// frame step takes the answers, starts the writers and the reads, and turns their results into
// watch lists, subscriptions and notices. It owns its dialogs, jobs and recent lists; the rest it
// works on belongs to the plug-in and is handed in by reference.
//
// The plug-in's watch-list and CSV-export state between frames: the two dialogs (each busy while
// its answer is awaited), the watch-list reads and writes under way, the CSV writes under way, the
// resolution summaries of the recent lists and what each watch-list subscription keeps for saving.
//
// Watch lists read and written off the window's thread, each by one "opc-job" thread. The plug-in
// keeps the pending ones in `WatchJobs`, in start order, and takes each result on a later frame.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/csv/export.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/dialogs/window_link.hpp>
#include <opc_ui/job/spawn.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/settings/saver.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/watch_list/list_subscription.hpp>
#include <opc_ui/watch_list/page.hpp>
#include <opc_ui/watch_list/recent.hpp>
#include <opc_ui/watch_list/resolution.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/session_bus.hpp>

#include <opc_core/watchlist/watch_list.hpp>
#include <opc_core/watchlist/yaml.hpp>

#include <opc_engine/ids.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace opc_ui::watch_list {

// The jobs that read and write watch lists.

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

// The state between frames.

struct OpenPurpose {};
struct SavePurpose {
    std::string conn;
    opc_engine::SubId sub;
    opc_core::watchlist::WatchList list;
};
using WatchPurpose = std::variant<OpenPurpose, SavePurpose>;

struct CsvPurpose {
    std::string text;
    std::uint64_t rows = 0;
};

struct WatchState {
    dialogs::file::DialogSlot<WatchPurpose> watch_dialog;
    dialogs::file::DialogSlot<CsvPurpose> csv_dialog;
    watch_list::WatchJobs jobs;  // in start order
    std::vector<csv::CsvWriteHandle> csv_writes;
    std::map<std::string, Resolution> summaries;  // by path text, for the recent lists only
    std::map<std::pair<std::string, opc_engine::SubId>, ItemExtras> extras;
    // Lists opened while the server's namespace table was not read yet, tried again each frame;
    // after `namespace_wait` they are resolved against what is known.
    struct AwaitingNamespaces {
        std::string path;
        watch_list::LoadResult result;
        std::chrono::steady_clock::time_point since;
    };
    std::vector<AwaitingNamespaces> awaiting_namespaces;
};

inline constexpr std::chrono::seconds namespace_wait{10};

// What the flow reads and changes of the plug-in's.
struct FlowParts {
    live::LiveLink& live;
    const live::Snapshot& snapshot;
    state::ViewsState& views;
    settings::Saver& settings;
    std::vector<halvex::request::ShowToast>& notices;
    std::vector<halvex::PluginRequest>& app_requests;
    std::vector<std::string>& reveal_requests;    // connections the shell's explorer is to show
    const std::chrono::steady_clock::time_point& frame_time;  // the window's clock at this frame's start
    const proto::Notation& notation;
    const hvx_core::EnvLookup& env;
    const job::ThreadStarter& spawn;
    const dialogs::Wake& wake;
    std::function<dialogs::file::Host()> dialog_host;
};

class Flow {
public:
    explicit Flow(FlowParts parts) : parts_(std::move(parts)) {}
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    // The settings' paths, loaded oldest first so that the newest ends in front; their rows count as
    // a change of what the views show, so the first snapshot has them.
    void load_recent(const std::vector<std::string>& paths);
    // A watch-list action: save a subscription as a list, open one (by dialog or path), export CSV.
    void act(action::UiAction& action);
    // Opening a watch-list view of a file not among the recent lists reads it in the background.
    void read_for_view(const std::string& path);
    // The frame's turn: the dialogs' answers, the CSV writes, the finished reads and writes.
    void frame();
    // `path` was read: it goes first among the recent lists, which the snapshot and the settings
    // then follow.
    void read(const std::filesystem::path& path, opc_core::watchlist::yaml::LoadedWatchList loaded);

    const RecentWatchLists& recent() const { return recent_; }
    // How each recent watch list resolved on the server it was opened or saved against, by path.
    const Summaries& summaries() const { return state_.summaries; }
    // The active page's connection when its session is up, else the first connection with one.
    const live::ConnSnapshot* target() const;

private:
    void recent_changed();
    std::optional<std::filesystem::path> recent_folder() const;
    void save_as_watch_list(const std::string& conn, opc_engine::SubId sub);
    void export_subscription_csv(const action::ExportSubscriptionCsv& a);
    void start_read(std::string path);
    void take_csv_dialog();
    void take_watch_dialog();
    void take_jobs();
    void remember_doc(const std::string& path, opc_core::watchlist::yaml::LoadedWatchList loaded,
                      std::optional<Resolution> summary);
    void link_subscription_file(const std::string& conn, opc_engine::SubId sub, std::optional<std::string> path);
    // A read watch list subscribed on the target; one opened before the target's namespace table
    // arrived waits for it (from `waiting_since`) up to `namespace_wait`.
    void opened(const std::string& path, LoadResult result,
                std::optional<std::chrono::steady_clock::time_point> waiting_since = std::nullopt);
    void saved(WatchSave& save, SaveResult result);

    FlowParts parts_;
    WatchState state_;
    RecentWatchLists recent_;
};

}  // namespace opc_ui::watch_list

/*
 * Runs watch-list reads and writes on spawned threads and records each as a pending job whose
 * `reply` delivers the result. The spawned work owns its input, and `jobs` is touched only by the
 * calling thread.
 */
#include <opc_ui/watch_list/jobs.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

namespace opc_ui::watch_list {

// The text is produced before the file is touched, so a list that cannot be turned into YAML
// leaves the target as it was.
SaveResult write_watch_list(const WatchSaveInput& input) {
    const std::string shown = hvx_core::utf8::lossy(input.target.string());
    auto text = input.list.to_yaml();
    if (!text) return hvx_core::fail(fmt::format("{}: {}", shown, text.error().message()));
    hvx_core::WriteOptions options;
    options.create_parents = false;
    if (auto written = hvx_core::write_file_atomic(input.target, *text, options); !written)
        return hvx_core::fail(fmt::format("{}: {}", shown, written.error()));
    return std::move(*text);
}

void load_watch_list(WatchJobs& jobs, const job::ThreadStarter& start, std::function<void()> wake, std::string path,
                     LoadPurpose purpose) {
    // The thread captures its own copy of `path`, which leaves the original free to move into the
    // entry below.
    auto reply = job::spawn<LoadResult>(start, std::move(wake), [path]() -> LoadResult {
        auto loaded = opc_core::watchlist::yaml::parse_watch_list(path);
        if (!loaded) return hvx_core::fail(std::move(loaded.error()));
        return std::move(*loaded);
    });
    jobs.push_back(WatchLoad{std::move(reply), std::move(path), purpose});
}

void save_watch_list(WatchJobs& jobs, const job::ThreadStarter& start, std::function<void()> wake, WatchSaveInput input,
                     std::optional<SavedSubscription> subscription) {
    // Both copies must be taken before `input` is moved into the thread's work; the entry needs
    // them when the reply arrives.
    std::filesystem::path target = input.target;
    opc_core::watchlist::WatchList list = input.list;
    auto reply = job::spawn<SaveResult>(start, std::move(wake), [input = std::move(input)] { return write_watch_list(input); });
    jobs.push_back(WatchSave{std::move(reply), std::move(target), std::move(subscription), std::move(list)});
}

}  // namespace opc_ui::watch_list

// The watch-list flow's actions and its recent lists. An action prepares what is to be written and
// asks the shell's chooser for the file (flow_results.cpp takes the answers); a busy dialog makes
// its action do nothing. Last, the jobs that read and write a watch list off the window's thread.
#include <opc_ui/watch_list/flow.hpp>

#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/subscriptions/csv.hpp>
#include <opc_ui/watch_list/list_subscription.hpp>
#include <opc_ui/watch_list/recent.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/utf8.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace opc_ui::watch_list {
namespace {

constexpr std::string_view cannot_save = "Cannot save the watch list";

// "{owner} {name}" with an owner, else the name, by node; a later item replaces an earlier label.
std::map<opc_core::NodeId, std::string> row_labels(const items::SubscriptionRow& sub) {
    std::map<opc_core::NodeId, std::string> labels;
    for (const auto& item : sub.items)
        labels.insert_or_assign(item->node, item->owner ? *item->owner + " " + item->name : item->name);
    return labels;
}

}  // namespace

void Flow::load_recent(const std::vector<std::string>& paths) {
    recent_ = load_recent_watch(paths);
    parts_.live.watch_rows = recent_watch_rows(recent_);
    ++parts_.live.ui_revision;
}

std::optional<std::filesystem::path> Flow::recent_folder() const {
    const auto& recent = recent_.list;
    if (recent.empty()) return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(recent.front()).parent_path();
    if (folder.empty()) return std::nullopt;
    return folder;
}

void Flow::act(action::UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::SaveSubscriptionAsWatchList& a) { save_as_watch_list(a.conn, a.sub); },
                   [&](action::OpenWatchListFile&) {
                       if (state_.watch_dialog.pending()) return;
                       state_.watch_dialog.put(
                           OpenPurpose{},
                           dialogs::file::spawn(parts_.dialog_host(),
                                              {"Open watch list", std::nullopt, recent_folder(),
                                               dialogs::file::watch_list_filter()},
                                              parts_.env));
                   },
                   [&](action::OpenWatchListPath& a) { start_read(std::move(a.path)); },
                   [&](action::ExportSubscriptionCsv& a) { export_subscription_csv(a); },
                   [](auto&) {},
               },
               action);
}

void Flow::read_for_view(const std::string& path) {
    // Read on a worker like every other file, never in the frame; a file that does not parse is
    // left for the page to show.
    if (recent_.loaded.contains(path)) return;
    load_watch_list(state_.jobs, parts_.spawn, parts_.wake.callback, path, LoadPurpose::View);
}

void Flow::start_read(std::string path) {
    load_watch_list(state_.jobs, parts_.spawn, parts_.wake.callback, std::move(path));
}

void Flow::save_as_watch_list(const std::string& conn, opc_engine::SubId sub) {
    if (state_.watch_dialog.pending()) return;
    const live::ConnSnapshot* row = parts_.snapshot.connection(conn);
    const items::SubscriptionRow* listed = row ? live::subscription(*row, sub) : nullptr;
    const auto refuse = [&](std::string why) {
        parts_.notices.push_back(live::toast(std::string(cannot_save), std::move(why), tessel_ui::icons::alert_triangle));
    };
    if (!listed) return refuse("That subscription is gone.");
    const auto extras = state_.extras.find({conn, sub});
    auto list = watch_list_of(parts_.live, conn, sub, extras == state_.extras.end() ? nullptr : &extras->second,
                                     row_labels(*listed));
    if (!list) return refuse(std::move(list.error()));
    // The text is made here too, so a list that cannot be written is refused before the dialog.
    if (auto text = list->to_yaml(); !text) return refuse(text.error().message());
    const std::string name = list->subscription_name;
    state_.watch_dialog.put(SavePurpose{conn, sub, std::move(*list)},
                            dialogs::file::request(parts_.dialog_host(), "Save as watch list", dialogs::watch_file_name(name),
                                                 recent_folder(), dialogs::file::watch_list_filter(), parts_.env));
}

void Flow::export_subscription_csv(const action::ExportSubscriptionCsv& a) {
    if (state_.csv_dialog.pending()) return;
    const live::ConnSnapshot* row = parts_.snapshot.connection(a.conn);
    const items::SubscriptionRow* sub = row ? live::subscription(*row, a.sub) : nullptr;
    if (!sub) return;
    auto csv = subscriptions::subscription_csv(*row, *sub, a.items, parts_.notation);
    state_.csv_dialog.put(CsvPurpose{std::move(csv.text), csv.rows},
                          dialogs::file::request(parts_.dialog_host(), "Export CSV", dialogs::csv_file_name(sub->name), std::nullopt,
                                               dialogs::file::csv_filter(), parts_.env));
}

// The recent lists after a change: the snapshot's rows and the settings' copy follow the plug-in's
// list, the settings on the writer's delay from this frame's clock.
void Flow::read(const std::filesystem::path& path, opc_core::watchlist::yaml::LoadedWatchList loaded) {
    remember_recent_watch(recent_, path, std::move(loaded));
    recent_changed();
}

void Flow::recent_changed() {
    show_recent_watch(parts_.live, recent_);
    parts_.settings.note_recent_watch(recent_.list, parts_.frame_time);
}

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
    auto reply = job::spawn<LoadResult>(start, std::move(wake), [path]() -> LoadResult {
        auto loaded = opc_core::watchlist::yaml::parse_watch_list(path);
        if (!loaded) return hvx_core::fail(std::move(loaded.error()));
        return std::move(*loaded);
    });
    jobs.push_back(WatchLoad{std::move(reply), std::move(path), purpose});
}

void save_watch_list(WatchJobs& jobs, const job::ThreadStarter& start, std::function<void()> wake, WatchSaveInput input,
                     std::optional<SavedSubscription> subscription) {
    std::filesystem::path target = input.target;
    opc_core::watchlist::WatchList list = input.list;
    auto reply = job::spawn<SaveResult>(start, std::move(wake), [input = std::move(input)] { return write_watch_list(input); });
    jobs.push_back(WatchSave{std::move(reply), std::move(target), std::move(subscription), std::move(list)});
}

}  // namespace opc_ui::watch_list

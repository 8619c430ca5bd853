// The watch lists' and CSV exports' turn in the frame: the dialogs' answers start the writes and
// reads, the CSV writes report, and every finished watch-list read or write is taken up in start
// order. An opened list is resolved against a live session and subscribed; a saved one is tied to
// its subscription. Nothing here waits: a result not there yet is looked at again next frame.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/csv_job.hpp>
#include <opc_ui/file_dialogs_csv.hpp>
#include <opc_ui/live/text.hpp>
#include <opc_ui/watch_list/save_list.hpp>
#include <opc_ui/watch_list/doc.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui {
namespace {

namespace icons = tessel_ui::icons;
using halvex::files::Cancelled;
using halvex::files::Failed;
using halvex::files::Picked;

// What a watch-list job that ended without a reply stands for.
std::unexpected<std::string> job_failed() { return hvx_core::fail("The background work failed"); }

}  // namespace

void OpcPlugin::watch_frame() {
    take_csv_dialog();
    std::vector<halvex::request::ShowToast> written;
    std::erase_if(watch_.csv_writes, [&](app::CsvWriteHandle& w) { return !app::poll_csv_write(written, w); });
    for (auto& t : written) app_requests_.push_back(std::move(t));
    take_watch_dialog();
    apply_watch_list();
}

void OpcPlugin::take_csv_dialog() {
    auto answer = watch_.csv_dialog.take_answer();
    if (!answer) return;
    auto& [csv, outcome] = *answer;
    if (const auto* failed = std::get_if<Failed>(&outcome))
        notices_.push_back({"No file dialog", failed->text, std::string(icons::alert_triangle)});
    if (const auto* picked = std::get_if<Picked>(&outcome))
        watch_.csv_writes.push_back(csv::start_export(app::with_csv_extension(picked->path), std::move(csv.text), csv.rows,
                                                      wake_.handle(), options_.spawn));
}

void OpcPlugin::take_watch_dialog() {
    auto answer = watch_.watch_dialog.take_answer();
    if (!answer) return;
    auto& [purpose, outcome] = *answer;
    if (const auto* failed = std::get_if<Failed>(&outcome))
        notices_.push_back({"No file dialog", failed->text, std::string(icons::alert_triangle)});
    const auto* picked = std::get_if<Picked>(&outcome);
    if (!picked) return;
    if (std::holds_alternative<watch_list::OpenPurpose>(purpose)) return start_watch_read(picked->path.string());
    auto& save = std::get<watch_list::SavePurpose>(purpose);
    watch_list::save_watch_list(watch_.jobs, options_.spawn, wake_.callback,
                         {watch_list::watch_save_path(picked->path), std::move(save.list)},
                         watch_list::SavedSubscription{std::move(save.conn), save.sub});
}

void OpcPlugin::apply_watch_list() {
    for (auto& waiting : std::exchange(watch_.awaiting_namespaces, {}))
        opened_watch_list(waiting.path, std::move(waiting.result), waiting.since);
    for (std::size_t i = 0; i < watch_.jobs.size();) {
        bool done = std::visit(hvx_core::overloaded{
                                   [&](watch_list::WatchLoad& load) {
                                       auto got = hvx_core::take_reply(load.reply, job_failed);
                                       if (!got) return false;
                                       if (load.purpose == watch_list::LoadPurpose::Open)
                                           opened_watch_list(load.path, std::move(*got));
                                       else if (*got)
                                           remember_watch_doc(load.path, std::move(**got), std::nullopt);
                                       return true;
                                   },
                                   [&](watch_list::WatchSave& save) {
                                       auto got = hvx_core::take_reply(save.reply, job_failed);
                                       if (got) saved_watch_list(save, std::move(*got));
                                       return got.has_value();
                                   },
                               },
                               watch_.jobs[i]);
        if (done) watch_.jobs.erase(watch_.jobs.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
}

// The active page's connection when its session is up, else the first connection with one.
const live::ConnSnapshot* OpcPlugin::watch_target() const {
    return watch_list::watch_target(snapshot_.snapshot, state::active_key(pages_.views));
}

void OpcPlugin::remember_watch_doc(const std::string& path, opc_core::watchlist::yaml::LoadedWatchList loaded,
                                   std::optional<watch_list::Resolution> summary) {
    const std::string key = hvx_core::utf8::lossy(path);
    if (summary) watch_.summaries.insert_or_assign(key, std::move(*summary));
    else watch_.summaries.erase(key);
    watch_list_read(path, std::move(loaded));
    std::erase_if(watch_.summaries, [&](const auto& s) { return !pages_.recent_watch.loaded.contains(s.first); });
}

void OpcPlugin::link_subscription_file(const std::string& conn, opc_engine::SubId sub, std::optional<std::string> path) {
    if (path) live_.watch_links.insert_or_assign({conn, sub}, std::move(*path));
    else live_.watch_links.erase({conn, sub});
    ++live_.ui_revision;
}

void OpcPlugin::opened_watch_list(const std::string& path, watch_list::LoadResult result,
                                  std::optional<std::chrono::steady_clock::time_point> waiting_since) {
    const auto notice = [&](std::string title, std::string detail, std::string_view icon) {
        notices_.push_back({std::move(title), std::move(detail), std::string(icon)});
    };
    if (!result) return notice("Cannot open the watch list", std::move(result.error()), icons::alert_triangle);
    const std::string shown = hvx_core::utf8::lossy(path);
    const opc_core::watchlist::WatchList list = result->list;
    const live::ConnSnapshot* target = watch_target();
    if (!target) {
        remember_watch_doc(path, std::move(*result), std::nullopt);
        state::open_view(pages_.views, ViewKey{ViewKey::Watch{shown}});
        return notice("Not subscribed", "No server is connected. Connect to one, then open the file again.",
                      icons::alert_triangle);
    }
    const std::string id = target->id, name = target->name;
    const auto& profiles = live_.store.profiles;
    const auto profile = std::ranges::find(profiles, id, &Profile::id);
    const std::string label = id == "uasim"                ? std::string("OPC UA simulator")
                              : profile != profiles.end() ? profile->name
                                                          : id;
    const auto since = waiting_since.value_or(frame_time_);
    const bool waited_enough = frame_time_ - since >= watch_list::namespace_wait;
    auto outcome = watch_list::subscribe_watch_list(live_, id, label, list, watch_.extras, waited_enough);
    if (outcome && outcome->namespaces_unknown) {
        watch_.awaiting_namespaces.push_back({path, std::move(result), since});
        return;
    }
    if (!outcome) {
        remember_watch_doc(path, std::move(*result), std::nullopt);
        state::open_view(pages_.views, ViewKey{ViewKey::Watch{shown}});
        return notice("Not subscribed", std::move(outcome.error()), icons::alert_triangle);
    }
    // The summary is made from the namespace array the items were just resolved against: the
    // snapshot's copy may not have caught up with a session that has only just started.
    watch_list::Resolution summary = watch_list::resolution_for(list, *target, outcome->namespaces);
    const std::optional<watch_list::Subscribed> subscribed = outcome->subscribed;
    const std::size_t unresolved = summary.unresolved.size();
    remember_watch_doc(path, std::move(*result), std::move(summary));
    const std::string file = live::path_file_name(shown);
    if (unresolved > 0 || !subscribed) state::open_view(pages_.views, ViewKey{ViewKey::Watch{shown}});
    if (subscribed) {
        link_subscription_file(id, subscribed->sub, shown);
        state::open_view(pages_.views, ViewKey{ViewKey::Items{id, subscribed->sub}});
        reveal_requests_.push_back(id);
    }
    const std::size_t resolved = subscribed ? subscribed->items : 0;
    if (unresolved > 0)
        return notice(fmt::format("{} of {} items did not resolve", unresolved, list.items.size()),
                      fmt::format("{} on {}: {} subscribed, see the Watch list tab", file, name, resolved), icons::file_json);
    notice(fmt::format("Opened {}", file), fmt::format("{} items on {}", list.items.size(), name), icons::file_json);
}

void OpcPlugin::saved_watch_list(watch_list::WatchSave& save, watch_list::SaveResult result) {
    if (!result) {
        notices_.push_back({"The watch list was not saved", std::move(result.error()), std::string(icons::alert_triangle)});
        return;
    }
    const std::string shown = hvx_core::utf8::lossy(save.target.string());
    std::optional<watch_list::Resolution> summary;
    if (save.subscription)
        if (const live::ConnSnapshot* row = snapshot_.snapshot.connection(save.subscription->conn))
            summary = watch_list::resolution_for(save.list, *row);
    const std::size_t count = save.list.items.size();
    remember_watch_doc(save.target.string(), {std::move(*result), std::move(save.list)}, std::move(summary));
    if (save.subscription) link_subscription_file(save.subscription->conn, save.subscription->sub, shown);
    notices_.push_back({fmt::format("Saved {}", live::path_file_name(shown)),
                        fmt::format("{} {}", count, count == 1 ? "item" : "items"), std::string(icons::file_json)});
}

}  // namespace opc_ui

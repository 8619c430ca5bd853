// The watch lists' and CSV exports' turn in the frame: the dialogs' answers start the writes and
// reads, the CSV writes report, and every finished watch-list read or write is taken up in start
// order. An opened list is resolved against a live session and subscribed; a saved one is tied to
// its subscription. Nothing here waits: a result not there yet is looked at again next frame.
#include <opc_ui/watch_list/flow.hpp>

#include <opc_ui/csv/export.hpp>
#include <opc_ui/live/text.hpp>
#include <opc_ui/watch_list/page.hpp>
#include <opc_ui/watch_list/list_subscription.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::watch_list {
namespace {

namespace icons = tessel_ui::icons;
using halvex::files::Cancelled;
using halvex::files::Failed;
using halvex::files::Picked;

// What a watch-list job that ended without a reply stands for.
std::unexpected<std::string> job_failed() { return hvx_core::fail("The background work failed"); }

}  // namespace

// Both dialogs are taken before the work they start is polled, so an export or a read begun in
// this frame is already looked at in the same frame.
void Flow::frame() {
    take_csv_dialog();
    std::vector<halvex::request::ShowToast> written;
    // The predicate does the polling itself: a write stays in the list while poll_csv_write
    // returns true, and the toasts it adds are passed on to the application afterwards.
    std::erase_if(state_.csv_writes, [&](csv::CsvWriteHandle& w) { return !csv::poll_csv_write(written, w); });
    for (auto& t : written) parts_.app_requests.push_back(std::move(t));
    take_watch_dialog();
    take_jobs();
}

void Flow::take_csv_dialog() {
    auto answer = state_.csv_dialog.take_answer();
    if (!answer) return;
    auto& [csv, outcome] = *answer;
    if (const auto* failed = std::get_if<Failed>(&outcome))
        parts_.notices.push_back(live::toast("No file dialog", failed->text, icons::alert_triangle));
    // A cancelled dialog matches neither branch, and the prepared CSV text is dropped with the
    // answer.
    if (const auto* picked = std::get_if<Picked>(&outcome))
        state_.csv_writes.push_back(csv::start_export(csv::with_csv_extension(picked->path), std::move(csv.text), csv.rows,
                                                      parts_.wake.handle(), parts_.spawn));
}

void Flow::take_watch_dialog() {
    auto answer = state_.watch_dialog.take_answer();
    if (!answer) return;
    auto& [purpose, outcome] = *answer;
    if (const auto* failed = std::get_if<Failed>(&outcome))
        parts_.notices.push_back(live::toast("No file dialog", failed->text, icons::alert_triangle));
    const auto* picked = std::get_if<Picked>(&outcome);
    // Failure and cancelling both end here, and a list prepared for saving is discarded with its
    // purpose.
    if (!picked) return;
    if (std::holds_alternative<OpenPurpose>(purpose)) return start_read(picked->path.string());
    // The purpose has just two alternatives, so after the open case this get cannot throw.
    auto& save = std::get<SavePurpose>(purpose);
    save_watch_list(state_.jobs, parts_.spawn, parts_.wake.callback,
                         {watch_save_path(picked->path), std::move(save.list)},
                         SavedSubscription{std::move(save.conn), save.sub});
}

void Flow::take_jobs() {
    // The waiting lists are moved out before the loop because opened() may append to that same
    // vector. One that must wait again is put back with its first waiting time and is next tried
    // in a later frame.
    for (auto& waiting : std::exchange(state_.awaiting_namespaces, {}))
        opened(waiting.path, std::move(waiting.result), waiting.since);
    // The index advances only past unfinished jobs, since erasing moves the next job into the
    // current place. An unfinished job does not hold back later ones. The handlers get references
    // into the current entry, so nothing they call may add to state_.jobs.
    for (std::size_t i = 0; i < state_.jobs.size();) {
        bool done = std::visit(hvx_core::overloaded{
                                   [&](WatchLoad& load) {
                                       auto got = hvx_core::take_reply(load.reply, job_failed);
                                       if (!got) return false;
                                       // A read for a view is remembered only when it succeeded;
                                       // its error is dropped without a notice, while opened()
                                       // reports a failed open.
                                       if (load.purpose == LoadPurpose::Open)
                                           opened(load.path, std::move(*got));
                                       else if (*got)
                                           remember_doc(load.path, std::move(**got), std::nullopt);
                                       return true;
                                   },
                                   [&](WatchSave& save) {
                                       auto got = hvx_core::take_reply(save.reply, job_failed);
                                       if (got) saved(save, std::move(*got));
                                       return got.has_value();
                                   },
                               },
                               state_.jobs[i]);
        if (done) state_.jobs.erase(state_.jobs.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
}

// The active page's connection when its session is up, else the first connection with one.
const live::ConnSnapshot* Flow::target() const {
    return watch_target(parts_.snapshot, state::active_key(parts_.views));
}

// Stores a list among the recent ones and brings the summaries in line with them. Passing no
// summary removes an earlier one, so a list opened without a server does not show how it resolved
// before.
void Flow::remember_doc(const std::string& path, opc_core::watchlist::yaml::LoadedWatchList loaded,
                                   std::optional<Resolution> summary) {
    const std::string key = hvx_core::utf8::lossy(path);
    if (summary) state_.summaries.insert_or_assign(key, std::move(*summary));
    else state_.summaries.erase(key);
    read(path, std::move(loaded));
    // This runs after read() has updated the recent lists: done earlier, it would drop the new
    // summary of a list not loaded before. It also clears the summaries of lists that are no
    // longer loaded.
    std::erase_if(state_.summaries, [&](const auto& s) { return !recent_.loaded.contains(s.first); });
}

// Ties a subscription to a file, replacing any earlier link, or removes the link when there is no
// path. The revision goes up in either case.
void Flow::link_subscription_file(const std::string& conn, opc_engine::SubId sub, std::optional<std::string> path) {
    if (path) parts_.live.watch_links.insert_or_assign({conn, sub}, std::move(*path));
    else parts_.live.watch_links.erase({conn, sub});
    ++parts_.live.ui_revision;
}

// Takes a finished read to its end: a notice on failure, another wait for namespaces, or a
// subscription with its summary, link and views. Without a server, or when subscribing fails, the
// list is still remembered and its page opened.
void Flow::opened(const std::string& path, LoadResult result,
                                  std::optional<std::chrono::steady_clock::time_point> waiting_since) {
    const auto notice = [&](std::string title, std::string detail, std::string_view icon) {
        parts_.notices.push_back(live::toast(std::move(title), std::move(detail), icon));
    };
    if (!result) return notice("Cannot open the watch list", std::move(result.error()), icons::alert_triangle);
    const std::string shown = hvx_core::utf8::lossy(path);
    // A copy, because the result is moved away below while the list is still needed for the
    // summary and the counts in the notices.
    const opc_core::watchlist::WatchList list = result->list;
    const live::ConnSnapshot* server = target();
    if (!server) {
        remember_doc(path, std::move(*result), std::nullopt);
        state::open_view(parts_.views, state::ViewKey{state::ViewKey::Watch{shown}});
        return notice("Not subscribed", "No server is connected. Connect to one, then open the file again.",
                      icons::alert_triangle);
    }
    const std::string id = server->id, name = server->name;
    const auto& profiles = parts_.live.store.profiles;
    const auto profile = std::ranges::find(profiles, id, &store::Profile::id);
    const std::string label = id == "uasim"                ? std::string("OPC UA simulator")
                              : profile != profiles.end() ? profile->name
                                                          : id;
    // The first attempt starts the clock and retries keep that start. A list opened at second 100
    // still waits at 109 and counts as having waited enough from 110 on.
    const auto since = waiting_since.value_or(parts_.frame_time);
    const bool waited_enough = parts_.frame_time - since >= namespace_wait;
    auto outcome = subscribe_watch_list(parts_.live, id, label, list, state_.extras, waited_enough);
    // Leaves before anything is remembered, opened or announced, so a retry starts afresh from the
    // untouched result.
    if (outcome && outcome->namespaces_unknown) {
        state_.awaiting_namespaces.push_back({path, std::move(result), since});
        return;
    }
    if (!outcome) {
        remember_doc(path, std::move(*result), std::nullopt);
        state::open_view(parts_.views, state::ViewKey{state::ViewKey::Watch{shown}});
        return notice("Not subscribed", std::move(outcome.error()), icons::alert_triangle);
    }
    // The summary is made from the namespace array the items were just resolved against: the
    // snapshot's copy may not have caught up with a session that has only just started.
    Resolution summary = resolution_for(list, *server, outcome->namespaces);
    const std::optional<Subscribed> subscribed = outcome->subscribed;
    // Counted before the summary is moved into remember_doc.
    const std::size_t unresolved = summary.unresolved.size();
    remember_doc(path, std::move(*result), std::move(summary));
    const std::string file = live::path_file_name(shown);
    // The list's page opens only when there is something to explain; with a subscription, the
    // items view is opened after it.
    if (unresolved > 0 || !subscribed) state::open_view(parts_.views, state::ViewKey{state::ViewKey::Watch{shown}});
    if (subscribed) {
        // The link holds the same lossy text that the page's path is made from, because
        // linked_subscription finds the subscription by comparing the two.
        link_subscription_file(id, subscribed->sub, shown);
        state::open_view(parts_.views, state::ViewKey{state::ViewKey::Items{id, subscribed->sub}});
        parts_.reveal_requests.push_back(id);
    }
    const std::size_t resolved = subscribed ? subscribed->items : 0;
    if (unresolved > 0)
        return notice(fmt::format("{} of {} items did not resolve", unresolved, list.items.size()),
                      fmt::format("{} on {}: {} subscribed, see the Watch list tab", file, name, resolved), icons::file_json);
    notice(fmt::format("Opened {}", file), fmt::format("{} items on {}", list.items.size(), name), icons::file_json);
}

// Takes up a finished write. A failed one changes neither the recent lists nor the summaries or
// links; a successful one is remembered from the text just written, without reading the file
// again.
void Flow::saved(WatchSave& save, SaveResult result) {
    if (!result) {
        parts_.notices.push_back(live::toast("The watch list was not saved", std::move(result.error()), icons::alert_triangle));
        return;
    }
    const std::string shown = hvx_core::utf8::lossy(save.target.string());
    std::optional<Resolution> summary;
    // The summary stays empty when no subscription was saved or its connection has left the
    // snapshot, and remember_doc then removes any older one.
    if (save.subscription)
        if (const live::ConnSnapshot* row = parts_.snapshot.connection(save.subscription->conn))
            summary = resolution_for(save.list, *row);
    // Counted first, since the next statement moves the list away.
    const std::size_t count = save.list.items.size();
    remember_doc(save.target.string(), {std::move(*result), std::move(save.list)}, std::move(summary));
    if (save.subscription) link_subscription_file(save.subscription->conn, save.subscription->sub, shown);
    parts_.notices.push_back(live::toast(fmt::format("Saved {}", live::path_file_name(shown)),
                                   fmt::format("{} {}", count, count == 1 ? "item" : "items"), icons::file_json));
}

}  // namespace opc_ui::watch_list

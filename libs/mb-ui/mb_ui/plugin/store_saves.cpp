/*
 * Queues saves of connections and maps, hands them to a background writer as whole file texts, and
 * brings the store in line once each write ends. A change goes from `queued_` or `maps_` through
 * start into `jobs_`, and take pairs each finished write with the oldest job and settles it. Jobs
 * must therefore be pushed in the same order as the texts are posted. `list_running_` keeps start
 * and take from launching a second list write while one is under way.
 */
#include <mb_ui/plugin/store_saves.hpp>

#include <mb_ui/store/connections_file.hpp>

#include <algorithm>
#include <iterator>
#include <utility>

namespace mb_ui::plugin {
namespace {

auto by_id(std::vector<mb_engine::ConnectionProfile>& list, std::string_view id) {
    return std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.id == id; });
}

}  // namespace

StoreSaves::StoreSaves(store::ConnectionStore& store, store::Writer::Write write, std::function<void()> wake)
    : store_(store), wake_(wake), writer_(std::move(write), std::move(wake)) {}

void StoreSaves::save_connection(mb_engine::ConnectionProfile profile, AfterWrite then) {
    // Copies the profile before it is moved into the store: settle later compares the store with
    // this copy to see whether the change still stands.
    ListChange change{profile.id, profile, std::nullopt, std::move(then)};
    if (auto same = by_id(store_.connections, profile.id); same != store_.connections.end())
        change.before = std::exchange(*same, std::move(profile));
    else
        store_.connections.push_back(std::move(profile));
    queued_.push_back(std::move(change));
}

void StoreSaves::remove_connection(std::string id, AfterWrite then) {
    queued_.push_back(ListChange{std::move(id), std::nullopt, std::nullopt, std::move(then)});
}

void StoreSaves::save_map(std::string file, mb_core::Map map, AfterWrite then) {
    maps_.push_back(MapSave{std::move(file), std::move(map), std::move(then)});
}

void StoreSaves::refuse(AfterWrite then, hvx_core::Status why) {
    refused_.push_back(Outcome{std::move(then), std::move(why)});
    // No write will end for this save, so the window has to be woken here for take to deliver the
    // outcome.
    if (wake_) wake_();
}

void StoreSaves::start() {
    // Emptied before the loop, so each save is handed over once.
    for (auto& save : std::exchange(maps_, {})) {
        auto text = store::map_file_text(save.file, save.map);
        if (!text) {
            refuse(std::move(save.then), hvx_core::fail(std::move(text.error())));
            continue;
        }
        writer_.post(store_.maps_dir / save.file, std::move(*text));
        jobs_.push_back(Job{{}, std::move(save)});
    }
    start_list();
}

void StoreSaves::start_list() {
    if (list_running_ || queued_.empty()) return;
    auto changes = std::exchange(queued_, {});
    // A list file that could not be read nor moved aside is the user's to mend: never written over.
    if (store_.save_blocked) {
        Job refused{std::move(changes), std::nullopt};
        // Settled as a failed write, which puts replaced profiles back at once; the outcomes wait
        // in `refused_`.
        settle(std::move(refused), hvx_core::fail(*store_.save_blocked), refused_);
        if (wake_) wake_();
        return;
    }
    writer_.post(store_.connections_file(), store::connections_text(list_with(changes)));
    jobs_.push_back(Job{std::move(changes), std::nullopt});
    list_running_ = true;
}

std::vector<mb_engine::ConnectionProfile> StoreSaves::list_with(const std::vector<ListChange>& changes) const {
    auto list = store_.connections;
    for (const auto& change : changes)
        if (!change.saved) std::erase_if(list, [&](const auto& c) { return c.id == change.id; });
    return list;
}

void StoreSaves::finish(std::chrono::milliseconds bound) {
    // Leaves entries in `queued_` only while a list write is running.
    start();
    // What is still queued waits behind a list write that runs: the writer writes in order, so the
    // list handed over last is the one the file keeps.
    if (!queued_.empty()) {
        writer_.post(store_.connections_file(), store::connections_text(list_with(queued_)));
        jobs_.push_back(Job{std::exchange(queued_, {}), std::nullopt});
    }
    writer_.finish(bound);
}

void StoreSaves::settle(Job job, const hvx_core::Status& written, std::vector<Outcome>& out) {
    if (job.map) {
        // A new shared map replaces the entry, so holders of the old pointer keep the old map
        // unchanged.
        if (written) store_.maps[job.map->file] = std::make_shared<const mb_core::Map>(std::move(job.map->map));
        out.push_back(Outcome{std::move(job.map->then), written});
        return;
    }
    auto& list = store_.connections;
    // Newest first, so that a chain unwinds: with A replaced by B and then C, undoing C restores
    // B, which the older change recognises as its own and turns back into A.
    for (auto change = job.changes.rbegin(); change != job.changes.rend(); ++change) {
        if (written && !change->saved) std::erase_if(list, [&](const auto& c) { return c.id == change->id; });
        // `before` is set only for a replacement, which also has `saved`, so reading `saved` below
        // is valid.
        if (written || !change->before) continue;
        // Put back only what this change put in: a later change of the same connection stays.
        if (auto same = by_id(list, change->id); same != list.end() && *same == *change->saved) *same = *change->before;
    }
    for (auto& change : job.changes) out.push_back(Outcome{std::move(change.then), written});
}

std::vector<StoreSaves::Outcome> StoreSaves::take() {
    std::vector<Outcome> out = std::exchange(refused_, {});
    for (auto& written : writer_.take()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Cleared before start_list below, which would otherwise hold back the changes that queued
        // up meanwhile.
        if (!job.map) list_running_ = false;
        settle(std::move(job), written, out);
    }
    start_list();
    return out;
}

}  // namespace mb_ui::plugin

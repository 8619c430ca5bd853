/*
 * Finds connections, appends to a bounded log, decides whether a change concerns what is on
 * display, and feeds or stops recordings. The watched set and the senders derived from it share
 * watched_mutex_ and are replaced together, so a reader never pairs topics from one call with
 * senders from another. Recording feeds have their own mutex. An absent watched set means every
 * connection is watched; an empty one means none is.
 */
#include <mqtt_engine/shared.hpp>

#include <algorithm>

namespace mqtt_engine::shared {

// Points at the element inside `conns`, not at a copy; null when no id matches.
ConnState* State::find(std::string_view id) {
    auto found = std::ranges::find(conns, id, &ConnState::conn_id);
    return found == conns.end() ? nullptr : &*found;
}

// The non-const overload only searches, so the cast leads to no write.
const ConnState* State::find(std::string_view id) const { return const_cast<State*>(this)->find(id); }

EngineShared::EngineShared() : epoch(MonoClock::now()) {}

void EngineShared::log(std::optional<std::string> conn, std::string text) {
    write([&](State& s) {
        const std::int64_t time_ms = now_unix_ms();
        while (s.log.size() >= log_max) s.log.pop_front();
        s.log.push_back(LogEntry{time_ms, std::move(conn), std::move(text)});
    });
}

void EngineShared::set_shown(std::optional<ShownConns> shown) {
    // Built before the lock is taken, which is then held only for the two moves.
    std::map<std::string, DrawnSenders, std::less<>> senders;
    if (shown)
        for (const auto& [id, parts] : *shown)
            if (parts.only_topics) senders.emplace(id, DrawnSenders::of(parts.topics));
    std::lock_guard lock(watched_mutex_);
    watched_ = std::move(shown);
    drawn_senders_ = std::move(senders);
}

void EngineShared::set_watched(std::optional<std::set<std::string, std::less<>>> ids) {
    if (!ids) return set_shown(std::nullopt);
    ShownConns whole;
    for (const std::string& id : *ids) whole.emplace(id, ShownParts{});
    set_shown(std::move(whole));
}

bool EngineShared::watches(std::string_view id) const {
    std::lock_guard lock(watched_mutex_);
    return !watched_ || watched_->contains(id);
}

// With topics {"a/b"} alone shown, a change on "a/b" passes and a plain one on "a/c" does not; a
// Sparkplug change on "a/c" is left to sparkplug_reaches.
bool EngineShared::shows(std::string_view id, const TopicChange* delivered) const {
    std::lock_guard lock(watched_mutex_);
    if (!watched_) return true;
    const auto found = watched_->find(id);
    if (found == watched_->end()) return false;
    const ShownParts& parts = found->second;
    if (!parts.only_topics || !delivered) return true;
    if (delivered->wide || (!delivered->topic.empty() && parts.topics.contains(delivered->topic))) return true;
    if (!delivered->sparkplug) return false;
    const auto senders = drawn_senders_.find(id);
    return senders != drawn_senders_.end() && sparkplug_reaches(*delivered->sparkplug, delivered->first_of_node, senders->second);
}

bool EngineShared::shows_only_topics(std::string_view id) const {
    std::lock_guard lock(watched_mutex_);
    if (!watched_) return false;
    const auto found = watched_->find(id);
    return found != watched_->end() && found->second.only_topics;
}

std::optional<RecordingSnapshot> EngineShared::recording_status(std::string_view conn) const {
    std::lock_guard lock(recordings_mutex);
    auto found = recordings.find(conn);
    if (found == recordings.end() || !found->second.status) return std::nullopt;
    return found->second.status->snapshot();
}

// Offering under the lock keeps stop_recording from taking the sender away midway.
void EngineShared::offer_to_recording(std::string_view conn, const PacketRecord& record) {
    std::lock_guard lock(recordings_mutex);
    auto found = recordings.find(conn);
    if (found != recordings.end() && found->second.sender) found->second.sender->offer(record);
}

bool EngineShared::stop_recording(std::string_view conn) {
    std::shared_ptr<RecordingFeed> dropped;  // let go outside the lock: the writer may wake on it
    {
        std::lock_guard lock(recordings_mutex);
        auto found = recordings.find(conn);
        if (found == recordings.end() || !found->second.sender) return false;
        dropped = std::move(found->second.sender);
        found->second.sender.reset();
        if (auto& status = found->second.status) {
            // A failed exchange reloads `state`, so if the recording has meanwhile left Starting
            // and Recording, the loop ends and that newer state stays.
            RecordingState state = status->state.load();
            while ((state == RecordingState::Starting || state == RecordingState::Recording) &&
                   !status->state.compare_exchange_weak(state, RecordingState::Stopping)) {
            }
        }
        // Reached once per sender: a second stop finds none and has already returned false.
        --active_recordings;
    }
    return true;
}

}  // namespace mqtt_engine::shared

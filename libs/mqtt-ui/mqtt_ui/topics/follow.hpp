// Where a view that follows a session's topics stands in the session's list of new topics: the
// names announced since it last looked, or none when it must read the whole table again (another
// session, or further behind than the list reaches).
#pragma once

#include <mqtt_engine/conn_state.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <ranges>
#include <string>

namespace mqtt_ui::topics {

class TopicFollow {
public:
    using Names = std::ranges::subrange<std::deque<std::string>::const_iterator>;

    // The names announced since the last call, oldest first, and from then on counted as taken;
    // none when the caller must read the whole table, which then counts as read.
    std::optional<Names> take(const mqtt_engine::ConnState& conn) {
        const mqtt_engine::NewTopics& fresh = conn.new_topics;
        const bool same_session = generation_ == conn.generation && fresh.added >= taken_;
        if (!same_session || fresh.added - taken_ > fresh.recent.size()) {
            generation_ = conn.generation;
            taken_ = fresh.added;
            return std::nullopt;
        }
        const auto behind = static_cast<std::ptrdiff_t>(fresh.added - taken_);
        taken_ = fresh.added;
        return Names(fresh.recent.end() - behind, fresh.recent.end());
    }
    // Counts every name announced so far as taken: the caller reads the whole table now.
    void restart(const mqtt_engine::ConnState& conn) {
        generation_ = conn.generation;
        taken_ = conn.new_topics.added;
    }

private:
    std::optional<std::uint64_t> generation_;
    std::uint64_t taken_ = 0;
};

// Where a view that keeps rows or counts of a session's topics stands in the session's list of
// changed topics: the names changed since it last looked, or none when it must take every topic as
// changed (another session, or further behind than the list reaches).
class ChangeFollow {
public:
    // Calls `each` with the name of every topic changed since the last call, oldest first (a topic
    // changed twice comes twice), and counts them as taken; false, calling nothing, when the caller
    // must take every topic as changed, which then counts as done.
    template <class F>
    bool take(const mqtt_engine::ConnState& conn, F&& each) {
        const mqtt_engine::ChangedTopics& changed = conn.changed_topics;
        const bool same_session = generation_ == conn.generation && changed.noted >= taken_;
        if (!same_session || changed.noted - taken_ > changed.ring.size()) {
            restart(conn);
            return false;
        }
        for (std::uint64_t n = taken_; n < changed.noted; ++n) each(changed.at(n));
        taken_ = changed.noted;
        return true;
    }
    // Counts every change noted so far as taken: the caller reads every topic now.
    void restart(const mqtt_engine::ConnState& conn) {
        generation_ = conn.generation;
        taken_ = conn.changed_topics.noted;
    }

private:
    std::optional<std::uint64_t> generation_;
    std::uint64_t taken_ = 0;
};

}  // namespace mqtt_ui::topics

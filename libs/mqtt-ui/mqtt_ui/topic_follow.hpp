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

namespace mqtt_ui::proto {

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

}  // namespace mqtt_ui::proto

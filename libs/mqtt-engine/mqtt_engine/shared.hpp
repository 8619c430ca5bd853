// The one place where the MQTT engine publishes what it knows and the MQTT plug-in reads it: one
// `ConnState` per connection, the engine's event log and the recordings' live status. The engine
// thread writes it; the UI thread reads it once per frame under the read lock. Every change bumps
// `version` and raises the change notice, which the engine's repaint task turns into at most one
// repaint request per 16 ms.
//
// Locks: the main lock guards the state; the recordings table and `watched` have small locks of their
// own. The recordings lock is taken before the main lock or alone, never while the main lock is held;
// no lock is held across a wait.
#pragma once

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/recording_status.hpp>
#include <mqtt_engine/sim/sim_status.hpp>
#include <mqtt_engine/sparkplug_wake.hpp>
#include <mqtt_engine/wall_clock.hpp>

#include <hvx_core/change_notice.hpp>
#include <hvx_core/worker_thread.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_engine::shared {

// One line of the engine's event log.
struct LogEntry {
    std::int64_t time_ms = 0;
    std::optional<std::string> conn;  // absent for engine-wide lines
    std::string text;
    friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

// What the main lock guards.
struct State {
    std::vector<ConnState> conns;  // in the order the connections were first started
    std::deque<LogEntry> log;      // oldest first
    std::uint64_t version = 0;
    std::uint64_t last_generation = 0;  // of the newest ConnState
    // The bench simulator's last snapshot: present from its start until it stops.
    std::optional<sim::SimStatus> sim_status;

    // The first entry with this id, byte for byte.
    ConnState* find(std::string_view id);
    const ConnState* find(std::string_view id) const;
};

// What the views draw of one connection, for the wake filter: everything it holds, or only some of
// its topics' rows and what counts over its topics (a topics list's counts, a topic tree's levels).
struct ShownParts {
    bool only_topics = false;
    std::set<std::string, std::less<>> topics;  // the rows drawn, when `only_topics`
    friend bool operator==(const ShownParts&, const ShownParts&) = default;
};
using ShownConns = std::map<std::string, ShownParts, std::less<>>;

// What a delivered message changed, as the wake filter judges it: its topic's entry, and whether
// the change reaches past that topic's own row (`wide`): a topic new to the table, a change of its
// kind (retained, a JSON payload), a publish request's echo. A Sparkplug message also changed the
// Sparkplug picture that some other rows read (sparkplug_wake.hpp). A duplicate changes no topic
// (`topic` empty), only the packet log and the counters.
struct TopicChange {
    std::string topic;
    bool wide = false;
    // A Sparkplug message's topic, valid for the call the change is passed to, and whether the
    // message made its edge node known to the Sparkplug picture.
    const mqtt_core::sparkplug::SparkplugTopic* sparkplug = nullptr;
    bool first_of_node = false;
};

// One connection that has been recorded since the engine started; kept after the recording ended so
// that its last status stays readable.
struct RecordingEntry {
    std::shared_ptr<RecordingFeed> sender;  // absent once the recording was told to stop
    std::shared_ptr<RecordingStatus> status;
    std::optional<hvx_core::WorkerThread> writer;  // taken out at engine shutdown
};

class EngineShared {
public:
    static constexpr std::size_t log_max = 200;

    EngineShared();
    EngineShared(const EngineShared&) = delete;
    EngineShared& operator=(const EngineShared&) = delete;

    const MonoClock::time_point epoch;
    hvx_core::ChangeNotice changed;

    // Appends a line, dropping the oldest beyond `log_max`; bumps `version` and notifies.
    void log(std::optional<std::string> conn, std::string text);

    // Runs `change` under the write lock, bumps `version`, releases, notifies; also when the change
    // found nothing to change.
    template <class F>
    void write(F&& change) {
        {
            std::unique_lock lock(lock_);
            change(state_);
            ++state_.version;
        }
        changed.notify();
    }

    // A session's change of its own entry, found by id and generation: an entry of the same id
    // started later is not the session's and is left alone. Without that entry nothing is changed and
    // nobody is notified (false). Otherwise `version` is bumped and the notice raised when the change
    // moved the status or the presence of a last failure or a last disconnect, or when the views
    // show what it changed (or watch no particular set). `delivered`, filled in by the change, says
    // that it delivered a message and what the message changed; without it the change counts as
    // shown wherever the connection is.
    template <class F>
    bool change_conn(std::string_view id, std::uint64_t generation, F&& change, const TopicChange* delivered = nullptr) {
        bool summary_changed = false;
        {
            std::unique_lock lock(lock_);
            ConnState* c = state_.find(id);
            if (!c || c->generation != generation) return false;
            const Summary before = summary(*c);
            change(*c);
            summary_changed = !(summary(*c) == before);
            ++state_.version;
        }
        if (summary_changed || shows(id, delivered)) changed.notify();
        return true;
    }

    // Runs `look` under the read lock. Readers copy what they need and let go.
    template <class F>
    decltype(auto) read(F&& look) const {
        std::shared_lock lock(lock_);
        return look(static_cast<const State&>(state_));
    }

    // The connections whose views are shown, and what of each; absent: every connection counts as
    // shown whole. Written by the plug-in when its set changes; it raises the notice itself.
    void set_shown(std::optional<ShownConns> shown);
    // The same for connections each shown whole.
    void set_watched(std::optional<std::set<std::string, std::less<>>> ids);
    // Whether any view of the connection is shown.
    bool watches(std::string_view id) const;
    // Whether the views show a change of the connection: any change of a connection shown whole, a
    // delivered message's only when it reaches past its topic's row, changed a row drawn, or is a
    // Sparkplug message that reaches a drawn row (`sparkplug_reaches`).
    bool shows(std::string_view id, const TopicChange* delivered) const;
    // Whether the connection is shown only in topic rows and counts, so that a delivery must tell
    // whether it changed a topic's kind.
    bool shows_only_topics(std::string_view id) const;

    // A copy of the connection's last recording's status; absent when it was never recorded.
    std::optional<RecordingSnapshot> recording_status(std::string_view conn) const;

    // Tells the connection's running recording to stop: its sending end is dropped, a state of
    // Starting or Recording becomes Stopping. False when it has no recording with a sending end.
    bool stop_recording(std::string_view conn);
    // Offers a copy of a packet to the connection's running recording, if any (recordings lock only).
    void offer_to_recording(std::string_view conn, const PacketRecord& record);

    mutable std::mutex recordings_mutex;
    std::map<std::string, RecordingEntry, std::less<>> recordings;  // guarded by `recordings_mutex`
    std::atomic<std::uint64_t> active_recordings{0};                  // recordings that still have their sending end

private:
    struct Summary {
        SessionStatus status;
        bool failure = false;
        bool disconnect = false;
        friend bool operator==(const Summary&, const Summary&) = default;
    };
    static Summary summary(const ConnState& c) {
        return {c.status, c.last_failure.has_value(), c.last_disconnect.has_value()};
    }

    mutable std::shared_mutex lock_;
    State state_;
    mutable std::mutex watched_mutex_;
    std::optional<ShownConns> watched_;  // guarded by `watched_mutex_`
    // The Sparkplug senders of the rows drawn of each connection shown only as rows; guarded by
    // `watched_mutex_`.
    std::map<std::string, DrawnSenders, std::less<>> drawn_senders_;
};

}  // namespace mqtt_engine::shared

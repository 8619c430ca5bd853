// The part of the MQTT engine's shared state that a session's in-flight count reaches: the entries of
// the connections, each found by its connection id; a version counter that every change adds 1 to;
// and a change notification, optionally limited to the connections a waiter is interested in.
//
// Locks: `mutex` guards `connections` and `version` (readers take it shared); `interest` has a lock
// of its own, taken only after `mutex` is released, so a waiter changing its interest never waits for
// a writer and a writer never holds both.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_engine {

// Wakes one waiter; a signal that finds nobody waiting is remembered for the next one (one permit).
class ChangeNotify {
public:
    void notify_one();
    // Waits for a signal (or takes the remembered one); false when `timeout` passed first.
    bool wait_for(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool permit_ = false;
};

// One connection's figures as the UI reads them.
struct ConnectionEntry {
    std::string id;
    std::uint64_t in_flight = 0;  // exchanges of the session waiting for their acknowledgement
};

struct EngineShared {
    mutable std::shared_mutex mutex;
    std::vector<ConnectionEntry> connections;  // guarded by `mutex`
    std::uint64_t version = 0;                 // guarded by `mutex`

    ChangeNotify changed;
    std::mutex interest_mutex;
    std::optional<std::set<std::string, std::less<>>> interest;  // guarded by `interest_mutex`

    // Publishes a session's in-flight count and wakes a waiter interested in its connection. Nothing
    // happens for a connection id the state does not list.
    void set_in_flight(std::string_view connection_id, std::uint64_t count);

    // Signals a change of one connection: to every waiter when no interest set exists, else only
    // when the set names the connection. Called after `mutex` is released.
    void signal_change(std::string_view connection_id);
};

}  // namespace mqtt_engine

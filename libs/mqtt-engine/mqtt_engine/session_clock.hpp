// The clocks a session reads and the way its waits end at a deadline. In the program these are the
// system's wall clock and monotonic clock; a test hands the session a clock it moves by hand, so that
// keep-alive deadlines and reconnect pauses pass exactly when the test says and never race it.
#pragma once

#include <mqtt_engine/wall_clock.hpp>

#include <asio/steady_timer.hpp>

#include <cstdint>
#include <memory>

namespace mqtt_engine {

class SessionClock {
public:
    virtual ~SessionClock() = default;
    virtual MonoClock::time_point now() const = 0;
    // Wall-clock milliseconds since 1970-01-01 00:00 UTC (see wall_clock.hpp).
    virtual std::int64_t unix_ms() const = 0;
    // Arranges for `timer`'s wait to end once this clock reaches `deadline`. Called before the wait
    // starts; the timer may also be woken earlier by cancelling it.
    virtual void wake_at(const std::shared_ptr<asio::steady_timer>& timer, MonoClock::time_point deadline) = 0;
};

// The system's clocks; one object serves every session.
std::shared_ptr<SessionClock> system_session_clock();

}  // namespace mqtt_engine

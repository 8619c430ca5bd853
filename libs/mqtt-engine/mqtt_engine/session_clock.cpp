/*
 * Serves the system's wall and monotonic clocks to sessions through one shared, stateless object.
 */
#include <mqtt_engine/session_clock.hpp>

namespace mqtt_engine {
namespace {

class SystemClock final : public SessionClock {
public:
    MonoClock::time_point now() const override { return MonoClock::now(); }
    std::int64_t unix_ms() const override { return now_unix_ms(); }
    void wake_at(const std::shared_ptr<asio::steady_timer>& timer, MonoClock::time_point deadline) override {
        // Setting the expiry cancels waits already pending on the timer, so it has to come before
        // the wait.
        timer->expires_at(deadline);
    }
};

}  // namespace

std::shared_ptr<SessionClock> system_session_clock() {
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

}  // namespace mqtt_engine

// Fixtures of the engine tests: a replacement dialer that hands out one end of a socket pair per
// attempt (the test keeps the other end), stand-in work for the loop turns, and waiting on the
// shared state.
#pragma once

#include <mb_engine/conn.hpp>
#include <mb_engine/engine.hpp>
#include <mb_engine/transport.hpp>

#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mb_engine_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits until `done` holds for the shared state, looking every millisecond. False after `limit`.
bool wait_for(const mb_engine::shared::Shared& shared, const std::function<bool(const mb_engine::shared::EngineState&)>& done,
              std::chrono::milliseconds limit = 5000ms);

// The state of connection `id`, or nullopt when it has no model.
std::optional<mb_engine::conn::ConnState> state_of(const mb_engine::shared::Shared& shared, const std::string& id);

bool is_connected(const mb_engine::conn::ConnState& s);
bool is_failed(const mb_engine::conn::ConnState& s);

// A replacement dialer. Each attempt takes the next scripted answer (success when the script is
// empty), records its instant, and for a success keeps the test's end of a socket pair.
class PairDialer final : public mb_engine::transport::Dialer {
public:
    asio::awaitable<mb_engine::transport::OpenResult> dial(std::string_view id,
                                                           const mb_engine::TransportProfile& transport) override;

    // Queues answers for the next attempts: an error, or success (nullopt).
    void script(std::vector<std::optional<mb_engine::transport::OpenError>> answers);
    std::size_t attempts() const;
    std::vector<Clock::time_point> attempt_times() const;
    // Holds attempt `number` (the first is 1) before it answers, until `release`. The engine's
    // thread runs on meanwhile, so commands sent then reach the connection before the answer.
    void hold(std::size_t number);
    void release();
    // Closes the test's end of the newest pair: the engine's end reads the end of the stream.
    void close_peer();
    // True when the engine's end of the newest pair was closed (the test's end reads end of stream).
    bool engine_end_closed();
    // What the engine sent on the newest pair, waiting up to `limit` for the first bytes; empty
    // when nothing came.
    std::vector<std::uint8_t> receive(std::chrono::milliseconds limit = 5000ms);
    // Sends `bytes` to the engine on the newest pair, as a device's answer.
    void answer(const std::vector<std::uint8_t>& bytes);

private:
    mutable std::mutex mutex_;
    std::deque<std::optional<mb_engine::transport::OpenError>> script_;
    std::vector<Clock::time_point> times_;
    std::optional<std::size_t> held_;
    std::vector<int> peers_;  // the test's ends, newest last
};

// Work that stands in for the exchanges: counts the calls and runs a hook the test sets. The
// standard poll cycle's rescheduling (next due after the interval) is kept.
struct FakeWork {
    struct Poll {
        std::size_t device;
        std::uint8_t purpose;
        std::chrono::milliseconds interval;
        mb_engine::transport::LinkParams params;
    };
    std::mutex mutex;
    std::vector<Poll> polls;
    std::atomic<int> scan_steps{0};
    // Runs at the start of each poll cycle on the engine thread; may drop the link.
    std::function<asio::awaitable<void>(mb_engine::conn::Conn&)> on_poll;
    // Writes and one-off reads run as the engine runs them, over the link, instead of ending at once.
    bool real_jobs = false;

    std::shared_ptr<const mb_engine::conn::Work> work();
    std::vector<Poll> taken();
};

// Reads the link once: a closed stream or an error ends the link as an exchange would.
asio::awaitable<void> read_or_lose(mb_engine::conn::Conn& c);

// A Modbus TCP profile with one device per unit, each using `map_file`.
mb_engine::ConnectionProfile tcp_profile(std::string id, std::vector<std::uint8_t> units = {1},
                                         std::string map_file = "dev.mbmap.json");

// A map with holding registers 0..count-1 (uint16) and `max_per_read` 64.
std::string holding_map_json(int count);

}  // namespace mb_engine_test

// Fixtures of the exchange tests: a scripted in-memory stream whose replies arrive at chosen
// moments after each request, a small Modbus device that answers through it (RTU or MBAP, with
// faults per unit), and a connection record on one runtime that the tests drive directly.
#pragma once

#include <mb_engine/conn.hpp>
#include <mb_engine/port.hpp>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mb_exchange_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// A time-out that no exchange of these tests reaches. A test that must show an exchange ends on an
// event (a reply, the line falling silent, a broadcast sent) rather than at its deadline uses it:
// then only the event can end the exchange before the deadline, however slow the machine is.
inline constexpr std::chrono::milliseconds far_deadline = 60s;

// Bytes that arrive `after` the request that caused them (or the stream's creation); `close`
// ends the stream at that moment instead. A `late` chunk keeps no time: it is held until an
// exchange's deadline cancels a read, and arrives with the next read that waits, so it lands
// after the time-out however slowly the machine runs.
struct Chunk {
    std::chrono::microseconds after{0};
    Bytes bytes;
    bool close = false;
    bool late = false;
};

// What the test sees of a scripted stream, kept after the stream is gone.
struct ScriptLog {
    struct Write {
        Clock::time_point at;
        Bytes bytes;
    };
    std::vector<Write> writes;
    bool closed = false;
};

using Responder = std::function<std::vector<Chunk>(std::span<const std::uint8_t> request)>;

class ScriptStream final : public mb_engine::transport::Stream {
public:
    ScriptStream(asio::any_io_executor ex, std::shared_ptr<ScriptLog> log, Responder responder);

    // Bytes that arrive without a request, `after` from now.
    void inject(Chunk chunk);

    asio::awaitable<mb_engine::transport::ReadResult> read_some(std::span<std::uint8_t> into) override;
    std::size_t read_ready(std::span<std::uint8_t> into, std::error_code& error) override;
    asio::awaitable<std::error_code> write_all(std::span<const std::uint8_t> bytes) override;
    asio::awaitable<std::error_code> flush() override;
    void shutdown() override {}
    void close() override;
    void cancel() override;

private:
    struct Pending {
        Clock::time_point at;
        Bytes bytes;
        bool close = false;
    };
    void release();

    asio::steady_timer timer_;
    std::shared_ptr<ScriptLog> log_;
    Responder responder_;
    std::deque<Pending> pending_;  // in arrival order
    std::vector<Bytes> held_;      // late chunks, until a deadline has passed
    bool deadline_passed_ = false;
    std::deque<std::uint8_t> ready_;
    bool eof_ = false;
};

// A device behind the stream: holding registers and coils, answering per unit.
struct FakeDevice {
    enum class Mode { Answer, Silent, Exception, BadCrc };
    struct UnitBehaviour {
        Mode mode = Mode::Answer;
        std::uint8_t exception = 2;
    };
    bool rtu = false;
    std::map<std::uint8_t, UnitBehaviour> units;  // units not listed stay silent
    std::vector<std::uint16_t> holding = std::vector<std::uint16_t>(65536, 0);
    std::vector<bool> coils = std::vector<bool>(65536, false);
    std::optional<std::uint16_t> clamp;  // single-register writes above it are stored as it
    // Addresses whose reads of holding registers answer exception 2 (a hole in the device).
    std::function<bool(std::uint16_t addr)> hole;
    std::chrono::microseconds delay{200};
    int requests = 0;

    Responder responder();
    std::vector<Chunk> answer(std::span<const std::uint8_t> request);
};

// A connection record with a model in its shared state and a link over a scripted stream.
struct Rig {
    explicit Rig(mb_engine::transport::LinkParams params = {}, Responder responder = {});

    // Runs `body` on the rig's runtime until it ends.
    void run(std::function<asio::awaitable<void>()> body);
    std::optional<mb_engine::port::Exchange> exchange(const mb_core::pdu::Request& request, std::uint8_t unit = 1,
                                                      std::chrono::milliseconds timeout = 50ms, bool no_reply = false);
    // A device per unit, each planned with `map`.
    void add_devices(std::vector<std::uint8_t> units, std::shared_ptr<const mb_core::Map> map);
    // A fresh link over a new scripted stream with `responder`.
    void relink(Responder responder);

    mb_engine::model::ConnectionModel model() const;
    mb_engine::model::UnitModel unit_model(std::size_t device) const;

    asio::io_context io;
    mb_engine::conn::Conn conn;
    std::shared_ptr<ScriptLog> log = std::make_shared<ScriptLog>();
    ScriptStream* stream = nullptr;  // the current link's
};

Bytes rtu(std::string_view hex);                        // hex + its CRC
Bytes mbap(std::uint16_t tid, std::string_view hex);    // MBAP header + hex (unit and PDU)

// A map of `count` writable uint16 holding registers from address `first`.
std::shared_ptr<const mb_core::Map> holding_map(int count, std::uint16_t first = 0, std::uint16_t max_per_read = 125);

}  // namespace mb_exchange_test

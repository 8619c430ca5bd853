// A whole session task driven on the test's own thread: a clock the test moves by hand, a scripted
// broker on a loopback socket of the same runtime (it records what the client sends and writes what
// the test tells it to), and the session record with its shared entry. Every wait ends on an event of
// the runtime; time passes only when the test says so.
#pragma once

#include <mqtt_engine_testing/wire_fixture.hpp>

#include <mqtt_engine/session_clock.hpp>
#include <mqtt_engine/session_task.hpp>

#include <mqtt_core/packet.hpp>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace session_test {

using namespace mqtt_engine;
using mqtt_core::Packet;
using mqtt_core::Version;

class FakeClock final : public SessionClock {
public:
    MonoClock::time_point now() const override { return mono_; }
    std::int64_t unix_ms() const override { return wall_; }
    void wake_at(const std::shared_ptr<asio::steady_timer>& timer, MonoClock::time_point deadline) override;
    // Moves both clocks on and wakes every wait whose deadline has come.
    void advance(std::chrono::milliseconds by);

private:
    MonoClock::time_point mono_ = MonoClock::now();
    std::int64_t wall_ = 1'800'000'000'000;
    std::vector<std::pair<MonoClock::time_point, std::weak_ptr<asio::steady_timer>>> waits_;
};

std::vector<std::uint8_t> encode(const Packet& packet, Version version = Version::V5);

// Accepts connections on 127.0.0.1 and answers every CONNECT with `connack` (or, with
// `refuse_sessions`, closes the connection instead). Packets from the client are decoded and kept.
class ScriptedPeer {
public:
    ScriptedPeer(asio::io_context& context, Version version);
    ~ScriptedPeer();
    std::uint16_t port() const { return port_; }

    void send(const Packet& packet);
    void send_bytes(const std::vector<std::uint8_t>& bytes);
    // Closes the connection of the moment.
    void drop();
    // Reads no more from the connection of the moment: what the client writes fills the socket buffers.
    void stop_reading();
    // Aborts the connection of the moment with a reset instead of an orderly close.
    void reset();

    std::vector<std::uint8_t> connack;
    bool refuse_sessions = false;
    std::vector<Packet> received;  // every connection's, in order
    int connections = 0;           // accepted so far
    bool client_gone = false;      // the client closed the connection of the moment

    template <class T>
    std::vector<T> all() const {
        std::vector<T> out;
        for (const auto& p : received)
            if (const T* t = std::get_if<T>(&p)) out.push_back(*t);
        return out;
    }

private:
    asio::awaitable<void> accept_loop();
    asio::awaitable<void> serve(std::shared_ptr<asio::ip::tcp::socket> socket);

    Version version_;
    asio::ip::tcp::acceptor acceptor_;
    std::shared_ptr<asio::ip::tcp::socket> current_;
    std::shared_ptr<asio::ip::tcp::socket> deaf_;  // the connection stop_reading left unread
    std::uint16_t port_ = 0;
};

class SessionRig {
public:
    // A session for the rig's peer (keep alive 60 s), its settings changed by `adjust` first.
    explicit SessionRig(Version version = Version::V5, const std::function<void(SessionSettings&)>& adjust = {});

    void start();
    // Starts the task and runs until the session is up.
    void bring_up();
    void command(SessionCommand command) { bench->commands.send(std::move(command)); }
    // Runs the runtime until `done` holds; fails the test when the runtime stalls for 10 s.
    void run_until(const std::function<bool()>& done, const char* what);
    // Runs what is ready now, the sockets included, until nothing more is.
    void settle();
    ConnState state() const { return bench->state(); }
    std::deque<PacketRecord> rows() const { return state().packets; }
    session::Session& session() { return *bench->session; }
    bool up() const;

    // Declared first and so destroyed last: the session task still suspended when a test ends is
    // destroyed with the runtime, and its frames refer to the bench's session.
    std::optional<wire_test::SessionBench> bench;
    asio::io_context context{1};
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ScriptedPeer peer;
    bool ended = false;
};

}  // namespace session_test

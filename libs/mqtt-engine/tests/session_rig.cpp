/*
 * Plays both ends of an MQTT connection on one thread: the session under test and a scripted
 * broker share one io_context, and neither moves unless the test runs it. Packets the client
 * writes arrive in the broker's read loop, are decoded and recorded there, and a CONNECT is
 * answered at once; the test's own packets are written synchronously. Session timers follow a
 * manual clock, whose advance only cancels due timers, so the context must run afterwards for the
 * waiting code to resume. Real time is used only to detect a stall.
 */
#include "session_rig.hpp"

#include <mqtt_engine/transport.hpp>

#include <hvx_core/async_wait.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/write.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace session_test {

namespace async = hvx_core::async;
using tcp = asio::ip::tcp;

void FakeClock::wake_at(const std::shared_ptr<asio::steady_timer>& timer, MonoClock::time_point deadline) {
    waits_.emplace_back(deadline, timer);
}

void FakeClock::advance(std::chrono::milliseconds by) {
    mono_ += by;
    wall_ += by.count();
    // A deadline equal to the new time counts as due: a wait set 60 s ahead ends on an advance of
    // exactly 60 s. Entries whose timer is gone are dropped here too, since the weak pointer does
    // not keep an abandoned wait alive.
    std::erase_if(waits_, [&](const auto& wait) {
        auto timer = wait.second.lock();
        if (!timer) return true;
        if (wait.first > mono_) return false;
        timer->cancel();
        return true;
    });
}

std::vector<std::uint8_t> encode(const Packet& packet, Version version) {
    auto bytes = mqtt_core::encode_packet(packet, version);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().fmt());
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

ScriptedPeer::ScriptedPeer(asio::io_context& context, Version version)
    : connack(encode(mqtt_core::ConnAck{}, version)),
      version_(version),
      acceptor_(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    port_ = acceptor_.local_endpoint().port();
    // The acceptor already listens, so a client can connect before this loop first runs.
    asio::co_spawn(context, accept_loop(), asio::detached);
}

ScriptedPeer::~ScriptedPeer() {
    std::error_code ignored;
    acceptor_.close(ignored);
    if (current_) current_->close(ignored);
}

asio::awaitable<void> ScriptedPeer::accept_loop() {
    for (;;) {
        auto [error, socket] = co_await acceptor_.async_accept(async::nothrow);
        if (error) co_return;
        ++connections;
        auto shared = std::make_shared<tcp::socket>(std::move(socket));
        if (refuse_sessions) {
            std::error_code ignored;
            shared->close(ignored);
            continue;
        }
        current_ = shared;
        client_gone = false;
        asio::co_spawn(acceptor_.get_executor(), serve(shared), asio::detached);
    }
}

asio::awaitable<void> ScriptedPeer::serve(std::shared_ptr<tcp::socket> socket) {
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint8_t> chunk(4096);
    for (;;) {
        // Checked only between reads: a read already pending when stop_reading is called still
        // delivers one last chunk of up to 4096 bytes.
        if (socket == deaf_) co_return;
        auto [error, n] = co_await socket->async_read_some(asio::buffer(chunk), async::nothrow);
        if (error || n == 0) {
            // After drop or reset current_ is empty, so the peer's own close is not taken for the
            // client's.
            if (socket == current_) client_gone = true;
            co_return;
        }
        buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        for (;;) {
            Framed framed = take_packet(buffer, default_read_limit);
            if (framed.kind != Framed::Kind::Packet) break;
            auto decoded = mqtt_core::decode_packet(framed.packet, {std::nullopt, version_, false});
            EXPECT_TRUE(decoded) << "the client sent a packet that does not decode";
            if (!decoded) continue;
            const bool connect = std::holds_alternative<mqtt_core::Connect>(decoded->packet);
            received.push_back(std::move(decoded->packet));
            // send_bytes writes to current_, so without the comparison a late CONNECT on an older
            // connection would be answered on the newer one.
            if (connect && socket == current_) send_bytes(connack);
        }
    }
}

void ScriptedPeer::send(const Packet& packet) { send_bytes(encode(packet, version_)); }

void ScriptedPeer::send_bytes(const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(current_) << "no client is connected";
    std::error_code error;
    // Blocks the thread the client also reads on, so the bytes must fit in the socket buffers.
    asio::write(*current_, asio::buffer(bytes), error);
    EXPECT_FALSE(error) << error.message();
}

void ScriptedPeer::drop() {
    if (!current_) return;
    std::error_code ignored;
    current_->shutdown(tcp::socket::shutdown_both, ignored);
    current_->close(ignored);
    current_.reset();
}

void ScriptedPeer::stop_reading() {
    ASSERT_TRUE(current_) << "no client is connected";
    deaf_ = current_;
    std::error_code ignored;
    current_->set_option(tcp::socket::receive_buffer_size(4096), ignored);
}

void ScriptedPeer::reset() {
    if (!current_) return;
    std::error_code ignored;
    // Linger with a zero timeout makes close send a reset; a shutdown first, as in drop, would
    // send an orderly end instead.
    current_->set_option(asio::socket_base::linger(true, 0), ignored);
    current_->close(ignored);
    current_.reset();
}

SessionRig::SessionRig(Version version, const std::function<void(SessionSettings&)>& adjust) : peer(context, version) {
    SessionSettings s = wire_test::plain_settings(peer.port(), version);
    if (adjust) adjust(s);
    // Built here because the settings need the peer's port, while the bench must be declared
    // before the peer.
    bench.emplace(std::move(s));
    bench->session->clock = clock;
}

void SessionRig::start() {
    asio::co_spawn(context, session::run_session_on(*bench->session), [this](std::exception_ptr e) {
        ended = true;
        // Leaves through the running context, so a session's exception surfaces in the test's
        // run_until or settle call.
        if (e) std::rethrow_exception(e);
    });
}

void SessionRig::run_until(const std::function<bool()>& done, const char* what) {
    using namespace std::chrono_literals;
    // Restarted by every handler that runs, so the 10 s limit measures silence, not the whole
    // wait.
    auto stalled_since = std::chrono::steady_clock::now();
    while (!done()) {
        if (context.stopped()) context.restart();
        if (context.run_one_for(50ms) > 0) {
            stalled_since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - stalled_since > 10s) {
            FAIL() << "nothing more happened while waiting for: " << what;
        }
    }
    settle();
}

void SessionRig::settle() {
    // Needs three empty polls in a row, as bytes just written may become readable only on a later
    // one. Polls that run 2, 0, 0, 1, 0, 0, 0 handlers end after the seventh.
    for (int quiet = 0; quiet < 3;) {
        context.restart();
        quiet = context.poll() == 0 ? quiet + 1 : 0;
    }
}

void SessionRig::bring_up() {
    start();
    run_until([&] { return up(); }, "the session comes up");
}

bool SessionRig::up() const { return std::holds_alternative<SessionStatus::Up>(state().status.value); }

}  // namespace session_test

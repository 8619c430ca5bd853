// The simulator's two sides on real descriptors: Modbus TCP on loopback (header rules, clients,
// the client cap, the bind rules, the delay fault) and Modbus RTU on a pseudo-terminal (framing by
// length or by t3.5 of silence, stray bytes, CRC errors, the 512-byte cap, the reply wait).
#include "sim_fixture.hpp"

#include <mb_engine/sim/sides.hpp>

#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

namespace {

using namespace sim_test;
using hvx_test::bytes;
using mb_core::pdu::Request;
using mb_engine::FrameOutcome;
using mb_engine::FrameRecord;
namespace sim = mb_engine::sim;

std::shared_ptr<const mb_core::Map> small_map() {
    return make_map({holding(0, "a"), holding(1, "b"), holding(2, "c"), holding(3, "d")});
}

class Running : public RunningSim {
public:
    Running(Runtime& rt, std::string bind, bool rtu, std::uint32_t baud = 9600, sim::StartOptions options = {})
        : RunningSim(rt, small_map(), 1, std::move(bind), rtu, baud, options) {}
};

TEST(SimTcp, StartsOnLoopbackAndReportsWhatItBound) {
    Runtime rt;
    Running both(rt, " 127.0.0.1:0 ", true);
    ASSERT_TRUE(both.ok()) << both.error();
    EXPECT_NE(both.port(), 0);
    EXPECT_EQ(both.tcp_address().rfind("127.0.0.1:", 0), 0u);
    EXPECT_EQ(both.rtu_path().rfind("/dev/pts/", 0), 0u);
    // The same address again: the system's address-in-use error.
    Running again(rt, both.tcp_address(), false);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), std::error_code(EADDRINUSE, std::system_category()).message());
    // Blanks only: no TCP side.
    Running rtu_only(rt, "   ", true);
    ASSERT_TRUE(rtu_only.ok());
    EXPECT_EQ(rtu_only.tcp_address(), "");
    EXPECT_NE(rtu_only.rtu_path(), "");
}

TEST(SimTcp, AnAddressOffLoopbackNeedsAConfirmation) {
    Runtime rt;
    Running refused(rt, "0.0.0.0:0", false);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("not a loopback address"), std::string::npos) << refused.error();
    Running confirmed(rt, "0.0.0.0:0", false, 9600, sim::StartOptions{true, sim::max_tcp_clients});
    ASSERT_TRUE(confirmed.ok()) << confirmed.error();
    EXPECT_EQ(confirmed.tcp_address().rfind("0.0.0.0:", 0), 0u);
    Running nonsense(rt, "no-port", false);
    EXPECT_FALSE(nonsense.ok());
}

TEST(SimTcp, HeaderRules) {
    Runtime rt;
    Running s(rt, "127.0.0.1:0", false);
    ASSERT_TRUE(s.ok()) << s.error();
    {
        TcpClient c(s.port());
        c.send(mbap(0x1234, 1, Request{Request::ReadHoldingRegisters{0, 2}}));
        EXPECT_EQ(c.read(13), bytes("12 34 00 00 00 07 01 03 04 00 00 00 00"));
        // A PDU of only the function code is handed to the device: exception 3.
        c.send(bytes("00 09 00 00 00 02 01 03"));
        EXPECT_EQ(c.read(9), bytes("00 09 00 00 00 03 01 83 03"));
    }
    for (const char* header : {"00 01 00 00 00 01 01", "00 01 00 00 00 FF 01", "00 01 00 01 00 06 01"}) {
        TcpClient c(s.port());
        c.send(bytes(header));
        c.send(bytes("03 00 00 00 01"));
        EXPECT_TRUE(c.closed_by_peer()) << header;
    }
    // A header and then the end: nothing is logged.
    const std::size_t logged = s.log().size();
    {
        TcpClient c(s.port());
        c.send(bytes("00 01 00 00 00 06 01"));
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(s.log().size(), logged);
    EXPECT_EQ(logged, 2u);
}

TEST(SimTcp, RequestsInOneWriteOrSplitAcrossWritesAreServedInOrder) {
    Runtime rt;
    Running s(rt, "127.0.0.1:0", false);
    ASSERT_TRUE(s.ok());
    TcpClient c(s.port());
    // Two whole requests and the first five bytes of a third in one write, the rest later.
    std::vector<std::uint8_t> burst = mbap(1, 1, Request{Request::WriteSingleRegister{1, 513}});
    for (const auto& more : {mbap(2, 1, Request{Request::ReadHoldingRegisters{1, 1}}),
                             mbap(3, 1, Request{Request::ReadHoldingRegisters{0, 2}})})
        burst.insert(burst.end(), more.begin(), more.end());
    const std::vector<std::uint8_t> tail(burst.end() - 7, burst.end());
    burst.resize(burst.size() - 7);
    c.send(burst);
    EXPECT_EQ(c.read(12), mbap(1, 1, Request{Request::WriteSingleRegister{1, 513}}));
    EXPECT_EQ(c.read(11), bytes("00 02 00 00 00 05 01 03 02 02 01"));
    EXPECT_TRUE(c.read(1, 100ms).empty()) << "the third request is not complete yet";
    c.send(tail);
    EXPECT_EQ(c.read(13), bytes("00 03 00 00 00 07 01 03 04 00 00 02 01"));
    EXPECT_EQ(s.log().size(), 3u);
}

TEST(SimTcp, ClientsShareTheDeviceAndAnotherUnitGetsNoReply) {
    Runtime rt;
    Running s(rt, "127.0.0.1:0", false);
    ASSERT_TRUE(s.ok());
    TcpClient a(s.port()), b(s.port());
    a.send(mbap(1, 1, Request{Request::WriteSingleRegister{2, 777}}));
    EXPECT_EQ(a.read(12).size(), 12u);
    b.send(mbap(2, 9, Request{Request::ReadHoldingRegisters{2, 1}}));
    EXPECT_TRUE(b.read(1, 200ms).empty());
    b.send(mbap(3, 1, Request{Request::ReadHoldingRegisters{2, 1}}));
    EXPECT_EQ(b.read(11), bytes("00 03 00 00 00 05 01 03 02 03 09"));
}

TEST(SimTcp, AFullTableClosesTheLongestIdleClientAndStopClosesTheRest) {
    Runtime rt;
    auto s = std::make_unique<Running>(rt, "127.0.0.1:0", false, 9600, sim::StartOptions{false, 2});
    ASSERT_TRUE(s->ok());
    const Bytes read = mbap(1, 1, Request{Request::ReadHoldingRegisters{0, 1}});
    TcpClient a(s->port());
    a.send(read);
    ASSERT_EQ(a.read(11).size(), 11u);
    TcpClient b(s->port());
    b.send(read);
    ASSERT_EQ(b.read(11).size(), 11u);
    // A third client takes the place of the one that has waited longest since its last request.
    TcpClient c(s->port());
    c.send(read);
    EXPECT_EQ(c.read(11).size(), 11u);
    EXPECT_TRUE(a.closed_by_peer());
    b.send(read);
    EXPECT_EQ(b.read(11).size(), 11u);
    s.reset();  // stops the simulator
    EXPECT_TRUE(b.closed_by_peer());
    EXPECT_TRUE(c.closed_by_peer());
}

// Sends a one-register read and says whether its whole answer came.
bool answered(TcpClient& client, const Bytes& read) {
    client.send(read);
    return client.read(11).size() == 11u;
}

TEST(SimTcp, IdleClientsCannotLockAWorkingClientOut) {
    Runtime rt;
    Running s(rt, "127.0.0.1:0", false, 9600, sim::StartOptions{false, 4});
    ASSERT_TRUE(s.ok());
    const Bytes read = mbap(1, 1, Request{Request::ReadHoldingRegisters{0, 1}});
    TcpClient good(s.port());
    ASSERT_TRUE(answered(good, read));
    // A stream of clients that ask once (so that they are surely in the table) and then idle: each
    // takes the place of the idlest, so the table keeps turning over while the working client,
    // which asks between every two of them, stays.
    std::vector<std::unique_ptr<TcpClient>> idle;
    for (int i = 0; i < 12; ++i) {
        idle.push_back(std::make_unique<TcpClient>(s.port()));
        ASSERT_TRUE(answered(*idle.back(), read)) << i;
        if (i % 2 == 1) {
            ASSERT_TRUE(answered(good, read)) << i;
        }
    }
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(idle[i]->closed_by_peer()) << i;
    for (int i = 9; i < 12; ++i) EXPECT_FALSE(idle[i]->closed_by_peer(0ms)) << i;
}

TEST(SimTcp, ConnectionsThatSendNothingCannotPushOutAPoller) {
    Runtime rt;
    Running s(rt, "127.0.0.1:0", false, 9600, sim::StartOptions{false, sim::max_tcp_clients});
    ASSERT_TRUE(s.ok());
    const Bytes read = mbap(1, 1, Request{Request::ReadHoldingRegisters{0, 1}});
    TcpClient poller(s.port());
    ASSERT_TRUE(answered(poller, read));
    // A burst of connections that never send a byte, all newer than the poller's last request:
    // the last of them fills the table past the cap.
    std::vector<std::unique_ptr<TcpClient>> silent;
    for (std::size_t i = 0; i < sim::max_tcp_clients; ++i) silent.push_back(std::make_unique<TcpClient>(s.port()));
    EXPECT_TRUE(silent[0]->closed_by_peer()) << "the oldest silent connection makes room";
    for (std::size_t i = 1; i < silent.size(); ++i) EXPECT_FALSE(silent[i]->closed_by_peer(0ms)) << i;
    EXPECT_TRUE(answered(poller, read)) << "the poller was closed";
}

TEST(SimTcp, QuietClientsKeepTheirConnections) {
    Runtime rt;
    Running s(rt, "127.0.0.1:0", false);
    ASSERT_TRUE(s.ok());
    const Bytes read = mbap(1, 1, Request{Request::ReadHoldingRegisters{0, 1}});
    // One that never asked, one that sent half a request, one that asked once: silence alone
    // closes none of them, so a master that polls seldom or was paused is served when it asks.
    TcpClient silent(s.port()), half(s.port()), asked(s.port());
    ASSERT_TRUE(answered(asked, read));
    half.send(Bytes(read.begin(), read.begin() + 7));
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(answered(silent, read));
    half.send(Bytes(read.begin() + 7, read.end()));
    EXPECT_EQ(half.read(11).size(), 11u);
    EXPECT_TRUE(answered(asked, read));
}

TEST(SimTcp, AClientThatNeverReadsItsRepliesMakesRoomWhenTheTableIsFull) {
    Runtime rt;
    Running s(rt, "127.0.0.1:0", false, 9600, sim::StartOptions{false, 1});
    ASSERT_TRUE(s.ok());
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(s.port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Requests until the server, its replies unread, stops reading them and our send blocks.
    Bytes requests;
    for (int i = 0; i < 1000; ++i) {
        const Bytes one = mbap(static_cast<std::uint16_t>(i), 1, Request{Request::ReadHoldingRegisters{0, 1}});
        requests.insert(requests.end(), one.begin(), one.end());
    }
    for (int stalls = 0; stalls < 20;) {
        if (::send(fd, requests.data(), requests.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
            ++stalls;
            std::this_thread::sleep_for(5ms);
        }
    }
    // The server, stuck writing to it, still takes a new client in its place.
    TcpClient next(s.port());
    EXPECT_TRUE(answered(next, mbap(1, 1, Request{Request::ReadHoldingRegisters{0, 1}})));
    // The close shows as a reset or end of stream, while our unread replies sit in the buffer.
    pollfd p{fd, POLLRDHUP, 0};
    ASSERT_EQ(::poll(&p, 1, 3000), 1);
    EXPECT_NE(p.revents & (POLLRDHUP | POLLHUP | POLLERR), 0);
    ::close(fd);
}

TEST(SimTcp, TheDelayFaultHoldsTheReply) {
    Runtime rt;
    Running s(rt, "127.0.0.1:0", false);
    ASSERT_TRUE(s.ok());
    rt.run([&] {
        std::lock_guard lock(s.shared().mutex);
        s.shared().device.faults = mb_engine::sim::device::Faults{250, 0, 100, 0, false, true, false, false};
    });
    TcpClient c(s.port());
    const auto sent = std::chrono::steady_clock::now();
    c.send(mbap(1, 1, Request{Request::ReadHoldingRegisters{0, 1}}));
    EXPECT_EQ(c.read(11, 3000ms).size(), 11u);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 250ms);
}

TEST(SimRtu, FramesByLengthAndRepliesAfterTheSilence) {
    Runtime rt;
    // 1200 baud: t3.5 is 32 083 µs.
    Running s(rt, "", true, 1200);
    ASSERT_TRUE(s.ok());
    PtyClient line(s.rtu_path());
    ASSERT_TRUE(line.opened());
    const Bytes read = rtu(1, Request{Request::ReadHoldingRegisters{0, 2}});
    const auto sent = std::chrono::steady_clock::now();
    line.send(read);
    EXPECT_EQ(line.read(9), rtu_frame_of("01 03 04 00 00 00 00"));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 32ms);
    EXPECT_EQ(sim::rtu::t35(9600).count(), 4010);
    EXPECT_EQ(sim::rtu::t35(19200).count(), 2005);
    EXPECT_EQ(sim::rtu::t35(57600).count(), 1750);
    EXPECT_EQ(sim::rtu::t35(0).count(), 38'500'000);
}

TEST(SimRtu, FaultsBendTheRepliesOnTheLine) {
    Runtime rt;
    Running s(rt, "", true, 57600);
    ASSERT_TRUE(s.ok());
    rt.run([&] {
        std::lock_guard lock(s.shared().mutex);
        s.shared().device.faults = mb_engine::sim::device::Faults{150, 0, 100, 100, false, true, false, true};
    });
    PtyClient line(s.rtu_path());
    const auto sent = std::chrono::steady_clock::now();
    line.send(rtu(1, Request{Request::ReadHoldingRegisters{0, 1}}));
    const Bytes reply = line.read(7, 3000ms);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 150ms);
    ASSERT_EQ(reply.size(), 7u);
    EXPECT_FALSE(mb_core::frame::check_rtu(reply).has_value()) << "one CRC bit flipped";
    ASSERT_TRUE(eventually([&] { return s.log().size() == 1; }));
    EXPECT_TRUE(std::holds_alternative<FrameOutcome::CrcMismatch>(s.log()[0].outcome.value));
}

TEST(SimRtu, WriteMultipleIsCompleteByItsByteCount) {
    Runtime rt;
    // 50 baud: t3.5 is 770 ms, so the two pieces below stay one frame even when this thread is
    // held up between them; each reply comes t3.5 after the request's last byte.
    Running s(rt, "", true, 50);
    ASSERT_TRUE(s.ok());
    PtyClient line(s.rtu_path());
    const Bytes w = rtu(1, Request{Request::WriteMultipleRegisters{0, {5, 6}}});
    ASSERT_EQ(w.size(), 13u);
    EXPECT_EQ(sim::rtu::frame_length(std::span(w).first(6)), std::nullopt);
    EXPECT_EQ(sim::rtu::frame_length(std::span(w).first(7)), 13u);
    // Pieces closer together than t3.5 make one frame.
    line.send(Bytes(w.begin(), w.begin() + 6));
    std::this_thread::sleep_for(1ms);
    line.send(Bytes(w.begin() + 6, w.end()));
    EXPECT_EQ(line.read(8, 5000ms), rtu_frame_of("01 10 00 00 00 02"));
    // Two requests in one write: two replies, in order.
    Bytes two = rtu(1, Request{Request::WriteSingleRegister{0, 1}});
    const Bytes second = rtu(1, Request{Request::WriteSingleRegister{1, 2}});
    two.insert(two.end(), second.begin(), second.end());
    line.send(two);
    EXPECT_EQ(line.read(16, 5000ms), two);
}

TEST(SimRtu, RequestsBeyondOneReadAreServedToo) {
    Runtime rt;
    Running s(rt, "", true, 57600);
    ASSERT_TRUE(s.ok());
    PtyClient line(s.rtu_path());
    // 60 requests of 8 bytes in one write: more than one read of the line takes.
    Bytes burst;
    for (std::uint16_t i = 0; i < 60; ++i) {
        const Bytes one = rtu(1, Request{Request::WriteSingleRegister{static_cast<std::uint16_t>(i % 4), i}});
        burst.insert(burst.end(), one.begin(), one.end());
    }
    line.send(burst);
    EXPECT_EQ(line.read(burst.size(), 3000ms), burst);
}

TEST(SimRtu, BadFramesAreLoggedWithoutAReply) {
    Runtime rt;
    Running s(rt, "", true, 19200);
    ASSERT_TRUE(s.ok());
    {
        PtyClient line(s.rtu_path());
        line.send(bytes("01 03"));
        EXPECT_TRUE(line.read(1, 100ms).empty());
        Bytes bad = rtu(1, Request{Request::ReadHoldingRegisters{0, 1}});
        bad.back() ^= 0xFF;
        line.send(bad);
        EXPECT_TRUE(line.read(1, 100ms).empty());
        // An FC16 cut short: served after the silence as what it is.
        const Bytes w = rtu(1, Request{Request::WriteMultipleRegisters{0, {5, 6}}});
        line.send(Bytes(w.begin(), w.begin() + 9));
        EXPECT_TRUE(line.read(1, 100ms).empty());
    }
    // Closing and reopening the path keeps the line.
    PtyClient again(s.rtu_path());
    again.send(rtu(1, Request{Request::ReadHoldingRegisters{0, 1}}));
    EXPECT_EQ(again.read(7).size(), 7u);
    ASSERT_TRUE(eventually([&] { return s.log().size() == 4; }));
    const auto log = s.log();
    EXPECT_EQ(log[0].outcome, FrameOutcome{FrameOutcome::Malformed{"2 stray byte(s): frame too short"}});
    EXPECT_EQ(log[0].request, bytes("01 03"));
    const auto* crc = std::get_if<FrameOutcome::CrcMismatch>(&log[1].outcome.value);
    ASSERT_NE(crc, nullptr);
    EXPECT_NE(crc->computed, crc->received);
    EXPECT_EQ(log[2].request.size(), 9u);
    EXPECT_EQ(log[3].outcome, FrameOutcome{FrameOutcome::Ok{}});
    for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].seq, i);
}

TEST(SimRtu, PendingBytesPast512AreDroppedSilently) {
    Runtime rt;
    // 1200 baud: t3.5 is 32 083 µs, so the pieces of one write are never apart that long.
    Running s(rt, "", true, 1200);
    ASSERT_TRUE(s.ok());
    PtyClient line(s.rtu_path());
    // Function code 0x41 does not tell the length: the bytes pile up without a pause.
    Bytes junk(600, 0x55);
    junk[1] = 0x41;
    line.send(junk);
    ASSERT_TRUE(eventually([&] { return s.log().size() == 1; }));
    std::this_thread::sleep_for(100ms);  // beyond t3.5: a second frame would be logged by now
    const auto log = s.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_LT(log[0].request.size(), 600u - 256u);
    // The line goes on.
    line.send(rtu(1, Request{Request::ReadHoldingRegisters{0, 1}}));
    EXPECT_EQ(line.read(7).size(), 7u);
}

}  // namespace

/*
 * Builds register maps and simulators, then reaches a simulator in one of two ways: frames passed
 * directly to `serve` on the calling thread, or clients talking to a started one over a socket or
 * pseudo-terminal. RunningSim starts, queries and stops its simulator through `Runtime::run`,
 * which blocks the caller until the runtime's thread has done the work. A Runtime must therefore
 * outlive the RunningSim that refers to it. Both clients share the descriptor helpers, where poll
 * gives reads a deadline.
 */
#include "sim_fixture.hpp"

#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace sim_test {

Register holding(std::uint16_t address, std::string name, ValueType type, bool writable) {
    Register r;
    r.address = address;
    r.name = std::move(name);
    r.kind = RegisterKind::Holding;
    r.type = type;
    r.writable = writable;
    return r;
}

Register coil(std::uint16_t address, std::string name, bool writable) {
    Register r = holding(address, std::move(name), ValueType::Bool, writable);
    r.kind = RegisterKind::Coil;
    return r;
}

std::shared_ptr<const mb_core::Map> make_map(std::vector<Register> registers, std::string title) {
    mb_core::Map m;
    m.title = std::move(title);
    m.registers = std::move(registers);
    return std::make_shared<const mb_core::Map>(std::move(m));
}

// One seed is split in two, for the device's generator and for the faults; with the fixed local
// time, equal arguments give equal starting conditions.
std::shared_ptr<mb_engine::sim::SimShared> make_sim(std::shared_ptr<const mb_core::Map> map, std::uint8_t unit,
                                                    std::uint64_t seed) {
    const auto seeds = mb_engine::sim::device::split_seed(seed);
    auto device = mb_engine::sim::device::SimDevice::build(std::move(map), unit, seeds.generator,
                                                           mb_engine::sim::device::local_time(2026, 3, 31, 12, 30));
    return std::make_shared<mb_engine::sim::SimShared>("sim", nullptr, std::move(device), seeds.fault);
}

// The PDU lies between the unit byte and the two CRC bytes: an 8-byte read request leaves 5. The
// frame needs at least 3 bytes, or the unsigned length wraps. RTU has no transaction number, hence
// the 0.
Served serve_rtu(mb_engine::sim::SimShared& sim, const Bytes& frame) {
    Bytes pdu_out, frame_out;
    const std::span<const std::uint8_t> f(frame);
    Served s{sim.serve(mb_engine::sim::Side::Rtu, 0, frame[0], f, f.subspan(1, frame.size() - 3), pdu_out, frame_out),
             {}};
    if (s.outcome.reply) s.reply = frame_out;
    return s;
}

Served serve_tcp(mb_engine::sim::SimShared& sim, const Bytes& frame) {
    Bytes pdu_out, frame_out;
    const std::span<const std::uint8_t> f(frame);
    // The transaction number is big-endian: bytes 01 02 give 258. The unit is the last byte of the
    // 7-byte MBAP header, and the PDU follows it.
    const auto tid = static_cast<std::uint16_t>(frame[0] << 8 | frame[1]);
    Served s{sim.serve(mb_engine::sim::Side::Tcp, tid, frame[6], f, f.subspan(7), pdu_out, frame_out), {}};
    if (s.outcome.reply) s.reply = frame_out;
    return s;
}

Bytes rtu(std::uint8_t unit, const mb_core::pdu::Request& request) {
    return mb_core::frame::build_rtu_frame(unit, request);
}

Bytes rtu_frame_of(std::string_view hex) {
    const Bytes b = hvx_test::bytes(hex);
    return mb_core::frame::rtu_frame(b[0], std::span(b).subspan(1));
}

Bytes mbap(std::uint16_t transaction, std::uint8_t unit, const mb_core::pdu::Request& request) {
    return mb_core::frame::build_mbap_frame(transaction, unit, request);
}

// The work guard keeps `run` from returning while nothing is queued. The thread is the last
// member, so it starts once the context and guard exist.
Runtime::Runtime() : work_(asio::make_work_guard(context_)), thread_([this] { context_.run(); }) {}

// `stop` makes `run` return even with handlers still queued; the join must come before the context
// is destroyed.
Runtime::~Runtime() {
    work_.reset();
    context_.stop();
    thread_.join();
}

// Capturing the parameters by reference works because `run` waits for the start to finish. A
// failed start is kept in `result_`, so check `ok()` before using `shared()`.
RunningSim::RunningSim(Runtime& rt, std::shared_ptr<const mb_core::Map> map, std::uint8_t unit, std::string bind,
                       bool rtu, std::uint32_t baud, mb_engine::sim::StartOptions options)
    : rt_(rt), result_(rt.run([&] {
          return mb_engine::sim::start(rt.executor(), "sim", std::move(map), unit, bind, rtu,
                                       mb_core::LineSettings{baud, 8, mb_core::Parity::None, 1}, nullptr, options);
      })) {}

RunningSim::~RunningSim() {
    if (result_)
        rt_.run([&] {
            mb_engine::sim::stop(*result_);
            // Replacing the handle with an error destroys it here, on the runtime's thread, not
            // later on the test's.
            result_ = hvx_core::fail("stopped");
        });
}

std::string RunningSim::tcp_address() const {
    return rt_.run([&] { return shared().tcp_address.value_or(""); });
}

std::string RunningSim::rtu_path() const {
    return rt_.run([&] { return shared().rtu_path.value_or(""); });
}

std::vector<mb_engine::FrameRecord> RunningSim::log() const {
    return rt_.run([&] {
        // Copied under the log's mutex, so the caller can inspect the records without holding it.
        std::lock_guard lock(shared().mutex);
        return std::vector<mb_engine::FrameRecord>(shared().log.begin(), shared().log.end());
    });
}

namespace {

// The limit covers the whole read, not each poll. On timeout, close or error the bytes so far are
// returned, so callers check the size.
Bytes read_fd(int fd, std::size_t count, std::chrono::milliseconds limit) {
    Bytes out;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        std::uint8_t buf[512];
        // Never asks for more than is missing, so later bytes stay queued for the next call: a
        // count of 600 reads at most 512, then the rest.
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - out.size()));
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// Loops because a write may take only part of the bytes; an error ends it silently.
void write_fd(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

TcpClient::TcpClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        // Makes `connected()` false and keeps the destructor from closing the descriptor twice.
        fd_ = -1;
        return;
    }
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TcpClient::~TcpClient() {
    if (fd_ >= 0) ::close(fd_);
}

void TcpClient::send(const Bytes& bytes) { write_fd(fd_, bytes); }

Bytes TcpClient::read(std::size_t count, std::chrono::milliseconds limit) { return read_fd(fd_, count, limit); }

// Poll also wakes for data, so a peeked byte, which stays unread, tells the two apart. Unread data
// gives false even if the peer has closed behind it.
bool TcpClient::closed_by_peer(std::chrono::milliseconds limit) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    std::uint8_t b;
    return ::recv(fd_, &b, 1, MSG_PEEK) <= 0;
}

PtyClient::PtyClient(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return;
    // Without raw mode the terminal layer could alter binary frames, for example turning 0x0D into
    // 0x0A.
    termios tio{};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd_, TCSANOW, &tio);
}

PtyClient::~PtyClient() {
    if (fd_ >= 0) ::close(fd_);
}

void PtyClient::send(const Bytes& bytes) { write_fd(fd_, bytes); }

Bytes PtyClient::read(std::size_t count, std::chrono::milliseconds limit) { return read_fd(fd_, count, limit); }

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    // One last check, for a condition that came true during the final sleep.
    return done();
}

std::uint16_t port_of(const std::string& address) {
    return static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
}

}  // namespace sim_test

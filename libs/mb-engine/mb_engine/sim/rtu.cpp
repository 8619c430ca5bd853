// The simulator's Modbus RTU side on a pseudo-terminal: the line task finds where each frame ends
// (by its length where the function code tells it, otherwise by t3.5 of silence), checks the CRC,
// serves the request and replies no sooner than t3.5 after the request's last byte.
#include <mb_engine/sim/sides.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/byte_order.hpp>

#include <mb_core/frame.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/posix/descriptor.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <system_error>

namespace mb_engine::sim::rtu {
namespace {

// Takes the code as an argument, so that the caller reads errno before another call can change it.
std::string os_error(int code) { return std::error_code(code, std::system_category()).message(); }

// The reply frame of one request, written no earlier than `deadline` plus the fault's delay.
asio::awaitable<std::error_code> serve_frame(Clock::time_point deadline, SimShared& shared,
                                             asio::posix::stream_descriptor& master,
                                             std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& pdu_out,
                                             std::vector<std::uint8_t>& frame_out) {
    const std::size_t n = frame.size();
    if (n == 0) co_return std::error_code{};
    // The shortest possible frame is four bytes: unit, function code and two CRC bytes. Anything
    // less is logged and gets no reply.
    if (n < 4) {
        const std::string why = mb_core::frame::FrameError{mb_core::frame::FrameError::TooShort{}}.message();
        shared.log_bad_frame(frame, {FrameOutcome::Malformed{fmt::format("{} stray byte(s): {}", n, why)}});
        co_return std::error_code{};
    }
    // The CRC covers everything but the last two bytes, which carry it low byte first. A mismatch
    // stays unanswered, since the unit byte cannot be relied on either.
    const std::uint16_t computed = mb_core::frame::crc16(frame.first(n - 2));
    const std::uint16_t received = hvx_core::le16(frame, n - 2);
    if (computed != received) {
        shared.log_bad_frame(frame, {FrameOutcome::CrcMismatch{computed, received}});
        co_return std::error_code{};
    }
    // The PDU is the frame without the unit byte in front and the CRC behind: 5 of the 8 bytes of
    // a read request.
    ServeOutcome out = shared.serve(Side::Rtu, 0, frame[0], frame, frame.subspan(1, n - 3), pdu_out, frame_out);
    if (!out.reply) {
        shared.log_record(std::move(out.record));
        co_return std::error_code{};
    }
    // An absolute time, so the time spent serving counts towards the gap; a deadline already past
    // fires at once.
    asio::steady_timer timer(co_await asio::this_coro::executor,
                             deadline + std::chrono::duration_cast<Clock::duration>(out.delay));
    co_await timer.async_wait(hvx_core::async::nothrow);
    // The wait reports a stop as an error code that is dropped here, so the stop has to be asked
    // for, or the reply would still go out.
    const bool stopped = co_await hvx_core::async::cancelled();
    if (stopped) co_return make_error_code(asio::error::operation_aborted);
    auto [ec, written] = co_await asio::async_write(master, asio::buffer(frame_out), hvx_core::async::nothrow);
    // Logged after the write, whether or not it succeeded; the error goes back to the line task,
    // which ends on it.
    shared.log_record(std::move(out.record));
    co_return ec;
}

// Serves the first `n` pending bytes as one frame and drops them.
asio::awaitable<std::error_code> serve_front(Clock::time_point deadline, SimShared& shared,
                                             asio::posix::stream_descriptor& master, std::vector<std::uint8_t>& pending,
                                             std::size_t n, std::vector<std::uint8_t>& pdu_out,
                                             std::vector<std::uint8_t>& frame_out) {
    // The span points into pending, so nothing may add to or erase from that buffer until this
    // returns. The line task keeps to this by not reading in the meantime.
    const std::error_code failed = co_await serve_frame(deadline, shared, master,
                                                        std::span<const std::uint8_t>(pending.data(), n), pdu_out,
                                                        frame_out);
    // Bytes after the frame stay, as they may be the start of the next request.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
    co_return failed;
}

}  // namespace

// 3.5 characters of 11 bits are 38.5 bit times, hence 38,500,000 microseconds divided by the baud
// rate: 9600 baud gives 4010. Above 19200 baud Modbus recommends a fixed 1750. A rate of 0 counts
// as 1, which avoids the division by zero.
std::chrono::microseconds t35(std::uint32_t baud) {
    if (baud > 19200) return std::chrono::microseconds(1750);
    const double us = std::round(38'500'000.0 / std::max<std::uint32_t>(baud, 1));
    return std::chrono::microseconds(static_cast<std::int64_t>(std::min(us, 4294967295.0)));
}

// The length of the first pending frame, or none while too few bytes are there or the function
// code does not tell; then the silence ends the frame. Codes 1 to 6 have four data bytes, 8 in
// all. Codes 15 and 16 carry a byte count at index 6, between 7 header bytes and 2 CRC bytes:
// writing two registers has count 4 and length 13.
std::optional<std::size_t> frame_length(std::span<const std::uint8_t> pending) {
    if (pending.size() < 2) return std::nullopt;
    const std::uint8_t fc = pending[1];
    if (fc >= 1 && fc <= 6) return 8;
    if ((fc == 15 || fc == 16) && pending.size() >= 7) return std::size_t{pending[6]} + 9;
    return std::nullopt;
}

// On success the caller owns both descriptors and must close them; on failure both are already
// closed.
hvx_core::Result<Line> open() {
    Line line;
    if (::openpty(&line.master, &line.slave, nullptr, nullptr, nullptr) != 0) return hvx_core::fail(os_error(errno));
    auto failed = [&](int error) -> hvx_core::Result<Line> {
        ::close(line.master);
        ::close(line.slave);
        return hvx_core::fail(os_error(error));
    };
    // Raw mode keeps the terminal layer from echoing, translating or interpreting bytes, which
    // would corrupt binary frames.
    termios tio{};
    if (::tcgetattr(line.slave, &tio) != 0) return failed(errno);
    ::cfmakeraw(&tio);
    if (::tcsetattr(line.slave, TCSANOW, &tio) != 0) return failed(errno);
    const int flags = ::fcntl(line.master, F_GETFL);
    if (flags < 0 || ::fcntl(line.master, F_SETFL, flags | O_NONBLOCK) != 0) return failed(errno);
    // Keeps child processes from inheriting the two ends and holding the terminal open.
    if (::fcntl(line.master, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(line.slave, F_SETFD, FD_CLOEXEC) != 0)
        return failed(errno);
    std::array<char, 256> name{};
    if (::ptsname_r(line.master, name.data(), name.size()) != 0) return failed(errno);
    line.path = name.data();  // kernel device names are ASCII
    return line;
}

asio::awaitable<void> run_line(asio::posix::stream_descriptor master, std::uint32_t baud,
                               std::shared_ptr<SimShared> shared, int slave) {
    using namespace asio::experimental::awaitable_operators;
    // With this off, a stop does not throw out of an await, so the loop asks for it after each
    // wait.
    co_await asio::this_coro::throw_if_cancelled(false);
    // The task keeps its own slave end open: on Linux, reads on the master fail once the last
    // slave is closed, so a client that disconnects would otherwise end the line. The destructor
    // also runs when the coroutine is destroyed while suspended.
    struct CloseSlave {
        int fd;
        ~CloseSlave() { ::close(fd); }
    } close_slave{slave};
    auto ex = co_await asio::this_coro::executor;
    const Clock::duration gap = t35(baud);
    std::vector<std::uint8_t> pending;
    pending.reserve(max_pending);
    std::array<std::uint8_t, 256> chunk{};
    std::vector<std::uint8_t> pdu_out;
    std::vector<std::uint8_t> frame_out;
    pdu_out.reserve(256);
    frame_out.reserve(260);
    Clock::time_point last_rx = Clock::now();
    std::error_code ec;
    master.non_blocking(true, ec);
    asio::steady_timer silence(ex);

    for (;;) {
        // Also seen when the stop came before the task first ran.
        const bool stopped = co_await hvx_core::async::cancelled();
        if (stopped) co_return;
        // Looked at before any read, so that several requests received in one chunk are served one
        // after another.
        const auto length = frame_length(pending);
        if (length && pending.size() >= *length) {
            const std::error_code failed = co_await serve_front(last_rx + gap, *shared, master, pending, *length,
                                                                pdu_out, frame_out);
            if (failed) co_return;
            continue;
        }
        // With nothing pending there is no frame for silence to end, so this waits without a
        // timer.
        if (pending.empty()) {
            auto [wait_error] = co_await master.async_wait(asio::posix::descriptor::wait_read, hvx_core::async::nothrow);
            const bool stop = co_await hvx_core::async::cancelled();
            if (stop || (wait_error && wait_error != asio::error::operation_aborted)) co_return;
        } else {
            // Counted from the last byte received, so going round the loop without new data does
            // not extend the silence.
            silence.expires_at(last_rx + gap);
            auto got = co_await (master.async_wait(asio::posix::descriptor::wait_read, hvx_core::async::nothrow) ||
                                 silence.async_wait(hvx_core::async::nothrow));
            const bool stop = co_await hvx_core::async::cancelled();
            if (stop) co_return;
            // Index 1 means the timer finished first; the read wait was then cancelled.
            if (got.index() == 1) {
                // t3.5 without a byte: whatever is pending is one frame.
                const std::error_code failed = co_await serve_front(last_rx + gap, *shared, master, pending,
                                                                    pending.size(), pdu_out, frame_out);
                if (failed) co_return;
                continue;
            }
            if (std::get<0>(std::get<0>(got))) co_return;
        }
        const std::size_t n = master.read_some(asio::buffer(chunk), ec);
        // Readiness can turn out to be false; the loop then waits again, with pending and last_rx
        // untouched.
        if (ec == asio::error::would_block || ec == asio::error::try_again) continue;
        if (ec || n == 0) co_return;
        last_rx = Clock::now();
        // Too much unserved data is dropped whole, and collecting starts again with the new chunk.
        if (pending.size() + n > max_pending) pending.clear();
        pending.insert(pending.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

}  // namespace mb_engine::sim::rtu

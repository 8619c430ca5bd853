// The two framings of an exchange. RTU (Modbus over Serial Line V1.02 §2.5.1) has no length field:
// the reply's length follows from its function code and byte count, the line must stay silent
// 3.5 characters between frames, and whatever a broken or late reply leaves on the line is
// swallowed by a quiet period before the next request. MBAP (Modbus Messaging on TCP/IP V1.0b
// §3.1.3) carries its length and a transaction id, so a late reply of an earlier request is
// recognised by its id and skipped.
#include <mb_engine/port.hpp>

#include <mb_engine/poll.hpp>
#include <mb_engine/recorder.hpp>

#include <mb_core/frame.hpp>

#include <hvx_core/byte_order.hpp>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace mb_engine::port {
namespace {

using mb_core::pdu::Request;

// What an exchange came to: the exchange, a lost link, or nothing at all because the task is
// being stopped (no loss is published then).
struct Lost {
    std::optional<LinkError> error;  // none: the task was aborted
};
using Attempt = std::expected<Exchange, Lost>;

constexpr std::size_t piece = 256;  // quiet-period, drain and unframed reads

}  // namespace

// The deadline of an exchange's reads: a timer that, when it expires, cancels the read under way
// on the stream. It belongs to the link and stays armed between exchanges: a later deadline
// leaves the pending wait alone, which on expiry waits on for the deadline then current. So a
// run of exchanges neither cancels nor sets a timer each time; only an earlier deadline (the
// silence after an unexpected function code) restarts the wait.
class ReplyTimer {
public:
    ReplyTimer(const asio::any_io_executor& ex, transport::Stream& stream)
        : timer_(ex), state_(std::make_shared<State>()) {
        state_->timer = &timer_;
        state_->stream = &stream;
    }
    ~ReplyTimer() {
        state_->timer = nullptr;  // the pending handler runs after this, aborted
        state_->stream = nullptr;
    }
    ReplyTimer(const ReplyTimer&) = delete;
    ReplyTimer& operator=(const ReplyTimer&) = delete;

    void arm(Instant at) {
        State& s = *state_;
        if (s.target != at) s.expired = false;
        s.target = at;
        if (s.waiting && s.wait_at <= at) return;
        start(state_, at);
    }
    // The exchange is over: an expiry until the next arm cancels nothing.
    void disarm() {
        state_->target.reset();
        state_->expired = false;
    }
    bool expired() const { return state_->expired; }

private:
    struct State {
        asio::steady_timer* timer = nullptr;
        transport::Stream* stream = nullptr;
        std::optional<Instant> target;  // the deadline of the exchange under way
        bool expired = false;
        bool waiting = false;
        Instant wait_at{};
        std::uint64_t generation = 0;
    };

    static void start(const std::shared_ptr<State>& state, Instant at) {
        const std::uint64_t generation = ++state->generation;
        state->waiting = true;
        state->wait_at = at;
        state->timer->expires_at(at);  // a wait pending until now ends aborted
        state->timer->async_wait([state, generation](std::error_code ec) {
            if (state->generation != generation) return;  // a later start took over
            state->waiting = false;
            if (ec || !state->timer || !state->target) return;
            if (Clock::now() < *state->target) return start(state, *state->target);
            state->expired = true;
            state->stream->cancel();
        });
    }

    asio::steady_timer timer_;
    std::shared_ptr<State> state_;
};

namespace {

// The link's reply timer, made at its first use; disarmed when the exchange ends.
class Deadline {
public:
    Deadline(const asio::any_io_executor& ex, conn::Link& link) {
        if (!link.reply_timer) link.reply_timer = std::make_shared<ReplyTimer>(ex, *link.stream);
        timer_ = link.reply_timer.get();
    }
    ~Deadline() { timer_->disarm(); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    void arm(Instant at) { timer_->arm(at); }
    bool expired() const { return timer_->expired(); }

private:
    ReplyTimer* timer_;  // the link's, which outlives every exchange on it
};

// One read of at most `at_most` bytes into the link's buffer before `deadline`.
struct Piece {
    std::size_t bytes = 0;
    bool deadline = false;
    std::optional<LinkError> lost;
};

asio::awaitable<Piece> receive_before(conn::Link& link, Deadline& timer, Instant deadline, std::size_t at_most) {
    if (Clock::now() >= deadline) co_return Piece{0, true, {}};
    timer.arm(deadline);
    const transport::ReadResult read = co_await link.receive(at_most);
    if (read.bytes > 0) co_return Piece{read.bytes, false, {}};
    if (read.error && timer.expired()) co_return Piece{0, true, {}};
    if (read.error) co_return Piece{0, false, LinkError{LinkError::Io{read.error}}};
    co_return Piece{0, false, LinkError{LinkError::Closed{}}};
}

Lost lost(const conn::Conn& c, LinkError error) {
    if (c.aborted()) return Lost{};
    return Lost{std::move(error)};
}

// A read that ends the exchange without bytes: the task stopping or a lost link. The deadline is
// the caller's to handle.
std::optional<Attempt> ended(const conn::Conn& c, const Piece& got) {
    if (c.aborted()) return Attempt{std::unexpected(Lost{})};
    if (got.lost) return Attempt{std::unexpected(lost(c, *got.lost))};
    return std::nullopt;
}

// Sends the frame: the send instant, then the whole frame, then the flush.
asio::awaitable<std::optional<LinkError>> send(conn::Link& link, const std::vector<std::uint8_t>& frame) {
    const std::error_code written = co_await link.stream->write_all(frame);
    if (written) co_return LinkError{LinkError::Io{written}};
    const std::error_code flushed = co_await link.stream->flush();
    if (flushed) co_return LinkError{LinkError::Io{flushed}};
    co_return std::nullopt;
}

// The reply PDU checked against the request: Ok with the reply, Exception, or Malformed.
void judge_pdu(Exchange& ex, const Request& request, std::span<const std::uint8_t> pdu) {
    auto parsed = mb_core::pdu::parse_response(request, pdu);
    if (!parsed) {
        ex.outcome = FrameOutcome{FrameOutcome::Malformed{parsed.error().message()}};
        return;
    }
    if (const auto* e = std::get_if<mb_core::pdu::Response::Exception>(&parsed->value))
        ex.outcome = FrameOutcome{FrameOutcome::Exception{static_cast<std::uint8_t>(e->code)}};
    else ex.outcome = FrameOutcome{FrameOutcome::Ok{}};
    ex.reply = std::move(*parsed);
}

bool is_read(const Request& request) { return request.kind() <= mb_core::pdu::Kind::ReadInputRegisters; }

// The length of the reply at the front of `rx`, which starts with the unit: a length, "wait for
// more bytes" (0), or an unexpected function code (nullopt).
std::optional<std::size_t> rtu_reply_length(std::span<const std::uint8_t> rx, const Request& request) {
    if (rx.size() < 2) return 0;
    const std::uint8_t f = rx[1], x = request.function_code();
    if (f == (x | 0x80)) return 5;
    if (f == x && is_read(request)) return rx.size() >= 3 ? 5 + std::size_t{rx[2]} : 0;
    if (f == x) return 8;
    if (is_read(request) && rx.size() < 3) return 0;  // a third byte first
    return std::nullopt;
}

// The quiet period after a bad outcome: whatever the line still carries is swallowed. Ends the
// exchange only when the task stops or the link is lost.
asio::awaitable<std::optional<Attempt>> swallow_quiet_period(conn::Conn& c, conn::Link& link, Deadline& timer) {
    if (!link.quiet_until) co_return std::nullopt;
    const Instant until = *link.quiet_until;
    link.quiet_until.reset();
    for (;;) {
        link.rx.clear();
        const Piece got = co_await receive_before(link, timer, until, piece);
        link.stray_bytes += link.rx.size();
        link.rx.clear();
        if (auto end = ended(c, got)) co_return end;
        if (got.deadline) co_return std::nullopt;
    }
}

// The silent interval between frames, from the end of the last activity on the line.
asio::awaitable<std::optional<Attempt>> keep_inter_frame_silence(conn::Conn& c, conn::Link& link) {
    const Instant free = link.last_activity + std::chrono::microseconds(link.params.inter_frame_us);
    if (Clock::now() >= free) co_return std::nullopt;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    timer.expires_at(free);
    co_await timer.async_wait(hvx_core::async::nothrow);
    if (c.aborted()) co_return Attempt{std::unexpected(Lost{})};
    co_return std::nullopt;
}

// Bytes that arrived unasked are no reply to this request: counted as stray and dropped.
std::optional<Attempt> drop_unasked_bytes(conn::Conn& c, conn::Link& link) {
    std::array<std::uint8_t, piece> scratch;
    for (;;) {
        std::error_code error;
        const std::size_t n = link.stream->read_ready(scratch, error);
        if (error == asio::error::would_block || error == std::errc::resource_unavailable_try_again)
            return std::nullopt;
        if (error) return Attempt{std::unexpected(lost(c, LinkError{LinkError::Io{error}}))};
        if (n == 0) return Attempt{std::unexpected(lost(c, LinkError{LinkError::Closed{}}))};
        link.stray_bytes += n;
    }
}

// One RTU exchange after its request went out: what its reading phases share.
struct RtuReply {
    conn::Conn& c;
    conn::Link& link;
    Deadline& timer;
    const Request& request;
    Clock::duration timeout;
    std::uint8_t unit;
    Exchange& ex;
    Instant deadline{};

    // The exchange ends with `outcome` and the first `response_bytes` of the buffer as its response.
    void finish(FrameOutcome outcome, std::size_t response_bytes) {
        const Instant now = Clock::now();
        link.last_activity = now;
        ex.finished = now;
        ex.response.assign(link.rx.begin(), link.rx.begin() + std::ptrdiff_t(std::min(response_bytes, link.rx.size())));
        ex.outcome = std::move(outcome);
    }
    // After anything but a reply or an exception reply, the line may still carry the rest of it.
    void set_quiet() {
        if (std::holds_alternative<FrameOutcome::Ok>(ex.outcome.value) ||
            std::holds_alternative<FrameOutcome::Exception>(ex.outcome.value))
            return;
        link.quiet_until = Clock::now() + quiet_period(timeout);
    }
    Attempt ended_with(FrameOutcome outcome) {
        finish(std::move(outcome), link.rx.size());
        set_quiet();
        return ex;
    }
    Attempt timed_out() { return ended_with(FrameOutcome{FrameOutcome::Timeout{}}); }
};

// A two-wire adapter hears its own request first: read it back and drop it. Ends the exchange
// when the echo does not come in time or differs from the request.
asio::awaitable<std::optional<Attempt>> hear_echo(RtuReply& r) {
    conn::Link& link = r.link;
    while (link.rx.size() < r.ex.request.size()) {
        const Piece got = co_await receive_before(link, r.timer, r.deadline, r.ex.request.size() - link.rx.size());
        if (auto end = ended(r.c, got)) co_return end;
        if (got.deadline) co_return r.timed_out();
    }
    if (!std::equal(r.ex.request.begin(), r.ex.request.end(), link.rx.begin()))
        co_return r.ended_with(
            FrameOutcome{FrameOutcome::Malformed{"the echo differs from the request (is echo really on?)"}});
    link.rx.erase(link.rx.begin(), link.rx.begin() + std::ptrdiff_t(r.ex.request.size()));
    co_return std::nullopt;
}

// The whole reply in the buffer, checked: its CRC, then its PDU against the request.
Attempt judge_rtu_reply(RtuReply& r, std::size_t length) {
    r.finish(FrameOutcome{FrameOutcome::Ok{}}, length);
    auto checked = mb_core::frame::check_rtu(r.ex.response);
    if (!checked) {
        if (const auto* crc = std::get_if<mb_core::frame::FrameError::Crc>(&checked.error().value))
            r.ex.outcome = FrameOutcome{FrameOutcome::CrcMismatch{crc->computed, crc->received}};
        else r.ex.outcome = FrameOutcome{FrameOutcome::Malformed{checked.error().message()}};
    } else {
        judge_pdu(r.ex, r.request, checked->pdu);
    }
    r.set_quiet();
    return r.ex;
}

// The reply: skip to the unit, learn the length from the function code, read it whole. None when
// the reply carries a function code the request does not explain.
asio::awaitable<std::optional<Attempt>> read_reply(RtuReply& r) {
    conn::Link& link = r.link;
    for (;;) {
        const auto at_unit = std::find(link.rx.begin(), link.rx.end(), r.unit);
        link.stray_bytes += std::size_t(at_unit - link.rx.begin());
        link.rx.erase(link.rx.begin(), at_unit);
        const std::optional<std::size_t> length = rtu_reply_length(link.rx, r.request);
        if (!length) co_return std::nullopt;
        if (*length > 0 && link.rx.size() >= *length) co_return judge_rtu_reply(r, *length);
        const std::size_t want = *length > 0 ? *length - link.rx.size() : piece;
        const Piece got = co_await receive_before(link, r.timer, r.deadline, std::min(want, piece));
        if (auto end = ended(r.c, got)) co_return end;
        if (got.deadline) co_return r.timed_out();
    }
}

// Another function code: read until the line falls silent, then report it.
asio::awaitable<Attempt> read_unexpected_reply(RtuReply& r) {
    conn::Link& link = r.link;
    const std::uint8_t f = link.rx[1];
    const Clock::duration silence =
        std::max<Clock::duration>(std::chrono::microseconds(link.params.inter_frame_us), std::chrono::milliseconds(2));
    while (link.rx.size() <= max_unexpected_bytes) {
        const Piece got = co_await receive_before(link, r.timer, std::min(Clock::now() + silence, r.deadline), piece);
        if (auto end = ended(r.c, got)) co_return std::move(*end);
        if (got.deadline) break;
    }
    co_return r.ended_with(FrameOutcome{FrameOutcome::Malformed{fmt::format("unexpected function code 0x{:02X}", f)}});
}

asio::awaitable<Attempt> rtu_exchange(conn::Conn& c, Clock::duration timeout, const Request& request, bool no_reply,
                                      std::uint8_t unit) {
    conn::Link& link = *c.link;
    Deadline deadline_timer(co_await asio::this_coro::executor, link);

    if (auto end = co_await swallow_quiet_period(c, link, deadline_timer)) co_return std::move(*end);
    if (auto end = co_await keep_inter_frame_silence(c, link)) co_return std::move(*end);
    if (auto end = drop_unasked_bytes(c, link)) co_return std::move(*end);

    Exchange ex;
    ex.request = mb_core::frame::build_rtu_frame(unit, request);
    ex.sent = Clock::now();
    const std::optional<LinkError> failed = co_await send(link, ex.request);
    if (c.aborted()) co_return std::unexpected(Lost{});
    if (failed) co_return std::unexpected(lost(c, *failed));
    const Instant end_of_transmission = Clock::now() + transmission_time(link.params.line, ex.request.size());

    if (no_reply) {
        link.last_activity = end_of_transmission;
        ex.outcome = FrameOutcome{FrameOutcome::Ok{}};
        ex.finished = Clock::now();
        co_return ex;
    }

    RtuReply reply{c, link, deadline_timer, request, timeout, unit, ex, end_of_transmission + timeout};
    link.rx.clear();  // leftovers of earlier exchanges are no reply to this one
    if (link.params.echo)
        if (auto end = co_await hear_echo(reply)) co_return std::move(*end);
    if (auto end = co_await read_reply(reply)) co_return std::move(*end);
    co_return co_await read_unexpected_reply(reply);
}

asio::awaitable<Attempt> mbap_exchange(conn::Conn& c, Clock::duration timeout, const Request& request, bool no_reply,
                                       std::uint8_t unit) {
    conn::Link& link = *c.link;
    const std::uint16_t transaction = link.next_transaction;
    link.next_transaction = transaction == 0xFFFF ? 0 : static_cast<std::uint16_t>(transaction + 1);

    Exchange ex;
    ex.request = mb_core::frame::build_mbap_frame(transaction, unit, request);
    ex.sent = Clock::now();
    const std::optional<LinkError> failed = co_await send(link, ex.request);
    if (c.aborted()) co_return std::unexpected(Lost{});
    if (failed) co_return std::unexpected(lost(c, *failed));
    if (no_reply) {
        ex.outcome = FrameOutcome{FrameOutcome::Ok{}};
        ex.finished = Clock::now();
        co_return ex;
    }

    const Instant deadline = ex.sent + timeout;
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    Deadline deadline_timer(executor, link);
    for (;;) {
        // The buffer may still hold frames of earlier exchanges; each is skipped by its id.
        while (link.rx.size() >= mb_core::frame::mbap_size_prefix) {
            const std::size_t frame = mb_core::frame::mbap_announced_size(link.rx);
            if (!mb_core::frame::mbap_size_possible(frame)) {
                link.rx.clear();
                co_return std::unexpected(lost(c, LinkError{LinkError::Text{fmt::format(
                    "MBAP length {} is impossible, the stream is out of step", frame)}}));
            }
            if (link.rx.size() < frame) break;
            if (hvx_core::be16(link.rx, 0) != transaction) {
                link.rx.erase(link.rx.begin(), link.rx.begin() + std::ptrdiff_t(frame));
                link.stray_bytes += frame;
                continue;
            }
            ex.response.assign(link.rx.begin(), link.rx.begin() + std::ptrdiff_t(frame));
            link.rx.erase(link.rx.begin(), link.rx.begin() + std::ptrdiff_t(frame));
            ex.finished = Clock::now();
            if (const std::uint16_t protocol = hvx_core::be16(ex.response, 2); protocol != 0) {
                ex.outcome = FrameOutcome{FrameOutcome::Malformed{
                    mb_core::frame::FrameError{mb_core::frame::FrameError::MbapProtocol{protocol}}.message()}};
            } else if (ex.response[6] != unit) {
                ex.outcome = FrameOutcome{FrameOutcome::Malformed{fmt::format("reply from unit {}", ex.response[6])}};
            } else {
                judge_pdu(ex, request, std::span(ex.response).subspan(mb_core::frame::mbap_header_size));
            }
            co_return ex;
        }
        const Piece got = co_await receive_before(link, deadline_timer, deadline, piece);
        if (auto end = ended(c, got)) co_return std::move(*end);
        if (got.deadline) {
            ex.finished = Clock::now();
            ex.response = link.rx;
            ex.outcome = FrameOutcome{FrameOutcome::Timeout{}};
            co_return ex;
        }
    }
}

// A frame record of the exchange, its byte lists copied into the storage the record holds.
void fill_record(FrameRecord& record, const Exchange& ex, const Logged& logged, std::uint8_t unit, std::uint8_t fc,
                 std::uint8_t purpose) {
    record.start_us = logged.start_us;
    record.end_us = logged.end_us;
    record.unit = unit;
    record.fc = fc;
    record.purpose = purpose;
    record.request.assign(ex.request.begin(), ex.request.end());
    record.response.assign(ex.response.begin(), ex.response.end());
    record.outcome = ex.outcome;
}

}  // namespace

std::uint32_t Exchange::latency_us() const {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(finished - sent).count();
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(us, 0, std::numeric_limits<std::uint32_t>::max()));
}

Clock::duration quiet_period(Clock::duration timeout) {
    return std::max<Clock::duration>(timeout / 2, std::chrono::milliseconds(20));
}

std::chrono::microseconds transmission_time(const std::optional<LineSettings>& line, std::size_t frame_bytes) {
    if (!line) return std::chrono::microseconds(0);
    const std::uint64_t bits =
        1u + line->data_bits + line->stop_bits + (line->parity == mb_core::Parity::None ? 0u : 1u);
    const std::uint64_t baud = std::max<std::uint32_t>(line->baud, 1);
    return std::chrono::microseconds((bits * frame_bytes * 1'000'000 + baud - 1) / baud);
}

asio::awaitable<std::optional<Exchange>> exchange(Clock::duration timeout, conn::Conn& c, const Request& request,
                                                  bool no_reply, std::uint8_t unit) {
    if (!c.link) co_return std::nullopt;
    // Awaited into locals: g++ 12 miscompiles co_await inside ?: (hvx_core/async_wait.hpp).
    std::optional<Attempt> attempt;
    if (c.link->params.framing == transport::Framing::Rtu) {
        Attempt rtu = co_await rtu_exchange(c, timeout, request, no_reply, unit);
        attempt = std::move(rtu);
    } else {
        Attempt mbap = co_await mbap_exchange(c, timeout, request, no_reply, unit);
        attempt = std::move(mbap);
    }
    if (!*attempt) {
        if (attempt->error().error) conn::lose_link(c, *attempt->error().error);
        co_return std::nullopt;
    }
    co_return std::move(**attempt);
}

asio::awaitable<std::optional<Exchange>> transact(Clock::duration timeout, conn::Conn& c, const Request& request,
                                                  bool no_reply, std::uint8_t purpose, std::uint8_t unit) {
    std::optional<Exchange> ex = co_await exchange(timeout, c, request, no_reply, unit);
    if (ex) log_exchange(c, *ex, unit, request.function_code(), purpose);
    co_return ex;
}

Logged note_exchange(conn::Conn& c, const Exchange& ex, std::uint8_t unit, std::uint8_t fc, std::uint8_t purpose) {
    Logged logged{shared::engine_time_us(ex.sent), shared::engine_time_us(ex.finished), false};
    const bool timed_out = std::holds_alternative<FrameOutcome::Timeout>(ex.outcome.value);
    stats::LinkStats& st = c.stats;
    if (!st.first_start_us) st.first_start_us = logged.start_us;
    stats::add_sample(st, stats::Sample{logged.start_us, logged.end_us, unit, timed_out});
    if (timed_out || logged.end_us >= st.last_recompute_us + stats::recompute_gap_us) {
        conn::recompute_stats(c, logged.end_us);
        st.last_recompute_us = logged.end_us;
        logged.recomputed = true;
    }
    recorder::with_recorder(*c.shared, c.id, [&](recorder::Recorder& r) {
        FrameRecord record;
        fill_record(record, ex, logged, unit, fc, purpose);
        r.write_frame(record);
    });
    return logged;
}

void record_frame(model::ConnectionModel& m, const conn::Conn& c, const Exchange& ex, const Logged& logged,
                  std::uint8_t unit, std::uint8_t fc, std::uint8_t purpose) {
    // The record is filled in place: a full log hands its oldest record over, whose byte lists
    // keep their storage, so that a logged frame costs no allocation.
    FrameRecord record;
    if (m.frames.size() >= model::max_frames) {
        record = std::move(m.frames.front());
        m.frames.pop_front();
    }
    fill_record(record, ex, logged, unit, fc, purpose);
    record.seq = ++m.frame_count;
    m.frames.push_back(std::move(record));
    if (logged.recomputed) m.stats = c.stats.figures;
}

void log_exchange(conn::Conn& c, const Exchange& ex, std::uint8_t unit, std::uint8_t fc, std::uint8_t purpose) {
    const Logged logged = note_exchange(c, ex, unit, fc, purpose);
    c.shared->publish([&](shared::EngineState& s) {
        if (auto* m = s.connection(c.id)) record_frame(*m, c, ex, logged, unit, fc, purpose);
    });
}

}  // namespace mb_engine::port

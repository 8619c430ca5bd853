/*
 * Runs Modbus exchanges against a scripted in-memory stream in place of a real link. Rig builds a
 * connection whose link owns a ScriptStream; a write there is logged and handed to the responder,
 * and the chunks it returns become readable once their delay has passed. FakeDevice is one such
 * responder: it decodes the request, applies it to its own registers and coils, and frames the
 * answer. Everything is driven by the rig's own io context, which only turns inside run, so tests
 * set up their script first and look at the log and the published model afterwards.
 */
#include "exchange_fixture.hpp"

#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <exception>

namespace mb_exchange_test {

using mb_core::pdu::Request;

ScriptStream::ScriptStream(asio::any_io_executor ex, std::shared_ptr<ScriptLog> log, Responder responder)
    : timer_(ex), log_(std::move(log)), responder_(std::move(responder)) {}

// The delay counts from this call. A read that is already waiting keeps its old timer, so inject
// before the read starts if it has to see the chunk.
void ScriptStream::inject(Chunk chunk) {
    pending_.push_back({Clock::now() + chunk.after, std::move(chunk.bytes), chunk.close});
}

// Chunks leave strictly in queue order: one that is not due yet holds back those behind it, even
// if their own time has come. After a closing chunk nothing more is released.
void ScriptStream::release() {
    const auto now = Clock::now();
    while (!pending_.empty() && pending_.front().at <= now && !eof_) {
        auto& p = pending_.front();
        ready_.insert(ready_.end(), p.bytes.begin(), p.bytes.end());
        if (p.close) eof_ = true;
        pending_.pop_front();
    }
}

// Ends a waiting read with the timer's error and notes that a deadline passed, which lets the next
// read_some deliver the late chunks.
void ScriptStream::cancel() {
    timer_.cancel();
    deadline_passed_ = true;
}

asio::awaitable<mb_engine::transport::ReadResult> ScriptStream::read_some(std::span<std::uint8_t> into) {
    // Late bytes turn up only in the first read after a cancel, as an answer does that arrives
    // once its exchange has timed out.
    if (deadline_passed_) {
        for (const auto& bytes : held_) ready_.insert(ready_.end(), bytes.begin(), bytes.end());
        held_.clear();
        deadline_passed_ = false;
    }
    for (;;) {
        if (log_->closed) co_return mb_engine::transport::ReadResult{0, asio::error::bad_descriptor};
        release();
        if (!ready_.empty()) {
            const std::size_t n = std::min(into.size(), ready_.size());
            std::copy_n(ready_.begin(), n, into.begin());
            ready_.erase(ready_.begin(), ready_.begin() + std::ptrdiff_t(n));
            co_return mb_engine::transport::ReadResult{n, {}};
        }
        // Zero bytes without an error means end of stream. It is tested after ready_, so bytes
        // that came with the close are read first.
        if (eof_) co_return mb_engine::transport::ReadResult{0, {}};
        // With nothing scheduled the read sleeps until cancel or close ends it.
        timer_.expires_at(pending_.empty() ? Clock::time_point::max() : pending_.front().at);
        auto [ec] = co_await timer_.async_wait(hvx_core::async::nothrow);
        if (ec) co_return mb_engine::transport::ReadResult{0, ec};
    }
}

// Never waits: would_block says nothing is there yet, while 0 with no error is the end of the
// stream. Held late chunks are not looked at here.
std::size_t ScriptStream::read_ready(std::span<std::uint8_t> into, std::error_code& error) {
    error = {};
    release();
    if (ready_.empty()) {
        if (!eof_) error = asio::error::would_block;
        return 0;
    }
    const std::size_t n = std::min(into.size(), ready_.size());
    std::copy_n(ready_.begin(), n, into.begin());
    ready_.erase(ready_.begin(), ready_.begin() + std::ptrdiff_t(n));
    return n;
}

asio::awaitable<std::error_code> ScriptStream::write_all(std::span<const std::uint8_t> bytes) {
    if (log_->closed) co_return asio::error::bad_descriptor;
    const auto now = Clock::now();
    log_->writes.push_back({now, Bytes(bytes.begin(), bytes.end())});
    if (responder_)
        for (auto& chunk : responder_(bytes)) {
            // A late chunk has no due time; its delay and close flag are ignored.
            if (chunk.late) held_.push_back(std::move(chunk.bytes));
            else pending_.push_back({now + chunk.after, std::move(chunk.bytes), chunk.close});
        }
    co_return std::error_code{};
}

asio::awaitable<std::error_code> ScriptStream::flush() { co_return std::error_code{}; }

// The log is shared with the rig, so a test can still see the close after the link has destroyed
// the stream.
void ScriptStream::close() {
    log_->closed = true;
    timer_.cancel();
}

// The responder points back at this device, which must outlive the stream. Changes a test makes to
// the device apply from the next request on.
Responder FakeDevice::responder() {
    return [this](std::span<const std::uint8_t> request) { return answer(request); };
}

std::vector<Chunk> FakeDevice::answer(std::span<const std::uint8_t> frame) {
    // Counted before any check, so malformed and unanswered requests count too.
    ++requests;
    std::uint8_t unit = 0;
    std::uint16_t tid = 0;
    std::span<const std::uint8_t> pdu;
    if (rtu) {
        auto checked = mb_core::frame::check_rtu(frame);
        if (!checked) return {};
        unit = checked->unit;
        pdu = checked->pdu;
    } else {
        auto checked = mb_core::frame::check_mbap(frame);
        if (!checked) return {};
        unit = checked->unit;
        tid = checked->transaction;
        pdu = checked->pdu;
    }
    auto request = mb_core::pdu::parse_request(pdu);
    if (!request) return {};
    // Unit 0 is the broadcast address and needs no entry in units; any other unit without an entry
    // stays silent.
    const UnitBehaviour behaviour = unit == 0 ? UnitBehaviour{} : (units.contains(unit) ? units[unit] : UnitBehaviour{Mode::Silent});
    if (behaviour.mode == Mode::Silent) return {};

    const std::uint8_t fc = request->function_code();
    Bytes reply{fc};
    // Replaces whatever reply was begun: function code 3 with exception 2 becomes 83 02.
    auto exception = [&](std::uint8_t code) { reply = {static_cast<std::uint8_t>(fc | 0x80), code}; };
    const std::uint16_t addr = request->addr();
    auto put16 = [&](std::uint16_t v) {
        reply.push_back(static_cast<std::uint8_t>(v >> 8));
        reply.push_back(static_cast<std::uint8_t>(v));
    };
    if (behaviour.mode == Mode::Exception) {
        exception(behaviour.exception);
    } else {
        std::visit(
            [&](const auto& r) {
                using R = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<R, Request::ReadHoldingRegisters> ||
                              std::is_same_v<R, Request::ReadInputRegisters>) {
                    // The 32-bit counter lets a range end at the last address: for address 65535
                    // and quantity 1 the bound is 65536, which a 16-bit counter would never reach.
                    for (std::uint32_t a = r.addr; a < std::uint32_t{r.addr} + r.qty; ++a)
                        if (hole && hole(static_cast<std::uint16_t>(a))) return exception(2);
                    reply.push_back(static_cast<std::uint8_t>(2 * r.qty));
                    for (std::uint32_t a = r.addr; a < std::uint32_t{r.addr} + r.qty; ++a) put16(holding[a]);
                } else if constexpr (std::is_same_v<R, Request::ReadCoils> ||
                                     std::is_same_v<R, Request::ReadDiscreteInputs>) {
                    // Ten coils take two bytes, lowest bit first: the tenth (i = 9) is bit 1 of
                    // byte 1.
                    Bytes packed((r.qty + 7) / 8, 0);
                    for (std::uint32_t i = 0; i < r.qty; ++i)
                        if (coils[r.addr + i]) packed[i / 8] |= std::uint8_t(1u << (i % 8));
                    reply.push_back(static_cast<std::uint8_t>(packed.size()));
                    reply.insert(reply.end(), packed.begin(), packed.end());
                } else if constexpr (std::is_same_v<R, Request::WriteSingleCoil>) {
                    coils[r.addr] = r.on;
                    reply.assign(pdu.begin(), pdu.end());
                } else if constexpr (std::is_same_v<R, Request::WriteSingleRegister>) {
                    // The answer echoes the requested value even when a smaller one is stored:
                    // with a clamp of 100, writing 250 answers 250, and only a read back shows
                    // 100.
                    holding[r.addr] = clamp ? std::min(*clamp, r.value) : r.value;
                    reply.assign(pdu.begin(), pdu.end());
                } else {
                    for (std::size_t i = 0; i < r.values.size(); ++i) {
                        if constexpr (std::is_same_v<R, Request::WriteMultipleCoils>) coils[r.addr + i] = r.values[i];
                        else holding[r.addr + i] = r.values[i];
                    }
                    put16(addr);
                    put16(static_cast<std::uint16_t>(r.values.size()));
                }
            },
            request->value);
    }
    if (unit == 0) return {};  // a broadcast is applied and never answered

    Bytes out;
    if (rtu) {
        out = mb_core::frame::rtu_frame(unit, reply);
        // Inverting the last CRC byte guarantees a mismatch. MBAP frames carry no CRC, so this
        // mode has no effect there.
        if (behaviour.mode == Mode::BadCrc) out.back() ^= 0xFF;
    } else {
        out = mb_core::frame::mbap_frame(tid, unit, reply);
    }
    return {Chunk{delay, std::move(out)}};
}

Rig::Rig(mb_engine::transport::LinkParams params, Responder responder) {
    conn.id = "c";
    conn.shared = std::make_shared<mb_engine::shared::Shared>();
    conn.work = mb_engine::conn::Work::standard();
    conn.params = params;
    conn.timeout_ms = 50;
    // The model must exist under conn.id before devices are added, since add_devices looks it up
    // by that id.
    conn.shared->publish([&](mb_engine::shared::EngineState& s) {
        mb_engine::model::ConnectionModel m;
        m.profile.id = conn.id;
        s.connections.push_back(std::move(m));
    });
    relink(std::move(responder));
}

// Starts a fresh log and replaces the link, which owns the stream; the raw stream pointer is valid
// only as long as that link.
void Rig::relink(Responder responder) {
    log = std::make_shared<ScriptLog>();
    auto s = std::make_unique<ScriptStream>(io.get_executor(), log, std::move(responder));
    stream = s.get();
    conn.link.emplace(conn.params, std::move(s), Clock::now());
}

// Turns the context until the body has finished, leaving other pending work for a later run. The
// body is held here throughout because its coroutine uses the lambda's captures.
void Rig::run(std::function<asio::awaitable<void>()> body) {
    std::exception_ptr failure;
    bool done = false;
    asio::co_spawn(io, body(), [&](std::exception_ptr e) {
        failure = e;
        done = true;
    });
    // A context that ran out of work stays stopped, and run_one would return at once without this.
    io.restart();
    while (!done) io.run_one();
    // Rethrown here so that a failure in the body surfaces in the calling test.
    if (failure) std::rethrow_exception(failure);
}

std::optional<mb_engine::port::Exchange> Rig::exchange(const Request& request, std::uint8_t unit,
                                                       std::chrono::milliseconds timeout, bool no_reply) {
    std::optional<mb_engine::port::Exchange> out;
    run([&]() -> asio::awaitable<void> {
        out = co_await mb_engine::port::transact(timeout, conn, request, no_reply, mb_engine::purpose::poll, unit);
    });
    return out;
}

// Each unit is appended to conn.devices and to the model's units in step, so one index names the
// same device in both. Set conn.max_per_read first, as the plan is made from it.
void Rig::add_devices(std::vector<std::uint8_t> units, std::shared_ptr<const mb_core::Map> map) {
    for (std::uint8_t unit : units) {
        mb_engine::conn::DevicePoll d;
        d.unit = unit;
        d.interval = 100ms;
        mb_engine::conn::DevicePoll::plan(d, map, conn.max_per_read);
        conn.devices.push_back(std::move(d));
        conn.shared->publish([&](mb_engine::shared::EngineState& s) {
            s.connection(conn.id)->units.push_back(
                mb_engine::model::UnitModel::make("unit", "m.json", true, unit, 100, mb_engine::model::MapPtr(map)));
        });
    }
}

mb_engine::model::ConnectionModel Rig::model() const { return *conn.shared->snapshot().connection(conn.id); }

mb_engine::model::UnitModel Rig::unit_model(std::size_t device) const { return model().units.at(device); }

// The first byte is the unit and the rest the PDU, so at least one byte is needed; the CRC is
// added.
Bytes rtu(std::string_view hex) {
    const Bytes body = hvx_test::bytes(hex);
    return mb_core::frame::rtu_frame(body[0], std::span(body).subspan(1));
}

Bytes mbap(std::uint16_t tid, std::string_view hex) {
    const Bytes body = hvx_test::bytes(hex);
    return mb_core::frame::mbap_frame(tid, body[0], std::span(body).subspan(1));
}

// Registers are consecutive and named by address: count 3 from 10 gives r10, r11 and r12.
std::shared_ptr<const mb_core::Map> holding_map(int count, std::uint16_t first, std::uint16_t max_per_read) {
    auto map = std::make_shared<mb_core::Map>();
    map->title = "test";
    map->max_per_read = max_per_read;
    for (int i = 0; i < count; ++i) {
        mb_core::Register r;
        r.address = static_cast<std::uint16_t>(first + i);
        r.name = "r" + std::to_string(first + i);
        r.kind = mb_core::RegisterKind::Holding;
        r.writable = true;
        map->registers.push_back(std::move(r));
    }
    return map;
}

}  // namespace mb_exchange_test

/*
 * Drives one connection's scan, probe by probe, over unit ids or over four register tables read in
 * blocks, and publishes what answered. The working cursor sits in the connection's own record, and
 * the shared scan section holds what readers see. `start` fills both. After that each `step`
 * derives its probe from the progress count alone, waits for the exchange and adds the outcome to
 * the section, provided this connection still owns it. The scan ends when no probe is left or an
 * exchange fails.
 */
#include <mb_engine/scanner.hpp>

#include <mb_engine/port.hpp>

#include <algorithm>

namespace mb_engine::scanner {

// Never gives 0, so callers can divide by it. The register limit also caps coil and discrete
// blocks, which keeps the block boundaries the same in all four tables.
std::uint16_t range_block(const ScanSettings::Ranges& ranges) {
    if (ranges.block == 0) return 8;
    return std::min<std::uint16_t>(ranges.block, mb_core::pdu::max_read_registers);
}

// The number of probes `next_probe` will hand out; the two must use the same arithmetic or the
// published progress would not end at the total. Units 1 to 247 give 247, and a last unit below
// the first still gives 1.
std::uint32_t ScanSettings::total() const {
    if (const auto* units = std::get_if<Units>(&value))
        return static_cast<std::uint32_t>(std::max(int(units->last) - int(units->first), 0)) + 1;
    const auto& ranges = std::get<Ranges>(value);
    const std::uint32_t block = range_block(ranges);
    // Rounds up per table: count 100 with block 8 is 13 blocks, so 52 probes. Count 0 gives 0.
    return 4 * ((ranges.count + block - 1) / block);
}

void start(conn::Conn& conn, ScanSettings settings) {
    conn.want_connected = true;
    // The record takes a copy here, because the publish below moves `settings` into the shared
    // section.
    conn.scan = conn::ScanRun{true, settings, 0};
    conn.shared->publish([&](shared::EngineState& s) {
        model::ScanState scan;
        scan.owner = conn.id;
        // Has to be read before the move of `settings` that follows.
        scan.total = settings.total();
        scan.settings = std::move(settings);
        scan.started_us = shared::engine_now_us();
        // A unit scan keeps one finding per probed unit (at most 247): room for all of them at once.
        if (std::holds_alternative<ScanSettings::Units>(scan.settings.value)) scan.units.reserve(scan.total);
        scan.running = true;
        s.scan = std::move(scan);
    });
}

void mark_scan_finished(conn::Conn& conn) {
    conn.shared->publish([&](shared::EngineState& s) {
        if (s.scan && s.scan->owner == conn.id) s.scan->running = false;
    });
}

void end_scan(conn::Conn& conn) {
    // A `step` still waiting for its reply checks this flag when it resumes and then records
    // nothing.
    conn.scan.running = false;
    mark_scan_finished(conn);
}

}  // namespace mb_engine::scanner

namespace mb_engine::scanner {
namespace {

using mb_core::RegisterKind;
using mb_core::pdu::Request;

// The tables an address scan walks, in this order.
constexpr RegisterKind scan_tables[] = {RegisterKind::Coil, RegisterKind::Discrete, RegisterKind::Holding,
                                        RegisterKind::Input};

struct Probe {
    Request request;
    std::uint8_t unit = 0;
    std::chrono::milliseconds timeout{1};
    RegisterKind kind = RegisterKind::Holding;  // address scans
};

// The probe for the record's progress; none when every probe is done.
std::optional<Probe> next_probe(const conn::Conn& c) {
    const std::uint32_t progress = c.scan.progress;
    if (const auto* units = std::get_if<ScanSettings::Units>(&c.scan.settings.value)) {
        // Progress 0 to span, both included, is valid: units 10 to 12 give span 2, probes at 10,
        // 11 and 12, and the end at progress 3.
        const std::uint32_t span = static_cast<std::uint32_t>(std::max(int(units->last) - int(units->first), 0));
        if (progress > span) return std::nullopt;
        return Probe{Request{Request::ReadHoldingRegisters{0, 1}}, static_cast<std::uint8_t>(units->first + progress),
                     std::chrono::milliseconds(std::max<std::uint32_t>(units->timeout_ms, 1))};
    }
    const auto& ranges = std::get<ScanSettings::Ranges>(c.scan.settings.value);
    const std::uint32_t block = range_block(ranges);
    const std::uint32_t blocks = (std::uint32_t{ranges.count} + block - 1) / block;
    // Also catches count 0, where `blocks` is 0 and the division below would fail.
    if (progress >= 4 * blocks) return std::nullopt;
    // The quotient picks the table and the remainder the block in it. With 13 blocks of 8,
    // progress 30 is table 2 (Holding), block 4, start address 32.
    const RegisterKind kind = scan_tables[progress / blocks];
    const std::uint32_t start = (progress % blocks) * block;
    // The last block may be short: count 100 leaves 4 registers from address 96.
    const auto qty = static_cast<std::uint16_t>(std::min<std::uint32_t>(ranges.count - start, block));
    return Probe{conn::read_request({static_cast<std::uint16_t>(start), qty, kind}), ranges.unit,
                 std::chrono::milliseconds(std::max<std::uint32_t>(c.timeout_ms, 1)), kind};
}

}  // namespace

void add_range(std::vector<RangeHit>& ranges, RangeHit hit) {
    if (!ranges.empty()) {
        RangeHit& last = ranges.back();
        // The sum is 65536 after a range ending at 65535, so it does not wrap round to match a
        // range starting at 0.
        if (last.kind == hit.kind && last.exception == hit.exception && std::uint32_t{last.last} + 1 == hit.first) {
            last.last = hit.last;
            return;
        }
    }
    ranges.push_back(hit);
}

asio::awaitable<void> step(conn::Conn& c) {
    const std::optional<Probe> probe = next_probe(c);
    if (!probe) {
        end_scan(c);
        co_return;
    }
    // Counted before the wait, as the probe is already held by value; the next step then goes on
    // to the following one.
    ++c.scan.progress;
    const std::uint32_t progress = c.scan.progress;
    std::optional<port::Exchange> ex =
        co_await port::transact(probe->timeout, c, probe->request, false, purpose::scan_probe, probe->unit);
    if (c.aborted()) co_return;
    // Without an exchange the scan ends here. If the flag was cleared during the wait, the result
    // is dropped and nothing is published.
    if (!ex || !c.scan.running) {
        if (c.scan.running) end_scan(c);
        co_return;
    }
    const auto* exception = std::get_if<FrameOutcome::Exception>(&ex->outcome.value);
    const bool ok = std::holds_alternative<FrameOutcome::Ok>(ex->outcome.value);
    const bool unit_scan = std::holds_alternative<ScanSettings::Units>(c.scan.settings.value);
    c.shared->publish([&](shared::EngineState& s) {
        // A newer scan of another connection may have taken the section over while this probe ran
        // (this scan's stop reaches its task only after the probe).
        if (!s.scan || s.scan->owner != c.id) return;
        s.scan->progress = progress;
        if (unit_scan) {
            // Silent units are recorded too, whereas an address block without an answer adds
            // nothing and so leaves a gap between ranges.
            UnitFinding finding{probe->unit, ex->latency_us(), UnitFinding::NoReply{}};
            if (ok) {
                UnitFinding::Value value;
                if (ex->reply)
                    if (const auto* regs = std::get_if<mb_core::pdu::Response::Registers>(&ex->reply->value);
                        regs && !regs->values.empty())
                        value.register0 = regs->values.front();
                finding.answer = value;
            } else if (exception) {
                finding.answer = UnitFinding::Exception{exception->code};
            }
            s.scan->units.push_back(finding);
        } else if (ok || exception) {
            const std::uint16_t first = probe->request.addr();
            // At least 1, so that the last address is never below the first: first 32 with 8
            // registers ends at 39.
            const std::size_t qty = std::max<std::size_t>(probe->request.count(), 1);
            RangeHit hit{probe->kind, exception ? std::optional<std::uint8_t>(exception->code) : std::nullopt, first,
                         static_cast<std::uint16_t>(first + qty - 1)};
            add_range(s.scan->ranges, hit);
        }
    });
}

}  // namespace mb_engine::scanner

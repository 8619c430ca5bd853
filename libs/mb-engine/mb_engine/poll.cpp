#include <mb_engine/poll.hpp>

#include <mb_engine/line_timing.hpp>
#include <mb_engine/recorder.hpp>
#include <mb_engine/word_copy.hpp>

#include <mb_core/value.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_engine::conn {
namespace {

using mb_core::pdu::Response;

// The words of a reply into `out`: registers as they are, coil and discrete-input states as 1 and
// 0; empty for any other reply. `out` keeps its storage. True when they differ from what `out`
// held before.
bool take_reply_words(const std::optional<Response>& reply, std::vector<std::uint16_t>& out) {
    if (!reply) {
        const bool changed = !out.empty();
        out.clear();
        return changed;
    }
    if (const auto* regs = std::get_if<Response::Registers>(&reply->value)) {
        if (std::ranges::equal(regs->values, out)) return false;
        out.assign(regs->values.begin(), regs->values.end());
        return true;
    }
    if (const auto* bits = std::get_if<Response::Bits>(&reply->value)) {
        bool changed = out.size() != bits->values.size();
        out.resize(bits->values.size());
        std::size_t i = 0;
        for (bool b : bits->values) {
            const std::uint16_t w = b ? 1 : 0;
            changed = changed || out[i] != w;
            out[i++] = w;
        }
        return changed;
    }
    const bool changed = !out.empty();
    out.clear();
    return changed;
}

// Appends a register's words from the last good replies to `out`, starting in its first block: as
// many as the register is wide, continuing into the following blocks. False, with `out` as it was,
// when a block it spans holds no whole reply (none came since the plan was made): the words that
// would take the place of the missing ones are another register's.
bool gather(const DevicePoll& d, const Placement& p, std::vector<std::uint16_t>& out) {
    const std::size_t start = out.size(), end = start + p.width;
    std::size_t offset = p.offset;
    for (std::size_t block = p.first_block; out.size() < end; ++block, offset = 0) {
        if (block >= d.blocks.size() || d.block_words[block].size() < d.blocks[block].block.count) {
            out.resize(start);
            return false;
        }
        const std::uint16_t* const source = d.block_words[block].data();
        const std::size_t n = std::min<std::size_t>(end - out.size(), d.blocks[block].block.count - offset);
        // Word by word: registers are a few words wide, too few for a call to copy them.
        for (std::size_t k = 0; k < n; ++k) out.push_back(source[offset + k]);
    }
    return true;
}

// True for a register that lies wholly in block `bi`'s reply of `block_size` words: its words are
// read where they lie. One that starts in an earlier block (or reaches past a short reply) is
// gathered. The loops over a block's placements hold its size and words in locals, which the
// stores of the loop body cannot change: the lists' own fields would be read again each time.
bool lies_in(const Placement& p, std::size_t bi, std::size_t block_size) {
    return p.first_block == bi && std::size_t{p.offset} + p.width <= block_size;
}

std::span<const std::uint16_t> words_of(const Placement& p, const std::uint16_t* block) {
    return {block + p.offset, p.width};
}

// True when block `bi`'s last reply holds every register the block places whole: none starts in
// an earlier block and the reply is as long as the read. Each register is then read where it lies.
bool whole_reply(const DevicePoll& d, std::size_t bi) {
    return !d.blocks[bi].spread && d.block_words[bi].size() >= d.blocks[bi].block.count;
}

// What an answered block brings to the shared state, applied within the block's one publish.
struct Answer {
    std::uint32_t latency = 0;
    stats::LatencyFigures figures;
    std::uint64_t now_us = 0;
    bool placed = false;  // the device has a map, whose registers the block's words fill
    std::optional<model::RecordingStatus> counted;
};

// An answered block, up to its publish: latency figures, the block's words, and the readings of
// every register whose last word it carries. Most registers lie in one block and are read where
// they are; a block whose words are those of its last reply keeps their chart values, so a device
// whose values stand still costs one comparison of the block per reply.
Answer take_answer(Conn& c, std::size_t di, std::size_t bi, const port::Exchange& ex) {
    DevicePoll& d = c.devices[di];
    Answer a;
    a.latency = ex.latency_us();
    d.latency_order.push(d.latency_ring, a.latency, 100);
    a.figures = d.latency_order.figures();
    const bool changed = take_reply_words(ex.reply, d.block_words[bi]);
    if (!d.map) return a;
    a.placed = true;

    a.now_us = shared::engine_now_us();
    const std::vector<std::uint16_t>& block = d.block_words[bi];
    const std::vector<Placement>& placements = d.blocks[bi].placements;
    const std::size_t registers = d.map->registers.size();
    const Placement* const places = placements.data();
    const std::size_t count = placements.size(), block_size = block.size();
    const std::uint16_t* const words = block.data();
    // The registers that reach into an earlier block: their words gathered one after the other.
    std::vector<std::uint16_t>& gathered = d.words_scratch;
    gathered.clear();
    std::vector<KeptReading>& spread = d.kept_scratch;
    spread.clear();
    if (d.block_charts.size() != d.block_words.size()) d.block_charts.resize(d.block_words.size());
    std::vector<std::optional<float>>& charts = d.block_charts[bi];
    const bool known = !changed && charts.size() == count;
    charts.resize(count);
    // A block that holds all of its registers whole and brought the words of its last reply has
    // nothing to decode or gather.
    const bool whole = whole_reply(d, bi);
    for (std::size_t j = 0; j < count && !(known && whole); ++j) {
        const Placement& p = places[j];
        if (p.reg >= registers) continue;
        if (lies_in(p, bi, block_size)) {
            if (!known) charts[j] = d.chart_values.of(d.map, p.reg, words_of(p, words));
            continue;
        }
        KeptReading k{p.reg, gathered.size(), 0, std::nullopt, false};
        k.complete = gather(d, p, gathered);
        k.count = gathered.size() - k.first;
        if (k.complete) k.chart = d.chart_values.of(d.map, p.reg, std::span(gathered).subspan(k.first, k.count));
        spread.push_back(k);
    }
    // Chart values come from the per-register cache above; a recording formats what it writes.
    bool recording = false;
    {
        std::lock_guard lock(c.shared->recorder_mutex);
        recording = c.shared->recorder && c.shared->recorder->connection_id() == c.id;
    }
    if (recording) {
        auto write = [&](std::uint32_t reg_index, std::span<const std::uint16_t> own) {
            const mb_core::Register& reg = d.map->registers[reg_index];
            const mb_core::value::Formatted value = mb_core::value::format_value(reg, own);
            recorder::with_recorder(*c.shared, c.id, [&](recorder::Recorder& r) {
                r.write_reading(reg, d.unit, own, value.text, a.now_us);
            });
        };
        // In the order the block places them, as the file has always listed them.
        std::size_t next_spread = 0;
        for (const Placement& p : placements) {
            if (p.reg >= registers) continue;
            if (lies_in(p, bi, block_size)) {
                write(p.reg, words_of(p, words));
            } else {
                const KeptReading& k = spread[next_spread++];
                if (k.complete) write(k.reg, std::span(gathered).subspan(k.first, k.count));
            }
        }
        recorder::with_recorder(*c.shared, c.id, [&](recorder::Recorder& r) { a.counted = r.status(); });
    }
    return a;
}

// The answer in the shared state: the recording's counts, and the unit's readings (copied into
// the state's own lists, which keep their storage from one cycle to the next), chart values,
// read count and latency figures.
void apply_answer(shared::EngineState& s, model::ConnectionModel* m, Conn& c, std::size_t di, std::size_t bi,
                  const Answer& a) {
    if (!a.placed) return;
    if (a.counted && s.recording && s.recording->connection_id == c.id) {
        s.recording->readings = a.counted->readings;
        s.recording->frames = a.counted->frames;
    }
    if (!m || di >= m->units.size()) return;
    const DevicePoll& d = c.devices[di];
    const std::vector<std::uint16_t>& block = d.block_words[bi];
    const std::vector<Placement>& placements = d.blocks[bi].placements;
    const std::vector<std::optional<float>>& charts = d.block_charts[bi];
    const std::vector<std::uint16_t>& gathered = d.words_scratch;
    const std::size_t registers = d.map->registers.size();
    model::UnitModel& u = m->units[di];
    // Held in locals, which nothing in the loop can move.
    std::optional<model::Reading>* readings = u.readings.data();
    model::ChartHistory* histories = u.histories.data();
    const std::size_t reading_count = u.readings.size(), history_count = u.histories.size();
    const Placement* const places = placements.data();
    const std::size_t count = placements.size(), block_size = block.size();
    const std::uint16_t* const words = block.data();
    const std::optional<float>* const chart_values = charts.data();
    const KeptReading* const kept = d.kept_scratch.data();
    // A register's reading, in place (a reading keeps its storage from one reply to the next), and
    // its chart value. Inlined into both loops: it runs for every register of every reply.
    auto update = [&](std::uint32_t reg, std::span<const std::uint16_t> own,
                      const std::optional<float>& chart) __attribute__((always_inline)) {
        if (reg < reading_count) {
            auto& reading = readings[reg];
            if (!reading) reading.emplace();
            copy_words(reading->words, own);
            reading->time_us = a.now_us;
        }
        if (chart && reg < history_count) histories[reg].push(*chart);
    };
    if (whole_reply(d, bi)) {
        // The plan placed only registers of the map, each wholly in this reply.
        for (std::size_t j = 0; j < count; ++j) update(places[j].reg, words_of(places[j], words), chart_values[j]);
    } else {
        std::size_t next_spread = 0;
        for (std::size_t j = 0; j < count; ++j) {
            const Placement& p = places[j];
            if (p.reg >= registers) continue;
            if (lies_in(p, bi, block_size)) {
                update(p.reg, words_of(p, words), chart_values[j]);
            } else {
                const KeptReading& k = kept[next_spread++];
                if (k.complete) update(k.reg, std::span(gathered).subspan(k.first, k.count), k.chart);
            }
        }
    }
    // Views bring these registers up to date alone: the block's registers, as the plan lists them
    // once, unless the unit's readings are fewer than the map's registers.
    const std::vector<std::uint32_t>& carried = d.blocks[bi].registers;
    if (reading_count >= registers) {
        u.changes.note(carried);
    } else {
        std::vector<std::uint32_t>& written = c.devices[di].written_scratch;
        written.clear();
        for (const std::uint32_t reg : carried)
            if (reg < reading_count) written.push_back(reg);
        u.changes.note(written);
    }
    ++u.reads;
    u.latency_last = a.latency;
    u.latency_avg = a.figures.mean;
    u.latency_p95 = a.figures.p95;
}

// How a complete cycle went, for the unit's status.
struct CycleEnd {
    std::optional<std::uint8_t> exception;
    bool other_failure = false;
};

// The end of a complete cycle in the record: the time-outs counted from zero again, the next due
// time, the unit's busy time in the cycle and the bus figures.
void end_cycle(Conn& c, std::size_t di, std::uint64_t busy_us, Instant start) {
    DevicePoll& d = c.devices[di];
    d.timeouts = 0;
    d.next_due = std::max(start + d.interval, c.now());
    auto row = std::find_if(c.stats.unit_cycle_us.begin(), c.stats.unit_cycle_us.end(),
                            [&](const stats::UnitCycle& u) { return u.unit == d.unit; });
    if (row == c.stats.unit_cycle_us.end()) c.stats.unit_cycle_us.push_back({d.unit, busy_us});
    else row->busy_us = busy_us;
    recompute_stats(c, shared::engine_now_us());
}

// ... and in the shared state: the bus figures and the unit's status.
void apply_cycle_end(model::ConnectionModel* m, const Conn& c, std::size_t di, const CycleEnd& e) {
    if (!m) return;
    m->stats = c.stats.figures;
    if (di >= m->units.size()) return;
    model::UnitModel& u = m->units[di];
    // A cycle that reached its end had no time-out: the unit replies, even when every reply of
    // the cycle came back damaged (their message stays in last_error).
    if (e.exception) u.status = model::UnitStatus{model::UnitStatus::ExceptionReply{*e.exception}};
    else u.status = model::UnitStatus{model::UnitStatus::Answering{}};
    if (!e.exception && !e.other_failure) u.last_error.reset();
}

// One exchange with the connection's time-out, repeated at once while it times out or comes back
// damaged and retries are left. Every attempt but the one returned is logged.
asio::awaitable<std::optional<port::Exchange>> exchange_with_retries(Conn& c, const mb_core::pdu::Request& request,
                                                                     std::uint8_t unit, std::uint8_t purpose) {
    const auto timeout = std::chrono::milliseconds(std::max<std::uint32_t>(c.timeout_ms, 1));
    std::uint32_t retries = c.retries;
    for (;;) {
        std::optional<port::Exchange> ex = co_await port::exchange(timeout, c, request, false, unit);
        if (!ex) co_return std::nullopt;
        const auto& o = ex->outcome.value;
        const bool damaged = std::holds_alternative<FrameOutcome::Timeout>(o) ||
                             std::holds_alternative<FrameOutcome::CrcMismatch>(o) ||
                             std::holds_alternative<FrameOutcome::Malformed>(o);
        if (!damaged || retries == 0 || c.aborted()) co_return ex;
        port::log_exchange(c, *ex, unit, request.function_code(), purpose);
        --retries;
    }
}

// Waiting commands and queued writes go between two blocks; queued polls stay for the loop.
asio::awaitable<void> let_jobs_through(Conn& c) {
    drain_commands(c);
    for (;;) {
        auto it = std::find_if(c.jobs.begin(), c.jobs.end(),
                               [](const Job& j) { return !std::holds_alternative<Job::PollDevice>(j.value); });
        if (it == c.jobs.end()) co_return;
        Job job = std::move(*it);
        c.jobs.erase(it);
        co_await c.work->run_job(c, std::move(job));
        if (c.aborted()) co_return;
    }
}

}  // namespace

Clock::duration unit_backoff(std::uint32_t timeouts) {
    const std::uint32_t exponent = std::min<std::uint32_t>(timeouts > 0 ? timeouts - 1 : 0, 3);
    return std::chrono::seconds(1u << exponent);
}

void recompute_stats(Conn& c, std::uint64_t now_us) {
    const float char_time = c.params.line ? engine::char_time_us(*c.params.line) : 0.0f;
    stats::recompute(c.stats, now_us, c.params.inter_frame_us, char_time);
}

void report_unit_failure(Conn& c, std::size_t device, std::optional<model::UnitStatus> status, std::string message) {
    c.shared->publish([&](shared::EngineState& s) {
        auto* m = s.connection(c.id);
        if (!m || device >= m->units.size()) return;
        model::UnitModel& u = m->units[device];
        ++u.errors;
        u.last_error = std::move(message);
        if (status) u.status = std::move(*status);
    });
}

asio::awaitable<std::optional<port::Exchange>> transact_with_retries(Conn& c, const mb_core::pdu::Request& request,
                                                                     std::uint8_t unit, std::uint8_t purpose) {
    std::optional<port::Exchange> ex = co_await exchange_with_retries(c, request, unit, purpose);
    if (ex) port::log_exchange(c, *ex, unit, request.function_code(), purpose);
    co_return ex;
}

asio::awaitable<void> poll_cycle(Conn& c, std::size_t di, std::uint8_t purpose) {
    if (di >= c.devices.size()) co_return;
    const std::uint8_t unit = c.devices[di].unit;
    const std::size_t n = c.devices[di].blocks.size();
    CycleEnd cycle;
    std::uint64_t busy_us = 0;
    const Instant start = c.now();

    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            co_await let_jobs_through(c);
            if (c.aborted() || c.stop || !c.link || c.scan.running || di >= c.devices.size()) co_return;
            if (c.devices[di].blocks.size() != n) co_return;  // its map was replaced meanwhile
        }
        const mb_core::pdu::Request request = c.devices[di].blocks[i].request;
        const std::uint8_t fc = request.function_code();
        std::optional<port::Exchange> ex = co_await exchange_with_retries(c, request, unit, purpose);
        if (!ex) co_return;
        if (c.aborted()) {
            port::log_exchange(c, *ex, unit, fc, purpose);
            co_return;
        }
        busy_us += ex->latency_us();

        const auto& o = ex->outcome.value;
        if (std::holds_alternative<FrameOutcome::Ok>(o)) {
            // The frame record, the readings and, after the last block, the cycle's end reach the
            // views in one publish.
            const port::Logged logged = port::note_exchange(c, *ex, unit, fc, purpose);
            const Answer answer = take_answer(c, di, i, *ex);
            const bool last = i + 1 == n;
            if (last) end_cycle(c, di, busy_us, start);
            c.shared->publish([&](shared::EngineState& s) {
                model::ConnectionModel* m = s.connection(c.id);
                if (m) port::record_frame(*m, c, *ex, logged, unit, fc, purpose);
                apply_answer(s, m, c, di, i, answer);
                if (last) apply_cycle_end(m, c, di, cycle);
            });
            if (last) co_return;
            continue;
        }
        port::log_exchange(c, *ex, unit, fc, purpose);
        auto label = [&] { return mb_core::pdu::short_label(request); };
        if (const auto* e = std::get_if<FrameOutcome::Exception>(&o)) {
            cycle.exception = e->code;
            report_unit_failure(c, di, model::UnitStatus{model::UnitStatus::ExceptionReply{e->code}},
                                fmt::format("{}: exception {:02X} ({})", label(), e->code, exception_display_name(e->code)));
        } else if (std::holds_alternative<FrameOutcome::Timeout>(o)) {
            DevicePoll& d = c.devices[di];
            const std::uint32_t t = ++d.timeouts;
            d.next_due = c.now() + unit_backoff(t);
            report_unit_failure(c, di,
                                model::UnitStatus{model::UnitStatus::NotAnswering{t, shared::engine_time_us(d.next_due)}},
                                fmt::format("no reply in {} ms", c.timeout_ms));
            co_return;
        } else if (const auto* crc = std::get_if<FrameOutcome::CrcMismatch>(&o)) {
            cycle.other_failure = true;
            report_unit_failure(c, di, std::nullopt,
                                fmt::format("{}: CRC mismatch (computed {:04X}, received {:04X})", label(), crc->computed,
                                            crc->received));
        } else {
            cycle.other_failure = true;
            report_unit_failure(c, di, std::nullopt,
                                fmt::format("{}: {}", label(), std::get<FrameOutcome::Malformed>(o).text));
        }
    }

    end_cycle(c, di, busy_us, start);
    c.shared->publish([&](shared::EngineState& s) { apply_cycle_end(s.connection(c.id), c, di, cycle); });
}

}  // namespace mb_engine::conn

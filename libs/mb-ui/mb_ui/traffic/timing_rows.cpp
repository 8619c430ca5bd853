/*
 * Turns one recorded frame into labelled text rows, and words the note for a frame without a
 * reply. `timing_rows` picks its path by whether the link has line settings: without them it
 * reports the round trip and the sizes, with them it splits the measured time into request, wait
 * and reply. The wire times come from the `bus` helpers and the gap from `silent_interval_us`.
 * Nothing is kept between calls.
 */
#include <mb_ui/traffic/timing_rows.hpp>

#include <mb_ui/bus/timing.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mb_ui::traffic {

namespace {

// An end at or before the start gives 0, as the unsigned subtraction would otherwise wrap to a
// huge value.
std::uint64_t elapsed_us(const mb_engine::FrameRecord& f) { return f.end_us > f.start_us ? f.end_us - f.start_us : 0; }

}  // namespace

std::uint32_t silent_interval_us(const mb_core::LineSettings& line, std::optional<std::uint32_t> configured) {
    if (configured) return *configured;
    if (line.baud > 19200) return 1750;
    // 38.5e6 is 3.5 characters of 11 bits in microseconds, whatever framing the line uses: 9600 Bd
    // gives 4010. A baud of 0 counts as 1 to avoid dividing by zero.
    const double us = std::round(38'500'000.0 / double(std::max<std::uint32_t>(line.baud, 1)));
    return std::uint32_t(std::clamp(us, 0.0, double(std::numeric_limits<std::uint32_t>::max())));
}

std::vector<TimingRow> timing_rows(const mb_engine::FrameRecord& frame, const LinkTiming& link) {
    const std::uint64_t elapsed = elapsed_us(frame);
    const bool replied = !frame.response.empty();
    std::vector<TimingRow> rows;
    if (!link.line) {
        rows.push_back({"round_trip", ::fmt::format("{:.1f} ms", double(elapsed) / 1000.0), "socket", RowTone::Value});
        rows.push_back({"inter_frame", "none on TCP", "", RowTone::Muted});
        rows.push_back({"request", ::fmt::format("{} bytes", frame.request.size()), "7 MBAP + PDU", RowTone::Value});
        if (replied) rows.push_back({"response", ::fmt::format("{} bytes", frame.response.size()), "", RowTone::Value});
        else rows.push_back({"response", ::fmt::format("none in {} ms", link.timeout_ms), "", RowTone::Error});
        return rows;
    }
    const auto& line = *link.line;
    const std::uint32_t bits = bus::bits_per_char(line);
    const double char_ms = double(bits) * 1000.0 / double(std::max<std::uint32_t>(line.baud, 1));
    const bool timeout = std::holds_alternative<mb_engine::FrameOutcome::Timeout>(frame.outcome.value);
    const std::uint64_t tx = std::min(bus::wire_time_us(frame.request.size(), line), elapsed);
    // Each part is capped by the time still left, so tx + wait + rx equals the elapsed time and no
    // subtraction wraps. With 20000 µs elapsed and wire times of 8000 and 15000, rx becomes 12000
    // and the wait 0.
    const std::uint64_t rx = timeout || !replied ? 0 : std::min(bus::wire_time_us(frame.response.size(), line), elapsed - tx);
    const std::uint64_t wait = elapsed - tx - rx;
    const std::uint32_t t35 = silent_interval_us(line, link.inter_frame_us);
    rows.push_back({"char_time", ::fmt::format("{:.3f} ms", char_ms), ::fmt::format("{} bits @ {}", bits, line.baud), RowTone::Value});
    const std::string t35_text = line.baud <= 19200 ? ::fmt::format("{:.3f} ms", t35 / 1000.0) : ::fmt::format("{:.2f} ms", t35 / 1000.0);
    rows.push_back({"t3.5", t35_text,
                    link.inter_frame_us ? "configured" : line.baud <= 19200 ? "3.5 chars" : "fixed >19200", RowTone::Value});
    rows.push_back({"tx", ::fmt::format("{} \u00d7 {:.3f} = {:.2f} ms", frame.request.size(), char_ms, tx / 1000.0), "", RowTone::Value});
    if (timeout) rows.push_back({"waited", ::fmt::format("{:.0f} ms timeout", wait / 1000.0), "bus held", RowTone::Error});
    else rows.push_back({"wait", ::fmt::format("{:.1f} ms", wait / 1000.0), "turnaround", RowTone::Value});
    if (replied) rows.push_back({"rx", ::fmt::format("{} \u00d7 {:.3f} = {:.2f} ms", frame.response.size(), char_ms, rx / 1000.0), "", RowTone::Value});
    else rows.push_back({"rx", "no reply", "", RowTone::Muted});
    rows.push_back({"total", ::fmt::format("{:.1f} ms", elapsed / 1000.0), "", RowTone::Value});
    return rows;
}

std::string no_reply_note(const mb_engine::FrameRecord& frame) {
    if (frame.unit == 0) return "Broadcast: no unit replies to unit 0.";
    // Whole milliseconds, rounded down but at least 1: 1999 µs and 400 µs both read as 1 ms.
    return ::fmt::format("No reply within {} ms. The bus stayed reserved for this unit the whole time.",
                         std::max<std::uint64_t>(elapsed_us(frame) / 1000, 1));
}

}  // namespace mb_ui::traffic

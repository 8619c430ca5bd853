/*
 * Estimates how long a frame's bytes occupied the serial line and splits a logged transaction into
 * sending, waiting and receiving. The split rests on the wire time, which in turn rests on the
 * bits per character; shared_line supplies the settings, or none when the units share no line. The
 * remaining functions word the settings and the inter-frame delay for display. No state is kept
 * between calls.
 */
#include <mb_ui/bus/timing.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace mb_ui::bus {

// 8E1 makes 11 bits (1 + 8 + 1 + 1) and 8N1 makes 10.
std::uint32_t bits_per_char(const mb_core::LineSettings& line) {
    return 1u + line.data_bits + line.stop_bits + (line.parity == mb_core::Parity::None ? 0u : 1u);
}

std::uint64_t wire_time_us(std::uint64_t bytes, const mb_core::LineSettings& line) {
    const std::uint64_t baud = line.baud == 0 ? 1 : line.baud;
    const std::uint64_t bit_us = bytes * bits_per_char(line) * 1'000'000ull;
    // Adding baud - 1 rounds the integer division up: 8 bytes at 19200 8E1 are 88 bits, 4583.3 µs,
    // and give 4584.
    return (bit_us + baud - 1) / baud;
}

Split split_transaction(const mb_engine::FrameRecord& record, const std::optional<mb_core::LineSettings>& line) {
    Split out;
    // A record that does not end after its start counts as 0, since the unsigned difference would
    // wrap.
    const std::uint64_t duration = record.end_us > record.start_us ? record.end_us - record.start_us : 0;
    const bool timed_out = std::holds_alternative<mb_engine::FrameOutcome::Timeout>(record.outcome.value);
    if (line) {
        // Limited to the measured duration, as the estimate can exceed it. In 10,000 µs, a request
        // of 8 bytes at 19200 8E1 takes 4584, and a reply of 25 bytes (14,323) is cut to the 5416
        // left, so the wait is 0.
        out.tx = std::min(duration, wire_time_us(record.request.size(), *line));
        if (!timed_out && !record.response.empty())
            out.rx = std::min(duration - out.tx, wire_time_us(record.response.size(), *line));
    }
    // Cannot wrap, because both parts were limited above; the three parts add up to the duration
    // exactly.
    out.wait = duration - out.tx - out.rx;
    std::visit(
        [&](const auto& outcome) {
            using T = std::decay_t<decltype(outcome)>;
            // An exception or a damaged reply recolours the RX part and a timeout the wait part;
            // other outcomes keep the default kinds.
            if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Exception>) out.rx_kind = SegmentKind::Exception;
            else if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Timeout>) out.wait_kind = SegmentKind::Timeout;
            else if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::CrcMismatch> ||
                               std::is_same_v<T, mb_engine::FrameOutcome::Malformed>)
                out.rx_kind = SegmentKind::Crc;
        },
        record.outcome.value);
    return out;
}

std::pair<std::string, std::string> inter_frame_delay(const mb_core::LineSettings& line,
                                                      std::optional<std::uint32_t> configured) {
    const bool fast = line.baud > 19200;
    std::uint64_t delay = 0;
    if (configured) delay = *configured;
    else if (fast) delay = 1750;
    else {
        // 3.5 characters of 11 bits, whatever the line's own character size: the fixed rule the
        // standard gives for the slow rates.
        const double computed = std::round(38'500'000.0 / double(line.baud == 0 ? 1 : line.baud));
        // 9600 Bd gives 38,500,000 / 9600 = 4010.4, rounded to 4010 µs and shown as "4.010 ms".
        delay = std::uint64_t(std::clamp(computed, 0.0, double(std::numeric_limits<std::uint32_t>::max())));
    }
    // The number of decimals follows the baud rate even for a configured delay.
    std::string value = fast ? fmt::format("{:.2f} ms", double(delay) / 1000.0) : fmt::format("{:.3f} ms", double(delay) / 1000.0);
    std::string hint;
    if (configured) hint = "configured inter-frame delay";
    else if (fast)
        hint = fmt::format("fixed above 19200 Bd (3.5 chars = {:.2f} ms)", 3.5 * bits_per_char(line) * 1000.0 / double(line.baud));
    else hint = fmt::format("3.5 chars at {} Bd", line.baud);
    return {std::move(value), std::move(hint)};
}

std::optional<mb_core::LineSettings> shared_line(const mb_engine::ConnectionProfile& profile) {
    return std::visit(
        [](const auto& t) -> std::optional<mb_core::LineSettings> {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, mb_engine::RtuTransport> || std::is_same_v<T, mb_engine::RtuOverTcpTransport>)
                return t.line;
            else if constexpr (std::is_same_v<T, mb_engine::SimulatorTransport>) {
                // A simulator without RTU has no serial line, even if line settings are stored
                // with it.
                if (!t.rtu) return std::nullopt;
                return t.line.value_or(mb_core::LineSettings{});
            } else return std::nullopt;
        },
        profile.transport.value);
}

std::string line_text(const mb_core::LineSettings& line) { return fmt::format("{} {}", line.baud, line.fmt()); }

}  // namespace mb_ui::bus

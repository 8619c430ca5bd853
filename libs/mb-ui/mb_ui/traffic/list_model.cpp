/*
 * Turns a connection's frame log and the page's state into what the traffic list shows.
 * `page_filter` makes a filter from the state; `refresh_rows` applies it to the ring and remembers
 * the inputs it used, so an unchanged log is not scanned again. `forget_renumbered` has to run
 * before `refresh_rows`, which overwrites the memory that the check compares against. Other
 * functions pick a frame's layout, colour its bytes, and prepare its text and request PDU for
 * copying and decoding.
 */
#include <mb_ui/traffic/list_model.hpp>

#include <mb_ui/simulator/request_cells.hpp>

#include <mb_core/explain.hpp>
#include <mb_core/pdu.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::traffic {

namespace {

// A filter that is unset lets the frame through. An exception reply carries its function code with
// bit 0x80 set, so clearing the bit keeps a refused read with its function: 0x83 becomes 3.
bool passes(const mb_engine::FrameRecord& frame, const FrameFilter& filter) {
    if (filter.unit && frame.unit != *filter.unit) return false;
    if (filter.function && (frame.fc & 0x7F) != *filter.function) return false;
    if (filter.errors_only && is_ok(frame)) return false;
    if (filter.pause_stamp && frame.seq > *filter.pause_stamp) return false;
    return true;
}

}  // namespace

bool is_ok(const mb_engine::FrameRecord& frame) { return std::holds_alternative<mb_engine::FrameOutcome::Ok>(frame.outcome.value); }

void filter_frames(const Ring& ring, const FrameFilter& filter, std::vector<std::uint32_t>& out) {
    out.clear();
    // The test runs before the decrement, so the unsigned index stops at 0 and an empty ring gives
    // no turn. The results are indexes, good only until the ring changes.
    for (std::size_t i = ring.size(); i-- > 0;)
        if (passes(ring[i], filter)) out.push_back(std::uint32_t(i));
}

FrameFilter page_filter(const TrafficState& state, std::optional<std::uint8_t> fixed_unit) {
    FrameFilter filter;
    if (state.paused) filter.pause_stamp = state.pause_stamp;
    // The pause stamp is already set here, so a pause holds in a device view too.
    if (fixed_unit) {
        filter.unit = fixed_unit;
        return filter;
    }
    filter.unit = state.unit_filter;
    // Index 0 is "All", so index 1 means `codes[0]`; an index past the list sets no function
    // filter.
    if (state.function_index >= 1 && state.function_index <= state.codes.size())
        filter.function = state.codes[state.function_index - 1];
    filter.errors_only = state.errors_only;
    return filter;
}

bool refresh_rows(TrafficState& state, const mb_engine::model::ConnectionModel& connection, std::uint64_t engine_version,
                  const FrameFilter& filter, std::optional<std::uint8_t> fixed_unit) {
    auto& memory = state.memory;
    if (memory.built && memory.filter == filter && memory.engine_version == engine_version &&
        memory.frame_count == connection.frame_count)
        return false;
    filter_frames(connection.frames, filter, state.rows);
    state.errors = std::size_t(std::count_if(connection.frames.begin(), connection.frames.end(), [&](const auto& f) {
        return (!fixed_unit || f.unit == *fixed_unit) && !is_ok(f);
    }));
    // With an empty log the old mark is carried over, because the assignment below replaces the
    // whole memory.
    std::optional<FrameMark> newest = memory.newest;
    if (!connection.frames.empty()) newest = FrameMark{connection.frames.back().seq, connection.frames.back().start_us};
    memory = {filter, engine_version, connection.frame_count, true, newest};
    return true;
}

bool renumbered(const ListMemory& memory, const mb_engine::model::ConnectionModel& connection) {
    if (!memory.built) return false;
    if (connection.frame_count < memory.frame_count) return true;
    if (!memory.newest) return false;
    const auto& ring = connection.frames;
    // The search needs ascending stamps. Say frame 40 was seen starting at 9000: if 40 now starts
    // at 12000, the log is a new one, even with a higher count. If 40 has left the ring, the
    // search ends on another stamp or at the end, and the answer is no.
    const auto at = std::lower_bound(ring.begin(), ring.end(), memory.newest->seq,
                                     [](const mb_engine::FrameRecord& f, std::uint64_t seq) { return f.seq < seq; });
    return at != ring.end() && at->seq == memory.newest->seq && at->start_us != memory.newest->start_us;
}

void forget_renumbered(TrafficState& state, const mb_engine::model::ConnectionModel& connection) {
    if (!renumbered(state.memory, connection)) return;
    state.selected.reset();
    state.inspector.reset();
    // This also sets `built` to false, so the next `refresh_rows` rebuilds whatever the counters
    // say.
    state.memory = {};
}

void refresh_choices(TrafficState& state, const mb_engine::model::ConnectionModel& connection, std::uint64_t engine_version) {
    if (state.choices_version == engine_version && !state.code_labels.empty()) return;
    state.choices_version = engine_version;
    // These codes are offered even for an empty log; others join once a frame in the ring uses
    // them.
    std::vector<std::uint8_t> codes{1, 3, 4, 5, 6, 15, 16};
    for (const auto& frame : connection.frames) {
        const std::uint8_t code = frame.fc & 0x7F;
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    if (codes != state.codes || state.code_labels.empty()) {
        // The choice is stored as an index, so it has to be carried over by code, read before
        // `codes` is replaced. With 15 chosen at index 6, a first frame of code 8 moves 15 to
        // index 7; the old index would now filter on 8.
        std::optional<std::uint8_t> chosen;
        if (state.function_index >= 1 && state.function_index <= state.codes.size()) chosen = state.codes[state.function_index - 1];
        state.codes = std::move(codes);
        state.code_labels = {"All"};
        for (const auto code : state.codes) state.code_labels.push_back(::fmt::format("{:02} {}", code, mb_core::frame::function_name(code)));
        state.function_index = 0;
        if (chosen)
            if (const auto it = std::find(state.codes.begin(), state.codes.end(), *chosen); it != state.codes.end())
                state.function_index = std::size_t(it - state.codes.begin()) + 1;
    }
    state.units.clear();
    for (const auto& device : connection.profile.devices) state.units.push_back({device.unit, ::fmt::format("{}", device.unit)});
    // Without this, a removed device's unit would go on hiding frames with no entry in `units` to
    // show why.
    if (state.unit_filter && std::none_of(state.units.begin(), state.units.end(), [&](const auto& u) { return u.unit == *state.unit_filter; }))
        state.unit_filter.reset();
}

fmt::Layout frame_layout(const mb_engine::ConnectionProfile& profile) {
    const auto& t = profile.transport.value;
    if (std::holds_alternative<mb_engine::TcpTransport>(t)) return fmt::Layout::Mbap;
    if (const auto* sim = std::get_if<mb_engine::SimulatorTransport>(&t)) return sim->line ? fmt::Layout::Rtu : fmt::Layout::Mbap;
    return fmt::Layout::Rtu;
}

fmt::Layout frame_layout(const mb_engine::ConnectionProfile& profile, const mb_engine::FrameRecord& frame) {
    if (!profile.transport.is_simulator()) return frame_layout(profile);
    return simulator::sniff_request(frame.request).rtu ? fmt::Layout::Rtu : fmt::Layout::Mbap;
}

std::optional<mb_core::LineSettings> frame_line(const mb_engine::ConnectionProfile& profile) {
    const auto& t = profile.transport.value;
    if (const auto* rtu = std::get_if<mb_engine::RtuTransport>(&t)) return rtu->line;
    if (const auto* gateway = std::get_if<mb_engine::RtuOverTcpTransport>(&t)) return gateway->line;
    if (const auto* sim = std::get_if<mb_engine::SimulatorTransport>(&t)) return sim->line;
    return std::nullopt;
}

// The first entry of the unit decides, even when its map is null. The pointer is borrowed from the
// connection and must not outlive its hold on the map.
const mb_core::Map* unit_map(const mb_engine::model::ConnectionModel& connection, std::uint8_t unit) {
    for (const auto& u : connection.units)
        if (u.unit == unit) return u.map.get();
    return nullptr;
}

// Each sum includes the parts before it, so a later part never shows without the earlier ones.
// With `available` 624, `a` is 600; widths of 200, 0, 100, 120 and 200 give sums of 336, 456 and
// 668, so only the legend is dropped.
HeaderFit fit_header(float available, float count_and_frames, float paused, float error_summary, float newest_first,
                     float legend) {
    const float a = available - 24;
    const float b = count_and_frames + paused + 24;
    const float e = error_summary + 12;
    const float n = newest_first;
    const float l = legend + 12;
    return {b + e <= a, b + e + n <= a, b + e + n + l <= a};
}

std::vector<HexRun> hex_cell(std::span<const std::uint8_t> bytes, fmt::Layout layout, const HexColours& colours) {
    const bool rtu = layout == fmt::Layout::Rtu;
    const std::size_t n = bytes.size();
    const auto colour_of = [&](std::size_t i) {
        if (rtu) {
            // The CRC test comes first and needs four bytes; in a shorter frame the last bytes are
            // coloured by position instead.
            if (n >= 4 && i + 2 >= n) return colours.muted;
            if (i == 0) return colours.unit;
            if (i == 1) return colours.function;
            return colours.secondary;
        }
        if (i <= 6) return colours.mbap;
        if (i == 7) return colours.function;
        return colours.secondary;
    };
    std::vector<HexRun> out;
    const auto add = [&](std::size_t i) {
        out.push_back({::fmt::format("{:02X}", bytes[i]), colour_of(i), rtu && n >= 4 && i + 2 >= n});
    };
    if (n <= 14) {
        for (std::size_t i = 0; i < n; ++i) add(i);
        return out;
    }
    // More than 14 bytes are left here, so the RTU head and the CRC cannot overlap: with 15 bytes,
    // 0 to 11 and 13 to 14 are shown, and the ellipsis stands for byte 12.
    const std::size_t head = rtu ? 12 : 14;
    for (std::size_t i = 0; i < head; ++i) add(i);
    out.push_back({"\u2026", colours.muted, false});
    if (rtu) {
        add(n - 2);
        add(n - 1);
    }
    return out;
}

std::string copy_text(const mb_engine::FrameRecord& frame) {
    std::string out = "TX ";
    fmt::hex_bytes(frame.request, out);
    if (!frame.response.empty()) {
        out += "\nRX ";
        fmt::hex_bytes(frame.response, out);
    }
    return out;
}

// An RTU request of 8 bytes gives the 5 from index 1; an MBAP request of 12 gives the 5 from index
// 7. The size checks also keep the unsigned subtraction from wrapping. The result points into
// `request`.
std::span<const std::uint8_t> request_pdu(std::span<const std::uint8_t> request, fmt::Layout layout) {
    if (layout == fmt::Layout::Mbap) return request.size() > 7 ? request.subspan(7) : std::span<const std::uint8_t>{};
    return request.size() > 3 ? request.subspan(1, request.size() - 3) : std::span<const std::uint8_t>{};
}

std::optional<DecoderHandOver> hand_over(const mb_engine::FrameRecord& frame, fmt::Layout layout) {
    if (frame.response.empty()) return std::nullopt;
    DecoderHandOver out;
    fmt::hex_bytes(frame.response, out.hex);
    const auto pdu = request_pdu(frame.request, layout);
    // A request that is too short or does not parse still hands over the reply's bytes, with
    // `register_read` false and `start` meaningless.
    if (pdu.empty()) return out;
    if (const auto request = mb_core::pdu::parse_request(pdu)) {
        if (const auto* hr = std::get_if<mb_core::pdu::Request::ReadHoldingRegisters>(&request->value)) {
            out.register_read = true;
            out.start = hr->addr;
        } else if (const auto* ir = std::get_if<mb_core::pdu::Request::ReadInputRegisters>(&request->value)) {
            out.register_read = true;
            out.start = ir->addr;
        }
    }
    return out;
}

}  // namespace mb_ui::traffic

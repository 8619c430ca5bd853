// What the traffic list keeps and derives from one connection's frame log: the filter, the list of
// ring positions that pass it (rebuilt only when the filter or one of the engine's counters moved),
// whether the log was numbered afresh, the function and unit choices of the toolbar, the layout of
// each frame, the header's optional parts by width, the coloured runs of a hex cell, and the texts of
// the copy and decoder hand-over. Pure functions of their inputs, so they can be checked without
// drawing.
#pragma once

#include <mb_ui/plugin/connection_copy.hpp>
#include <mb_ui/traffic/fields.hpp>
#include <mb_ui/traffic/frame_texts.hpp>
#include <mb_ui/plugin/files.hpp>

#include <mb_engine/model.hpp>
#include <mb_engine/profile.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/theme.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mb_ui::traffic {

// Whether the frame was answered without an exception or a fault.
bool is_ok(const mb_engine::FrameRecord& frame);

using Ring = std::deque<mb_engine::FrameRecord>;

struct FrameFilter {
    std::optional<std::uint64_t> pause_stamp;  // set while paused: later frames are hidden
    std::optional<std::uint8_t> unit;
    std::optional<std::uint8_t> function;      // compared with bit 0x80 cleared
    bool errors_only = false;
    friend bool operator==(const FrameFilter&, const FrameFilter&) = default;
};

// A frame as the list saw it: its stamp and when it started.
struct FrameMark {
    std::uint64_t seq = 0;
    std::uint64_t start_us = 0;
};

// What the list was last built from; `built` false means never. `newest` is the newest frame seen,
// kept while the log is cleared, so that a log numbered afresh is told from a longer one.
struct ListMemory {
    FrameFilter filter;
    std::uint64_t engine_version = 0;
    std::uint64_t frame_count = 0;
    bool built = false;
    std::optional<FrameMark> newest;
};

struct InspectorCache {
    std::vector<FieldRow> request_rows;
    std::optional<std::vector<FieldRow>> reply_rows;
    std::uint64_t stamp = 0;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
};

// The reply of a frame for the offline decoder, with the register read it answers when known.
struct DecoderHandOver {
    std::string hex;
    bool register_read = false;  // the request read holding (FC 3) or input (FC 4) registers
    std::uint16_t start = 0;
    friend bool operator==(const DecoderHandOver&, const DecoderHandOver&) = default;
};

struct UnitChoice {
    std::uint8_t unit = 0;
    std::string label;
};

// One traffic list's memory: the traffic page keeps one per tab, the device page one per unit view.
struct TrafficState {
    bool paused = false;
    std::uint64_t pause_stamp = 0;
    std::optional<std::uint64_t> selected;  // the stamp of the frame the user clicked
    std::optional<std::int64_t> local_offset_us;  // engine time -> local wall-clock time
    std::optional<plugin::files::PendingExport> export_job;
    std::size_t export_count = 0;
    std::vector<std::uint8_t> codes;           // the function filter's codes, ascending
    std::vector<std::string> code_labels;      // "All", then one per code
    std::size_t function_index = 0;            // 0: all
    std::vector<UnitChoice> units;
    std::optional<std::uint8_t> unit_filter;
    bool errors_only = false;
    std::optional<std::uint64_t> choices_version;  // the engine version the choices were built for
    std::vector<std::uint32_t> rows;  // ring positions, newest first
    std::size_t errors = 0;
    ListMemory memory;
    std::optional<InspectorCache> inspector;
    std::optional<DecoderHandOver> hand_over;
    plugin::ConnectionCopy copy;  // what the list draws, taken at the start of each frame
};

// Clears `out` and appends the positions of the frames of `ring` that pass `filter`, newest first.
void filter_frames(const Ring& ring, const FrameFilter& filter, std::vector<std::uint32_t>& out);

// The page's filter from its state; a device view passes its unit and drops the other filters.
FrameFilter page_filter(const TrafficState& state, std::optional<std::uint8_t> fixed_unit);

// Rebuilds `state.rows` and `state.errors` when the filter, the engine's version or the log's count
// moved since the last build; returns whether it did. Errors count the whole ring (of the fixed
// unit only in a device view), whatever the filter.
bool refresh_rows(TrafficState& state, const mb_engine::model::ConnectionModel& connection, std::uint64_t engine_version,
                  const FrameFilter& filter, std::optional<std::uint8_t> fixed_unit);

// Whether the engine numbered the connection's frames afresh since the list was last built: an edit
// replaces the connection, whose log counts from 1 again. Either the log's counter fell, or the
// stamp of the newest frame seen now names a frame that started at another time.
bool renumbered(const ListMemory& memory, const mb_engine::model::ConnectionModel& connection);

// Forgets the selection, the inspector's rows and the list's memory when the frames were numbered
// afresh, so that no stamp of the old log is taken for a frame of the new one.
void forget_renumbered(TrafficState& state, const mb_engine::model::ConnectionModel& connection);

// Rebuilds the function and unit choices when `engine_version` moved; a chosen code keeps its
// place, a vanished one or a vanished unit clears its filter.
void refresh_choices(TrafficState& state, const mb_engine::model::ConnectionModel& connection, std::uint64_t engine_version);

// How the connection's frames are laid out, as the header's legend explains them: MBAP for Modbus TCP
// and a simulator without serial line settings, RTU otherwise.
fmt::Layout frame_layout(const mb_engine::ConnectionProfile& profile);
// How one frame of the connection is laid out. A simulator serves Modbus TCP and RTU at once into
// one log, so each of its frames is read from its request's bytes as its request list reads them
// (`simulator::sniff_request`); the frames of every other transport share its layout.
fmt::Layout frame_layout(const mb_engine::ConnectionProfile& profile, const mb_engine::FrameRecord& frame);
// The serial line whose timing the inspector shows; none for Modbus TCP and a TCP-only simulator.
std::optional<mb_core::LineSettings> frame_line(const mb_engine::ConnectionProfile& profile);

// The map of the connection's first device of `unit`, when it has one.
const mb_core::Map* unit_map(const mb_engine::model::ConnectionModel& connection, std::uint8_t unit);

// The header row's optional parts, dropped from the end as the width shrinks.
struct HeaderFit {
    bool errors = false;
    bool newest_first = false;
    bool legend = false;
};
// `available` is the area's width; the others are the measured widths of the parts.
HeaderFit fit_header(float available, float count_and_frames, float paused, float error_summary, float newest_first,
                     float legend);

struct HexRun {
    std::string text;
    tessel_ui::Colour colour;
    bool underline = false;
};
struct HexColours {
    tessel_ui::Colour mbap, function, unit, secondary, muted;
};
// The coloured runs of a request or reply cell: up to 14 bytes in full, else the first 14 (MBAP)
// or the first 12 and the CRC (RTU) around an ellipsis.
std::vector<HexRun> hex_cell(std::span<const std::uint8_t> bytes, fmt::Layout layout, const HexColours& colours);

// "TX 01 03 …" and, with a reply, a line feed and "RX …".
std::string copy_text(const mb_engine::FrameRecord& frame);
// The reply's hand-over to the offline decoder; none without a reply.
std::optional<DecoderHandOver> hand_over(const mb_engine::FrameRecord& frame, fmt::Layout layout);
// The PDU of a request: after the MBAP header, or between the unit id and the CRC.
std::span<const std::uint8_t> request_pdu(std::span<const std::uint8_t> request, fmt::Layout layout);

}  // namespace mb_ui::traffic

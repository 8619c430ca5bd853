// The texts every Modbus traffic surface shares: the one-line summary of a request, the result of
// a logged transaction, bytes as hex, one CSV field and the local time of day of a frame. Pure
// functions of their inputs; the summary and result append to the caller's text.
#pragma once

#include <mb_engine/frame_record.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mb_ui::traffic::fmt {

// How the bytes of a frame are laid out: an MBAP header before the PDU, or unit, PDU and CRC.
enum class Layout : std::uint8_t { Mbap, Rtu };

// The short name of a function code with bit 0x80 cleared ("Read HR"); empty for codes without one.
std::string_view short_function_name(std::uint8_t code);

// "Read HR 0–9 (10)", "Write coil 19 ON", "Write HR 100 = 0x01F4 temp_set", "FC 8", and
// " broadcast" after it when no reply is expected; "malformed request" for a request too short to
// hold a function code.
void request_summary(std::span<const std::uint8_t> request, bool reply_expected, Layout layout,
                     mb_core::Notation notation, const mb_core::Map* map, std::string& out);

// "ok" (or "broadcast"), "exception 02 Illegal data address", "timeout", "CRC mismatch",
// "malformed: …".
void result_text(const mb_engine::FrameOutcome& outcome, bool reply_expected, std::string& out);

// "01 0A FF": two upper-case digits a byte, one blank between bytes.
void hex_bytes(std::span<const std::uint8_t> bytes, std::string& out);


// "23:59:59.999": the time of day of a local time in microseconds since 1970 (as if UTC),
// rounded down to the millisecond; times before 1970 wrap into the day.
std::string time_of_day(std::int64_t local_micros);

}  // namespace mb_ui::traffic::fmt

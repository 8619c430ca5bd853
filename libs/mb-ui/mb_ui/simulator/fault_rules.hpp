// The rules of the simulator's Faults pane, apart from its drawing: the four numeric fields (what a
// typed text becomes and which range each accepts), the defaults a switched-on fault gets instead
// of a zero setting, the switched-on count of the tab's badge and the t3.5 line.
#pragma once

#include <mb_core/line_settings.hpp>
#include <mb_engine/sim/settings.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mb_ui::simulator {

using mb_engine::sim::device::Faults;

// The numeric fields, in the order of the page's text buffers.
enum class FaultField : std::uint8_t { DelayMs = 0, DelayPercent = 1, SilenceEvery = 2, BadCrcPercent = 3 };
using FaultTexts = std::array<std::string, 4>;

// The accepted range of a field: 1..60000 ms, 1..100 %, 2..10000 requests.
struct FieldRange {
    std::uint32_t min = 0, max = 0;
};
FieldRange field_range(FaultField field);

// A typed text as a whole number: trimmed, trailing "%" signs dropped, an optional "+"; none for
// anything else (a sign alone, other characters, more than 32 bits).
std::optional<std::uint32_t> parse_field_text(std::string_view text);

// Applies the field's text to `faults` when it loses focus. A refused text leaves the record and
// puts the stored value back into the text; true when a different value was stored.
bool apply_field_text(FaultField field, std::string& text, Faults& faults);

// A switched-on fault never keeps a zero delay or percentage or a silence below 2: 250 ms, 10 %,
// 1 in 5, 1 %. When one applied, every text is rewritten from the record; true then.
bool apply_fault_defaults(Faults& faults, FaultTexts& texts);

// The four texts of the record, "{}" each.
FaultTexts fault_texts_of(const Faults& faults);

// How many of the four switches are on.
unsigned faults_on(const Faults& faults);

// The simulator's wait before a reply: 1750 µs above 19200 Bd, else 38,500,000 / baud (0 counts as
// 1) rounded.
std::uint32_t t35_us(std::uint32_t baud);
// "Waits t3.5 before replying · 4.01 ms at 9600 8E1".
std::string t35_title(const mb_core::LineSettings& line);

// "Answers 01 86 03 + CRC to a write …" for unit 1.
std::string exception_explanation(std::uint8_t unit);

}  // namespace mb_ui::simulator

// What an edit of the simulator's register grid becomes: the engine commands for a generator picked
// from the drop-down or a text committed in the value or params cell, or a refusal (the page then
// reopens the cell with the text as typed). Pure: nothing is sent from here.
#pragma once

#include <mb_engine/commands.hpp>
#include <mb_engine/sim/settings.hpp>

#include <mb_core/map.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mb_ui::simulator {

using mb_engine::sim::device::Generator;
using mb_engine::sim::device::GeneratorKind;

// The grid's columns that take a typed text.
inline constexpr std::size_t value_column = 2;
inline constexpr std::size_t generator_column = 5;
inline constexpr std::size_t params_column = 6;

// The drop-down's names, in kind order.
inline constexpr std::array<std::string_view, 5> generator_names{"fixed", "ramp", "noise", "step", "sine"};
std::string_view generator_name(GeneratorKind kind);

struct GeneratorChoice {
    std::size_t option = 0;  // an index past the names picks "fixed"
};
struct CommittedText {
    std::size_t column = 0;
    std::string text;
};
using GridEdit = std::variant<GeneratorChoice, CommittedText>;

// The edit of one row. `value` and `generator` are the row's current ones (0 and fixed for a row the
// simulator lists none for; `has_value` false then); `centre` is the value a Noise or Sine varies
// around (the simulator's base value), which a params text names first.
struct RowEdit {
    std::uint64_t row = 0;
    const mb_core::Register* reg = nullptr;  // null: a row past the register list
    double value = 0;
    bool has_value = true;
    Generator generator;
    double centre = 0;
    GridEdit edit;
};

struct Refused {};

// The commands (zero, one or two) for the edit, each carrying `connection`, or a refusal.
std::expected<std::vector<mb_engine::engine::Command>, Refused> edit_commands(const RowEdit& edit,
                                                                               const std::string& connection);

// The generator a choice starts with: ramp 0.1/min, noise and sine 2 % of |value| but at least 0.1
// (0.1 without a value), step +1 every 60 s, sine over 300 s.
Generator default_generator(GeneratorKind kind, double value, bool has_value);

// The numbers of a params text in order: a number starts at a digit, or at a sign directly before
// one, and runs over digits and points; pieces that do not read as numbers are skipped.
std::vector<double> params_numbers(std::string_view text);

// The register runs a generator other than fixed: an input or holding register of a numeric type
// (not bool, bits, enum, time of day or ascii) that does not follow the host clock. The simulator
// refuses the others, so the drop-down offers them only "fixed".
bool takes_generators(const mb_core::Register& reg);

// A value cell's text as a number: for a bits register a base-2 text of at most 16 significant
// digits ("0b" allowed, spaces and underscores ignored), else a finite decimal number. The text
// comes trimmed, typographic minus signs already replaced.
std::expected<double, Refused> parse_value_text(const mb_core::Register& reg, std::string_view text);

}  // namespace mb_ui::simulator

// The texts of the simulator's register grid: a register's value as the next reply carries it, its
// raw words, its type tag, the generator and its parameters. Pure, so the grid can format only the
// rows in view.
#pragma once

#include <mb_engine/sim/settings.hpp>

#include <mb_core/map.hpp>

#include <string>

namespace mb_ui::simulator {

// Served from the host clock: a time of day, or any register of the write group "clock".
bool clock_register(const mb_core::Register& reg);

// "tod" for a time of day, else the type's name ("int16", "ascii:8").
std::string type_tag(const mb_core::Register& reg);

// The value cell: whole numbers for bool, enum and clock registers, 8 or 16 binary digits for bits,
// "hh:mm" minutes for a time of day, else fixed decimals from the scale (at least one for floats).
std::string sim_value_text(const mb_core::Register& reg, double value);

// The words of the value, four hex digits each with one blank between; empty when it does not encode.
std::string raw_text(const mb_core::Register& reg, double value);

// The value's raw form matches one of the register's invalid-when values.
bool invalid_when_value(const mb_core::Register& reg, double value);

// "+0.10 °C/min", "21.5 ± 0.10", "+1 every 60 s", "4.20 ± 0.10 · 300 s"; "—" for a fixed generator.
// `centre` is the value a Noise or Sine varies around.
std::string params_text(const mb_engine::sim::device::Generator& generator, double centre, const mb_core::Register& reg);

}  // namespace mb_ui::simulator

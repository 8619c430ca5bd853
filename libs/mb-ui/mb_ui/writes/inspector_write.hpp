// The write side of the register inspector: the Address section (one register in four notations,
// the last its wire form), the Write section of a coil (ON/OFF with the FC05 note, the status of the
// write in flight) or the guard notice that stands in its place, the "Read with" foot, and the road a
// requested coil value takes (straight to the engine, or through the typed name on a live plant).
// Self-contained: the register table hands in the selected register and what it tracks.
#pragma once

#include <mb_ui/writes/write_dialog.hpp>

#include <mb_engine/commands.hpp>
#include <mb_engine/model.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace mb_ui::writes {

// Which Write section a bit register shows.
enum class BitWriteSection : std::uint8_t {
    ReadOnlyRegister,    // a coil the map marks read-only: "Read-only in {map}" and "Open in map"
    None,                // discrete inputs, and read-only coils on read-only or simulator connections
    ReadOnlyConnection,  // every write is hidden for the connection
    Simulator,           // values are edited in the Simulator tab
    Write,               // the ON/OFF chooser
};
BitWriteSection bit_write_section(const mb_core::Register& reg, mb_core::RegisterKind table, const mb_engine::ConnectionProfile& profile);
// The same rows for an input or holding register: a holding register the map marks read-only gets
// the read-only notice, an input register the map does not mark writable nothing.
BitWriteSection word_write_section(const mb_core::Register& reg, const mb_engine::ConnectionProfile& profile);

// The status of this register's latest coil write, as the register table tracks it.
struct CoilStatus {
    bool finished = false;
    bool failed = false;
    std::string text;
};

// What the bit inspector reads for one frame.
struct BitInspectorInput {
    const mb_core::Register* reg = nullptr;
    mb_core::RegisterKind table = mb_core::RegisterKind::Coil;  // coils or discrete inputs
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    const mb_engine::ConnectionProfile* profile = nullptr;
    const std::deque<mb_engine::model::WriteEntry>* writes = nullptr;  // the connection's write log
    std::string_view map_name;     // the unit's register map, named in the read-only notice
    std::uint8_t unit = 0;
    std::size_t register_index = 0;  // in the unit's map
    bool on = false;                 // the coil's last read state
    bool write_in_flight = false;
    std::optional<CoilStatus> status;
    std::uint64_t now_us = 0;        // the engine's clock, for the session write list
};

// What the user asked for in this frame.
struct BitInspectorOutput {
    std::optional<bool> requested;                                // the coil value to write
    std::optional<std::pair<std::string, std::size_t>> open_in_map;  // (map name, register index)
    bool open_simulator = false;
};

void bit_inspector_body(tessel_ui::Ui& ui, const BitInspectorInput& in, BitInspectorOutput& out);

// The Address section: the rows Protocol (0-based), 1-based, 4xxxx and Hex (wire), the row of the
// connection's notation highlighted; with `count` above 1 the first three read as ranges.
void address_section(tessel_ui::Ui& ui, std::uint16_t address, mb_core::RegisterKind kind, unsigned count,
                     mb_core::Notation notation);
// The value column of the Address section's four rows.
std::array<std::string, 4> address_rows(std::uint16_t address, mb_core::RegisterKind kind, unsigned count);

// The three guard notices; the two with a button return whether it was clicked.
bool read_only_notice(tessel_ui::Ui& ui, std::string_view message);
void writes_hidden_notice(tessel_ui::Ui& ui, std::string_view connection_name);
bool simulator_notice(tessel_ui::Ui& ui);

// The OFF/ON chooser: a click on the option not shown, while no write is in flight, requests it.
void coil_value_chooser(tessel_ui::Ui& ui, bool on, bool write_in_flight, std::optional<bool>& requested);
// A spinner while not finished, else the ok or error glyph; then the text.
void write_status_row(tessel_ui::Ui& ui, bool finished, bool failed, std::string_view text);
// "Read with FC{:02}" and `text`, muted.
void read_with_foot(tessel_ui::Ui& ui, std::uint8_t read_function, std::string_view text);

// Where a requested coil value goes: on a live plant into the write dialog (the register's name must
// be typed first), otherwise straight to the engine as a write with a new id from `write_seq`.
std::variant<mb_engine::engine::Command, WriteConfirm> route_coil_write(const mb_engine::ConnectionProfile& profile,
                                                                        std::uint8_t unit, std::size_t register_index,
                                                                        bool on, std::uint64_t& write_seq);

}  // namespace mb_ui::writes

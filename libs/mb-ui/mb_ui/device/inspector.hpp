// The register table's inspector: the side panel for the selected row. The read side shows what the
// row holds (value, raw words, decoding, limits, notes) under a heading with the address; the write
// side (the coil switch, the value entry, the session's writes) sits in `write_side` below, which
// the read side calls after its own body.
#pragma once

#include <mb_ui/device/context.hpp>
#include <mb_ui/device/rows.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <span>
#include <string>

namespace mb_ui::device {

// What the inspector reports to the register table.
struct InspectorOutcome {
    bool write_requested = false;          // the word inspector asked to write the selected value
    std::optional<bool> coil_state;        // the bit inspector asked to switch the coil off or on
    bool address_copied = false;
};

// "Double-click the value to write" when the register can be written here, else "Read with FC03".
std::string inspector_hint(const DeviceRef& dev, const mb_core::Register& reg);
// "{address} · {name}".
std::string inspector_title(const RegisterRow& row, const mb_core::Register& reg);

// Draws the inspector for `row` into the panel's ui.
InspectorOutcome draw_inspector(tessel_ui::Ui& panel, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab,
                                mb_core::RegisterKind table, const RegisterRow& row);

// The write side of the inspector, drawn at the end of its body: for coils and discrete inputs the
// Address section, "Read with", the Write section (the ON/OFF chooser with the status of the tracked
// coil write, or the guard notice in its place) and "Writes this session"; for input and holding
// registers the Address section, the guard notice or the write entry, and "Writes this session".
void write_side(tessel_ui::Ui& body, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab,
                mb_core::RegisterKind table, const RegisterRow& row, InspectorOutcome& out);
// The foot of a bit table's inspector ("Read with FC01" and a word on writing); false for the word
// tables, whose foot is the read side's hint.
bool write_side_foot(tessel_ui::Ui& foot, mb_core::RegisterKind table);

// After the inspector: sends the coil state it asked for (through the write dialog on a live plant),
// tracks that write, and announces the tracked write's outcome once while its register is selected.
void take_coil_write(const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, const RegisterRow& row,
                     const InspectorOutcome& inspected);

// Opens the write of the selected register once the register table has checked that it may be
// written here (read-write register of an input or holding table, neither a read-only nor a
// simulator connection): the write dialog, starting from the register's current value, or from
// what was typed into the inspector's write entry when that asked for the write.
void open_register_write(const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, std::size_t register_index,
                         bool typed_in_entry = false);

// The text a register's value is offered in for editing: 1 or 0, integers, codes, minutes of the
// day and flags in decimal, numbers with the register's decimals (never "-0"), text as it is; empty
// without words.
std::string register_edit_text(const mb_core::Register& reg, std::span<const std::uint16_t> words);

}  // namespace mb_ui::device

// The register table's inspector: the side panel for the selected row. The read side shows what the
// row holds (value, raw words, decoding, limits, notes) under a heading with the address; the write
// side (the coil switch, the value entry, the session's writes) sits in `write_side` below, which
// the read side calls after its own body.
#pragma once

#include <mb_ui/device/context.hpp>
#include <mb_ui/device/rows.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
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

// The write side of the inspector, drawn at the end of its body. The read side leaves it empty:
// register and coil writes come with their own part of the device view and fill this in.
void write_side(tessel_ui::Ui& body, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab,
                mb_core::RegisterKind table, const RegisterRow& row, InspectorOutcome& out);

// Opens the write of the selected register once the register table has checked that it may be
// written here (read-write register of an input or holding table, neither a read-only nor a
// simulator connection). Empty on the read side, like `write_side`.
void open_register_write(const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, std::size_t register_index);

}  // namespace mb_ui::device

// The inspector's write side and the register write's opening: the places where the coil switch,
// the value entry, the session's write list and the write dialog join the register table. The
// read side draws nothing here and opens nothing.
#include <mb_ui/device/inspector.hpp>

#include <mb_ui/view_states.hpp>
#include <mb_ui/views/write_entry.hpp>

namespace mb_ui::device {
namespace {

// The register's "new value" entry: live-checked, with the words and the RTU frame it will send;
// Enter or "Write…" asks the register table to open the write.
void register_write_entry(tessel_ui::Ui& body, const DeviceRef& dev, DeviceTab& tab, const RegisterRow& row,
                          InspectorOutcome& out) {
    if (row.index >= dev.map.registers.size()) return;
    std::span<const std::uint16_t> words;
    if (row.index < dev.unit.readings.size() && dev.unit.readings[row.index]) words = dev.unit.readings[row.index]->words;
    const views::device::WriteEntryInput input{&dev.profile, dev.unit.unit, row.index, dev.unit.map_file,
                                               &tab.view.write_entry, &out.write_requested};
    views::device::write_entry(body, dev.map.registers[row.index], words, input);
}

}  // namespace

void write_side(tessel_ui::Ui& body, const PageCtx&, const DeviceRef& dev, DeviceTab& tab, mb_core::RegisterKind table,
                const RegisterRow& row, InspectorOutcome& out) {
    if (table == mb_core::RegisterKind::Input || table == mb_core::RegisterKind::Holding)
        register_write_entry(body, dev, tab, row, out);
}

void open_register_write(const PageCtx&, const DeviceRef&, DeviceTab&, std::size_t) {}

}  // namespace mb_ui::device

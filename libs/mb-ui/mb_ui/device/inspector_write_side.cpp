// The inspector's write side and the register write's opening. A coil or discrete input gets the
// bit inspector of the write views (Address, Read with, the Write section or its guard notice, the
// session's writes); an input or holding register (whose Address section the decode panel shows)
// gets the guard notice or the write entry, and the session's writes. Everything is drawn from the page's copy of the unit.
#include <mb_ui/device/inspector.hpp>

#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/views/value_text.hpp>
#include <mb_ui/views/write_entry.hpp>
#include <mb_ui/writes/inspector_write.hpp>
#include <mb_ui/writes/open_write.hpp>
#include <mb_ui/writes/session_writes.hpp>
#include <mb_ui/writes/write_value.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <mb_core/value.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::device {
namespace {

namespace writes = mb_ui::writes;
using mb_core::RegisterKind;
using tessel_ui::Ui;
using Section = writes::BitWriteSection;

std::string read_only_message(const DeviceRef& dev) {
    return fmt::format("Read-only in {}: set Access to rw to write", dev.unit.map_file);
}

// The tracked coil write of this register, when there is one.
std::optional<CoilWriteOutcome> tracked_outcome(const DeviceRef& dev, const DeviceTab& tab, std::size_t register_index) {
    const auto& coil = tab.page.coil;
    if (!coil.id || coil.register_index != register_index) return std::nullopt;
    return coil_write_outcome(coil.id, dev.writes);
}

void bit_side(Ui& body, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, RegisterKind table, const RegisterRow& row,
              const mb_core::Register& reg, InspectorOutcome& out) {
    writes::BitInspectorInput in;
    in.reg = &reg;
    in.table = table;
    in.notation = ctx.host.notation();
    in.profile = &dev.profile;
    in.writes = &dev.writes;
    in.map_name = dev.unit.map_file;
    in.unit = dev.unit.unit;
    in.register_index = row.index;
    in.on = row.on;
    in.now_us = mb_engine::shared::engine_now_us();
    if (const auto outcome = tracked_outcome(dev, tab, row.index)) {
        const CoilWriteStatus status = coil_write_status(*outcome, dev.unit.unit);
        in.write_in_flight = !status.finished;
        in.status = writes::CoilStatus{status.finished, status.failed, status.text};
    }
    writes::BitInspectorOutput asked;
    writes::bit_inspector_body(body, in, asked);
    out.coil_state = asked.requested;
    if (asked.open_in_map) tab.page.open_map = asked.open_in_map->first;
    if (asked.open_simulator) tab.page.open_simulator = true;
}

// The register's "new value" entry: live-checked, with the words and the RTU frame it will send;
// Enter or "Write…" asks the register table to open the write.
void register_write_entry(Ui& body, const DeviceRef& dev, DeviceTab& tab, const RegisterRow& row, InspectorOutcome& out) {
    std::span<const std::uint16_t> words;
    if (row.index < dev.unit.readings.size() && dev.unit.readings[row.index]) words = dev.unit.readings[row.index]->words;
    const views::device::WriteEntryInput input{&dev.profile, dev.unit.unit, row.index, dev.unit.map_file,
                                               &tab.view.write_entry, &out.write_requested};
    views::device::write_entry(body, dev.map.registers[row.index], words, input);
}

// The decode panel above has shown the register's Address section already.
void word_side(Ui& body, const DeviceRef& dev, DeviceTab& tab, const RegisterRow& row, const mb_core::Register& reg,
               InspectorOutcome& out) {
    switch (writes::word_write_section(reg, dev.profile)) {
        case Section::ReadOnlyRegister:
            if (writes::read_only_notice(body, read_only_message(dev))) tab.page.open_map = dev.unit.map_file;
            break;
        case Section::ReadOnlyConnection: writes::writes_hidden_notice(body, dev.profile.name); break;
        case Section::Simulator:
            if (writes::simulator_notice(body)) tab.page.open_simulator = true;
            break;
        case Section::Write: register_write_entry(body, dev, tab, row, out); break;
        case Section::None: break;
    }
    writes::session_writes(body, dev.writes, dev.unit.unit, reg.address, mb_engine::shared::engine_now_us());
}

}  // namespace

void write_side(Ui& body, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, RegisterKind table, const RegisterRow& row,
                InspectorOutcome& out) {
    if (row.index >= dev.map.registers.size()) return;
    const auto& reg = dev.map.registers[row.index];
    const auto spacing = body.spacing();
    body.set_spacing({0, 0});
    if (views::bit_table(table)) bit_side(body, ctx, dev, tab, table, row, reg, out);
    else word_side(body, dev, tab, row, reg, out);
    body.set_spacing(spacing);
}

bool write_side_foot(Ui& foot, RegisterKind table) {
    if (!views::bit_table(table)) return false;
    foot.add_space(7);
    foot.horizontal([&](Ui& row) {
        row.add_space(12);
        writes::read_with_foot(row, mb_core::read_function(table),
                               table == RegisterKind::Coil ? "Write with FC05" : "Discrete inputs are read-only");
    });
    foot.add_space(7);
    return true;
}

void take_coil_write(const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, const RegisterRow& row,
                     const InspectorOutcome& inspected) {
    if (row.index >= dev.map.registers.size()) return;
    const auto& reg = dev.map.registers[row.index];
    auto& coil = tab.page.coil;
    if (inspected.coil_state && reg.kind == RegisterKind::Coil &&
        writes::bit_write_section(reg, RegisterKind::Coil, dev.profile) == Section::Write) {
        const auto out = ctx.host.sink.writes();
        auto routed = writes::route_coil_write(dev.profile, dev.unit.unit, row.index, *inspected.coil_state, out.write_seq);
        if (auto* dialog = std::get_if<writes::WriteConfirm>(&routed)) {
            // A live plant: the register's name is typed in the write dialog first, which sends it.
            ctx.host.sink.open_write(std::move(*dialog));
            return;
        }
        ctx.host.sink.send(std::get<mb_engine::engine::Command>(std::move(routed)));
        coil = CoilWriteTrack{out.write_seq, row.index, *inspected.coil_state, false};
        return;
    }
    // The outcome is only looked for while its register is selected.
    if (!coil.id || coil.announced || coil.register_index != row.index) return;
    const CoilWriteStatus status = coil_write_status(coil_write_outcome(coil.id, dev.writes), dev.unit.unit);
    if (!status.finished) return;
    coil.announced = true;
    ctx.host.sink.toast(coil_toast(reg.name, coil.on, status.failed, dev.unit.unit));
}

std::string register_edit_text(const mb_core::Register& reg, std::span<const std::uint16_t> words) {
    if (words.empty()) return {};
    return views::value_edit_text(reg, mb_core::value::format_value(reg, words));
}

void open_register_write(const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, std::size_t register_index,
                         bool typed_in_entry) {
    if (register_index >= dev.map.registers.size()) return;
    const auto& typed = tab.view.write_entry.edit_texts;
    if (const auto text = typed.find(register_index); typed_in_entry && text != typed.end())
        return writes::open_write_dialog(ctx.host.sink, dev.profile.id, dev.unit.unit, register_index, text->second);
    const auto& reg = dev.map.registers[register_index];
    std::span<const std::uint16_t> words;
    if (register_index < dev.unit.readings.size() && dev.unit.readings[register_index])
        words = dev.unit.readings[register_index]->words;
    writes::open_write_dialog(ctx.host.sink, dev.profile.id, dev.unit.unit, register_index, register_edit_text(reg, words));
}

}  // namespace mb_ui::device

/*
 * Draws the side panel for one selected table row. draw_inspector builds the title, subtitle and
 * hint, then hands the panel widget two callbacks: the body, which stacks caption-and-value lines,
 * and the foot. For word tables a decode panel follows those lines; for word and bit tables alike
 * write_side comes last. What the user asks for travels back through one InspectorOutcome, passed
 * by reference into the body and returned to the caller.
 */
#include <mb_ui/device/inspector.hpp>

#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/decode_panel.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <mb_core/value.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace mb_ui::device {
namespace {

namespace icons = tessel_ui::icons;
namespace inspector = tessel_ui::widgets::inspector;
using mb_core::RegisterKind;
using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;

std::string_view kind_label(RegisterKind kind) {
    switch (kind) {
        case RegisterKind::Coil: return "Coil";
        case RegisterKind::Discrete: return "Discrete input";
        default: return "Register";
    }
}

// One line of the body: a muted caption in a fixed column and the value beside it, wrapped.
void fact(Ui& ui, std::string_view caption, std::string_view value, tessel_ui::Colour colour) {
    // Draws nothing for an empty value, which is why the body can pass texts such as the label or
    // the limits unchecked. The caption is part of the widget id, so captions must stay distinct
    // within one panel.
    if (value.empty()) return;
    const auto& c = ui.colours();
    const float width = ui.available_width();
    constexpr float caption_width = 96;
    // The 24 is a 12-point margin on each side: a panel 300 wide leaves 300 - 96 - 24 = 180 for
    // the value, and a very narrow one still wraps at 40.
    auto job = TextJob::simple(value, FontId::monospace(12), colour, std::max(40.0f, width - caption_width - 24));
    const auto text = ui.fonts().layout(job);
    const float height = std::max(22.0f, text->size.y + 6);
    const auto r = ui.allocate({width, height}, tessel_ui::Sense::Hover, fmt::format("fact-{}", caption));
    // The space is claimed before this test, so a line out of view still takes up its height.
    if (!r.visible) return;
    const auto painter = ui.painter();
    const auto cap = ui.fonts().layout(TextJob::simple(caption, FontId::proportional(12), c.text_muted));
    painter.galley({r.rect.min.x + 12, r.rect.min.y + 3}, *cap, c.text_muted);
    painter.galley({r.rect.min.x + 12 + caption_width, r.rect.min.y + 3}, *text, colour);
}

// Bounds are formatted by the register's own number rule; with neither bound set the result is
// empty and `fact` drops the line.
std::string limits_text(const mb_core::Register& reg) {
    const auto rule = mb_core::value::number_rule(reg);
    if (reg.min && reg.max) return fmt::format("{} to {}", rule.limit_text(*reg.min), rule.limit_text(*reg.max));
    if (reg.min) return fmt::format("from {}", rule.limit_text(*reg.min));
    if (reg.max) return fmt::format("up to {}", rule.limit_text(*reg.max));
    return {};
}

// Staleness is tested first, so a stale row that also carries a note reads as stale.
std::string status_text(const RegisterRow& row) {
    if (row.status.stale()) return "stale: not read in the last three poll intervals";
    if (const auto* note = row.status.note()) return "not valid: " + *note;
    return "current";
}

// The decode panel of the register's last reading; its write entry belongs to the write side.
void decode_section(Ui& ui, const PageCtx& ctx, const DeviceRef& dev, const RegisterRow& row, const mb_core::Register& reg) {
    // The span only borrows the unit's stored words. It stays empty when the row has no reading
    // yet or the readings list is shorter than the map.
    std::span<const std::uint16_t> words;
    if (row.index < dev.unit.readings.size() && dev.unit.readings[row.index]) words = dev.unit.readings[row.index]->words;
    ui.vertical([&](Ui& panel) {
        panel.set_spacing({0, 0});
        panel.add_space(4);
        views::device::decode_panel(panel, {reg, words, row.status.note(), ctx.host.notation(), {}});
        panel.add_space(16);
    });
}

void body(Ui& ui, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, RegisterKind table, const RegisterRow& row,
          const mb_core::Register& reg, InspectorOutcome& out) {
    const auto& c = ui.colours();
    ui.add_space(4);
    const bool words = views::word_table(table);
    const std::string value = words ? row.value + row.suffix : (row.value.empty() ? std::string() : row.value);
    // The register's unit is added only to a real value, so an unread row shows the muted
    // placeholder alone.
    fact(ui, "value", value.empty() ? std::string("no reading yet") : value + (reg.unit.empty() ? "" : " " + reg.unit),
         value.empty() ? c.text_muted : c.text);
    fact(ui, "status", status_text(row), row.status.note() ? c.bad : c.text_secondary);
    fact(ui, "label", reg.label, c.text_secondary);
    fact(ui, "raw", row.raw, c.code_function);
    if (words) {
        fact(ui, "decoded", row.number, c.text_secondary);
        fact(ui, "type", row.type + row.scale, c.text_secondary);
        fact(ui, "order", row.order, c.text_secondary);
        fact(ui, "limits", limits_text(reg), c.text_secondary);
    }
    fact(ui, "access", reg.writable ? "read-write" : "read-only", c.text_secondary);
    if (reg.note) fact(ui, "note", *reg.note, c.text_secondary);
    // Bits have the write views' bit inspector, with its own Address section, on the write side.
    if (words) decode_section(ui, ctx, dev, row, reg);
    write_side(ui, ctx, dev, tab, table, row, out);
    ui.add_space(16);
}

}  // namespace

std::string inspector_hint(const DeviceRef& dev, const mb_core::Register& reg) {
    const auto& profile = dev.profile;
    // All four conditions must hold; a writable holding register on a read-only or simulator
    // connection falls through to the function code, here FC03.
    if (views::word_table(reg.kind) && reg.writable && !profile.read_only && !profile.transport.is_simulator())
        return "Double-click the value to write";
    return fmt::format("Read with FC{:02}", mb_core::read_function(reg.kind));
}

std::string inspector_title(const RegisterRow& row, const mb_core::Register& reg) {
    return fmt::format("{} · {}", row.address, reg.name);
}

InspectorOutcome draw_inspector(Ui& panel, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab, RegisterKind table,
                                const RegisterRow& row) {
    InspectorOutcome out;
    if (row.index >= dev.map.registers.size()) return out;
    const auto& reg = dev.map.registers[row.index];
    const std::string title = inspector_title(row, reg);
    const std::string subtitle = fmt::format("{} · {}", kind_label(table), views::word_table(table) ? row.type : "bit");
    const std::string hint = inspector_hint(dev, reg);
    // The id names the connection and unit but not the row, so selecting another register keeps
    // the same panel identity, while another unit gets its own.
    const auto id = tessel_ui::Id::global("device-insp").with(dev.profile.id).with(std::uint64_t(dev.unit.unit));
    const auto frame = inspector::frame(
        panel, id, {title, subtitle, row.address}, [&](Ui& b) { body(b, ctx, dev, tab, table, row, reg, out); },
        [&](Ui& foot) {
            // Bit tables draw their own foot and return true here; only word tables go on to show
            // the hint.
            if (write_side_foot(foot, table)) return;
            const auto& c = foot.colours();
            const auto g = foot.fonts().layout(TextJob::simple(hint, FontId::proportional(11), c.text_muted));
            const auto r = foot.allocate({foot.available_width(), g->size.y + 14}, tessel_ui::Sense::Hover, "insp-foot");
            foot.painter().galley({r.rect.min.x + 12, r.rect.min.y + 7}, *g, c.text_muted);
        });
    out.address_copied = frame.copied;
    return out;
}

}  // namespace mb_ui::device

/*
 * Draws the write part of a register's details: a notice where writing is not offered, else a text
 * field with its parse result, the raw words, the frame and a Write button. write_section picks
 * between them, and entry_parse supplies the text and its parsed form to the rest. Texts, edit
 * marks and the last parse live in the caller's WriteEntryMemory, keyed by register index, so they
 * outlast the frame. Nothing is sent from here: Enter and the button only set `write_requested`,
 * and the notices leave requests in the memory.
 */
#include <mb_ui/views/write_entry.hpp>

#include <mb_ui/views/value_text.hpp>
#include <mb_ui/writes/frame_bytes.hpp>
#include <mb_ui/writes/inspector_write.hpp>
#include <mb_ui/views/register_tables.hpp>
#include <mb_ui/views/widgets.hpp>

#include <mb_core/value.hpp>

#include <hvx_core/shortest_decimal.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mb_ui::views::device {
namespace {

namespace icons = tessel_ui::icons;
using mb_core::RegisterKind;
using mb_core::ValueType;
using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// Wraps the job between equal insets on both sides, held at 0 in a very narrow ui, and adds 3
// above and 3 below the text.
void paint_job(Ui& ui, TextJob job, float inset) {
    job.wrap.max_width = std::max(0.0f, ui.available_width() - 2 * inset);
    const auto g = ui.fonts().layout(job);
    const auto r = ui.allocate({ui.available_width(), g->size.y + 6}, tessel_ui::Sense::Hover);
    if (r.visible) ui.painter().galley({r.rect.min.x + inset, r.rect.min.y + 3}, *g, ui.colours().text);
}


}  // namespace

WriteSection write_section(const mb_core::Register& reg, const mb_engine::ConnectionProfile& profile) {
    const bool simulator = profile.transport.is_simulator();
    // Discrete inputs and input registers cannot be written in Modbus, so they get no section at
    // all. A coil or holding register gets the map notice, but not on a read-only or simulator
    // connection, where changing the map's access would not open the entry.
    if (!reg.writable) {
        if (reg.kind == RegisterKind::Discrete || reg.kind == RegisterKind::Input || profile.read_only || simulator)
            return WriteSection::None;
        return WriteSection::ReadOnlyInMap;
    }
    // Read-only is tested before the simulator, so a read-only simulator connection shows the
    // connection's notice.
    if (profile.read_only) return WriteSection::ReadOnlyConnection;
    if (simulator) return WriteSection::Simulator;
    return WriteSection::Entry;
}

// A parsed write names the function it will use. While the field is blank or invalid, the table
// and type give the likely one: a two-word type reads "FC16 · 2 registers".
std::string write_caption(const mb_core::Register& reg, const std::expected<ParsedWrite, std::string>& parsed) {
    if (parsed) {
        if (parsed->function == 5) return "FC05 · single coil";
        if (parsed->function == 6) return "FC06 · single register";
        return fmt::format("FC{:02} · {} registers", parsed->function, parsed->words.size());
    }
    if (!word_table(reg.kind)) return "FC05 · single coil";
    if (reg.type.word_count() > 1) return fmt::format("FC16 · {} registers", reg.type.word_count());
    return "FC06 · single register";
}

// Returns a reference into the single cached parse, which a later call may replace, so a caller
// that needs the result for longer must copy it.
const std::expected<ParsedWrite, std::string>& entry_parse(const mb_core::Register& reg, const WriteEntryInput& in,
                                                            std::span<const std::uint16_t> words) {
    auto& memory = *in.memory;
    // The memory is keyed by index, and an edited map can put another register there. Its text,
    // edit mark and cached result belong to the old register and are dropped together, so that the
    // field fills again from the new one.
    if (const auto kept = memory.kept_for.find(in.register_index); kept == memory.kept_for.end() || kept->second != reg) {
        memory.kept_for.insert_or_assign(in.register_index, reg);
        memory.edit_texts.erase(in.register_index);
        memory.edited.erase(in.register_index);
        if (memory.parse_cache && memory.parse_cache->index == in.register_index) memory.parse_cache.reset();
    }
    auto& text = memory.edit_texts[in.register_index];
    // Filled once, with the value current when a reading is first there; the user's text then stays.
    if (!words.empty() && words.size() <= 16 && !memory.edited.contains(in.register_index) && text.empty())
        text = value_edit_text(reg, mb_core::value::format_value(reg, words));
    auto& cache = memory.parse_cache;
    // The text is parsed again only when it or the register index has changed, not on each frame.
    if (!cache || cache->index != in.register_index || cache->text != text)
        cache = WriteEntryMemory::ParseCache{in.register_index, text, parse_write_value(reg, in.unit, text)};
    return cache->result;
}

// For -5 in one register the pieces read "raw -5 two's complement → 0xFFFB (65531)"; a positive
// value has neither note.
std::vector<RawPiece> raw_line(const ParsedWrite& parsed) {
    using L = RawPiece::Look;
    std::vector<RawPiece> out{{"raw ", L::Caption}, {std::to_string(parsed.raw), L::Value}};
    if (parsed.raw < 0) out.push_back({" two's complement", L::Note});
    out.push_back({" → ", L::Caption});
    std::string hex = "0x";
    // Four digits per word keep leading zeros, so the joined words can still be told apart: 1 and
    // 2 give 0x00010002.
    for (const auto w : parsed.words) hex += fmt::format("{:04X}", w);
    out.push_back({std::move(hex), L::Words});
    if (parsed.raw < 0 && !parsed.words.empty()) out.push_back({fmt::format(" ({})", parsed.words.front()), L::Note});
    return out;
}

void write_entry(Ui& ui, const mb_core::Register& reg, std::span<const std::uint16_t> words, const WriteEntryInput& in) {
    if (!in.profile || !in.memory) return;
    auto& memory = *in.memory;
    switch (write_section(reg, *in.profile)) {
        case WriteSection::None: return;
        case WriteSection::ReadOnlyInMap:
            // The click is left in the memory as a request. The file name is copied into it so
            // that the request does not depend on the input's lifetime.
            if (writes::read_only_notice(ui, fmt::format("Read-only in {}: set Access to rw to write", in.map_file)))
                memory.open_map_request = std::pair{std::string(in.map_file), in.register_index};
            return;
        case WriteSection::ReadOnlyConnection: writes::writes_hidden_notice(ui, in.profile->name); return;
        case WriteSection::Simulator:
            if (writes::simulator_notice(ui)) memory.open_simulator = true;
            return;
        case WriteSection::Entry: break;
    }
    const auto& c = ui.colours();
    // Copied: the field below may change the text, and with it the cached result.
    const auto parsed = entry_parse(reg, in, words);
    // The caption and all lines below the field use the result parsed before this frame's typing;
    // a changed text shows its own result on the next frame.
    const std::string caption = write_caption(reg, parsed);
    tessel_ui::widgets::section_header(ui, "Write", std::string_view(caption), false);
    auto& text = memory.edit_texts[in.register_index];
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        row.add_space(12);
        // Leaves 12 as the right margin and 44 for a unit: of 300 available, the field gets 244
        // with a unit and 288 without.
        const float width = std::max(40.0f, row.available_width() - 12 - (reg.unit.empty() ? 0 : 44));
        // A blank field has no valid parse either, but it is not marked as an error.
        const bool invalid = !parsed && !hvx_core::unicode::trim(text).empty();
        const auto field = tessel_ui::widgets::text_input(row, text, "new value", true, width, false, invalid);
        // The mark stops entry_parse from filling the field again; without it, a field the user
        // has emptied would get the current value back on the next frame.
        if (field.changed) memory.edited.insert(in.register_index);
        const bool enter = enter_pressed(row.ctx().keys());
        // Enter counts when the field had focus in the last frame and has given it up in this one,
        // so leaving the field by a click requests no write. This must run before `field_focused`
        // is updated on the next line, or the loss of focus could not be seen.
        if (memory.field_focused && !field.has_focus && enter && parsed && in.write_requested) *in.write_requested = true;
        memory.field_focused = field.has_focus;
        if (!reg.unit.empty()) {
            row.add_space(4);
            const auto g = row.fonts().layout(TextJob::simple(reg.unit, FontId::proportional(12), c.text_muted));
            const auto r = row.allocate(g->size, tessel_ui::Sense::Hover);
            row.painter().galley(r.rect.min, *g, c.text_muted);
        }
    });
    if (!parsed && !hvx_core::unicode::trim(text).empty()) {
        TextJob job;
        job.append(icons::alert_circle, 0, tessel_ui::TextFormat::simple(FontId{12, FontFamily::Icons}, c.bad));
        job.append(parsed.error(), 5, tessel_ui::TextFormat::simple(FontId::proportional(12), c.bad));
        paint_job(ui, std::move(job), 12);
    }
    if (parsed) {
        TextJob job;
        for (const auto& piece : raw_line(*parsed)) {
            using L = RawPiece::Look;
            // The figures are set in a monospaced font and the words around them in the
            // proportional one.
            const bool mono = piece.look == L::Value || piece.look == L::Words;
            const auto colour = piece.look == L::Value ? c.text
                                : piece.look == L::Words ? c.code_function
                                : piece.look == L::Note  ? c.text_muted
                                                         : c.text_secondary;
            job.append(piece.text, 0,
                       tessel_ui::TextFormat::simple(mono ? FontId{12, FontFamily::MonoMedium} : FontId::proportional(12), colour));
        }
        paint_job(ui, std::move(job), 12);
        paint_job(ui, writes::highlight_job(parsed->frame, c, 11.5f), 12);
    }
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        row.add_space(12);
        // The range needs both limits; with only one of them nothing is shown and the button moves
        // to the start of the row.
        if (reg.min && reg.max) {
            std::string range = fmt::format("range {} … {}", hvx_core::shortest_decimal::plain(*reg.min),
                                            hvx_core::shortest_decimal::plain(*reg.max));
            if (!reg.unit.empty()) range += " " + reg.unit;
            const auto g = row.fonts().layout(TextJob::simple(range, FontId::proportional(11), c.text_muted));
            const auto r = row.allocate(g->size, tessel_ui::Sense::Hover);
            row.painter().galley(r.rect.min, *g, c.text_muted);
        }
        tessel_ui::widgets::ButtonSpec spec;
        spec.icon = icons::send;
        spec.label = "Write…";
        spec.kind = tessel_ui::widgets::ButtonKind::Primary;
        spec.enabled = parsed.has_value();
        // `parsed` is tested here as well as in `enabled`, so the request is never raised without
        // a valid value, and a caller may pass no `write_requested`.
        if (tessel_ui::widgets::button(row, spec).clicked_or_activated() && parsed && in.write_requested) *in.write_requested = true;
    });
}

}  // namespace mb_ui::views::device

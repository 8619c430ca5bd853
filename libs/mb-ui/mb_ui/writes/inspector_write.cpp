/*
 * Draws the address and write parts of a bit's inspector and decides what a requested coil write
 * becomes. bit_write_section picks the case, and bit_inspector_body draws the matching notice or
 * control between the address table and the session's writes. Drawing sends nothing: clicks come
 * back through BitInspectorOutput. route_coil_write is a separate step that turns a chosen value
 * into an engine command or, on a live plant, into a confirmation dialog.
 */
#include <mb_ui/writes/inspector_write.hpp>

#include <mb_ui/writes/session_writes.hpp>
#include <mb_ui/writes/write_widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/field_frame.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mb_ui::writes {
namespace {

namespace icons = tessel_ui::icons;
using mb_core::RegisterKind;
using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::Ui;


// The inset card of a Write section: 12 points at the sides, 4 above, 10 below; content 10 and 8
// points in.
template <class Body>
void card(Ui& ui, Body&& body) {
    const auto& c = ui.colours();
    ui.add_space(4);
    const ImVec2 start = ui.cursor();
    const float width = ui.available_width();
    // Opened before the content and closed after it, because the background's height is known only
    // once the body has been laid out.
    tessel_ui::widgets::ShapeSlot slot(ui);
    float bottom = start.y;
    ui.horizontal(
        [&](Ui& row) {
            // 22 is the 12-point side margin plus the 10-point inset, and the body loses it on
            // both sides. With a width of 300 the frame is 276 wide and the body 256.
            row.add_space(22);
            row.vertical([&](Ui& column) {
                column.set_spacing({8, 8});
                column.add_space(8);
                body(column, std::max(0.0f, width - 44));
                bottom = column.min_rect().max.y;
            });
        },
        tessel_ui::CrossAlign::Start);
    // Covers the 8 points of frame below the content and the 10 points of gap beneath the card.
    ui.add_space(18);
    const tessel_ui::Rect frame({start.x + 12, start.y}, {start.x + width - 12, bottom + 8});
    const tessel_ui::Painter painter = ui.painter();
    slot.close([&] { painter.rect_filled(frame, 6, c.surface); });
}

// One notice row of a card: the glyph, then a paragraph whose first part is `lead`.
void notice_line(Ui& ui, float width, std::string_view glyph, std::string_view lead, FontId lead_font, std::string_view rest) {
    const auto& c = ui.colours();
    ui.horizontal(
        [&](Ui& row) {
            row.set_spacing({8, 0});
            glyph_box(row, glyph, 14, c.text_muted);
            tessel_ui::TextJob job;
            // 22 is the 14-point glyph plus the 8-point gap, so the text wraps within what is left
            // of the row.
            job.wrap.max_width = std::max(0.0f, width - 22);
            job.append(lead, 0, TextFormat::simple(lead_font, c.text));
            // Appended to the same job so that lead and rest wrap as one paragraph. No gap is
            // added between them, so callers begin `rest` with a space.
            if (!rest.empty()) job.append(rest, 0, TextFormat::simple(body_font, c.text_secondary));
            text_item(row, job, c.text);
        },
        tessel_ui::CrossAlign::Start);
}

bool badge(Ui& ui, std::string_view glyph, std::string_view label) {
    tessel_ui::widgets::ButtonSpec spec;
    spec.icon = glyph;
    spec.label = label;
    spec.small = true;
    return tessel_ui::widgets::button(ui, spec).clicked_or_activated();
}

}  // namespace

BitWriteSection bit_write_section(const mb_core::Register& reg, RegisterKind table, const mb_engine::ConnectionProfile& profile) {
    const bool simulator = profile.transport.is_simulator();
    const bool readable_only_kind = reg.kind == RegisterKind::Discrete || reg.kind == RegisterKind::Input;
    // Tested first: a coil or holding register that is not writable, on a real connection that
    // allows writes, gets the notice pointing to the map. Discrete and input registers are left
    // out, as are read-only connections and the simulator, and fall to None below.
    if (!reg.writable && !readable_only_kind && !profile.read_only && !simulator) return BitWriteSection::ReadOnlyRegister;
    // The table is tested apart from the register's own kind, so a writable register shown from
    // the discrete table still gets no write section.
    if (table == RegisterKind::Discrete || !reg.writable) return BitWriteSection::None;
    // Comes before the simulator test, so a simulator connection marked read-only shows the
    // hidden-writes notice.
    if (profile.read_only) return BitWriteSection::ReadOnlyConnection;
    if (simulator) return BitWriteSection::Simulator;
    return BitWriteSection::Write;
}

BitWriteSection word_write_section(const mb_core::Register& reg, const mb_engine::ConnectionProfile& profile) {
    // Passing the register's own kind as the table gives word registers the same order of tests.
    return bit_write_section(reg, reg.kind, profile);
}

std::array<std::string, 4> address_rows(std::uint16_t address, RegisterKind kind, unsigned count) {
    // A count of 0 is treated as 1, which also keeps the subtraction from underflowing. The end
    // stops at the last address: 65534 with a count of 4 gives 65537, cut to 65535.
    const std::uint16_t end = static_cast<std::uint16_t>(std::min<unsigned>(65535, unsigned{address} + std::max(count, 1u) - 1));
    auto one = [&](mb_core::Notation n) {
        std::string text = mb_core::format_address(address, kind, n);
        if (count > 1) text += "\u2013" + mb_core::format_address(end, kind, n);
        return text;
    };
    // The order must match the labels and hints in address_section, which also compares the row
    // number with the notation's enum value. The hexadecimal row shows the first address only,
    // even for a range.
    return {one(mb_core::Notation::ZeroBased), one(mb_core::Notation::OneBased), one(mb_core::Notation::Modicon),
            fmt::format("0x{:04X}", address)};
}

void address_section(Ui& ui, std::uint16_t address, RegisterKind kind, unsigned count, mb_core::Notation notation) {
    const auto& c = ui.colours();
    tessel_ui::widgets::section_header(ui, "Address", std::string_view("same register, four notations"), false);
    const float width = ui.available_width();
    // 88 is four rows of 22 points. The space is claimed before the visibility test, so a section
    // scrolled out of view still takes up its height and the layout below does not jump.
    const auto block = ui.allocate({width, 88}, tessel_ui::Sense::Hover);
    if (!block.visible) return;
    const auto values = address_rows(address, kind, count);
    static constexpr const char* labels[] = {"Protocol (0-based)", "1-based", "4xxxx", "Hex (wire)"};
    static constexpr const char* hints[] = {"wire", "manuals", "Modicon", "PDU"};
    const tessel_ui::Painter painter = ui.painter();
    // 3.3 is the sum of the column shares 1.3, 1 and 1: a width of 330 puts the column edges at 0,
    // 130, 230 and 330.
    const float unit_width = width / 3.3f;
    const float columns[] = {0, unit_width * 1.3f, unit_width * 2.3f, width};
    for (int row = 0; row < 4; ++row) {
        const float top = block.rect.min.y + 22.0f * static_cast<float>(row);
        const tessel_ui::Rect line({block.rect.min.x, top}, {block.rect.max.x, top + 22});
        if (row == static_cast<int>(notation)) painter.rect_filled(line, 0, c.selection_soft);
        // Rounding and adding half a point centres the one-point line on a pixel row at a scale of
        // 1: a top of 100.3 draws at 100.5.
        painter.hline(line.min.x, line.max.x, std::round(top) + 0.5f, {1, c.divider});
        const std::string_view texts[] = {labels[row], values[static_cast<std::size_t>(row)], hints[row]};
        const FontId fonts[] = {body_font, FontId::monospace(12), FontId::monospace(12)};
        const tessel_ui::Colour colours[] = {c.text_secondary, c.text, c.text_muted};
        for (int col = 0; col < 3; ++col) {
            tessel_ui::TextJob job = tessel_ui::TextJob::simple(texts[col], fonts[col], colours[col]);
            // Takes off 10 points on either side of the cell. Together with the limit of one row,
            // this keeps long text out of the next column and the line below.
            job.wrap.max_width = std::max(0.0f, columns[col + 1] - columns[col] - 20);
            job.wrap.max_rows = 1;
            const auto galley = ui.fonts().layout(job);
            painter.galley({line.min.x + columns[col] + 10, line.centre().y - galley->size.y / 2}, *galley, colours[col]);
        }
    }
}

// Returns true only when the button was used in this frame. The caller decides what opening the
// map means.
bool read_only_notice(Ui& ui, std::string_view message) {
    tessel_ui::widgets::section_header(ui, "Write", std::nullopt, false);
    bool clicked = false;
    card(ui, [&](Ui& inner, float width) {
        notice_line(inner, width, icons::lock, message, body_font, "");
        clicked = badge(inner, icons::file_json, "Open in map");
    });
    return clicked;
}

// Has no button and so nothing to return; the text itself says where the setting is.
void writes_hidden_notice(Ui& ui, std::string_view connection_name) {
    tessel_ui::widgets::section_header(ui, "Write", std::nullopt, false);
    card(ui, [&](Ui& inner, float width) {
        notice_line(inner, width, icons::eye, fmt::format("{} is read-only.", connection_name), tessel_ui::theme::medium(12),
                    " Every write is hidden for this connection. Change it under Edit connection \u203a Safety.");
    });
}

bool simulator_notice(Ui& ui) {
    tessel_ui::widgets::section_header(ui, "Write", std::nullopt, false);
    bool clicked = false;
    card(ui, [&](Ui& inner, float width) {
        notice_line(inner, width, icons::flask_conical, "Edit values in the Simulator tab.", tessel_ui::theme::medium(12),
                    " This device shows what the simulator serves; there is no master link to write through.");
        clicked = badge(inner, icons::flask_conical, "Open Simulator");
    });
    return clicked;
}

void coil_value_chooser(Ui& ui, bool on, bool write_in_flight, std::optional<bool>& requested) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({10, 0});
        std::vector<tessel_ui::widgets::seg::Segment<bool>> options(2);
        options[0].label = "OFF";
        options[0].value = false;
        options[1].label = "ON";
        options[1].value = true;
        // The widget edits this copy, so a difference from `on` means a new choice. The copy
        // starts from `on` again in the next frame, so the chips follow the value passed in and
        // not the last click.
        bool shown = on;
        const Ui track = row.horizontal([&](Ui& chips) { tessel_ui::widgets::seg::show<bool>(chips, options, shown); });
        tessel_ui::Response where;
        where.rect = track.min_rect();
        row.ctx().record("coil-value-chooser", where);  // for tests: the chips have no text ids
        // A choice made while a write is in flight is dropped, not queued. `requested` is
        // otherwise left untouched, so the caller must pass it in empty to tell a new choice from
        // an old one.
        if (shown != on && !write_in_flight) requested = shown;
        line(row, "FC05 · FF00 = ON, 0000 = OFF", FontId::monospace(11), row.colours().text_muted);
    });
}

void write_status_row(Ui& ui, bool finished, bool failed, std::string_view text) {
    const auto& c = ui.colours();
    // `failed` counts only once the write has finished; until then the row has no icon and uses
    // the link colour.
    if (!finished) status_row(ui, std::nullopt, c.link, text, c.text);
    else status_row(ui, failed ? icons::x_circle : icons::check_circle_2, failed ? c.bad : c.good, text, failed ? c.bad : c.text);
}

void read_with_foot(Ui& ui, std::uint8_t read_function, std::string_view text) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({12, 0});
        line(row, fmt::format("Read with FC{:02}", read_function), FontId::proportional(11), row.colours().text_muted);
        line(row, text, FontId::proportional(11), row.colours().text_muted);
    });
}

void bit_inspector_body(Ui& ui, const BitInspectorInput& in, BitInspectorOutput& out) {
    const auto& c = ui.colours();
    // The register, profile and write log pointers are used without a null test, so the caller
    // must set all three.
    const mb_core::Register& reg = *in.reg;
    ui.set_spacing({0, 0});
    ui.add_space(4);
    address_section(ui, reg.address, reg.kind, 1, in.notation);
    tessel_ui::widgets::section_header(ui, "Read with", std::nullopt, false);
    // The function follows the table being shown, while the address rows above follow the
    // register's own kind.
    const std::uint8_t fc = mb_core::read_function(in.table);
    ui.horizontal([&](Ui& row) {
        row.set_spacing({12, 0});
        row.add_space(12);
        line(row, "function", body_font, c.text_secondary);
        line(row, fmt::format("FC{:02} {}, packed 8 per byte, LSB first", fc, in.table == RegisterKind::Coil ? "Read coils" : "Read discrete inputs"),
             body_font, c.text);
    });
    const auto& profile = *in.profile;
    switch (bit_write_section(reg, in.table, profile)) {
    case BitWriteSection::ReadOnlyRegister:
        if (read_only_notice(ui, fmt::format("Read-only in {}: set Access to rw to write", in.map_name)))
            out.open_in_map = std::pair(std::string(in.map_name), in.register_index);
        break;
    case BitWriteSection::None: break;
    case BitWriteSection::ReadOnlyConnection: writes_hidden_notice(ui, profile.name); break;
    case BitWriteSection::Simulator:
        if (simulator_notice(ui)) out.open_simulator = true;
        break;
    case BitWriteSection::Write:
        tessel_ui::widgets::section_header(ui, "Write", std::nullopt, false);
        ui.add_space(4);
        ui.horizontal(
            [&](Ui& row) {
                row.add_space(12);
                row.vertical([&](Ui& column) {
                    column.set_spacing({0, 8});
                    coil_value_chooser(column, in.on, in.write_in_flight, out.requested);
                    if (in.status) write_status_row(column, in.status->finished, in.status->failed, in.status->text);
                });
            },
            tessel_ui::CrossAlign::Start);
        ui.add_space(10);
        break;
    }
    // Drawn after the switch, so earlier writes to this address are listed even where no write
    // control is shown.
    session_writes(ui, *in.writes, in.unit, reg.address, in.now_us);
    ui.add_space(16);
}

std::variant<mb_engine::engine::Command, WriteConfirm> route_coil_write(const mb_engine::ConnectionProfile& profile,
                                                                        std::uint8_t unit, std::size_t register_index,
                                                                        bool on, std::uint64_t& write_seq) {
    // A live plant gets the dialog in place of a command. This path draws no id, so write_seq
    // moves only when a command is really made.
    if (profile.live_plant) {
        WriteConfirm dialog;
        dialog.connection = profile.id;
        dialog.unit = unit;
        dialog.register_index = register_index;
        dialog.value_text = on ? "1" : "0";
        return dialog;
    }
    const std::uint64_t id = ++write_seq;
    // The command carries the value as one word, 1 or 0, and not the FF00 named in the chooser's
    // caption.
    return mb_engine::engine::Command{mb_engine::engine::Command::Write{unit, register_index, id, profile.id,
                                                                        {static_cast<std::uint16_t>(on ? 1 : 0)}}};
}

}  // namespace mb_ui::writes

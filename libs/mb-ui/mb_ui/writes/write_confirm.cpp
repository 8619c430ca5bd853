// The write confirmation: before anything is sent it shows where the value goes and what goes on
// the wire (device, the address in three forms, current and new value, raw words, the RTU frame,
// the read-back plan); on a live plant it asks for the register's name; after sending, the progress
// and the verdict of the read-back. It raises requests; the host (write_dialog.cpp) acts on them.
#include <mb_ui/writes/frame_bytes.hpp>
#include <mb_ui/writes/live_plant.hpp>
#include <mb_ui/writes/write_dialog.hpp>
#include <mb_ui/writes/write_widgets.hpp>

#include <mb_core/value.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/modal.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <fmt/format.h>

namespace mb_ui::writes {
namespace {

namespace icons = tessel_ui::icons;
namespace theme = tessel_ui::theme;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr float label_width = 84;
constexpr float row_height = 20;
const FontId mono_font = FontId::monospace(12);

// A colour text that does not parse gives the muted text colour, so the dot is still drawn.
Colour dot_colour(std::string_view text, const theme::Colours& c) {
    const auto rgba = parse_colour(text);
    return rgba ? Colour::from_unmultiplied(rgba->r, rgba->g, rgba->b, rgba->a) : c.text_muted;
}

// One row of the detail grid: the label cell, 6 points, then what `value` draws.
template <class Value>
void grid_row(Ui& ui, std::string_view label, Value&& value) {
    ui.horizontal(
        [&](Ui& row) {
            row.set_spacing({6, 0});
            row.horizontal([&](Ui& cell) {
                // The label cell has a fixed size whatever its text, which lines the values up in
                // one column down the grid. The text is painted into the cell instead of being
                // laid out as an item of its own.
                const auto r = cell.allocate({label_width, row_height}, tessel_ui::Sense::Hover);
                const auto galley = cell.fonts().layout(TextJob::simple(label, body_font, cell.colours().text_secondary));
                // Centres the text by hand: a label 14 points high starts 3 points below the top
                // of the 20-point cell.
                cell.painter().galley({r.rect.min.x, r.rect.centre().y - galley->size.y / 2}, *galley, cell.colours().text_secondary);
            });
            row.horizontal([&](Ui& v) {
                v.set_spacing({0, 0});
                value(v);
            });
        },
        tessel_ui::CrossAlign::Centre);
}

// What the body asks of the host.
struct BodyOut {
    // Filled while the parts draw and acted on after the modal is done, so a click in the footer
    // does not change the dialog in the middle of a frame.
    WriteRequests requests;
};

// The rows follow the write from target to wire. Everything that depends on a valid typed value
// hangs on `v.parsed`: with it the Raw and Frame rows show what would go out, without it the Raw
// row carries the parse error and the Frame row is left out.
void detail_grid(Ui& ui, const WriteConfirm& d, const WriteView& v, mb_core::Notation notation) {
    const theme::Colours& c = ui.colours();
    grid_row(ui, "Device", [&](Ui& row) {
        row.set_spacing({6, 0});
        const auto dot = row.allocate({8, 8}, tessel_ui::Sense::Hover);
        row.painter().rect_filled(dot.rect, 2, dot_colour(v.connection_colour, c));
        line(row, fmt::format("{} · unit {} · {}", v.connection_name, d.unit, v.map_label), body_font, c.text);
    });
    grid_row(ui, "Register", [&](Ui& row) {
        TextJob job;
        job.append(mb_core::format_address(v.reg.address, v.reg.kind, notation), 0, TextFormat::simple(mono_font, c.text));
        // The protocol address and the reference are added whatever notation the connection uses,
        // so the target can be checked against a device manual written in another notation.
        job.append(fmt::format(" (protocol {}, {})", v.reg.address, modicon_reference(v.reg.address, v.reg.kind)), 0,
                   TextFormat::simple(mono_font, c.text_muted));
        text_item(row, job, c.text);
    });
    grid_row(ui, "Value", [&](Ui& row) {
        const Colour value_colour = c.code_number;
        TextJob job;
        // No current words means there is no reading to show, and a dash stands in for the old
        // value; formatting is not attempted on an empty list.
        job.append(v.current_words.empty() ? std::string("\u2014") : words_value_text(v.reg, v.current_words), 0,
                   TextFormat::simple(mono_font, value_colour));
        job.append(" \u2192 ", 0, TextFormat::simple(body_font, c.text_secondary));
        // The value of the words about to go out, as the register shows it: what is approved is
        // what the device will hold (the typed number may round, or not fit a float32 exactly).
        job.append(v.parsed ? mb_core::value::format_value(v.reg, v.parsed->words).text : d.value_text, 0,
                   TextFormat::simple(theme::mono_medium(12), value_colour));
        if (!v.reg.unit.empty()) job.append(" " + v.reg.unit, 0, TextFormat::simple(body_font, c.text_secondary));
        text_item(row, job, c.text);
    });
    if (v.parsed) {
        grid_row(ui, "Raw", [&](Ui& row) {
            TextJob job;
            job.append(fmt::format("{} \u2192 {}", v.parsed->raw, hex_words(v.parsed->words, "")), 0, TextFormat::simple(mono_font, c.text));
            // A negative raw value shows its unsigned word too: for a one-word register, -2 goes
            // out as 0xFFFE and the note says 65534. The empty test has to come first because
            // front() on an empty list is undefined.
            if (!v.parsed->words.empty() && v.parsed->raw < 0)
                job.append(fmt::format(" (two's complement, {})", v.parsed->words.front()), 0, TextFormat::simple(mono_font, c.text_muted));
            text_item(row, job, c.text);
        });
        grid_row(ui, "Frame", [&](Ui& row) { text_item(row, highlight_job(v.parsed->frame, c, 12), c.text_secondary); });
    } else {
        grid_row(ui, "Raw", [&](Ui& row) { line(row, v.parsed.error(), body_font, c.bad); });
    }
    grid_row(ui, "Then", [&](Ui& row) {
        const std::string then = v.reads_back ? fmt::format("Read back with FC{:02} and compare", read_function_of(v.reg.kind))
                                                  : std::string("No read back (off for this connection)");
        line(row, then, body_font, c.text);
    });
}

// Needs both `read_back` and `parsed` to be present, since it dereferences them unchecked; the
// status box tests both before calling.
void read_back_line(Ui& ui, const WriteView& v) {
    const theme::Colours& c = ui.colours();
    const auto& back = *v.state.read_back;
    // The comparison gets the words sent and the words read, not their formatted texts, so the
    // verdict does not depend on how the value is rounded for display. A mismatch is drawn as a
    // warning and not as a failure, because the unit did echo the request.
    const bool matches = words_match(v.parsed->words, back);
    std::string value = words_value_text(v.reg, back);
    if (!v.reg.unit.empty()) value += " " + v.reg.unit;
    const std::string text = fmt::format("Read back {} = {} · {}", hex_words(back, " "), value, verdict_text(v.reg, matches));
    status_row(ui, matches ? icons::check_circle_2 : icons::alert_triangle, matches ? c.good : c.warn, text, matches ? c.text : c.warn);
}

void status_box(Ui& ui, const WriteConfirm& d, const WriteView& v, BodyOut& out) {
    const theme::Colours& c = ui.colours();
    const ImVec2 start = ui.cursor();
    const float width = ui.available_width();
    // Reserves the background's place in the drawing order before any content is drawn; it is
    // filled at the end, when the height is known.
    tessel_ui::widgets::ShapeSlot slot(ui);
    tessel_ui::Rect used;
    ui.horizontal(
        [&](Ui& frame) {
            frame.add_space(10);
            frame.vertical([&](Ui& box) {
                box.set_spacing({8, 6});
                box.add_space(10);
                using K = WriteState::Kind;
                // No state yet counts as sending as well: this box is drawn only while
                // `pending_write` is set, so a missing state means that no outcome has arrived. A
                // lost link suppresses the spinner, and the connect row below takes its place.
                if ((v.state.kind == K::None || v.state.kind == K::Pending) && !v.link_lost) {
                    status_row(box, std::nullopt, c.link,
                               fmt::format("Sending FC{:02} to unit {}\u2026", v.parsed ? v.parsed->function : 6, d.unit), c.text);
                } else if (v.state.kind == K::Written) {
                    status_row(box, icons::check_circle_2, c.good, fmt::format("Unit {} echoed the request · {} ms", d.unit, v.state.ms), c.text);
                    // Without the parsed value there are no sent words to compare with, so the
                    // read-back line is then left out and the echo line stands alone.
                    if (v.state.read_back && v.parsed) read_back_line(box, v);
                } else if (v.state.kind == K::Failed) {
                    status_row(box, icons::x_circle, c.bad, fmt::format("Write failed: {}", v.state.error), c.bad);
                }
                // Separate from the chain above on purpose of layout: a written or failed outcome
                // stays visible, and the connect row is added beneath it.
                if (v.link_lost) {
                    box.horizontal([&](Ui& row) {
                        row.set_spacing({8, 0});
                        glyph_box(row, icons::unplug, 14, c.warn);
                        line(row, "Not connected: connect first", body_font, c.text);
                        tessel_ui::widgets::ButtonSpec connect;
                        connect.label = "Connect";
                        connect.icon = icons::plug;
                        connect.kind = tessel_ui::widgets::ButtonKind::Primary;
                        connect.small = true;
                        if (tessel_ui::widgets::button(row, connect).clicked_or_activated()) out.requests.connect = true;
                    });
                }
                box.add_space(4);
                used = box.min_rect();
            });
        },
        tessel_ui::CrossAlign::Start);
    // The 4 points of space at the end of the box and the 6 added here equal the 10 left free at
    // the top.
    const tessel_ui::Rect frame({start.x, start.y}, {start.x + width, used.max.y + 6});
    const tessel_ui::Painter painter = ui.painter();
    slot.close([&] { painter.rect_filled(frame, 6, c.surface); });
}

void body(Ui& ui, WriteConfirm& d, const WriteView& v, mb_core::Notation notation, BodyOut& out) {
    const theme::Colours& c = ui.colours();
    ui.set_spacing({6, 6});
    detail_grid(ui, d, v, notation);
    // Once a write is pending, the status box replaces both the refusal and the live-plant field,
    // so the confirmation text can no longer be edited here while the write is under way.
    if (d.pending_write) {
        status_box(ui, d, v, out);
    } else {
        if (v.refusal) status_row(ui, icons::x_circle, c.bad, fmt::format("Not sent: {}", *v.refusal), c.bad);
        if (v.live_plant) {
            // The host decides with the same rule. The field is asked to take the keyboard until it
            // has it once (a frame laid out again drops the first request), then never again.
            const auto box = confirm_live_plant(ui, v.connection_name, v.connection_colour, v.reg.name, d.confirm_text, !d.focused);
            if (box.field.has_focus) d.focused = true;
        }
    }
}

void footer(Ui& row, const WriteConfirm& d, const WriteView& v, BodyOut& out) {
    namespace w = tessel_ui::widgets;
    // After the outcome the footer offers Done alone, so the same dialog has no button left that
    // could send the value a second time.
    if (v.finished) {
        w::ButtonSpec done;
        done.label = "Done";
        done.kind = w::ButtonKind::Primary;
        if (w::button(row, done).clicked_or_activated()) out.requests.close = true;
        return;
    }
    const std::string label = "Write " + v.reg.name;
    w::ButtonSpec write;
    write.label = label;
    write.icon = icons::send;
    write.kind = v.live_plant ? w::ButtonKind::Danger : w::ButtonKind::Primary;
    // The button is off while the view is not sendable and also while a write is pending, which
    // stops a second click from requesting another send.
    write.enabled = v.sendable() && !d.pending_write;
    // `enabled` is tested again here so that the request does not depend on how the widget reports
    // a click or key activation on a disabled button.
    if (w::button(row, write).clicked_or_activated() && write.enabled) out.requests.send = true;
    w::ButtonSpec cancel;
    cancel.label = "Cancel";
    cancel.kind = w::ButtonKind::Quiet;
    if (w::button(row, cancel).clicked_or_activated()) out.requests.close = true;
}

}  // namespace

// Draws one frame of the dialog and returns whether it stays open. Without a view there is nothing
// to draw: the modal is forgotten under its id and the result is false.
bool show_write_dialog(tessel_ui::Context& ctx, WriteEnv& env, WriteConfirm& d, const std::optional<WriteView>& view) {
    tessel_ui::widgets::ModalSpec spec{"mb-write", 560};
    if (!view) {
        tessel_ui::widgets::forget_modal(ctx, spec.id);
        return false;
    }
    const theme::Colours& c = ctx.colours();
    BodyOut out;
    tessel_ui::widgets::ModalParts parts;
    parts.title = [&](Ui& row) {
        row.set_spacing({8, 0});
        glyph_box(row, icons::send, 16, view->live_plant ? c.bad : c.link);
        TextJob title;
        title.append("Write ", 0, TextFormat::simple(theme::semibold(15), c.text));
        title.append(view->reg.name, 0, TextFormat::simple(theme::mono_medium(14), c.text));
        title.append(fmt::format(" on unit {}?", d.unit), 0, TextFormat::simple(theme::semibold(15), c.text));
        text_item(row, title, c.text);
    };
    // The parts capture the locals and `d` by reference, which is sound because show_modal is
    // called with them before this function returns.
    parts.body = [&](Ui& ui) { body(ui, d, *view, env.notation, out); };
    parts.footer = [&](Ui& row) { footer(row, d, *view, out); };
    const bool close = tessel_ui::widgets::show_modal(ctx, spec, parts);
    // The modal's own wish to close joins the one from the Done and Cancel buttons, so the host
    // handles a single close request.
    out.requests.close = out.requests.close || close;
    // The Enter that opened the dialog from a view must not also send the write.
    const bool enter = ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::Enter) ||
                       ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::KeypadEnter);
    // Must be read before `drawn` is set on the next line. On the first frame `drawn` is still
    // false, so a pressed Enter is consumed above but raises no request; from the second frame on
    // it counts.
    out.requests.enter = enter && d.drawn;
    d.drawn = true;
    // Runs after the parts have drawn, so the body has already put this frame's typing into
    // `confirm_text` when the requests are judged.
    const bool open = apply_write_requests(d, *view, out.requests, env);
    if (!open) tessel_ui::widgets::forget_modal(ctx, spec.id);
    return open;
}

}  // namespace mb_ui::writes

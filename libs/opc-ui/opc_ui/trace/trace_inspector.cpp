/*
 * Draws the panel for one selected trace message and turns the clicks on it into view changes or
 * queued actions. Drawing and acting are kept apart: show and foot read the prepared facts and
 * decoded message and only write to InspectorAnswers, and apply_inspector_answers then looks the
 * selection up in the store and carries the answers out. The drawing code sets an answer on a
 * click and never clears one, so each frame needs a fresh InspectorAnswers or an old click would
 * be applied again.
 */
#include <opc_ui/trace/trace_inspector.hpp>

#include <opc_ui/trace/inspector_rows.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/desktop.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace opc_ui::trace {
namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;
namespace hexview = tessel_ui::widgets::hexview;
namespace icons = tessel_ui::icons;

constexpr float pair_height = 34;
constexpr float bytes_bar_height = 30;

constexpr std::string_view redacted_note =
    "Password redacted. The server asked for it unencrypted inside the channel, so the engine replaced its bytes with * "
    "before they were stored; offsets and sizes are the real ones, and the session was sent the real password.";
constexpr std::string_view aborted_note = "The sender aborted this message: its last chunk is an abort, and the body is an Error.";

widgets::ButtonSpec quiet_badge(std::string_view icon, std::string_view label) {
    widgets::ButtonSpec look;
    look.icon = icon;
    look.label = label;
    look.kind = widgets::ButtonKind::Quiet;
    return look;
}

// A full-width band with a hairline along one edge; `body` draws a row centred in it.
template <class Body>
void band(Ui& ui, float height, bool line_on_top, float left, float right, Body&& body) {
    const auto& c = ui.colours();
    // The band spans the whole panel width from the cursor down; left and right inset only the
    // content, so the hairline still runs from edge to edge.
    const Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + height}};
    const tessel_ui::Painter p = ui.painter();
    // Half a unit inside the edge keeps the line within the band: for a band from y 100 to 134 it
    // lies at 100.5 on top or 133.5 at the bottom, before it is snapped to a pixel centre.
    const float y = line_on_top ? area.min.y + 0.5f : area.max.y - 0.5f;
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(y), tessel_ui::Stroke{1, c.divider});
    ui.child(Rect{{area.min.x + left, area.min.y}, {area.max.x - right, area.max.y}}, [&](Ui& inner) {
        inner.horizontal([&](Ui& row) { body(row); }, tessel_ui::CrossAlign::Centre);
    });
    // Moves on by exactly the band's height, whatever the body drew, so the next section starts
    // right below it.
    ui.advance({area.width(), height});
}

// Takes the text's own width but the full height given, and centres the text in it, so texts of
// different sizes share one centre line. The top edge is rounded: a text 15 high in a row from 100
// to 134 would start at 109.5 and is drawn at 110.
void text_item(Ui& row, std::string_view text, float size, tessel_ui::Colour colour, float height) {
    const auto g = row.fonts().layout(TextJob::simple(text, FontId::proportional(size), colour));
    const tessel_ui::Response r = row.allocate({g->size.x, height}, tessel_ui::Sense::Hover);
    if (r.visible) row.painter().galley({r.rect.min.x, std::round(r.rect.centre().y - g->size.y / 2)}, *g, colour);
}

// The label names the partner, not the message shown: "Request" means that this message is the
// response, so the arrow points back to the left. The test is on the exact text, so a reworded
// PairFact label would turn the strip's sentence and arrow around.
void pairing_strip(Ui& ui, const PairFact& pair, InspectorAnswers& answers) {
    const auto& c = ui.colours();
    const bool answers_request = pair.label == "Request";
    band(ui, pair_height, false, 12, 10, [&](Ui& row) {
        row.set_spacing({8, 0});
        text_item(row, answers_request ? "answers the request" : "is answered by the response", 12, c.text_secondary, pair_height);
        const auto badge = quiet_badge(answers_request ? icons::arrow_left : icons::arrow_right, pair.label);
        if (widgets::button(row, badge).clicked_or_activated()) answers.partner_clicked = true;
    });
}

void detail_rows(Ui& ui, const MessageFacts& facts) {
    const auto& c = ui.colours();
    detail_row(ui, "Time", facts.answered ? fmt::format("{} · {}", facts.time, *facts.answered) : facts.time, true, c);
    detail_row(ui, "Channel", facts.channel, true, c);
    detail_row(ui, "Size", facts.size, true, c);
    if (facts.keep_alive_note) detail_row(ui, "Keep-alive", *facts.keep_alive_note, false, c);
}

// Each note has its own condition, so one message can show several of them, with the abort and the
// decoding error last.
void notes(Ui& ui, const MessageFacts& facts, const DecodedMessage& decoded) {
    const auto& c = ui.colours();
    if (facts.security_note) note_line(ui, icons::lock, *facts.security_note, false, c);
    if (facts.redacted) note_line(ui, icons::lock, redacted_note, false, c);
    if (facts.aborted) note_line(ui, icons::alert_triangle, aborted_note, true, c);
    if (decoded.error) note_line(ui, icons::alert_triangle, fmt::format("Decoding stopped: {}", *decoded.error), true, c);
}

void bytes_bar(Ui& ui, std::size_t count, InspectorAnswers& answers) {
    const auto& c = ui.colours();
    band(ui, bytes_bar_height, true, 12, 10, [&](Ui& row) {
        row.set_spacing({6, 0});
        text_item(row, "Bytes", 11, c.text_secondary, bytes_bar_height);
        text_item(row, fmt::format("{}", count), 11, c.text_muted, bytes_bar_height);
        row.right_to_left([&](Ui& end) {
            if (widgets::button(end, quiet_badge(icons::copy, "Copy hex")).clicked_or_activated()) answers.copy_hex = true;
        });
    });
}

}  // namespace

// Up to two fields give the minimum of 78 (24 * 2 + 30), nine give 246, and ten would need 270 but
// are held at 252.
float fields_height(std::size_t fields) { return std::clamp(24 * float(fields) + 30, 78.0f, 252.0f); }

// Adding 15 before the integer division counts a started line as a full one: 17 bytes make 2 lines
// and 48 px. 160 bytes give 208, 161 would give 228 and are held at 212, and an empty message
// leaves just the 8 px.
float hex_height(std::size_t bytes) { return std::min(float((bytes + 15) / 16) * 20 + 8, 212.0f); }

void show(Ui& ui, const TraceInspector& in, InspectorAnswers& answers) {
    // Without default spacing, the gaps between the sections are just those added here by hand.
    ui.set_spacing({0, 0});
    ui.add_space(4);
    if (in.facts.pair) pairing_strip(ui, *in.facts.pair, answers);
    detail_rows(ui, in.facts);
    notes(ui, in.facts, in.decoded);

    widgets::section_header(ui, "Fields", "click a row to find its bytes", false);
    // The field list is handed a pointer to this adapter, so it has to live until the list has
    // been drawn.
    const DecodedFields source(in.decoded.fields);
    const float list_height = fields_height(in.decoded.fields.size());
    const Rect list_area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + list_height}};
    ui.child(list_area, [&](Ui& area) {
        hexview::FieldList list;
        // Salted per message, so that state kept under the id does not carry over to the next
        // message; the hex view uses the same salt under another name to keep the two ids apart.
        list.id = tessel_ui::Id::global("trace-fields").with(in.salt.value());
        list.bytes = in.decoded.bytes;
        list.fields = &source;
        list.selected = in.selected_field;
        list.max_height = list_height;
        if (const auto clicked = hexview::field_list(area, list).clicked) answers.clicked_field = clicked;
    });
    ui.advance({list_area.width(), list_height});

    ui.add_space(6);
    bytes_bar(ui, in.decoded.bytes.size(), answers);
    byte_legend(ui, ui.colours());
    hexview::HexView hex;
    hex.id = tessel_ui::Id::global("trace-hex").with(in.salt.value());
    hex.bytes = in.decoded.bytes;
    const auto classes = byte_classes(byte_kinds(in.decoded.bytes.size(), in.decoded.fields));
    // Only a view of the local classes, which must therefore stay alive until the hex view is
    // drawn below.
    hex.classes = std::span<const std::uint8_t>(classes);
    // A range without bytes, such as 40 to 40, sets no selection.
    if (in.facts.highlight && in.facts.highlight->end > in.facts.highlight->start)
        hex.selection = hexview::ByteRange{std::size_t(in.facts.highlight->start), std::size_t(in.facts.highlight->end)};
    hex.scroll_to_selection = in.facts.hex_scroll;
    hex.max_height = hex_height(in.decoded.bytes.size());
    hexview::show(ui, hex);
    ui.add_space(16);
}

void foot(Ui& ui, InspectorAnswers& answers) {
    const auto& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({12, 0});
        text_item(row, "OPC UA Binary · Part 6", 11, c.text_muted, 16);
        // Laid out before the space is taken, because the clickable area is exactly as wide as the
        // text.
        const auto g = row.fonts().layout(TextJob::simple("Open in Decoder ›", FontId::proportional(11), c.text_secondary));
        const tessel_ui::Response r = row.allocate({g->size.x, 16}, tessel_ui::Sense::Click, "open-in-decoder");
        if (r.visible) row.painter().galley({r.rect.min.x, std::round(r.rect.centre().y - g->size.y / 2)}, *g, c.text_secondary);
        if (r.hovered) tessel_ui::show_hand_pointer();
        if (r.clicked) answers.open_in_decoder = true;
    });
}

void apply_inspector_answers(TraceStore& store, TraceViewState& view, const InspectorAnswers& answers,
                             std::vector<action::UiAction>& actions) {
    // The answers go to the selection as it is now; with nothing selected, or a message the store
    // has since dropped, they are discarded.
    const TraceMessage* row = view.selected ? message_of(store, *view.selected) : nullptr;
    if (row == nullptr) return;
    // The hex text is built only when asked for, and once even if both the copy and the decoder
    // want it.
    if (answers.copy_hex || answers.open_in_decoder) {
        // The copies leave the session's token out, as the inspector shows it.
        const DecodeCache& cache = decoded_message(store, row->index);
        const std::string hex = views::hex_pairs(cache.message ? cache.message->bytes : row->bytes);
        if (answers.copy_hex) actions.emplace_back(action::CopyText{"Hex", hex});
        if (answers.open_in_decoder) actions.emplace_back(action::DecodePastedChunks{hex});
    }
    if (answers.clicked_field) {
        view.selected_field = answers.clicked_field;
        // Asks for a single scroll to the field's bytes; building the facts takes the flag, so the
        // user can scroll away afterwards.
        view.hex_scroll = true;
    }
    // Another message selected: a field highlight never outlives its message.
    if (const auto paired = partner(*row); answers.partner_clicked && paired) {
        // This comes after the field click, so when both arrive together the partner wins and the
        // field index, which counts in the old message's fields, is dropped.
        view.selected = paired;
        view.selected_field.reset();
        view.scroll_to = paired;
    }
}

}  // namespace opc_ui::trace

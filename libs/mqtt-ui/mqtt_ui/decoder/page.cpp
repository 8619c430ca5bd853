/*
 * Draws the decoder page for one frame: it reuses or redoes the breakdown, writes the verdict and
 * notices, then draws the hex card and the field list from one shared Sheet. The two halves meet
 * in PageState::selected, an index into the breakdown's fields that a click in either half changes
 * and both read. The breakdown has to be brought up to date first, because the sheet, the index
 * and the layout all depend on its fields.
 */
#include <mqtt_ui/decoder/page.hpp>

#include <mqtt_ui/decoder/layout.hpp>

#include <mqtt_ui/packets/inspector_text.hpp>
#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/packets/inspector.hpp>
#include <mqtt_ui/views/notice_banner.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::decoder {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace hexview = tessel_ui::widgets::hexview;
namespace icons = tessel_ui::icons;

// Decodes only when the bytes or the decoder differ from the last call, so an unchanged frame
// costs one comparison of the bytes. The returned reference points into the state and holds until
// the next call that decodes.
const Breakdown& refresh(PageState& state, std::span<const std::uint8_t> bytes, std::string_view decoder_id) {
    if (!state.breakdown || state.decoder != decoder_id || !std::ranges::equal(state.bytes, bytes)) {
        state.bytes.assign(bytes.begin(), bytes.end());
        state.decoder = std::string(decoder_id);
        state.breakdown = decode(bytes, decoder_id);
        // The old index would name an unrelated field of the new breakdown.
        state.selected.reset();
    }
    return *state.breakdown;
}

// The verdict line: the title or where decoding stopped, the notes, and the input's length.
void verdict(Ui& ui, const Breakdown& b, std::size_t length) {
    const auto& c = ui.colours();
    const FontId font = FontId::proportional(12);
    TextJob job = b.ok ? TextJob::single(b.title, TextFormat::simple(font, c.good))
                       : TextJob::single(fmt::format("Stopped at byte {}", b.error_at.value_or(0)), TextFormat::simple(font, c.bad));
    for (const DecodeNote& n : b.notes) {
        job.append("  \u00b7  ", 0, TextFormat::simple(font, c.text_muted));
        job.append(n.text, 0, TextFormat::simple(font, n.warning ? c.warn : c.text_secondary));
    }
    job.append(fmt::format("  \u00b7  {} bytes", length), 0, TextFormat::simple(font, c.text_muted));
    ui.add_space(4);
    views::paragraph(ui, std::move(job));
}

// Offset, type and value of the chosen field.
void field_details(Ui& ui, const mqtt_core::WireField& f) {
    const auto& c = ui.colours();
    const FontId mono = FontId::monospace(12);
    tessel_ui::widgets::section_header(ui, f.name, std::nullopt, false);
    // The end is exclusive but the row shows the last byte: start 2 and end 4 give 2–3. An empty
    // field at 4 shows 4–4, and one at 0 does not wrap below zero.
    const std::size_t last = f.end > f.start ? f.end - 1 : f.start;
    views::field_row(ui, "Offset", TextJob::single(fmt::format("{}\u2013{}", f.start, last), TextFormat::simple(mono, c.text)), 150);
    views::field_row(ui, "Type", TextJob::single(f.encoding, TextFormat::simple(mono, c.text)), 150);
    views::field_row(ui, "Value", TextJob::single(f.value, TextFormat::simple(mono, c.text)), 150);
}


// What both halves of the page draw from, for one frame.
struct Sheet {
    tessel_ui::Id id;  // the hex view's and the field list's, which links the two
    std::span<const std::uint8_t> bytes;
    std::string_view decoder_id;
    // Both references are borrowed, the breakdown from PageState and the spans from show(), so a
    // sheet must not outlive the frame.
    const Breakdown& breakdown;
    const hexview::HexFieldList& spans;
};

// The "Bytes" card: the hex view with the packet legend, the chosen field's details and the source.
void bytes_card(Ui& ui, const Sheet& s, PageState& state) {
    const auto& c = ui.colours();
    const Breakdown& b = s.breakdown;
    tessel_ui::widgets::section_header(ui, "Bytes", std::to_string(s.bytes.size()), false);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        row.vertical([&](Ui& col) {
            col.add_space(2);
            if (s.decoder_id != sparkplug_id) hexview::packet_legend(col);
            hexview::HexView view;
            view.id = s.id;
            view.bytes = s.bytes;
            view.fields = &s.spans;
            view.selection = packets::highlight(s.spans.fields, state.selected, s.bytes.size());
            // The chosen field has precedence over the byte where decoding stopped. Of 5 bytes, a
            // stop at 4 marks that last byte, while a stop at 5 lies past the end and marks
            // nothing.
            if (!view.selection && b.error_at && *b.error_at < s.bytes.size())
                view.selection = hexview::ByteRange{*b.error_at, *b.error_at + 1};
            view.max_height = 260;
            view.link = true;
            // Assigned only on a click, since an empty result would clear the selection on the
            // next idle frame. Unlike in the list, clicking the chosen field here keeps it.
            if (const auto clicked = hexview::show(col, view).clicked_field) state.selected = clicked;
            col.add_space(2);
        });
    });
    if (state.selected && *state.selected < b.fields.size()) field_details(ui, b.fields[*state.selected]);
    else
        views::icon_note(ui, icons::info, TextJob::single("Click a field to see its bytes.", TextFormat::simple(FontId::proportional(12), c.text_secondary)),
                         false);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        views::text_label(row, s.decoder_id == sparkplug_id ? "sparkplug_b.proto \u00b7 Payload" : "MQTT 5.0 / 3.1.1 \u00b7 OASIS",
                          FontId::proportional(11), c.text_muted);
    });
    ui.add_space(16);
}

// The rows of the list, linked to the hex view. Choosing the chosen row again lets it go.
void field_rows(Ui& ui, const Sheet& s, PageState& state) {
    hexview::FieldList list;
    list.id = s.id;
    list.bytes = s.bytes;
    list.fields = &s.spans;
    list.selected = state.selected;
    list.link = true;
    // With row 3 chosen, a click on 3 clears the selection and a click on 5 moves it there.
    if (const auto clicked = hexview::field_list(ui, list).clicked) state.selected = state.selected == clicked ? std::nullopt : clicked;
}

// The field list in its half of the page. Beside the card a line marks the divider; under it the
// section header's own line does.
void field_pane(Ui& ui, const Sheet& s, PageState& state, bool beside) {
    const tessel_ui::Rect r = ui.max_rect();
    // Half a point in, the 1-point line fills exactly the pane's first column of points.
    if (beside) ui.painter().vline(r.min.x + 0.5f, r.min.y, r.max.y, tessel_ui::Stroke{1, ui.colours().border});
    tessel_ui::widgets::section_header(ui, "Fields", "click a row to find its bytes", false);
    field_rows(ui, s, state);
}

}  // namespace

void show(Ui& ui, PageState& state, std::span<const std::uint8_t> bytes, std::string_view decoder_id) {
    const auto& c = ui.colours();
    ui.set_spacing({0, 0});
    // Returning before refresh() leaves the state alone: clearing the input and pasting the same
    // bytes again brings back the old breakdown and selection.
    if (bytes.empty()) {
        tessel_ui::widgets::empty_state(ui, icons::binary, "Paste hex above",
                                        "One MQTT packet, such as 30 0E 00 0A … for a PUBLISH, or the payload of a "
                                        "Sparkplug B message.");
        return;
    }
    const Breakdown& b = refresh(state, bytes, decoder_id);
    // Both halves receive this index as it stands, so one past the last field is dropped before
    // they draw.
    if (state.selected && *state.selected >= b.fields.size()) state.selected.reset();
    verdict(ui, b, bytes.size());
    const FontId prop = FontId::proportional(12);
    if (!b.ok && b.error)
        views::notice_banner(ui, views::BannerKind::Error, fmt::format("{}.", *b.error),
                             fmt::format("Everything up to byte {} is decoded below.", b.error_at.value_or(0)));
    for (const std::string& hint : b.hints)
        views::icon_note(ui, icons::info, TextJob::single(hint, TextFormat::simple(prop, c.text_secondary)), false);

    const tessel_ui::Id id = tessel_ui::Id::global("mq-decoder").with(decoder_id);
    // The selection indexes both b.fields and these spans, so hex_spans has to keep one span per
    // field in the same order. The sheet refers to this local, which therefore has to live until
    // both halves are drawn.
    const hexview::HexFieldList spans(packets::hex_spans(b.fields));
    const Sheet sheet{id, bytes, decoder_id, b, spans};
    const auto card = [&](Ui& area) { tessel_ui::widgets::scroll_area(area, "mq-decoder-card", [&](Ui& body) { bytes_card(body, sheet, state); }); };
    if (b.fields.empty()) {
        ui.child(ui.allocate(ui.available_size(), tessel_ui::Sense::Hover).rect, card);
    } else if (list_beside(ui.max_rect().width())) {
        const tessel_ui::Id panel_id = tessel_ui::Id::global("mq-decoder-fields");
        // The panel comes first because it returns the rectangle it leaves free, and the card goes
        // there.
        const tessel_ui::Rect rest = tessel_ui::widgets::inspector::panel(ui, panel_id, [&](Ui& pane) { field_pane(pane, sheet, state, true); });
        ui.child(rest, card);
    } else {
        const Stacked parts = stacked(ui.allocate(ui.available_size(), tessel_ui::Sense::Hover).rect, b.fields.size());
        ui.child(parts.card, card);
        ui.child(parts.list, [&](Ui& pane) { field_pane(pane, sheet, state, false); });
    }
}

}  // namespace mqtt_ui::decoder

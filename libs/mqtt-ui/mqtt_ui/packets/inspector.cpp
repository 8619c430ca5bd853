/*
 * Draws one packet from top to bottom: summary rows, notes, the decoded fields, then the raw
 * bytes. The field list and the hex view are two views of one span list, tied together by
 * selected_field, an index into that list which the caller keeps between calls. Clicks leave
 * through the reference parameters, which are written only when something was clicked, so the
 * caller has to reset the jump and decoder requests once it has acted on them. The small functions
 * before the drawing code compute texts and ranges without a Ui.
 */
#include <mqtt_ui/packets/inspector.hpp>

#include <mqtt_ui/packets/inspector_text.hpp>
#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/text.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/thousands.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/desktop.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>


#include <fmt/format.h>

namespace mqtt_ui::packets {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace hexview = tessel_ui::widgets::hexview;

constexpr FontId mono = FontId::monospace(12);
constexpr FontId prop = FontId::proportional(12);

}  // namespace

// The result must begin with exactly the text format_time_ms gives for the packet: inspector cuts
// that prefix off by its length to colour the rest differently.
std::string time_value(const mqtt_engine::PacketRecord& p, const mqtt_engine::PacketRecord* matching) {
    std::string text = views::format_time_ms(static_cast<std::int64_t>(p.time_ms));
    if (matching) {
        const std::uint64_t a = p.time_ms, b = matching->time_ms;
        // The larger time comes first in the subtraction because the values are unsigned. The word
        // describes this packet relative to the matching one: 1000 against 1040 reads "40 ms
        // before", 1040 against 1000 "40 ms after", and equal times "0 ms after".
        text += fmt::format(" · {} ms {} {}", a > b ? a - b : b - a, a < b ? "before" : "after", packets::type_name(matching->packet_type));
    }
    return text;
}

// Types 8, 9 and 10 are SUBSCRIBE, SUBACK and UNSUBSCRIBE, which deal in topic filters and not in
// topic names.
std::string_view topic_caption(std::uint8_t packet_type) {
    return packet_type == 8 || packet_type == 9 || packet_type == 10 ? "Filter" : "Topic";
}

// Gives nothing without a selection, for a field that has no bytes of its own, and for an index
// past the list, which can happen when the selection was made on a packet with more fields.
std::optional<hexview::ByteRange> highlight(std::span<const hexview::HexField> spans, std::optional<std::size_t> selected,
                                            std::size_t byte_count) {
    if (!selected || *selected >= spans.size() || !spans[*selected].range) return std::nullopt;
    hexview::ByteRange r = *spans[*selected].range;
    r.start = std::min(r.start, byte_count);
    // The end is cut to the byte count and then raised to at least the start, so the range is
    // never reversed. With 12 bytes, 10..20 becomes 10..12, and 15..20 becomes the empty range
    // 12..12.
    r.end = std::max(std::min(r.end, byte_count), r.start);
    return r;
}

void inspector_header(Ui& ui, bool version_5, bool& open_in_decoder) {
    const auto& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({12, 0});
        views::text_label_owned(row, fmt::format("MQTT {}", version_5 ? "5.0" : "3.1.1"), FontId::proportional(11), c.text_muted);
        // Laid out before it is allocated, because the click area takes its size from the finished
        // text.
        const auto galley = row.fonts().layout(TextJob::simple("Open in Decoder ›", FontId::proportional(11), c.link));
        const tessel_ui::Response link = row.allocate(galley->size, tessel_ui::Sense::Click, "open-in-decoder");
        if (link.visible) row.painter().galley(link.rect.min, *galley, c.link);
        if (link.hovered) tessel_ui::show_hand_pointer();
        if (link.clicked_or_activated()) open_in_decoder = true;
    });
}

void matching_badge(Ui& ui, const mqtt_engine::PacketRecord& matching, const mqtt_engine::PacketRecord& packet,
                    std::optional<std::uint64_t>& jump_to) {
    const std::string name = packets::type_name(matching.packet_type);
    // The arrow follows the log order: left when the matching packet has the lower sequence
    // number, right otherwise.
    const auto r = tessel_ui::widgets::button(
        ui, views::badge(matching.seq < packet.seq ? tessel_ui::icons::arrow_left : tessel_ui::icons::arrow_right, name));
    tessel_ui::chrome::tooltip(r, "Jump to the matching packet", tessel_ui::chrome::TooltipPlacement::below());
    if (r.clicked_or_activated()) jump_to = matching.seq;
}

// in.packet and in.session must not be null, as both are dereferenced unchecked; in.matching and
// in.decoded may be. Of the output only jump_to can be set here, since the decoder link belongs to
// inspector_header.
void inspector(Ui& ui, const InspectorInput& in, std::optional<std::size_t>& selected_field, InspectorOutput& out) {
    const auto& c = ui.colours();
    const mqtt_engine::PacketRecord& p = *in.packet;
    ui.set_spacing({0, 0});
    ui.add_space(4);

    if (in.matching) {
        ui.right_to_left([&](Ui& row) {
            row.add_space(12);
            matching_badge(row, *in.matching, p, out.jump_to);
        });
    }

    TextJob time = TextJob::single(views::format_time_ms(static_cast<std::int64_t>(p.time_ms)), TextFormat::simple(mono, c.text));
    if (in.matching) {
        const std::string full = time_value(p, in.matching);
        // Only the part after the packet's own time is appended, in the muted colour; the time
        // itself is already in the job.
        time.append(std::string_view(full).substr(time.text.size()), 0, TextFormat::simple(mono, c.text_muted));
    }
    views::field_row(ui, "Time", std::move(time), views::field_caption_width);

    TextJob direction = TextJob::single(p.outbound ? "client → broker" : "broker → client", TextFormat::simple(prop, c.text));
    direction.append(fmt::format(" · MQTT {}", p.mqtt5 ? "5.0" : "3.1.1"), 0, TextFormat::simple(prop, c.text_muted));
    views::field_row(ui, "Direction", std::move(direction), views::field_caption_width);

    if (p.topic) views::field_row(ui, topic_caption(p.packet_type), TextJob::single(*p.topic, TextFormat::simple(mono, c.text)), views::field_caption_width);

    TextJob size = TextJob::single(fmt::format("{} B", hvx_core::thousands::grouped(p.bytes.size())), TextFormat::simple(mono, c.text));
    size.append(fmt::format(" · Remaining Length {}", hvx_core::thousands::grouped(packets::remaining_length_shown(p.bytes, in.decoded))), 0,
                TextFormat::simple(mono, c.text_muted));
    views::field_row(ui, "Size", std::move(size), views::field_caption_width);

    // The notes live in a temporary that lasts as long as the loop, so moving each text out of it
    // is fine.
    for (packets::InspectorNote& note : inspector_notes(p, in.decoded, *in.session, c))
        views::icon_note(ui, note.glyph, std::move(note.text), note.emphasis);

    tessel_ui::widgets::section_header(ui, "Fields", "click a row to find its bytes", false);
    // Without a decoded packet there are no spans to list or link, so the pane ends here, before
    // the hex view, and the selection stays as it was.
    if (!in.decoded) {
        views::icon_note(ui, tessel_ui::icons::x_circle,
                  TextJob::single("These bytes do not decode as a packet.", TextFormat::simple(prop, c.text_secondary)), true);
        ui.add_space(16);
        return;
    }

    // Both widgets below get a pointer to this list, so it has to outlive the two calls, and a
    // field index means the same in either.
    const hexview::HexFieldList spans(packets::hex_spans(in.decoded->fields));
    hexview::FieldList list;
    list.id = in.id;
    list.bytes = p.bytes;
    list.fields = &spans;
    list.selected = selected_field;
    list.max_height = 252;
    list.link = true;
    // A second click on the selected row clears the selection. This runs before the hex view is
    // filled in, so a click in the list already moves the highlight in the same pass.
    if (const auto clicked = hexview::field_list(ui, list).clicked)
        selected_field = selected_field == clicked ? std::nullopt : clicked;

    const tessel_ui::Response bytes_header =
        tessel_ui::widgets::section_header(ui, "Bytes", std::to_string(p.bytes.size()), false);
    // The header's own rectangle, drawn in by 10 at either side, so the copy button sits on the
    // header's line.
    const tessel_ui::Rect actions({bytes_header.rect.min.x + 10, bytes_header.rect.min.y}, {bytes_header.rect.max.x - 10, bytes_header.rect.max.y});
    ui.child(actions, [&](Ui& area) {
        area.right_to_left([&](Ui& row) {
            if (tessel_ui::widgets::button(row, views::badge(tessel_ui::icons::copy, "Copy hex")).clicked_or_activated())
                tessel_ui::copy_text(hvx_core::hex::spaced(p.bytes));
        });
    });

    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        row.vertical([&](Ui& col) {
            col.add_space(2);
            hexview::packet_legend(col);
            hexview::HexView view;
            view.id = in.id;
            view.bytes = p.bytes;
            view.fields = &spans;
            view.selection = highlight(spans.fields, selected_field, p.bytes.size());
            view.max_height = 220;
            view.link = true;
            const auto clicked = hexview::show(col, view).clicked_field;
            // Unlike the list, a click here does not toggle: the same field clicked again stays
            // selected. The list above is already drawn, so it shows the new selection on the next
            // pass.
            if (clicked) selected_field = clicked;
            col.add_space(2);
        });
    });
    ui.add_space(16);
}

}  // namespace mqtt_ui::packets

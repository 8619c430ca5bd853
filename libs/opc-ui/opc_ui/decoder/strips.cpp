
/*
 * Draws the strips above the decoded fields and builds the texts they show. message_notes turns a
 * pasted message into notes; header_strip measures each note as a chip, lets chip_rows assign the
 * rows, reserves header_height and then paints. message_strip changes the shared paste state,
 * through select_message, once its row of badges is laid out. error_banner joins decode_error_text
 * and decoded_up_to into one callout. The chip distances here must agree with the ones chip_rows
 * and header_height use, or chips are cut off at the strip's edge.
 */
#include <opc_ui/decoder/view.hpp>
#include <opc_ui/views/rows.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace opc_ui::decoder {
namespace {

using opc_core::codec::paste::PastedMessage;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// Applied left and right; chip_rows subtracts the same two insets as chip_margin (24) when it
// decides where a row ends.
constexpr float strip_inset = 12;
constexpr float chip_top = 6;
// One chip_height (22) plus the 4 between rows that header_height counts; change them together.
constexpr float chip_row_step = 26;
constexpr float chip_fill_share = 0.12f;
constexpr float chip_text_size = 11;
constexpr float chip_padding_with_icon = 33;  // 8 before the icon, 17 from its start to the text, 8 after
// 8 on each side of the text, as a chip without an icon starts its text at chip_icon_left.
constexpr float chip_padding = 16;
constexpr float chip_icon_left = 8;
constexpr float chip_icon_size = 12;
constexpr float chip_text_after_icon = 17;
constexpr float title_centre = 11;

constexpr float message_strip_height = 34;
// Further messages are summed up as text: 15 messages give 12 badges and "and 3 more".
constexpr std::size_t max_badges = 12;
constexpr float badge_height = 28;

tessel_ui::Colour kind_colour(NoteKind kind, const tessel_ui::theme::Colours& c) {
    switch (kind) {
    case NoteKind::Ok: return c.good;
    case NoteKind::Warn: return c.warn;
    // Error leaves the switch for the return below, so every path yields a colour, even for a
    // value outside the enum.
    case NoteKind::Error: break;
    }
    return c.bad;
}

// The line lies half a unit above the lower edge, so that a stroke one wide centred there stays
// inside the strip.
void bottom_line(const Ui& ui, const Rect& r, const tessel_ui::theme::Colours& c) {
    ui.painter().hline(r.min.x, r.max.x, r.max.y - 0.5f, tessel_ui::Stroke{1, c.border});
}

}  // namespace

void header_strip(Ui& ui, const PastedMessage& message, const tessel_ui::theme::Colours& c) {
    // notes, texts, widths and rows.row_of run in parallel: index i means the same chip in each of
    // them.
    const std::vector<Note> notes = message_notes(message);
    std::vector<tessel_ui::GalleyRef> texts;
    std::vector<float> widths;
    for (const Note& note : notes) {
        // The texts are laid out before any space is taken, because the strip's height depends on
        // the rows and the rows on the measured widths.
        texts.push_back(ui.fonts().layout(TextJob::simple(note.text, FontId::proportional(chip_text_size), kind_colour(note.kind, c))));
        // A text 60 wide makes a chip of 93 with an icon and 76 without.
        widths.push_back(texts.back()->size.x + (note.icon ? chip_padding_with_icon : chip_padding));
    }
    const float width = ui.available_width();
    const ChipRows rows = chip_rows(widths, width);
    const tessel_ui::Response strip = ui.allocate({width, header_height(rows.rows)}, tessel_ui::Sense::Hover, "decoder-header");
    // The space is already allocated at this point, so what follows keeps its place when the strip
    // is scrolled out of view.
    if (!ui.is_rect_visible(strip.rect)) return;
    const Rect r = strip.rect;
    const tessel_ui::Painter painter = ui.painter().with_clip(r);
    bottom_line(ui, r, c);
    float x = r.min.x + strip_inset;
    float last_end = x;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // Row numbers never fall from one chip to the next, so a difference from the previous chip
        // means a new row, which starts at the left inset again.
        if (i > 0 && rows.row_of[i] != rows.row_of[i - 1]) x = r.min.x + strip_inset;
        // The second row (number 1) starts at 6 + 26 = 32 and its chips end at 54, inside the 61
        // that header_height gives for two rows.
        const float y = r.min.y + chip_top + float(rows.row_of[i]) * chip_row_step;
        const Rect chip({x, y}, {x + widths[i], y + chip_height});
        const tessel_ui::Colour colour = kind_colour(notes[i].kind, c);
        painter.rect_filled(chip, tessel_ui::Rounding(4), colour.multiply(chip_fill_share));
        float text_x = chip.min.x + chip_icon_left;
        if (notes[i].icon) {
            painter.glyph({text_x + chip_icon_size / 2, chip.centre().y}, FontId{chip_icon_size, tessel_ui::FontFamily::Icons}, *notes[i].icon,
                          colour);
            // With an icon the text starts at 8 + 17 = 25, which leaves 8 of the padding of 33 to
            // its right.
            text_x += chip_text_after_icon;
        }
        painter.galley({text_x, std::round(chip.centre().y - texts[i]->size.y / 2)}, *texts[i], colour);
        last_end = chip.max.x;
        x = chip.max.x + chip_gap;
    }
    const auto title = ui.fonts().layout(TextJob::simple(header_title(message), FontId::proportional(12), c.text_muted));
    const float title_x = r.max.x - strip_inset - title->size.x;
    if (rows.rows == 1 || last_end + strip_inset <= title_x)
        painter.galley({title_x, std::round(r.min.y + title_centre - title->size.y / 2)}, *title, c.text_muted);
}

void message_strip(Ui& ui, opc_core::codec::paste::PasteState& state, const std::vector<PastedMessage>& messages) {
    // Returning before the allocation means that a single message leaves no empty strip.
    if (messages.size() < 2) return;
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Response strip = ui.allocate({ui.available_width(), message_strip_height}, tessel_ui::Sense::Hover, "decoder-messages");
    bottom_line(ui, strip.rect, c);
    // The last unit of height is left to the bottom line: 33 remain, and a badge of 28 then gets
    // floor(5 / 2) = 2 above it.
    const Rect inside({strip.rect.min.x + strip_inset, strip.rect.min.y}, {strip.rect.max.x - strip_inset, strip.rect.max.y - 1});
    // The choice is held back until the row is complete. Selecting inside the loop would change
    // selected_message for the badges still to come, and two could be drawn active in one frame.
    std::optional<std::size_t> picked;
    ui.child(inside, [&](Ui& area) {
        // The row is as tall as a badge and sits in the middle of the strip.
        area.add_space(std::max(0.0f, std::floor((inside.height() - badge_height) / 2)));
        area.horizontal([&](Ui& row) {
            row.set_spacing({6, 0});
            // Plain text takes the full badge height, so that it is centred on the same line as
            // the badges beside it.
            const auto muted = [&](const std::string& text) {
                const auto g = row.fonts().layout(TextJob::simple(text, FontId::proportional(11), c.text_muted));
                const tessel_ui::Response r = row.allocate({g->size.x, badge_height}, tessel_ui::Sense::Hover);
                if (r.visible) row.painter().galley({r.rect.min.x, std::round(r.rect.centre().y - g->size.y / 2)}, *g, c.text_muted);
            };
            muted(fmt::format("{} messages", messages.size()));
            const std::size_t shown = std::min(messages.size(), max_badges);
            for (std::size_t i = 0; i < shown; ++i) {
                // Lives for one pass of the loop, so the ids made within it follow the badge's
                // position.
                const tessel_ui::IdScope scope{int(i)};
                const std::string label = fmt::format("{} {}", i + 1, message_label(messages[i]));
                tessel_ui::widgets::ButtonSpec badge;
                badge.label = label;
                badge.kind = tessel_ui::widgets::ButtonKind::Quiet;
                badge.active = i == selected_message(state);
                // A click on the active badge is ignored, because select_message would clear the
                // field selected in that message.
                if (tessel_ui::widgets::button(row, badge).clicked_or_activated() && i != selected_message(state)) picked = i;
            }
            if (messages.size() > max_badges) muted(fmt::format("and {} more", messages.size() - max_badges));
        });
    });
    // show reads the selection again after this call, so the banner, bytes and fields follow in
    // the same frame, while the header strip above was already drawn for the previous message.
    if (picked) select_message(state, *picked);
}

void error_banner(Ui& ui, const PastedMessage& message, const tessel_ui::theme::Colours& c) {
    const auto text = decode_error_text(message);
    if (!text) return;
    const std::string title = fmt::format("{}.", *text);
    const std::string detail = fmt::format("Everything up to byte {} is decoded below.", decoded_up_to(message));
    views::callout(ui, views::IconLabelRow{views::icon_error, c.bad, title, &c, detail}, views::error_callout_fill(c));
}

namespace {

using opc_core::codec::paste::PastedMessage;
using opc_core::codec::reassemble::MessageType;
namespace icons = tessel_ui::icons;

// The count passes through a double, which is exact up to 2^53; the 0 asks for no decimals.
std::string grouped(std::size_t n) { return views::format_grouped(double(n), 0); }

// Only 1 takes the singular: "0 bytes", "1 byte", "2 bytes".
std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", grouped(n), n == 1 ? one : many);
}

// The note on the message's sizes: a header that disagrees with the bytes pasted, the chunks that
// were joined, or the one size that matches.
std::optional<Note> size_note(const PastedMessage& m) {
    // Bytes that are no chunk have no header: what would be its size field is just data.
    if (m.decoded.message_type == MessageType::Unknown) return std::nullopt;
    // Tested first, so the two notes below can say that sizes match without comparing the chunks
    // again. The index counts from 0 and the text from 1: index 1 reads "chunk 2 header".
    if (const auto& mismatch = m.size_mismatch) {
        const std::string header = m.chunks.size() <= 1 ? std::string("header") : fmt::format("chunk {} header", mismatch->index + 1);
        return Note{fmt::format("{} says {} bytes, pasted {}", header, mismatch->declared, mismatch->length),
                    icons::alert_triangle, NoteKind::Warn};
    }
    // A failed join gets no praise here; message_notes reports it in a note of its own.
    if (m.chunks.size() >= 2 && !m.join_error)
        return Note{fmt::format("{} joined, sizes match", counted(m.chunks.size(), "chunk", "chunks")), icons::check, NoteKind::Ok};
    if (m.declared_size && *m.declared_size == m.total_length)
        return Note{fmt::format("MessageSize {} matches", *m.declared_size), icons::check, NoteKind::Ok};
    return std::nullopt;
}

}  // namespace

// Only secure messages get a service name, and one whose service was not found falls back to its
// bare type code.
std::string message_label(const PastedMessage& m) {
    const MessageType type = m.decoded.message_type;
    if (type == MessageType::Unknown) return "Not a UA TCP chunk";
    const std::string_view code = opc_core::codec::reassemble::message_type_text(type);
    // The decoder names the structure of a connection message too ("Hello"); only the secure
    // messages carry a service.
    const bool secure = type == MessageType::Message || type == MessageType::Open || type == MessageType::Close;
    if (!secure || !m.decoded.service) return std::string(code);
    return fmt::format("{} \u00b7 {}", code, *m.decoded.service);
}

// The qualified call reaches the codec's function of the same name, which takes the error itself
// rather than the message.
std::optional<std::string> decode_error_text(const PastedMessage& m) {
    if (!m.decoded.error) return std::nullopt;
    return opc_core::codec::reassemble::decode_error_text(*m.decoded.error);
}

std::size_t decoded_up_to(const PastedMessage& m) {
    if (m.decoded.error) return std::size_t(m.decoded.error->offset);
    return m.bytes.size();
}

// The table is asked with the full code; only the fallback drops the low 16 bits. An unnamed
// 0x40FF0005 becomes "Uncertain_0x40FF0000".
std::string status_text(std::uint32_t code) {
    if (const auto name = opc_core::codec::text::status_name(code)) return std::string(*name);
    const std::string_view word = opc_core::is_bad(code) ? "Bad" : opc_core::is_uncertain(code) ? "Uncertain" : "Good";
    return fmt::format("{}_0x{:08X}", word, code & 0xFFFF0000u);
}

// The first note is pushed on either branch, so the list is never empty and header_strip has at
// least one chip.
std::vector<Note> message_notes(const PastedMessage& m) {
    std::vector<Note> out;
    if (!m.decoded.error) out.push_back({message_label(m), icons::check_circle_2, NoteKind::Ok});
    else out.push_back({fmt::format("Stopped at byte {}", decoded_up_to(m)), icons::x_circle, NoteKind::Error});
    if (auto size = size_note(m)) out.push_back(std::move(*size));
    // Independent of the decode: a message can decode to its end and still carry a bad status, and
    // then shows both chips.
    if (m.error_status) out.push_back({status_text(*m.error_status), std::nullopt, NoteKind::Error});
    if (m.decoded.trailing_bytes != 0)
        out.push_back({fmt::format("{} left over", counted(m.decoded.trailing_bytes, "byte", "bytes")), std::nullopt, NoteKind::Warn});
    // A missing final chunk takes precedence over a join error, so at most one of these two notes
    // appears.
    if (m.last_intermediate)
        out.push_back({"the final chunk of this message is not pasted", icons::alert_triangle, NoteKind::Warn});
    else if (m.join_error)
        out.push_back({fmt::format("{} not joined: {}", counted(m.chunks.size(), "chunk", "chunks"), *m.join_error),
                       icons::alert_triangle, NoteKind::Warn});
    return out;
}

}  // namespace opc_ui::decoder

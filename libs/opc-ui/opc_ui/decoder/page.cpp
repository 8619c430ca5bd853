/*
 * Draws the decoder pages around one PasteState: edits, sample chips and handed-in bytes alike end
 * in `parse_chunks`, which renews the state, and `result_area` shows what it holds. `decoder_page`
 * draws the input band before the result, so an edit or a pressed chip shows in the same frame.
 * `show_decoder_page` has no input of its own and compares the caller's bytes with a kept copy to
 * decide whether to parse. The band's geometry comes from the constants further down, some of
 * which are sums of others and must change with them.
 */
#include <opc_ui/decoder/page.hpp>

#include <opc_ui/decoder/samples.hpp>
#include <opc_ui/decoder/view.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/rows.hpp>

#include <hvx_core/hex_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/field_frame.hpp>
#include <tessel_ui/widgets/text_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace opc_ui::decoder {
namespace {

namespace paste = opc_core::codec::paste;

void prompt(tessel_ui::Ui& ui) {
    tessel_ui::widgets::empty_state(ui, tessel_ui::icons::binary, "Paste hex",
                                    "A whole UA TCP chunk: MSG, HEL, ACK or ERR, as copied from Trace, Wireshark or a server log.");
}

// Below the input: the prompt, the hex error above it, or the decoded messages.
void result_area(tessel_ui::Ui& ui, paste::PasteState& state) {
    ui.set_spacing({0, 0});
    const tessel_ui::theme::Colours& c = ui.colours();
    // The error is looked for first; without one, `pasted_messages` decides between the decoded
    // view and the bare prompt.
    if (const auto* error = std::get_if<paste::HexTextError>(&state.result)) {
        const std::string title = fmt::format("{}.", error->text());
        views::framed_callout(ui,
                       views::CalloutSpec{ui.available_width(), views::CalloutKind::Error, c.bad, title,
                                   "Paste the bytes as hex pairs: spaces, colons, commas and 0x are ignored.", nullptr},
                       true);
        prompt(ui);
    } else if (decoder::pasted_messages(state)) {
        decoder::show(ui, state, c);
    } else {
        prompt(ui);
    }
}

}  // namespace

void take_bytes(KeptBytes& kept, paste::PasteState& state, std::span<const std::uint8_t> bytes) {
    // The page hands its bytes in on every call, and parsing the same ones again would reset the
    // state. An empty `kept` never matches, so even an empty span is parsed once; after that the
    // stored empty vector equals it.
    if (kept && std::ranges::equal(*kept, bytes)) return;
    kept.emplace(bytes.begin(), bytes.end());
    // The bytes are turned into spaced hex text so that they take the same path through the parser
    // as pasted text.
    paste::parse_chunks(state, hvx_core::hex::spaced(bytes), paste::own_text_sample);
}

void show_decoder_page(tessel_ui::Ui& ui, KeptBytes& kept, paste::PasteState& state, std::span<const std::uint8_t> bytes) {
    take_bytes(kept, state, bytes);
    result_area(ui, state);
}

void decoder_page(tessel_ui::Ui& ui, const DecoderPageContext& context) {
    ui.set_spacing({0, 0});
    // Has to precede `result_area`, which reads the result this call may have just replaced.
    decoder::input_band(ui, *context.state, context.traces);
    result_area(ui, *context.state);
}

namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;

constexpr float side = 12;
constexpr float box_top = 8;
constexpr float box_rounding = 6;
constexpr float text_inset_x = 10;
constexpr float text_inset_y = 6;
constexpr float halo_grow = 2;
// The box's rounding of 6 plus the 2 the halo grows by, which keeps the two outlines parallel at
// the corners.
constexpr float halo_rounding = 8;
constexpr float halo_share = 0.30f;
constexpr float row_gap = 6;
constexpr float row_height = 24;
constexpr float row_spacing = 6;
// The band's height beyond the box: 8 above it, the gap of 6, the row of 24, and 8 left under the
// chips. A change to `box_top`, `row_gap` or `row_height` has to be carried over here.
constexpr float band_below_box = 46;
constexpr float caption_margin = 8;
constexpr FontId text_font = FontId::monospace(12.5f);
constexpr FontId small_font = FontId::proportional(11);
constexpr std::string_view caption = "UA TCP chunk, security None (or decrypted). Spaces, colons and 0x are ignored.";

void paint_box(const tessel_ui::Ui& ui, const Rect& box, bool focused) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Painter p = ui.painter();
    if (focused) {
        const Rect halo({box.min.x - halo_grow, box.min.y - halo_grow}, {box.max.x + halo_grow, box.max.y + halo_grow});
        // Painted before the box, which then covers the middle and leaves a ring 2 wide.
        p.rect_filled(halo, tessel_ui::Rounding(halo_rounding), c.accent.multiply(halo_share));
    }
    p.rect(box, tessel_ui::Rounding(box_rounding), c.field, tessel_ui::Stroke{1, focused ? c.accent : c.field_border});
}

// The frameless field over the state's text; an edit hands the text to the parser, which keeps it.
void text_box(tessel_ui::Ui& ui, paste::PasteState& state, const Rect& box) {
    // Opened before the field is drawn and closed after it, because the frame's colours depend on
    // the focus, which is known once `text_area` has run.
    tessel_ui::widgets::ShapeSlot slot(ui);
    const Rect inner({box.min.x + text_inset_x, box.min.y + text_inset_y}, {box.max.x - text_inset_x, box.max.y - text_inset_y});
    bool focused = false;
    ui.child(inner, ui.make_id("opc-decoder-input-box"), [&](tessel_ui::Ui& in) {
        const tessel_ui::Response r = tessel_ui::widgets::text_area(
            in, "opc-decoder-input", state.text, "", inner.width(), inner.height(), true,
            {.text = ui.colours().text, .framed = false});
        // Set before the early return below, so the frame follows the focus in frames without an
        // edit too.
        focused = r.has_focus;
        if (!r.changed) return;
        std::string text = std::move(state.text);
        // A moved-from string has an unspecified value; clearing it gives the parser a state with
        // a definite text.
        state.text.clear();
        paste::parse_chunks(state, std::move(text), paste::own_text_sample);
    });
    slot.close([&] { paint_box(ui, box, focused); });
}

// The label is a view, so the title must outlive the spec; the sample titles do.
tessel_ui::widgets::ButtonSpec chip_look(std::string_view title, bool selected) {
    return {.label = title, .kind = tessel_ui::widgets::ButtonKind::Quiet, .small = true, .active = selected};
}

// The chip pressed this frame, if any.
std::optional<std::size_t> sample_chips(tessel_ui::Ui& row, std::uint8_t selected) {
    // Should more than one chip report a press in a frame, the last one wins. A `selected` that
    // matches no index leaves all chips inactive.
    std::optional<std::size_t> pressed;
    const auto samples = decoder_sample_texts();
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (tessel_ui::widgets::button(row, chip_look(samples[i].title, i == selected)).clicked_or_activated()) pressed = i;
    return pressed;
}

void samples_row(tessel_ui::Ui& ui, paste::PasteState& state, const trace::TracePage& traces, const Rect& row_rect) {
    std::optional<std::size_t> pressed;
    ui.ctx().record("opc-decoder-samples", ui.interact(row_rect, "opc-decoder-samples", tessel_ui::Sense::Hover));
    ui.child(row_rect, ui.make_id("opc-decoder-samples"), [&](tessel_ui::Ui& area) {
        area.horizontal([&](tessel_ui::Ui& row) {
            row.set_spacing({row_spacing, 0});
            opc_ui::views::painted_text(row, "Samples", small_font, row.colours().text_muted);
            pressed = sample_chips(row, state.sample);
            const tessel_ui::GalleyRef text =
                row.fonts().layout(tessel_ui::TextJob::simple(caption, small_font, row.colours().text_muted));
            // The width left over once the label and the chips have been placed.
            const float left = row.available_width();
            // The caption is left out whole rather than cut. With 400 left, it is drawn up to a
            // width of 392.
            if (text->size.x > left - caption_margin) return;
            // Right-aligned to the row and centred on its height, independent of where the chips
            // end.
            const ImVec2 at{row_rect.max.x - text->size.x, row_rect.centre().y - text->size.y / 2};
            row.painter().galley(at, *text, row.colours().text_muted);
        });
    });
    // The press is acted on after the row is drawn, so the state does not change under the chips;
    // their highlight moves in the next frame.
    if (!pressed) return;
    paste::parse_chunks(state, sample_text(traces, *pressed), static_cast<std::uint8_t>(*pressed));
}

}  // namespace

float input_box_height(float line_height) { return std::ceil(4 * line_height + 14); }

void input_band(tessel_ui::Ui& ui, paste::PasteState& state, const trace::TracePage& traces) {
    const float box_height = input_box_height(ui.fonts().metrics(text_font).row_height);
    const tessel_ui::Response band =
        ui.allocate({ui.available_width(), box_height + band_below_box}, tessel_ui::Sense::Hover, "opc-decoder-band");
    const float x = band.rect.min.x + side;
    // A band narrower than the two margins, say 20 against 24, would give a negative width, so it
    // stops at 0.
    const float width = std::max(band.rect.width() - 2 * side, 0.0f);
    const Rect box({x, band.rect.min.y + box_top}, {x + width, band.rect.min.y + box_top + box_height});
    text_box(ui, state, box);
    samples_row(ui, state, traces, Rect({x, box.max.y + row_gap}, {x + width, box.max.y + row_gap + row_height}));
    ui.painter().hline(band.rect.min.x, band.rect.max.x, band.rect.max.y - 0.5f, tessel_ui::Stroke{1, ui.colours().border});
}

namespace {

constexpr float paste_text_size = 12.5f;
constexpr float paste_field_rows = 3;

}  // namespace

void paste_field(tessel_ui::Ui& ui, paste::PasteState& state, const tessel_ui::theme::Colours&, const Rect& box,
                 bool& focused) {
    ui.set_spacing({0, 0});
    // Three text rows and the field's padding above and below them.
    const float height = paste_field_rows * paste_text_size + 2 * ui.style().button_padding.y;
    const tessel_ui::Response r = tessel_ui::widgets::text_area(ui, "opc-paste-field", state.text, "", box.width(), height, true);
    // Written on every call, before the return for an unchanged text, so the caller never reads a
    // stale value.
    focused = r.has_focus;
    if (!r.changed) return;
    // The parser takes the text and puts it back with the new result.
    std::string text = std::move(state.text);
    state.text.clear();
    paste::parse_chunks(state, std::move(text), paste::own_text_sample);
}

}  // namespace opc_ui::decoder

/*
 * Draws the fault switches with their number fields and writes edits straight into the caller's
 * record, texts and focus bits. Each fault goes through fault_row, which draws its switch and
 * calls fault_field for each of its numbers; what they report is gathered into one changed flag.
 * The defaults are applied after the last row, so the record is complete when the caller reads
 * that flag. The t3.5 line at the bottom is only shown and never affects the result.
 */
#include <mb_ui/simulator/faults_pane.hpp>

#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>


#include <algorithm>
#include <cmath>
#include <span>

namespace mb_ui::simulator {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::Sense;

struct Field {
    std::string_view caption;
    FaultField kind;
};

// One numeric field; its text is applied when it loses the focus.
bool fault_field(tessel_ui::Ui& ui, const FaultsPane& pane, const Field& field) {
    // The kind serves as the index of the field's text and as the number of its focus bit:
    // SilenceEvery is 2, so it uses texts[2] and the bit of value 4.
    const auto k = static_cast<std::size_t>(field.kind);
    auto& text = pane.texts[k];
    // Two fields share the caption "%": their ids are scoped by their kind.
    const auto response = [&] {
        const tessel_ui::IdScope scope(static_cast<int>(k));
        return tessel_ui::widgets::labelled_input(ui, field.caption, text, 92, true);
    }();
    const std::uint8_t bit = std::uint8_t(1u << k);
    // The old bit must be read before the next line replaces it, because losing the focus shows
    // only as a difference between two frames.
    const bool had = (pane.focus & bit) != 0;
    pane.focus = response.has_focus ? std::uint8_t(pane.focus | bit) : std::uint8_t(pane.focus & ~bit);
    // The order of the conditions keeps the text from being parsed until the one frame in which
    // the focus leaves; while the user types, the record stays as it was.
    return had && !response.has_focus && apply_field_text(field.kind, text, pane.faults);
}

void separator(tessel_ui::Ui& ui, float width) {
    const auto line = ui.allocate({width, 1}, Sense::Hover);
    // Rounding down and adding a half centres the line of thickness 1 within one unit, so it does
    // not straddle two.
    ui.painter().hline(line.rect.min.x, line.rect.min.x + width, std::floor(line.rect.min.y) + 0.5f, {1, ui.colours().divider});
}

bool fault_row(tessel_ui::Ui& ui, const FaultsPane& pane, float width, bool& on, std::string_view title,
               std::string_view explanation, std::span<const Field> fields) {
    bool changed = false;
    // The switch's id comes from its title, which carries the numbers: scope it by the first word.
    ui.add_space(10);
    auto fields_area = [&](tessel_ui::Ui& row) {
        row.set_spacing({6, 6});
        // The right side of |= is evaluated even when changed is already true, so each field is
        // still drawn. A short-circuiting || would leave out the fields after the first change.
        for (const auto& f : fields) changed |= fault_field(row, pane, f);
    };
    // Below 520 the fields get a line of their own under the text; from there on they share the
    // line with it.
    if (width < 520) {
        ui.horizontal([&](tessel_ui::Ui& row) {
            row.add_space(4);
            row.vertical([&](tessel_ui::Ui& col) {
                changed |= tessel_ui::widgets::switch_::show(col, on, title, explanation).changed;
            });
        });
        if (!fields.empty()) ui.right_to_left(fields_area);
    } else {
        ui.horizontal([&](tessel_ui::Ui& row) {
            row.add_space(4);
            // Leaves 204 for the fields: at the full width of 760 the text part is 556.
            const float part = std::max(width - 204, 200.0f);
            const auto start = row.cursor().x;
            row.vertical([&](tessel_ui::Ui& col) {
                changed |= tessel_ui::widgets::switch_::show(col, on, title, explanation).changed;
            });
            // Fills up to the end of the text part, so the fields' area starts at the same place
            // in each row whatever the length of the text. A text that runs past it gets no gap
            // instead of a negative one.
            row.add_space(std::max(0.0f, start + part - row.cursor().x));
            row.right_to_left(fields_area);
        });
    }
    ui.add_space(10);
    separator(ui, width);
    return changed;
}

}  // namespace

bool faults_pane(tessel_ui::Ui& ui, const FaultsPane& pane) {
    const float width = std::min(ui.available_width(), 760.0f);
    // With no automatic spacing, the gaps between rows come only from the add_space calls; the
    // fields set their own spacing inside fault_row.
    ui.set_spacing({0, 0});
    // The pane is passed as const, but its members are references, so writes through f reach the
    // caller's record.
    auto& f = pane.faults;
    bool changed = false;
    separator(ui, width);
    const auto exception_title = std::string("Exception 03 Illegal data value on out-of-range writes");
    changed |= fault_row(ui, pane, width, f.exception03, exception_title, exception_explanation(pane.unit), {});
    // The fields are laid out from the right, so the first one listed stands rightmost: "ms"
    // appears to the left of "%".
    const Field delay_fields[] = {{"%", FaultField::DelayPercent}, {"ms", FaultField::DelayMs}};
    // The title is formatted before the row's fields are applied, so a number committed in this
    // frame appears in it the next time the pane is drawn.
    changed |= fault_row(ui, pane, width, f.delay_on, fmt::format("Delay {} ms on {}% of replies", f.delay_ms, f.delay_pct),
                         "Tests your timeout; on a real bus the master waits and every other unit waits with it.",
                         delay_fields);
    const Field silence_fields[] = {{"1 in", FaultField::SilenceEvery}};
    changed |= fault_row(ui, pane, width, f.silence_on, fmt::format("Silence 1 in {} requests", f.silence_n),
                         "No reply at all, like a unit with a loose A/B pair. Your client should time out and back off.",
                         silence_fields);
    const Field crc_fields[] = {{"%", FaultField::BadCrcPercent}};
    changed |= fault_row(ui, pane, width, f.crc_on, fmt::format("Bad CRC on {}% of replies", f.crc_pct),
                         "One bit flipped after the CRC was computed; the client must discard the frame and count it.",
                         crc_fields);
    // Has to follow the rows, since a switch may have been turned on in this very frame: a silence
    // turned on with a count of 0 leaves here as 1 in 5, before the caller sees the change.
    changed |= apply_fault_defaults(f, pane.texts);

    const auto& p = ui.colours();
    ui.add_space(10);
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.add_space(12);
        const auto box = row.allocate({14, 14}, Sense::Hover);
        row.painter().glyph(box.rect.centre(), 14, tessel_ui::icons::lock, p.text_muted);
        row.add_space(14);
        row.vertical([&](tessel_ui::Ui& col) {
            tessel_ui::widgets::paint_text(col, t35_title(pane.line), FontId{13, FontFamily::InterMedium}, p.text);
            col.add_space(2);
            tessel_ui::widgets::paint_text(col, "Always on, like a real RTU slave; replying sooner would merge with the "
                                                "request on the line.",
                                           FontId::proportional(12), p.text_muted);
        });
    });
    ui.add_space(10);
    separator(ui, width);
    return changed;
}

}  // namespace mb_ui::simulator

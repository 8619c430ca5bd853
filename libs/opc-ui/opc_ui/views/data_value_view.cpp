/*
 * Draws one record and its reading as a section: value, status, the two timestamps and the encoded
 * bytes, followed by hints on a status that is not good and on a device clock that is off.
 * data_value_view calls these parts in screen order, and the optional ones return without drawing
 * when they have nothing to say. The thresholds and severity_of are shared, so that rows and hints
 * agree on what counts as a warning. variant_bytes_line stands apart: it only builds a line of
 * text for its caller to lay out.
 */
#include <opc_ui/views/data_value_view.hpp>

#include <opc_ui/server/page.hpp>
#include <opc_ui/views/rows.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <vector>

namespace opc_ui::views {
namespace {

// Milliseconds, both inclusive and compared with the size of the skew: 500 shows nothing, 501 to
// 2000 a muted note, and 2001 or more a warning and the clock hint.
constexpr std::int64_t skew_shown_from = 501;
constexpr std::int64_t skew_warned_from = 2001;
constexpr float value_size = 12.5f;
constexpr std::size_t encoded_bytes_shown = 64;  // after the encoding byte

tessel_ui::TextFormat mono(tessel_ui::Colour colour) {
    return tessel_ui::TextFormat::simple(tessel_ui::FontId::monospace(value_size), colour);
}

// Bad leaves the switch for the final return, which also covers a value outside the enumeration.
tessel_ui::Colour severity_colour(Severity severity, const tessel_ui::theme::Colours& c) {
    switch (severity) {
    case Severity::Good: return c.good;
    case Severity::Uncertain: return c.warn;
    case Severity::Bad: break;
    }
    return c.bad;
}

tessel_ui::Colour tone_colour(views::ValueTone tone, const tessel_ui::theme::Colours& c) {
    switch (tone) {
    case views::ValueTone::Bad: return c.bad;
    case views::ValueTone::Warning: return c.warn;
    case views::ValueTone::Keyword: return c.code_keyword;
    case views::ValueTone::String: return c.code_string;
    case views::ValueTone::Number: return c.code_number;
    case views::ValueTone::Muted: break;
    }
    return c.text_muted;
}

void value_row(tessel_ui::Ui& ui, const ValueRecord& record, const ValueReading& reading) {
    const auto& c = ui.colours();
    // The status and the presence of an annotation go in with the value, so the text and its tone
    // can depend on them as well as on the value's type.
    views::ColouredValue shown =
        views::coloured_value_text(record.value, record.display_text, reading.status, reading.annotation.has_value());
    tessel_ui::TextJob job;
    job.append(std::move(shown.text), 0, mono(tone_colour(shown.tone, c)));
    if (reading.annotation) job.append(" " + *reading.annotation, 0, mono(c.text_muted));
    if (!record.unit.empty()) job.append(" " + record.unit, 0, mono(c.text_muted));
    captioned_rule(ui, "Value", std::move(job), c);
}

void status_row(tessel_ui::Ui& ui, std::uint32_t status) {
    const auto& c = ui.colours();
    tessel_ui::TextJob job;
    job.append(opc_core::codec::text::status_code_text(status).view(), 0, mono(severity_colour(severity_of(status), c)));
    // Padded to eight digits, so a status of 0 reads 0x00000000.
    job.append(fmt::format(" 0x{:08X}", status), 0, mono(c.text_muted));
    captioned_rule(ui, "StatusCode", std::move(job), c);
}

void timestamp_rows(tessel_ui::Ui& ui, const ValueReading& reading) {
    const auto& c = ui.colours();
    tessel_ui::TextJob source;
    source.append(format_clock_ms(reading.source_ms), 0, mono(c.text));
    // Source minus server, so a positive skew means the device's clock is ahead. The note goes on
    // the source line, next to the time it qualifies.
    if (const auto note = skew_note(reading.source_ms - reading.server_ms))
        source.append(" " + note->text, 0, mono(note->warning ? c.warn : c.text_muted));
    captioned_rule(ui, "SourceTimestamp", std::move(source), c);
    captioned_rule(ui, "ServerTimestamp", tessel_ui::TextJob::single(format_clock_ms(reading.server_ms), mono(c.text)), c);
}

// "Variant 0B 00 00 00 00 00 00 F8 3F =" with the encoding byte set apart. A long value (a ByteString
// of a file, a big array) shows its first bytes and the count of the rest: laying out megabytes of
// hex every frame would stall the window for a line nobody can read to its end.
tessel_ui::TextJob encoded_bytes_job(std::span<const std::uint8_t> bytes, const tessel_ui::theme::Colours& c) {
    tessel_ui::TextJob job;
    job.append("Variant", 0, mono(c.text_muted));
    // Needs at least one byte, since first(1) on an empty span is undefined; encoded_value_line
    // returns before this when there are none.
    job.append(fmt::format(" {}", hex_pairs(bytes.first(1))), 0,
               tessel_ui::TextFormat::simple(tessel_ui::FontId{value_size, tessel_ui::FontFamily::MonoMedium}, c.code_function));
    // Of 100 bytes, the encoding byte is set apart, and 64 of the other 99 are shown, which leaves
    // 35 to be counted.
    if (bytes.size() > 1)
        job.append(fmt::format(" {}", hex_preview(bytes.subspan(1), encoded_bytes_shown)), 0, mono(c.code_function));
    job.append(" =", 0, mono(c.text_muted));
    return job;
}

// "Double 1.5": the type and, for a scalar, its text.
std::string encoded_meaning(const opc_core::Value& value) {
    // Without a scalar, as for an array, only the type and the space after it remain.
    const opc_core::Variant* scalar = value.scalar();
    return views::value_type_text(value) + " " + (scalar ? views::variant_text(*scalar) : std::string());
}

// Shown only when the value encodes within the decoder's limits; a failed encoding shows nothing
// rather than the part of a buffer written before the failure.
void encoded_value_line(tessel_ui::Ui& ui, const ValueRecord& record) {
    // Only the value is filled in; the reading's status and timestamps have rows of their own and
    // are not part of these bytes.
    opc_core::DataValue encoded;
    encoded.value = record.value;
    const std::vector<std::uint8_t> bytes = views::value_bytes(encoded);
    if (bytes.empty()) return;
    const auto& c = ui.colours();
    const float width = ui.available_width();
    // Leaves 12 on either side, and stays at zero when the panel is narrower than 24.
    const float room = std::max(0.f, width - 24);
    // The bytes wrap between pairs rather than run out of the panel.
    tessel_ui::TextJob bytes_job = encoded_bytes_job(bytes, c);
    bytes_job.wrap.max_width = room;
    const auto first = ui.fonts().layout(std::move(bytes_job));
    const auto second = ui.fonts().layout(tessel_ui::TextJob::simple(encoded_meaning(record.value),
                                                                     tessel_ui::FontId::monospace(value_size), c.text));
    // The meaning follows the bytes on the same line if both fit with a gap of 7, otherwise it
    // goes below them. In a room of 300, bytes 180 wide and a meaning 100 wide need 287 and share
    // the line; a meaning 120 wide needs 307 and moves down.
    const bool one_line = room >= first->size.x + 7 + second->size.x;
    const float height = one_line ? first->size.y : first->size.y + 2 + second->size.y;
    // Adds 4 above and 4 below the text. The space is taken even when the line is scrolled out of
    // view, so the layout below does not jump; only the painting is skipped.
    const tessel_ui::Response r = ui.allocate({width, height + 8}, tessel_ui::Sense::Hover, "encoded-value");
    if (!r.visible) return;
    const ImVec2 at{r.rect.min.x + 12, r.rect.min.y + 4};
    ui.painter().galley(at, *first, c.text_muted);
    const ImVec2 next = one_line ? ImVec2{at.x + first->size.x + 7, at.y} : ImVec2{at.x, at.y + first->size.y + 2};
    ui.painter().galley(next, *second, c.text);
}

void status_hint(tessel_ui::Ui& ui, const ValueReading& reading) {
    const Severity severity = severity_of(reading.status);
    if (severity == Severity::Good) return;
    const auto name = opc_core::codec::text::status_code_text(reading.status);
    // A status without a known description still gets its name and the colon.
    const std::string_view description = opc_core::codec::text::status_description(reading.status).value_or("");
    std::vector<HintSegment> segments{{name.view(), true}, {": ", false}, {description, false}};
    // Declared outside the branch, so that its text is still alive when hint_line reads the
    // segments.
    std::string age;
    if (reading.last_change_age_ms) {
        age = views::format_age(*reading.last_change_age_ms);
        segments.insert(segments.end(), {{" Last change ", false},
                                         {age, false},
                                         {" ago; the value is the last one the gateway had.", false}});
    }
    const auto icon = severity == Severity::Bad ? tessel_ui::icons::x_circle : tessel_ui::icons::alert_triangle;
    hint_line(ui, icon, segments, true, ui.colours());
}

void clock_hint(tessel_ui::Ui& ui, const ValueReading& reading) {
    const std::int64_t skew = reading.source_ms - reading.server_ms;
    // The hint calls the values fresh, which would be wrong for a reading that carries the age of
    // its last change, so such a reading gets only the status hint. The size of the skew is
    // tested, so a clock that is behind counts as much as one ahead.
    if (reading.last_change_age_ms || std::llabs(skew) < skew_warned_from) return;
    // The words carry the direction: a skew of 3000 reads "ahead of" the server, one of -3000
    // "behind" it.
    const std::string amount = opc_ui::server::skew_seconds(skew) + " s " + (skew > 0 ? "ahead of" : "behind");
    const std::array<HintSegment, 3> segments{{
        {"The device clock is ", false},
        {amount, true},
        {" the server. Values are fresh (ServerTimestamp is current); trend and sort by ServerTimestamp until the "
         "device time is set.",
         false},
    }};
    hint_line(ui, tessel_ui::icons::clock, segments, false, ui.colours());
}

}  // namespace

// Prefers the name of the last browse path element, the node itself; the display name stands in
// when the path is empty or that element has no name.
std::string node_label(const ValueRecord& record) {
    if (!record.browse_path.empty() && record.browse_path.back().name) return *record.browse_path.back().name;
    return record.display_name;
}

// Whatever is neither bad nor uncertain counts as good.
Severity severity_of(std::uint32_t status) {
    if (opc_core::is_bad(status)) return Severity::Bad;
    return opc_core::is_uncertain(status) ? Severity::Uncertain : Severity::Good;
}

// A skew of 400 gives no note, 800 a note with a plus and no warning, and -2500 one with a minus
// and the warning set.
std::optional<SkewNote> skew_note(std::int64_t skew_ms) {
    const std::int64_t size = std::llabs(skew_ms);
    if (size < skew_shown_from) return std::nullopt;
    return SkewNote{fmt::format("{}{} s", skew_ms > 0 ? "+" : "-", opc_ui::server::skew_seconds(skew_ms)), size >= skew_warned_from};
}

void data_value_view(tessel_ui::Ui& ui, const ValueRecord& record, const ValueReading& reading) {
    tessel_ui::widgets::section_header(ui, "DataValue", std::nullopt, false);
    value_row(ui, record, reading);
    status_row(ui, reading.status);
    timestamp_rows(ui, reading);
    encoded_value_line(ui, record);
    // The hints come last and decide for themselves whether to appear, so for a good status and a
    // small skew the section ends with the encoded bytes.
    status_hint(ui, reading);
    clock_hint(ui, reading);
}

namespace {

constexpr float variant_text_size = 12;
constexpr float variant_label_size = 11;

}  // namespace

// Unlike the encoded line above, this takes an empty span, for which only "Variant" and the type
// label remain. `max` limits the bytes after the encoding byte, not the total: with 8, up to 9 are
// shown.
tessel_ui::TextJob variant_bytes_line(std::span<const std::uint8_t> bytes, std::string_view type_label,
                                      const tessel_ui::theme::Colours& palette, std::size_t max) {
    using tessel_ui::FontFamily;
    using tessel_ui::FontId;
    using tessel_ui::TextFormat;
    tessel_ui::TextJob job;
    job.append("Variant ", 0, TextFormat::simple(FontId::proportional(variant_text_size), palette.text_secondary));
    if (!bytes.empty()) {
        job.append(hex_pairs(bytes.first(1)), 0, TextFormat::simple(FontId{variant_text_size, FontFamily::MonoMedium}, palette.code_function));
        // With a single byte, subspan(1) is a valid empty span, so no separate check is needed
        // here.
        job.append(fmt::format(" {}", hex_preview(bytes.subspan(1), max)), 0, TextFormat::simple(FontId::monospace(variant_text_size), palette.code_function));
    }
    job.append(fmt::format(" {}", type_label), 0, TextFormat::simple(FontId::proportional(variant_label_size), palette.text_muted));
    return job;
}

}  // namespace opc_ui::views

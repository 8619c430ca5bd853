#include <opc_ui/views/node/data_value_view.hpp>

#include <opc_ui/age_text.hpp>
#include <opc_ui/values/value_texts.hpp>
#include <opc_ui/views/rows.hpp>
#include <opc_ui/views/view_texts.hpp>

#include <opc_core/codec/text/status.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace opc_ui::views::items {
namespace {

constexpr std::int64_t skew_shown_from = 501;
constexpr std::int64_t skew_warned_from = 2001;
constexpr float value_size = 12.5f;

tessel_ui::TextFormat mono(tessel_ui::Colour colour) {
    return tessel_ui::TextFormat::simple(tessel_ui::FontId::monospace(value_size), colour);
}

tessel_ui::Colour severity_colour(Severity severity, const tessel_ui::theme::Colours& c) {
    switch (severity) {
    case Severity::Good: return c.good;
    case Severity::Uncertain: return c.warn;
    case Severity::Bad: break;
    }
    return c.bad;
}

// Seconds with one decimal, without the sign.
std::string skew_seconds(std::int64_t skew_ms) {
    return fmt::format("{:.1f}", static_cast<double>(std::llabs(skew_ms)) / 1000.0);
}

std::string shown_value(const ValueRecord& record) {
    return record.display_text.empty() ? values::plain_value_text(record.value) : record.display_text;
}

void value_row(tessel_ui::Ui& ui, const ValueRecord& record, const ValueReading& reading) {
    const auto& c = ui.colours();
    const Severity severity = severity_of(reading.status);
    tessel_ui::TextJob job;
    job.append(shown_value(record), 0, mono(severity == Severity::Good ? c.text : severity_colour(severity, c)));
    if (reading.annotation) job.append(" " + *reading.annotation, 0, mono(c.text_muted));
    if (!record.unit.empty()) job.append(" " + record.unit, 0, mono(c.text_muted));
    captioned_rule(ui, "Value", std::move(job), c);
}

void status_row(tessel_ui::Ui& ui, std::uint32_t status) {
    const auto& c = ui.colours();
    tessel_ui::TextJob job;
    job.append(opc_core::codec::text::status_code_text(status).view(), 0, mono(severity_colour(severity_of(status), c)));
    job.append(fmt::format(" 0x{:08X}", status), 0, mono(c.text_muted));
    captioned_rule(ui, "StatusCode", std::move(job), c);
}

void timestamp_rows(tessel_ui::Ui& ui, const ValueReading& reading) {
    const auto& c = ui.colours();
    tessel_ui::TextJob source;
    source.append(format_clock_ms(reading.source_ms), 0, mono(c.text));
    if (const auto note = skew_note(reading.source_ms - reading.server_ms))
        source.append(" " + note->text, 0, mono(note->warning ? c.warn : c.text_muted));
    captioned_rule(ui, "SourceTimestamp", std::move(source), c);
    captioned_rule(ui, "ServerTimestamp", tessel_ui::TextJob::single(format_clock_ms(reading.server_ms), mono(c.text)), c);
}

void status_hint(tessel_ui::Ui& ui, const ValueReading& reading) {
    const Severity severity = severity_of(reading.status);
    if (severity == Severity::Good) return;
    const auto name = opc_core::codec::text::status_code_text(reading.status);
    const std::string_view description = opc_core::codec::text::status_description(reading.status).value_or("");
    std::vector<HintSegment> segments{{name.view(), true}, {": ", false}, {description, false}};
    std::string age;
    if (reading.last_change_age_ms) {
        age = format_age(*reading.last_change_age_ms);
        segments.insert(segments.end(), {{" Last change ", false},
                                         {age, false},
                                         {" ago; the value is the last one the gateway had.", false}});
    }
    const auto icon = severity == Severity::Bad ? tessel_ui::icons::x_circle : tessel_ui::icons::alert_triangle;
    hint_line(ui, icon, segments, true, ui.colours());
}

void clock_hint(tessel_ui::Ui& ui, const ValueReading& reading) {
    const std::int64_t skew = reading.source_ms - reading.server_ms;
    if (reading.last_change_age_ms || std::llabs(skew) < skew_warned_from) return;
    const std::string amount = skew_seconds(skew) + " s " + (skew > 0 ? "ahead of" : "behind");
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

Severity severity_of(std::uint32_t status) {
    if (opc_core::is_bad(status)) return Severity::Bad;
    return opc_core::is_uncertain(status) ? Severity::Uncertain : Severity::Good;
}

std::optional<SkewNote> skew_note(std::int64_t skew_ms) {
    const std::int64_t size = std::llabs(skew_ms);
    if (size < skew_shown_from) return std::nullopt;
    return SkewNote{(skew_ms > 0 ? "+" : "-") + skew_seconds(skew_ms) + " s", size >= skew_warned_from};
}

void data_value_view(tessel_ui::Ui& ui, const ValueRecord& record, const ValueReading& reading) {
    tessel_ui::widgets::section_header(ui, "DataValue", std::nullopt, false);
    value_row(ui, record, reading);
    status_row(ui, reading.status);
    timestamp_rows(ui, reading);
    status_hint(ui, reading);
    clock_hint(ui, reading);
}

}  // namespace opc_ui::views::items

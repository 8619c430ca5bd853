/*
 * Formats write records as coloured text and draws them under a header. writes_this_session lays
 * out one write_log_line per record in the order given, so the caller chooses which writes appear
 * and sorts them.
 */
#include <opc_ui/value_entry/write_log_lines.hpp>

#include <opc_ui/views/view_texts.hpp>

#include <opc_core/codec/text/status.hpp>

#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace opc_ui::value_entry {
namespace {

constexpr float log_line_size = 12;
constexpr float space_around = 4;

}  // namespace

tessel_ui::TextJob write_log_line(const operations::WriteRecord& record, const tessel_ui::theme::Colours& palette) {
    const auto in = [](tessel_ui::Colour colour) {
        return tessel_ui::TextFormat::simple(tessel_ui::FontId::monospace(log_line_size), colour);
    };
    tessel_ui::TextJob job;
    job.append(format_clock(record.time_ms) + "  ", 0, in(palette.text_muted));
    job.append(fmt::format("{} \u2192 {} \u00b7 ", record.current_value_text, record.input), 0, in(palette.text));
    // No status means no server answer: the line ends in "not sent" and the code below is never
    // read.
    if (!record.status) {
        job.append("not sent", 0, in(palette.bad));
        return job;
    }
    const auto name = opc_core::codec::text::status_code_text(record.status->code);
    job.append(name.view(), 0, in(record.status->code == 0 ? palette.good : palette.warn));
    // The read back is added only when the record has no error, whatever the status colour.
    if (!record.error) job.append(fmt::format(" \u00b7 read back {}", record.read_back_text), 0, in(palette.text));
    return job;
}

void writes_this_session(tessel_ui::Ui& ui, std::span<const operations::WriteRecord* const> records) {
    // Returning first keeps the header and spacing from appearing over an empty list.
    if (records.empty()) return;
    tessel_ui::widgets::section_header(ui, "Writes this session", std::nullopt, false);
    ui.add_space(space_around);
    for (const operations::WriteRecord* record : records) {
        const auto galley = ui.fonts().layout(write_log_line(*record, ui.colours()));
        const tessel_ui::Response r = ui.allocate(galley->size, tessel_ui::Sense::Hover, "write-log-line");
        // An off-screen line still takes its space and is only left unpainted.
        if (r.visible) ui.painter().galley(r.rect.min, *galley, ui.colours().text);
    }
    ui.add_space(space_around);
}

}  // namespace opc_ui::value_entry

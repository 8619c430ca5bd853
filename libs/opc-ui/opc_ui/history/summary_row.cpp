/*
 * Draws the strip that sums up a read: the count, the request's description where there is room,
 * the export button and the way to the next page. The widths needed on the right are measured
 * before the description is drawn, so that it can take what is left and push the buttons to the
 * edge. Clicks only raise flags on the form; nothing is exported or requested here, and the flags
 * are not cleared here either.
 */
#include <opc_ui/history/summary_row.hpp>

#include <opc_ui/history/request_builder.hpp>
#include <opc_ui/history/table.hpp>
#include <opc_ui/subscriptions/durations.hpp>
#include <opc_ui/views/ruled_strip.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_engine/engine/requests.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace opc_ui::history {
namespace {

namespace widgets = tessel_ui::widgets;
namespace engine = opc_engine::engine;
using tessel_ui::FontId;
using tessel_ui::Ui;

constexpr float summary_row_height = 32;
constexpr float button_height = 28;
constexpr float description_from = 480;

std::uint32_t whole_ms(double ms) {
    // Written as a negation so that NaN gives 0 as well, like zero and negatives. The cap below
    // keeps the cast within 32 bits, and fractions are cut: 0.9 gives 0.
    if (!(ms > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(ms, 4'294'967'295.0));
}

widgets::ButtonSpec export_button(bool enabled) {
    return {.icon = tessel_ui::icons::download, .label = "Export CSV", .kind = widgets::ButtonKind::Quiet, .enabled = enabled};
}

}  // namespace

std::string request_description(const opc_ui::history::HistoryResult& result) {
    if (const auto* p = std::get_if<engine::ProcessedDetails>(&result.details)) {
        const AggregateChoice& a = aggregate_choice(static_cast<std::uint8_t>(p->aggregate));
        return fmt::format("ReadProcessedDetails · {} (i={}) · {}", a.name, a.node_id, subscriptions::format_ms(whole_ms(p->interval_ms)));
    }
    // `std::get` throws when the details are of neither kind, so a new kind needs a branch of its
    // own before this.
    const auto& raw = std::get<engine::RawDetails>(result.details);
    return fmt::format("ReadRawModifiedDetails · NumValuesPerNode {} · ReturnBounds {}", raw.max_values,
                       raw.return_bounds ? "true" : "false");
}

void summary_count(Ui& ui, std::size_t count, std::string_view noun) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({4, 0});
        widgets::paint_text(row, views::format_grouped(static_cast<double>(count), 0), FontId{12, tessel_ui::FontFamily::InterSemibold},
                            row.colours().text);
        widgets::paint_text(row, noun, FontId::proportional(12), row.colours().text_secondary);
    });
}

void summary_row(Ui& ui, history::HistoryForm& form) {
    // The caller must have a read in `form.result` before it calls this.
    const opc_ui::history::HistoryResult& r = *form.result;
    const bool reading = std::holds_alternative<opc_ui::history::Waiting>(r.status);
    const bool wide = ui.available_width() > description_from;
    views::ruled_strip(ui, summary_row_height, 12, 10, [&](Ui& area) {
        area.add_space(std::floor((summary_row_height - button_height) / 2));
        area.horizontal([&](Ui& row) {
            row.set_spacing({12, 0});
            summary_count(row, r.points.size(), processed(r) ? "intervals" : "values");
            const widgets::ButtonSpec exporting = export_button(!r.points.empty());
            widgets::ButtonSpec next{.icon = tessel_ui::icons::arrow_right, .enabled = !reading};
            const std::string next_label = fmt::format("Next {}", views::format_grouped(values_per_page, 0));
            next.label = next_label;
            // The 24 equals two of the row's spacings of 12. With 600 left after the count, 100
            // for export and 110 for the next button, 234 is kept back and the description gets
            // 366.
            float right = widgets::button_width(row, exporting) + 24;
            if (r.cursor) right += widgets::button_width(row, next);
            else if (reading) right += 60;
            if (wide) {
                const float space = std::max(0.0f, row.available_width() - right);
                const auto galley = widgets::one_line(row.fonts(), request_description(r), FontId::proportional(11),
                                                      row.colours().text_secondary, space);
                // The full space is allocated even when the text is shorter, which is what moves
                // the buttons to the right; in a narrow strip they follow the count directly.
                const tessel_ui::Response at = row.allocate({space, 16}, tessel_ui::Sense::Hover, "history-request");
                row.painter().galley({at.rect.min.x, at.rect.min.y + 1}, *galley, row.colours().text_secondary);
            }
            if (widgets::button(row, exporting).clicked_or_activated() && exporting.enabled) form.export_csv = true;
            // A continuation point wins over the reading text: while a read is under way the
            // button stays in place but disabled, and a click on it sets no flag.
            if (r.cursor) {
                const tessel_ui::Response pressed = tessel_ui::chrome::tooltip(
                    widgets::button(row, next), "continuation point: more data",
                    tessel_ui::chrome::TooltipPlacement::below());
                if (pressed.clicked_or_activated() && next.enabled) form.next_page = true;
            } else if (reading) {
                widgets::paint_text(row, "Reading…", FontId::proportional(12), row.colours().text_secondary);
            }
        });
    });
}

}  // namespace opc_ui::history

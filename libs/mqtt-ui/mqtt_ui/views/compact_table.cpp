#include <mqtt_ui/views/compact_table.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mqtt_ui::views {
namespace {

using tessel_ui::Colour;
using tessel_ui::TextJob;

constexpr float row_height = 22;
constexpr float inset = 12;
constexpr float cell_padding = 12;
constexpr float right_gap = 6;
constexpr float marked_share = 0.09f;

// `share` of `top` over `under`, channel by channel.
Colour mix(Colour top, Colour under, float share) {
    const auto channel = [share](std::uint8_t a, std::uint8_t b) {
        return std::uint8_t(std::clamp(std::round(float(a) * share + float(b) * (1 - share)), 0.0f, 255.0f));
    };
    return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), channel(top.a, under.a)};
}

TextJob title_job(const TableColumn& column, const tessel_ui::theme::Colours& c) {
    return TextJob::simple(column.title, tessel_ui::FontId::proportional(11), c.text_muted);
}

void draw_cell(tessel_ui::Ui& ui, const tessel_ui::Painter& p, TextJob job, const TableColumn& column, float x, float width,
               const tessel_ui::Rect& row) {
    job.wrap.max_width = std::max(width - right_gap, 10.0f);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    job.wrap.overflow_character = "\u2026";
    const auto g = ui.fonts().layout(job);
    const float left = column.align_right ? x + width - g->size.x - right_gap : x;
    p.galley({left, std::round(row.centre().y - g->size.y / 2)}, *g, ui.colours().text);
}

}  // namespace

std::vector<float> compact_table_widths(tessel_ui::Fonts& fonts, std::span<const TableColumn> columns, std::span<const TableRow> rows,
                                        float available) {
    const auto& c = tessel_ui::theme::DARK;  // the measure does not depend on colours
    std::vector<float> widths;
    for (const TableColumn& column : columns) widths.push_back(fonts.layout(title_job(column, c))->size.x + cell_padding);
    for (const TableRow& row : rows)
        for (std::size_t i = 0; i < std::min(row.size(), columns.size()); ++i) {
            TextJob job = row[i];
            job.wrap = {};
            widths[i] = std::max(widths[i], fonts.layout(job)->size.x + cell_padding);
        }
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].max_width > 0) widths[i] = std::min(widths[i], columns[i].max_width);
    const auto filler = std::find_if(columns.begin(), columns.end(), [](const TableColumn& col) { return col.max_width == 0; });
    if (filler != columns.end()) {
        const std::size_t f = std::size_t(filler - columns.begin());
        float others = 0;
        for (std::size_t i = 0; i < widths.size(); ++i)
            if (i != f) others += widths[i];
        widths[f] = std::max(available - 2 * inset - others, 40.0f);
    }
    return widths;
}

std::optional<std::size_t> compact_table(tessel_ui::Ui& ui, std::span<const TableColumn> columns, std::span<const TableRow> rows,
                                         const RowMarked& is_marked, bool clickable) {
    const auto& c = ui.colours();
    const float available = ui.available_width();
    const std::vector<float> widths = compact_table_widths(ui.fonts(), columns, rows, available);
    const tessel_ui::Painter p = ui.painter();

    const tessel_ui::Response header = ui.allocate({available, row_height}, tessel_ui::Sense::Hover);
    float x = header.rect.min.x + inset;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto g = ui.fonts().layout(title_job(columns[i], c));
        const float left = columns[i].align_right ? x + widths[i] - g->size.x - right_gap : x;
        p.galley({left, std::round(header.rect.centre().y - g->size.y / 2)}, *g, c.text_muted);
        x += widths[i];
    }
    p.hline(header.rect.min.x, header.rect.max.x, p.round_to_pixel_centre(header.rect.max.y - 0.5f), tessel_ui::Stroke{1, c.divider});

    std::optional<std::size_t> clicked;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const tessel_ui::Response row = ui.allocate({available, row_height}, clickable ? tessel_ui::Sense::Click : tessel_ui::Sense::Hover,
                                                    fmt::format("table {} row {}", columns.empty() ? "" : columns.front().title, r));
        if (is_marked && is_marked(r)) p.rect_filled(row.rect, 0, mix(c.bad, c.panel, marked_share));
        else if (clickable && row.hovered) p.rect_filled(row.rect, 0, c.faint);
        if (clickable && row.clicked) clicked = r;
        x = row.rect.min.x + inset;
        for (std::size_t i = 0; i < std::min(rows[r].size(), columns.size()); ++i) {
            draw_cell(ui, p, rows[r][i], columns[i], x, widths[i], row.rect);
            x += widths[i];
        }
    }
    return clicked;
}

}  // namespace mqtt_ui::views

// The ServerDiagnosticsSummary section of the information panel: a card per counter while the
// server keeps its diagnostics, else why every counter reads 0.
#include <opc_ui/server/info_panel.hpp>

#include <opc_ui/views/rows.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <array>

namespace opc_ui::server {

namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;

// A width of exactly 600 already gets three columns.
constexpr float three_columns_from = 600;
// Also the distance from one row to the next, so cards follow each other without a vertical gap.
constexpr float card_height = 46;
constexpr float card_inset = 2;
// This and the two tops below are offsets from the card's upper edge and must stay within
// card_height.
constexpr float label_top = 6;
constexpr float count_top = 20;
constexpr float hint_top = 34;
constexpr float small_size = 11;
constexpr float count_size = 13;

// Paints up to three lines at fixed offsets and reserves no space itself; the caller has allocated
// the whole grid. A missing caption leaves its line blank, so cards keep the same height.
void card(const tessel_ui::Ui& ui, ImVec2 corner, const server::DiagnosticCounter& counter,
          const tessel_ui::theme::Colours& colours) {
    const tessel_ui::Painter p = ui.painter();
    tessel_ui::Fonts& fonts = ui.fonts();
    const auto line = [&](float top, std::string_view text, FontId font, tessel_ui::Colour colour) {
        p.galley({corner.x, corner.y + top}, *fonts.layout(tessel_ui::TextJob::simple(text, font, colour)), colour);
    };
    line(label_top, counter.label, FontId::proportional(small_size), colours.text_secondary);
    line(count_top, views::format_grouped(counter.value, 0), FontId{count_size, FontFamily::MonoMedium},
         counter_needs_attention(counter) ? colours.warn : colours.text);
    if (!counter.caption.empty()) line(hint_top, counter.caption, FontId::proportional(small_size), colours.text_muted);
}

void cards(tessel_ui::Ui& ui, std::span<const server::DiagnosticCounter> counters, const tessel_ui::theme::Colours& colours) {
    const float width = ui.available_width();
    const CardGrid grid = card_grid(width, counters.size());
    // No counters means no rows and a height of 0, so nothing is allocated.
    if (grid.height == 0) return;
    // One allocation covers the whole grid, made before the visibility test so that cards scrolled
    // out of view still take up their height.
    const tessel_ui::Response r = ui.allocate({width, grid.height}, tessel_ui::Sense::Hover, "diagnostics-cards");
    if (!r.visible) return;
    const float column_width = width / static_cast<float>(grid.columns);
    for (std::size_t k = 0; k < counters.size(); ++k) {
        // Fills row by row: with three columns, counter 4 lands in column 1 of row 1, both counted
        // from 0.
        const auto column = static_cast<float>(k % grid.columns), row = static_cast<float>(k / grid.columns);
        card(ui, {r.rect.min.x + column * column_width + card_inset, r.rect.min.y + row * card_height}, counters[k], colours);
    }
}

void disabled_hint(tessel_ui::Ui& ui, std::optional<bool> enabled, const tessel_ui::theme::Colours& colours) {
    const std::array<HintSegment, 5> segments{{
        {"ServerDiagnostics/EnabledFlag is "},
        {enabled ? "false" : "not readable", true},
        {" on this server; the counters read 0. Some servers let an administrator enable it by writing "},
        {"true", true},
        {" to i=2294."},
    }};
    hint_line(ui, tessel_ui::icons::info, segments, false, colours);
}

}  // namespace

CardGrid card_grid(float width, std::size_t count) {
    const std::size_t columns = width >= three_columns_from ? 3 : 1;
    // Rounds up so a part-filled last row counts: 7 counters in 3 columns give (7 + 2) / 3 = 3
    // rows, 138 high.
    const std::size_t rows = (count + columns - 1) / columns;
    return {columns, static_cast<float>(rows) * card_height};
}

bool counter_needs_attention(const server::DiagnosticCounter& counter) {
    // Goes by the label's text, so a label that no longer begins with this word loses its warning
    // colour.
    return counter.label.starts_with("Security") && counter.value != 0;
}

void diagnostics_facts(tessel_ui::Ui& ui, const server::ServerNodesFacts& facts, const tessel_ui::theme::Colours& colours) {
    tessel_ui::widgets::section_header(ui, "ServerDiagnosticsSummary", "i=2275", false);
    // An unread flag compares unequal to true, so it takes the hint path together with false.
    if (facts.diagnostics_enabled == true) cards(ui, facts.diagnostics, colours);
    else disabled_hint(ui, facts.diagnostics_enabled, colours);
}

}  // namespace opc_ui::server

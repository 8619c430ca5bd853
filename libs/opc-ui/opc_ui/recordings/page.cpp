/*
 * Draws an opened recording from top to bottom: the header bar, the notices about missing or
 * damaged data, then the trace list or the chart. The header runs first and may change the
 * recording's tab, so the body below already follows a click made in the same frame. Copying the
 * folder path is only queued as an action for the caller. The texts come from functions that take
 * the loaded view or its manifest and draw nothing, so wording can change apart from layout.
 */
#include <opc_ui/recordings/page.hpp>

#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/views/frames.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/chart/chart_view.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/duration_size_text.hpp>
#include <hvx_core/utf8.hpp>

#include <opc_engine/recording/manifest.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/seg.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace opc_ui::recordings {
namespace {

using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
namespace seg = tessel_ui::widgets::seg;

constexpr float bar_height = 38;
constexpr float left_margin = 10;
constexpr float right_margin = 8;
constexpr float item_gap = 4;
// The tab strip is centred in the bar with this height and the summary line reserves the same,
// which keeps both on one middle line.
constexpr float strip_height = 28;
constexpr float summary_size = 12;
constexpr std::string_view copy_label = "Copy folder path";

struct TabEntry {
    std::string_view icon;
    std::string_view label;
    RecordingTab tab;
};

// The order here is the order on screen. Both the width measurement and the strip itself read this
// table, so a new tab counts in the choice of header mode as well.
constexpr std::array<TabEntry, 2> tab_entries{{
    {icons::line_chart, "Chart", RecordingTab::Chart},
    {icons::arrow_left_right, "Trace", RecordingTab::Trace},
}};

// Measures the tabs with their labels even when they are about to be drawn as icons. The header
// mode thus depends on the window's width alone and cannot flip back and forth with its own
// result.
float full_tabs_width(Ui& ui) {
    float width = 0;
    for (const TabEntry& entry : tab_entries) {
        trace::FilterItem item;
        item.icon = std::string(entry.icon);
        item.label = std::string(entry.label);
        width += trace::item_label_width(ui, item, false, ui.colours()).width;
    }
    return width;
}

// Serves for measuring as well as drawing: the header measures the labelled form and then draws
// whichever form the mode allows.
widgets::ButtonSpec copy_button(bool icon_only) {
    widgets::ButtonSpec spec;
    spec.icon = icons::copy;
    spec.label = copy_label;
    spec.kind = widgets::ButtonKind::Quiet;
    spec.icon_only = icon_only;
    return spec;
}

// A compact tab is its icon alone, with its label as the tooltip.
void tab_strip(Ui& row, RecordingTab& tab, bool compact) {
    std::array<seg::Segment<RecordingTab>, tab_entries.size()> segments;
    for (std::size_t i = 0; i < tab_entries.size(); ++i) {
        const TabEntry& entry = tab_entries[i];
        segments[i].label = compact ? std::string() : std::string(entry.label);
        segments[i].icon = std::string(entry.icon);
        if (compact) segments[i].tooltip = std::string(entry.label);
        segments[i].value = entry.tab;
    }
    seg::show<RecordingTab>(row, segments, tab, compact ? seg::Density::Compact : seg::Density::Regular);
}

// One muted line, cut with "…" where it would reach the tabs.
void summary_line(Ui& end, std::string_view summary) {
    // The gap is taken off so that the text stops short of the tabs. In a narrow bar the
    // difference can fall below zero, hence the clamp.
    const float room = std::max(0.0f, end.available_width() - item_gap);
    const tessel_ui::GalleyRef line = widgets::one_line(end.fonts(), summary, tessel_ui::FontId::proportional(summary_size),
                                                        end.colours().text_muted, room);
    // The space is reserved before the visibility check, so the layout is the same whether or not
    // the line is painted. Rounding the top edge keeps the text on whole units: a centre of 19 and
    // a height of 15 give 11.5, drawn at 12.
    const tessel_ui::Response r = end.allocate({line->size.x, strip_height}, tessel_ui::Sense::Hover, "recording-summary");
    if (r.visible)
        end.painter().galley_in({r.rect.min.x, std::round(r.rect.centre().y - line->size.y / 2)}, *line,
                                end.colours().text_muted);
}

void notices(Ui& ui, const RecordingView& view) {
    const auto& c = ui.colours();
    for (const PageNotice& notice : page_notices(view)) {
        views::CalloutSpec spec;
        spec.available_width = ui.available_width();
        spec.kind = notice.kind;
        // Every kind other than Error gets the warning colour, so a new kind of notice would look
        // like a warning until it is handled here.
        spec.glyph_colour = notice.kind == views::CalloutKind::Error ? c.bad : c.warn;
        spec.title = notice.title;
        spec.body = notice.detail;
        views::framed_callout(ui, spec, true);
    }
}

// The caption is made from the same grid that the chart is drawn with, so the step it names is the
// step on screen.
void chart_body(Ui& ui, std::string_view name, Loaded& recording) {
    const RecordingView& view = *recording.view;
    const ChartTexts texts = chart_texts(view.summary.manifest, view.grid);
    const views::chart::ChartLabels labels{texts.caption, texts.note, "last"};
    views::chart::show(ui, {name, 0}, view.chart_items, recording.chart, view.grid.bucket_count, view.grid.bucket_ms, labels);
}

}  // namespace

// With tabs of 150 and a button of 130 the strip is 152: Full from 302 up, Compact below 200,
// IconButton between. Full is tested first, so it wins where a very narrow button would let a
// width pass both tests.
HeaderMode header_mode(float available, float tabs, float button) {
    const float strip = tabs + 2;
    if (available >= strip + button + 20) return HeaderMode::Full;
    if (available < strip + 48) return HeaderMode::Compact;
    return HeaderMode::IconButton;
}

void header_bar(Ui& ui, const HeaderInput& in, RecordingTab& tab, std::vector<action::UiAction>& actions) {
    // These are the margins handed to the ruled strip below; the two must stay equal or the mode
    // is chosen for a width the bar does not have.
    const float available = ui.available_width() - left_margin - right_margin;
    const HeaderMode mode = header_mode(available, full_tabs_width(ui), widgets::button_width(ui, copy_button(false)));
    views::ruled_strip(ui, bar_height, left_margin, right_margin, [&](Ui& area) {
        area.add_space(std::floor((area.max_rect().height() - strip_height) / 2));
        area.horizontal([&](Ui& row) {
            row.set_spacing({item_gap, 0});
            tab_strip(row, tab, mode == HeaderMode::Compact);
            // Laid out from the right edge: the button takes its place first, and the summary is
            // then cut to what is left between it and the tabs. Drawing the summary first would
            // let a long one push the button away.
            row.right_to_left([&](Ui& end) {
                end.set_spacing({item_gap, 0});
                // The action gets its own string, because `in.folder` is only a view and the queue
                // outlives this call.
                if (widgets::button(end, copy_button(mode != HeaderMode::Full)).clicked_or_activated())
                    actions.emplace_back(action::CopyText{"Folder path", std::string(in.folder)});
                if (mode == HeaderMode::Full) summary_line(end, in.summary);
            });
        });
    });
}

void page(Ui& ui, std::string_view name, Loaded& recording, std::vector<action::UiAction>& actions) {
    const RecordingView& view = *recording.view;
    // Both strings are locals because the header's input holds views of them; they must live until
    // the header is drawn.
    const std::string summary = summary_text(view);
    const std::string folder = hvx_core::utf8::lossy(view.summary.folder.string());
    ui.set_spacing({0, 0});
    header_bar(ui, {summary, folder}, recording.tab, actions);
    notices(ui, view);
    // The trace needs `view.trace` to be set, as does the summary above. The "recording:" prefix
    // marks the list's key as that of a recording.
    if (recording.tab == RecordingTab::Trace)
        trace::show(ui, actions, fmt::format("recording:{}", name), *view.trace, std::nullopt);
    else
        chart_body(ui, name, recording);
}

// --- The page's texts

namespace {

// A double holds whole numbers exactly up to 2^53, so a count beyond that could be shown rounded.
std::string grouped(std::uint64_t count) { return views::format_grouped(static_cast<double>(count), 0); }

// The states exclude each other, so there is at most one such notice, and none for a complete
// recording.
std::optional<PageNotice> state_notice(const opc_engine::Manifest& m) {
    using opc_engine::RecordingState;
    if (m.state == RecordingState::Recording)
        return PageNotice{views::CalloutKind::Warning, "This recording was not saved.",
                          "The app ended while it was recording. It opens with what reached the disk."};
    if (m.state == RecordingState::Failed)
        return PageNotice{views::CalloutKind::Error, "The disk refused a write.",
                          fmt::format("{} The recording ends where it failed.", m.error.value_or(""))};
    return std::nullopt;
}

}  // namespace

// The list's rows word a missing length in the same way; a change here belongs there too.
std::string run_time_text(const opc_engine::Manifest& manifest) {
    const auto ms = opc_engine::recording::run_length_ms(manifest);
    return ms ? hvx_core::format_duration(*ms) : std::string("not saved");
}

// The value and message counts are those of the loaded view, not the manifest's, so they can
// differ from the ones in the recordings list, which come from the manifest.
std::string summary_text(const RecordingView& view) {
    const auto& summary = view.summary;
    return fmt::format("{} \u00b7 {} \u00b7 {} values \u00b7 {} messages \u00b7 {} \u00b7 read-only",
                       summary.manifest.server_name, run_time_text(summary.manifest), grouped(view.value_rows),
                       grouped(view.trace->messages.total()), hvx_core::format_bytes(summary.bytes));
}

// The checks are independent and their order is the order on screen: lost data, how the run ended,
// then trouble reading the files. One recording can show all three.
std::vector<PageNotice> page_notices(const RecordingView& view) {
    const auto& m = view.summary.manifest;
    std::vector<PageNotice> out;
    if (m.dropped_values != 0 || m.dropped_chunks != 0)
        out.push_back({views::CalloutKind::Warning,
                       fmt::format("{} values and {} chunks are missing.", grouped(m.dropped_values), grouped(m.dropped_chunks)),
                       "The writer could not keep up and its queue was full, so the engine dropped what did not fit."});
    if (auto notice = state_notice(m)) out.push_back(std::move(*notice));
    // The number comes from `warning_count` and the detail from `warnings`, two separate fields.
    // One gives "1 problem", three give "3 problems".
    if (view.warning_count != 0)
        out.push_back({views::CalloutKind::Warning,
                       fmt::format("{} problem{} reading the files.", view.warning_count, view.warning_count == 1 ? "" : "s"),
                       fmt::format("{}", fmt::join(view.warnings, " \u00b7 "))});
    return out;
}

ChartTexts chart_texts(const opc_engine::Manifest& manifest, const TimeGrid& grid) {
    // The first and last of n buckets lie n - 1 steps apart: 61 buckets of 1000 ms span 60000 ms.
    // The cast to a signed type comes before the subtraction, so a count of zero gives a negative
    // span instead of wrapping to a huge one.
    const std::int64_t buckets_ms = (static_cast<std::int64_t>(grid.bucket_count) - 1) * grid.bucket_ms;
    // A run that was never saved has no length and counts as 0, so the buckets decide; the same 0
    // also lifts a negative span.
    const std::int64_t shown_ms = std::max(opc_engine::recording::run_length_ms(manifest).value_or(0), buckets_ms);
    ChartTexts out;
    out.caption = fmt::format("the whole recording \u00b7 {} \u00b7 by ServerTimestamp", hvx_core::format_duration(shown_ms));
    // A step of 1000 ms reads "one value per second", one of 5000 ms "one value per 5 s".
    const std::string step = grid.bucket_ms == 1000 ? std::string("second") : fmt::format("{} s", grid.bucket_ms / 1000);
    out.note = fmt::format("Up to four series, each one value per {}", step);
    return out;
}


}  // namespace opc_ui::recordings

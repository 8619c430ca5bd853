/*
 * Draws a connection's traffic tab and applies what the user asked for in its toolbar.
 * `show_traffic` takes a copy of the engine's state, refreshes the filter choices, draws the
 * toolbar, and only then acts on the collected requests, before it draws the frame list. The
 * toolbar measures its parts and lets `toolbar_arrangement` choose among four layouts. An export
 * spans several drawn frames: `start_export` leaves a job in the state and `poll_export` reports
 * its end.
 */
#include <mb_ui/traffic/page.hpp>

#include <mb_ui/views/serial_adapter.hpp>
#include <mb_ui/plugin/files.hpp>
#include <mb_ui/traffic/export.hpp>
#include <mb_ui/traffic/frame_list.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/fields.hpp>
#include <mb_ui/views/widgets.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/icon_button.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/seg.hpp>

#include <fmt/format.h>

namespace mb_ui::traffic {
namespace {

namespace w = tessel_ui::widgets;
namespace icons = tessel_ui::icons;
using tessel_ui::Ui;

// Filled while the toolbar is drawn and applied afterwards by `show_traffic`, so exporting,
// pausing and clearing happen outside the drawing callbacks.
struct Requests {
    std::optional<ExportFormat> export_format;
    bool clear = false;
    bool toggle_pause = false;
};

w::ButtonSpec action(std::string_view glyph, std::string_view label, w::ButtonKind kind, bool compact) {
    w::ButtonSpec spec;
    spec.icon = glyph;
    spec.label = label;
    spec.kind = kind;
    spec.small = true;
    spec.icon_only = compact;
    return spec;
}

struct Actions {
    w::ButtonSpec errors, csv, txt, clear, pause;
};
// The two exports ignore `compact`: they share one icon, so only the label tells them apart.
Actions action_specs(const TrafficState& state, bool compact) {
    Actions a{action(icons::alert_triangle, "Errors only", state.errors_only ? w::ButtonKind::Primary : w::ButtonKind::Default, compact),
              action(icons::download, ".csv", w::ButtonKind::Quiet, false),
              action(icons::download, ".txt", w::ButtonKind::Quiet, false),
              action(icons::trash_2, "Clear", w::ButtonKind::Quiet, compact),
              state.paused ? action(icons::play, "Resume", w::ButtonKind::Default, compact)
                           : action(icons::pause, "Pause", w::ButtonKind::Default, compact)};
    a.pause.active = state.paused;
    return a;
}

// The action cluster: records what was asked, the page applies it.
void toolbar_actions(Ui& ui, TrafficState& state, std::uint8_t arrangement, Requests& out) {
    const auto a = action_specs(state, arrangement != 0);
    ui.horizontal([&](Ui& row) {
        row.set_spacing({6, 0});
        // Unlike the other actions, this one changes the state on the spot. The button's look was
        // fixed when `a` was built, so it follows on the next draw.
        if (w::button(row, a.errors).clicked_or_activated()) state.errors_only = !state.errors_only;
        if (arrangement <= 1) {
            const auto tip = [](const tessel_ui::Response& r, std::string_view text) {
                return tessel_ui::chrome::tooltip(r, text, tessel_ui::chrome::TooltipPlacement::below()).clicked_or_activated();
            };
            if (tip(w::button(row, a.csv), "Frame log as CSV")) out.export_format = ExportFormat::Csv;
            if (tip(w::button(row, a.txt), "Frame log, one line per frame")) out.export_format = ExportFormat::Text;
            if (w::button(row, a.clear).clicked_or_activated()) out.clear = true;
        } else {
            const auto more = w::icon_button(row, icons::more_horizontal, "More", 28);
            tessel_ui::popup::menu_below(row, more, 4, tessel_ui::popup::frame(row.colours()), [&](Ui& menu) {
                const auto item = [&](std::string_view label, std::string_view glyph) {
                    return tessel_ui::popup::chosen(w::menu_item(menu, glyph, label, std::nullopt, false, true, 0));
                };
                if (item("Export .csv", icons::download)) out.export_format = ExportFormat::Csv;
                if (item("Export .txt", icons::download)) out.export_format = ExportFormat::Text;
                w::separator(menu);
                if (item("Clear", icons::trash_2)) out.clear = true;
            });
        }
        if (w::button(row, a.pause).clicked_or_activated()) out.toggle_pause = true;
    });
}

std::vector<views::FilterChip> unit_chips(const TrafficState& state) {
    // The "All" chip carries no unit, which stands for no unit filter. It is there even without
    // devices, so a list of one chip means there is no unit to choose.
    std::vector<views::FilterChip> chips{{std::nullopt, std::nullopt, "All", std::nullopt, true}};
    for (const auto& u : state.units) chips.push_back({std::nullopt, std::nullopt, u.label, u.unit, true});
    return chips;
}

// Adds a fixed 4, the chips' widths and a gap of 2 between neighbours: three chips of 40 give 4 +
// 120 + 4 = 128. Chips beyond `max_segments` are not counted. The 0 for a lone "All" tells
// `toolbar_arrangement` that there are no chips.
float chips_width(Ui& ui, const std::vector<views::FilterChip>& chips) {
    if (chips.size() <= 1) return 0;
    float width = 4;
    const std::size_t n = std::min<std::size_t>(chips.size(), w::seg::max_segments);
    for (std::size_t i = 0; i < n; ++i) {
        w::seg::Segment<int> s;
        s.label = chips[i].label;
        width += w::seg::chip_layout(ui.fonts(), s, {}, {}).width + (i ? 2 : 0);
    }
    return width;
}

void toolbar(Ui& ui, TrafficState& state, Requests& out) {
    const auto chips = unit_chips(state);
    // Measured at full size whatever arrangement is then drawn. Measuring the compact buttons
    // would make the choice depend on its own result and could flip it from draw to draw.
    const auto full = action_specs(state, false);
    ToolbarWidths widths;
    widths.page = ui.available_width();
    widths.chips = chips_width(ui, chips);
    widths.errors = w::button_width(ui, full.errors);
    widths.csv = w::button_width(ui, full.csv);
    widths.txt = w::button_width(ui, full.txt);
    widths.clear = w::button_width(ui, full.clear);
    widths.pause = w::button_width(ui, full.pause);
    const std::uint8_t arrangement = toolbar_arrangement(widths);
    const auto bar = [&](std::string_view id, float height, const std::function<void(Ui&)>& content) {
        const auto r = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover, id);
        ui.painter().hline(r.rect.min.x, r.rect.max.x, r.rect.max.y - 0.5f, {1, ui.colours().border});
        // The negative amounts shrink the strip to a content area 28 high, centred: a height of 44
        // loses 8 at top and bottom, one of 40 loses 6. The 12 at each side is the 24 that
        // `toolbar_arrangement` takes off the page width.
        ui.child(r.rect.expand(-12, -(height - 28) / 2), [&](Ui& inner) { inner.horizontal([&](Ui& row) { content(row); }); });
    };
    const auto filters = [&](Ui& row) {
        views::segmented_filter(row, chips, arrangement, state.unit_filter, state.code_labels, state.function_index);
    };
    if (arrangement < 3) {
        bar("traffic-toolbar", 44, [&](Ui& row) {
            filters(row);
            row.add_space(8);
            toolbar_actions(row, state, arrangement, out);
        });
    } else {
        bar("traffic-toolbar", 40, filters);
        bar("traffic-toolbar-2", 40, [&](Ui& row) { toolbar_actions(row, state, arrangement, out); });
    }
}

// An empty log gives 0. Pausing then hides every frame that arrives later, since stamps count from
// 1.
std::uint64_t newest_stamp(const mb_engine::model::ConnectionModel& c) { return c.frames.empty() ? 0 : c.frames.back().seq; }

void start_export(const plugin::ViewCtx& view, TrafficState& state, const mb_engine::model::ConnectionModel& c, ExportFormat format) {
    // One export at a time: a further request is dropped while a job is open.
    if (state.export_job) return;
    if (!state.local_offset_us) state.local_offset_us = views::local_micros_since(std::int64_t(mb_engine::shared::engine_now_us()));
    // The text is built now, from the page's copy and its current filter, so frames that arrive
    // while the job is open are not in it. The offset to local time is worked out once and reused,
    // so rows and file name share it.
    auto text = export_frames(c, page_filter(state, std::nullopt), *state.local_offset_us, view.notation(), format);
    const auto now_local = std::int64_t(mb_engine::shared::engine_now_us()) + *state.local_offset_us;
    const auto path = view.store().recordings_dir / export_file_name(c.profile.id, now_local, format);
    const auto filter =
        format == ExportFormat::Csv ? plugin::files::FileFilter{"CSV", {"csv"}} : plugin::files::FileFilter{"Text", {"txt"}};
    // Kept in the state because the text is handed to the job, while the count is needed for the
    // message at its end.
    state.export_count = text.frames;
    state.export_job = plugin::files::start_save_export(view.file_host(), "Export the frame log", path, filter,
                                                        std::move(text.text));
}

void poll_export(plugin::ViewSink& sink, TrafficState& state) {
    if (!state.export_job) return;
    const auto outcome = plugin::files::finish_save_export(*state.export_job);
    if (std::holds_alternative<plugin::files::Pending>(outcome)) return;
    // The job is dropped on any final outcome, which allows the next export. `outcome` is a
    // separate value and stays readable. An outcome that is neither a failure nor a save ends
    // without a message.
    state.export_job.reset();
    if (const auto* failed = std::get_if<plugin::files::Failed>(&outcome)) sink.toast("Export failed", failed->text, icons::x_circle);
    else if (const auto* saved = std::get_if<plugin::files::Saved>(&outcome))
        sink.toast(::fmt::format("Exported {} frames", hvx_core::thousands::grouped(state.export_count)), saved->path.string(),
                   icons::download);
}

}  // namespace

// Tries the roomiest arrangement first and returns the first that fits. Take chips 128, errors
// 110, csv 60, txt 56, clear 70 and pause 74: the three sums are 768, 598 and 400. A page of 900
// leaves 876 and gives 0; 760 leaves 736 and gives 1; 600 leaves 576 and gives 2; 400 leaves 376
// and gives 3.
std::uint8_t toolbar_arrangement(const ToolbarWidths& w) {
    const float a = w.page - 24;
    const float t = w.chips > 0 ? 16 : 8;
    const float filled = float((w.chips > 0) + (w.errors > 0));
    const float actions[] = {w.csv, w.txt, w.clear, w.pause};
    float sum = 0;
    int shown = 0;
    for (const float x : actions) {
        sum += x;
        shown += x > 0;
    }
    // Gaps of 6 lie between the actions that have a width, so four need three; the `max` keeps the
    // count from going negative when none has.
    if (w.chips + 220 + w.errors + 8 * filled + 16 + sum + 6 * float(std::max(shown - 1, 0)) <= a) return 0;
    if (w.chips + 264 + t + w.csv + w.txt + 56 + 6 * float(1 + (w.csv > 0) + (w.txt > 0)) <= a) return 1;
    if (w.chips + 256 + t <= a) return 2;
    return 3;
}

void show_traffic(Ui& ui, plugin::ViewCtx& view, TrafficState& state, std::string_view connection) {
    const std::uint64_t now = mb_engine::shared::engine_now_us();
    bool edit = false;
    Requests requests;
    // The lock is held for the copy only; the page draws from the copy.
    view.read_state([&](const mb_engine::shared::EngineState& live) {
        plugin::take_copy(state.copy, live, connection, plugin::WithFrames::Yes);
    });
    if (!state.copy.present) return;  // the tab host shows the missing connection
    const auto& c = state.copy.connection;
    // When the banner takes the page's place, nothing below runs; `edit` reports whether the user
    // asked to edit the connection.
    if (views::connection_banner(ui, view.sink, c.profile, c.state, now, edit)) {
        if (edit) view.sink.edit_connection(connection);
        return;
    }
    // Has to come before the toolbar, which draws these choices and must not see a filter on a
    // unit that is gone.
    refresh_choices(state, c, state.copy.version);
    toolbar(ui, state, requests);
    const std::uint64_t newest = newest_stamp(c);
    if (requests.export_format) start_export(view, state, c, *requests.export_format);
    if (requests.toggle_pause) {
        state.paused = !state.paused;
        // The stamp comes from the copy being drawn, not from the live engine, so the list stops
        // exactly at the newest frame this page knows.
        if (state.paused) state.pause_stamp = newest;
    }
    // The command goes to the engine, while the copy drawn below is left as it is. The selection
    // is dropped because its stamp names a frame about to go, and the pause is lifted so that new
    // frames show.
    if (requests.clear) {
        view.sink.send({mb_engine::engine::Command::ClearFrames{std::string(connection)}});
        state.paused = false;
        state.selected.reset();
    }
    poll_export(view.sink, state);
    frame_list(ui, view, connection, std::nullopt, state);
    take_hand_over(view.sink, state);
}

}  // namespace mb_ui::traffic

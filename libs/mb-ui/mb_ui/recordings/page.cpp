#include <mb_ui/recordings/model.hpp>
#include <mb_ui/recordings/page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/views/fields.hpp>
#include <mb_ui/views/page_metrics.hpp>
#include <mb_ui/views/value_text.hpp>
#include <mb_ui/views/widgets.hpp>
#include <mb_ui/writes/write_widgets.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/icon_button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/modal.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <array>
#include <fstream>

namespace mb_ui::recordings {
namespace {

namespace icons = tessel_ui::icons;
namespace w = tessel_ui::widgets;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;

struct Live {
    std::optional<mb_engine::model::RecordingStatus> recording;
    std::uint64_t now_us = 0;
    Names names;
};

Live read_live(const plugin::ViewCtx& view) {
    Live live;
    view.read_state([&](const mb_engine::shared::EngineState& s) {
        live.recording = s.recording;
        live.names = connection_names(s.connections, view.store().connections);
    });
    live.now_us = mb_engine::shared::engine_now_us();
    return live;
}

// Where the recording `stem` is listed, if it is.
std::optional<std::size_t> listed_at(const std::vector<RecordingEntry>& entries, std::string_view stem) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.stem == stem; });
    if (found == entries.end()) return std::nullopt;
    return std::size_t(found - entries.begin());
}

// Takes the list of the plug-in's last scan answer when the page has not seen it yet; true when it
// did. The selection stays on the recording it was on while that one is still listed: a recording
// that just ended comes in at the top and moves the others down.
bool take_scan(const plugin::ViewCtx& view, plugin::RecordingsState& page) {
    const RecordingsScan& scan = view.recordings();
    if (scan.answers() == page.answer) return false;
    page.answer = scan.answers();
    auto& list = page.list;
    std::optional<std::string> selected;
    if (list.selected < list.entries.size()) selected = list.entries[list.selected].stem;
    list.entries = scan.entries();
    list.error = scan.error();
    list.scanned = true;
    const auto& entries = list.entries;
    if (const auto at = selected ? listed_at(entries, *selected) : std::nullopt) list.selected = *at;
    else list.selected = entries.empty() ? 0 : std::min(list.selected, entries.size() - 1);
    return true;
}

// A line of text painted at `x`, centred on `y`; returns its right edge.
float text_at(const tessel_ui::Painter& p, float x, float y, FontId font, tessel_ui::Colour colour, std::string_view text) {
    const auto galley = p.fonts().layout(tessel_ui::TextJob::simple(text, font, colour));
    p.galley_in({x, y - galley->size.y / 2}, *galley, colour);
    return x + galley->size.x;
}

float text_width(Ui& ui, std::string_view text, FontId font) {
    return ui.fonts().layout(tessel_ui::TextJob::simple(text, font, {}))->size.x;
}

// The running recording across the page: a red dot, "Recording", its figures and "Stop".
void banner(Ui& ui, plugin::ViewCtx& view, const Live& live) {
    const auto& c = ui.colours();
    const auto& rec = *live.recording;
    const auto band = ui.allocate({ui.available_width(), 40}, tessel_ui::Sense::Hover, "rec-banner");
    const auto p = ui.painter();
    p.rect_filled(band.rect, 0, tessel_ui::chrome::mix(c.bad, c.panel, 0.08f));
    p.hline(band.rect.min.x, band.rect.max.x, p.round_to_pixel_centre(band.rect.max.y - 0.5f), {1, c.border});
    const float cy = band.rect.centre().y - 0.5f;
    float x = band.rect.min.x + 12;
    p.circle_filled({x + 6, cy}, 5, c.bad.multiply(0.25f));
    p.circle_filled({x + 6, cy}, 3, c.bad);
    x = text_at(p, x + 12 + 8, cy, tessel_ui::theme::medium(13), c.text, "Recording") + 8;
    w::ButtonSpec stop;
    stop.icon = icons::square;
    stop.label = "Stop";
    stop.small = true;
    const float button = w::button_width(ui, stop);
    const std::uint64_t elapsed = live.now_us > rec.started_us ? (live.now_us - rec.started_us) / 1'000'000 : 0;
    const std::string details =
        fmt::format("{} · {} readings · {} frames · {:02}:{:02}:{:02}", display_name(rec.connection_id, live.names),
                    hvx_core::thousands::grouped(rec.readings), hvx_core::thousands::grouped(rec.frames), elapsed / 3600, elapsed / 60 % 60, elapsed % 60);
    const float room = band.rect.max.x - 10 - button - 8 - x;
    if (room > 24) {
        // One line, cut with "…" where the room ends.
        auto job = tessel_ui::TextJob::simple(details, FontId::proportional(12), c.text_secondary, room);
        job.wrap.max_rows = 1;
        const auto galley = ui.fonts().layout(job);
        p.galley_in({x, cy - galley->size.y / 2}, *galley, c.text_secondary);
    }
    ui.child(Rect({band.rect.max.x - 10 - button, band.rect.min.y + 8}, {band.rect.max.x - 10, band.rect.max.y}), [&](Ui& inner) {
        if (w::button(inner, stop).clicked_or_activated()) view.sink.stop_recording();
    });
}

// The count, its word, the explanation and Rescan; true on a click of Rescan.
bool header_row(Ui& ui, std::size_t count) {
    const auto& c = ui.colours();
    const auto row = ui.allocate({ui.available_width(), views::header_height}, tessel_ui::Sense::Hover, "rec-header");
    const auto p = ui.painter();
    p.hline(row.rect.min.x, row.rect.max.x, p.round_to_pixel_centre(row.rect.max.y - 0.5f), {1, c.border});
    const float cy = row.rect.centre().y;
    float x = text_at(p, row.rect.min.x + views::header_start, cy, tessel_ui::theme::medium(12), c.text, std::to_string(count)) + 4;
    x = text_at(p, x, cy, FontId::proportional(12), c.text_secondary, count == 1 ? "recording" : "recordings") + 12;
    constexpr std::string_view explanation = "readings and frames, per connection";
    const float right = row.rect.max.x - views::header_end - 24 - 12;
    if (right - x >= text_width(ui, explanation, FontId::proportional(12)) + 48)
        text_at(p, x, cy, FontId::proportional(12), c.text_muted, explanation);
    bool clicked = false;
    const float button_end = row.rect.max.x - views::header_end;
    ui.child(Rect({button_end - 24, row.rect.min.y + 5}, {button_end, row.rect.max.y}), [&](Ui& inner) {
        clicked = w::icon_button(inner, icons::refresh_cw, "Rescan the folder", 24).clicked_or_activated();
    });
    return clicked;
}

std::array<w::GridColumn, 7> table_columns() {
    return {w::GridColumn{"#", std::nullopt, 44, true, false},        w::GridColumn{"name", std::nullopt, 180, false, true},
            w::GridColumn{"connection", std::nullopt, 160, false, false}, w::GridColumn{"started", std::nullopt, 156, false, false},
            w::GridColumn{"reads", std::nullopt, 80, true, false},    w::GridColumn{"frames", std::nullopt, 80, true, false},
            w::GridColumn{"size", std::nullopt, 80, true, false}};
}

struct InspectorClicks {
    bool open_folder = false;
    bool open_in_decoder = false;
    bool remove = false;
};

InspectorClicks inspector_actions(Ui& ui, bool has_frames) {
    InspectorClicks out;
    ui.horizontal([&](Ui& row) {
        w::ButtonSpec folder{icons::folder_open, std::nullopt, "Open folder"};
        folder.small = true;
        out.open_folder = w::button(row, folder).clicked_or_activated();
        row.add_space(6);
        w::ButtonSpec decoder{icons::binary, std::nullopt, "Open in decoder"};
        decoder.small = true;
        decoder.enabled = has_frames;
        out.open_in_decoder = has_frames && w::button(row, decoder).clicked_or_activated();
        row.add_space(6);
        w::ButtonSpec remove{icons::trash_2, std::nullopt, "Delete"};
        remove.small = true;
        remove.kind = w::ButtonKind::Danger;
        out.remove = w::button(row, remove).clicked_or_activated();
    }, tessel_ui::CrossAlign::Centre);
    return out;
}

void inspector_body(Ui& ui, const RecordingEntry& e, const Names& names) {
    const auto& c = ui.colours();
    ui.add_space(4);
    const std::string name = display_name(e.connection, names);
    w::value_row(ui, 0, "connection", name, c.text, std::nullopt);
    const auto started = mb_ui::recordings::format_started(e);
    w::value_row(ui, 0, "started", started.value_or("\u2014"), c.code_function,
                 started ? std::optional<std::string_view>(e.started ? "file name" : "file time") : std::nullopt);
    w::value_row(ui, 0, "readings", hvx_core::thousands::grouped(readings_count(e)), c.code_number, "rows");
    w::value_row(ui, 0, "frames", hvx_core::thousands::grouped(frames_count(e)), c.code_number, "lines");
    w::value_row(ui, 0, "size", size_text(total_size(e)), c.code_number, std::nullopt);
    if (e.readings) w::value_row(ui, 0, "csv", e.readings->path.filename().string(), c.code_string, std::nullopt);
    if (e.frames) w::value_row(ui, 0, "log", e.frames->path.filename().string(), c.code_string, std::nullopt);
    ui.add_space(10);
    const float width = std::max(ui.available_width() - 24, 40.0f);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        writes::text_item(row,
                          tessel_ui::TextJob::simple("Readings hold the decoded value of every register per poll; the frame log "
                                                     "holds every request and reply with its timing.",
                                                     FontId::proportional(12), c.text_muted, width),
                          c.text_muted);
    }, tessel_ui::CrossAlign::Start);
    ui.add_space(10 + 16);
}

void open_folder(plugin::ViewCtx& view, const RecordingEntry& e) {
    const auto folder = folder_of(e, view.store().recordings_dir);
    if (auto error = launch_detached(folder_opener, folder.string()))
        view.sink.toast("Could not open the folder", *error, icons::x_circle);
}

// Reads the frame log a line at a time and stops at the first reply that gives a frame: a log of
// days is never held in memory whole, and the first reply is usually near its start.
void open_in_decoder(plugin::ViewCtx& view, const RecordingEntry& e) {
    std::ifstream in(e.frames->path, std::ios::binary);
    std::optional<std::string> kept;
    std::string line;
    while (in && std::getline(in, line)) {
        auto frame = frame_hex(line);
        if (!frame) continue;
        if (line.find('<') != std::string::npos) {
            kept = std::move(frame);
            break;
        }
        if (!kept) kept = std::move(frame);
    }
    if (!in.is_open() || in.bad()) {
        view.sink.toast("Could not read the frame log", std::error_code(errno, std::generic_category()).message(),
                   icons::x_circle);
        return;
    }
    if (kept) view.sink.decode(std::move(*kept), std::nullopt);
    else view.sink.toast("No frame to decode", "The frame log has no hex frame yet", icons::binary);
}

// The confirmation for `page.pending_delete`; closes when that recording is no longer listed.
void delete_confirmation(Ui& ui, plugin::ViewCtx& view, plugin::RecordingsState& page) {
    const auto& pending = *page.pending_delete;
    const auto listed = std::find(page.list.entries.begin(), page.list.entries.end(), pending);
    const std::string id = "rec-delete";
    if (listed == page.list.entries.end()) {
        page.pending_delete.reset();
        w::forget_modal(ui.ctx(), id);
        return;
    }
    const auto& c = ui.colours();
    bool confirmed = false, cancelled = false;
    w::ModalParts parts;
    parts.title = [&](Ui& row) {
        writes::glyph_box(row, icons::alert_triangle, 16, c.bad);
        row.add_space(8);
        writes::line(row, "Delete recording?", tessel_ui::theme::semibold(15), c.text);
    };
    const std::uint32_t files = file_count(pending);
    const std::string body = fmt::format("{} · {} file{} ({}) are removed from disk. This cannot be undone.", pending.stem,
                                         files, files == 1 ? "" : "s", size_text(total_size(pending)));
    parts.body = [&](Ui& inner) { w::paragraph(inner, body, FontId::proportional(13), c.text_secondary); };
    parts.footer = [&](Ui& row) {
        w::ButtonSpec remove{std::nullopt, std::nullopt, "Delete"};
        remove.kind = w::ButtonKind::Danger;
        confirmed = w::button(row, remove).clicked_or_activated();
        row.add_space(8);
        w::ButtonSpec cancel{std::nullopt, std::nullopt, "Cancel"};
        cancel.kind = w::ButtonKind::Quiet;
        cancelled = w::button(row, cancel).clicked_or_activated();
    };
    w::ModalSpec spec{id, 460};
    const bool closed = w::show_modal(ui.ctx(), spec, parts);
    if (confirmed) {
        const RecordingEntry target = pending;
        page.pending_delete.reset();
        w::forget_modal(ui.ctx(), id);
        const auto error = remove_files(target);
        view.sink.rescan_recordings();
        if (error) view.sink.toast("Could not delete every file", *error, icons::x_circle);
        else view.sink.toast("Recording deleted", target.stem, icons::trash_2);
    } else if (cancelled || closed) {
        page.pending_delete.reset();
        w::forget_modal(ui.ctx(), id);
    }
}

void listed(Ui& ui, plugin::ViewCtx& view, plugin::RecordingsState& page, const Names& names) {
    auto& list = page.list;
    const std::size_t shown = std::min(list.selected, list.entries.size() - 1);
    const RecordingEntry& e = list.entries[shown];
    const auto panel_id = tessel_ui::Id::global("rec-insp");
    InspectorClicks clicks;
    const Rect rest = w::inspector::panel(ui, panel_id, [&](Ui& pane) {
        w::inspector::frame(pane, panel_id, {"Recording", std::string_view(e.stem), std::nullopt}, [&](Ui& body) {
            body.add_space(8);
            body.horizontal([&](Ui& row) {
                row.add_space(12);
                clicks = inspector_actions(row, e.frames.has_value());
            });
            inspector_body(body, e, names);
        });
    });
    const auto& c = ui.colours();
    const auto columns = table_columns();
    const auto grid = tessel_ui::Id::global("rec-table");
    w::GridOutput out;
    std::optional<std::size_t> cached;
    std::array<Cell, 7> cells;
    ui.child(rest, [&](Ui& area) {
        out = w::rich_grid::show(area, grid, grid.with("scroll"), columns, list.entries.size(), shown, std::nullopt, nullptr,
                                 [&](Ui&, const w::rich_grid::CellContext& cell) {
                                     if (cached != cell.row) {
                                         for (std::size_t k = 0; k < cells.size(); ++k)
                                             cells[k] = table_cell(list.entries, cell.row, k, names, c);
                                         cached = cell.row;
                                     }
                                     const Cell& shown_cell = cells[cell.column];
                                     w::rich_grid::cell_text(cell, ui.fonts(), shown_cell.text, FontId::monospace(12.5f),
                                                             shown_cell.colour.value_or(c.text));
                                 });
    });
    if (out.clicked && *out.clicked < list.entries.size()) list.selected = *out.clicked;
    if (clicks.open_folder) open_folder(view, e);
    else if (clicks.open_in_decoder && e.frames) open_in_decoder(view, e);
    else if (clicks.remove) page.pending_delete = e;
    if (page.pending_delete) delete_confirmation(ui, view, page);
}

}  // namespace

void show(Ui& ui, plugin::ViewCtx& view, plugin::RecordingsState& page) {
    const Live live = read_live(view);
    const bool recording = live.recording.has_value();
    if (recording) banner(ui, view, live);
    // The folder is read on the recordings-scan thread: a folder of large recordings never holds up
    // the window. The page shows the list it has until the answer comes. A plug-in that never
    // scanned starts its first scan anyway.
    bool ask = (!page.asked && view.recordings().scanned()) || (!recording && page.was_recording);
    page.asked = true;
    page.was_recording = recording;
    if (header_row(ui, page.list.entries.size())) ask = true;
    if (ask) view.sink.rescan_recordings();
    const bool taken = take_scan(view, page);
    if (!page.focus.empty()) {
        if (const auto at = listed_at(page.list.entries, page.focus)) {
            page.list.selected = *at;
            page.focus.clear();
        } else if (taken && !view.recordings().busy()) page.focus.clear();
    }
    if (!page.list.entries.empty()) {
        listed(ui, view, page, live.names);
        return;
    }
    if (view.recordings().busy()) {
        views::empty_notice(ui, icons::refresh_cw, "Scanning\u2026",
                     fmt::format("Reading the recordings folder {}.", view.store().recordings_dir.string()));
        return;
    }
    const std::string body =
        page.list.error ? fmt::format("The recordings folder could not be read: {}", *page.list.error)
                        : fmt::format("Press Record in the toolbar to save a CSV of readings and a frame log per session. "
                                      "They land in {}.",
                                      view.store().recordings_dir.string());
    views::empty_notice(ui, icons::circle_dot, "No recordings yet", body);
}

}  // namespace mb_ui::recordings

/*
 * Draws an opened recording as a page and prepares the state that page keeps between frames.
 * make_view copies the packets into a session, so that the packets view can draw them, and then
 * keeps the recording itself. On each call show stacks a header, the note bands and the chosen tab
 * from top to bottom, each part starting where the cursor was left by the one before. The tabs
 * share the RecordingView: the filter, the selected series and event, and the packets view's
 * state. Clicking an event goes through select_event, which can lead on to its packet in the
 * packets tab. Toasts and other requests are not carried out here but appended to the caller's
 * list of actions.
 */
#include <mqtt_ui/recordings/page.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/text.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/layers.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>


#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mqtt_ui::recordings {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;

// The order and number of columns must match the five cells that packets::event_cells returns,
// since events_tab picks a cell by column index. The array is static, so the returned reference
// stays valid.
const std::array<widgets::GridColumn, 5>& event_columns() {
    static const std::array<widgets::GridColumn, 5> columns{{
        {"time", std::nullopt, 118, false, false},
        {"event", std::nullopt, 100, false, false},
        {"topic", std::nullopt, 260, false, true},
        {"detail", std::nullopt, 260, false, true},
        {"packet", std::nullopt, 64, true, false},
    }};
    return columns;
}

// Errors and warnings carry one shade for dark and one for light themes; information uses the
// theme's link colour, which needs no pair of its own.
Colour note_colour(const tessel_ui::theme::Colours& c, NoteKind kind) {
    if (kind == NoteKind::Error) return c.dark ? Colour::rgb(0xe5675f) : Colour::rgb(0xc9372c);
    if (kind == NoteKind::Warning) return c.dark ? Colour::rgb(0xe2b45c) : Colour::rgb(0xa36b00);
    return c.link;
}

std::string_view note_glyph(NoteKind kind) {
    switch (kind) {
    case NoteKind::Info: return tessel_ui::icons::info;
    case NoteKind::Warning: return tessel_ui::icons::alert_triangle;
    case NoteKind::Error: return tessel_ui::icons::x_circle;
    }
    // Reached only for a value outside the three kinds. The switch has no default, so a compiler
    // can warn when a new kind is added without a glyph.
    return tessel_ui::icons::info;
}

// The folder's own name, which keys the widget memory of its tables and packets view.
std::string folder_name(const RecordingView& view, const std::filesystem::path& folder) {
    // A path ending in a separator has no last component, so the manifest's name stands in. The
    // result keys widget memory, so changing it makes the tables forget what was kept under the
    // old key.
    const std::string name = folder.filename().string();
    return name.empty() ? view.recording.summary.manifest.name : name;
}

// A full-width band with a line along its bottom; `body` draws inside, its `content` high row
// centred vertically.
template <class Body>
void band(Ui& ui, float height, float inset_left, float inset_right, float content, Body&& body) {
    const Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + height}};
    // One unit of the height is kept for the bottom line before centring: the header's 38 high
    // band with 28 high content gives (38 - 1 - 28) / 2 = 4.5, floored to 4. Content taller than
    // the band starts at its top instead of above it.
    const float top = std::floor(std::max(0.0f, (height - 1 - content) / 2));
    ui.child(Rect{{area.min.x + inset_left, area.min.y + top}, {area.max.x - inset_right, area.max.y - 1}}, body);
    const tessel_ui::Painter p = ui.painter();
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, ui.colours().border});
    // The next band takes its top from the cursor, so the cursor has to pass the full height here,
    // whatever the body used.
    ui.advance({area.width(), height});
}

void header(Ui& ui, RecordingView& view, const std::filesystem::path& folder, std::vector<views::ViewAction>& actions) {
    const auto& c = ui.colours();
    const auto& r = view.recording;
    band(ui, 38, 10, 8, 28, [&](Ui& area) {
        // Filled in once the segments are laid out, since their width depends on the counts in
        // them. The subtitle below starts from it, so the segments must be drawn first.
        float left_end = area.max_rect().min.x;
        area.horizontal([&](Ui& row) {
            row.set_spacing({4, 0});
            std::array<widgets::seg::Segment<RecordingTab>, 3> segments;
            segments[0] = {"Values", std::string(tessel_ui::icons::line_chart), hvx_core::thousands::grouped(r.series.size()), std::nullopt, RecordingTab::Values};
            segments[1] = {"Packets", std::string(tessel_ui::icons::arrow_left_right), hvx_core::thousands::grouped(r.packets.size()), std::nullopt, RecordingTab::Packets};
            segments[2] = {"Events", std::string(tessel_ui::icons::radio), hvx_core::thousands::grouped(r.events.size()), std::nullopt, RecordingTab::Events};
            widgets::seg::show<RecordingTab>(row, segments, view.tab);
            left_end = row.min_rect().max.x;
        });
        const widgets::ButtonSpec chip = views::badge(tessel_ui::icons::copy, "Copy folder path");
        // The button is measured before it is drawn, so that its rectangle can be set against the
        // right edge.
        const float chip_w = widgets::button_width(area, chip);
        const Rect box = area.max_rect();
        const Rect chip_rect({box.max.x - chip_w, box.min.y + 2}, box.max);
        area.child(chip_rect, [&](Ui& inner) {
            inner.horizontal([&](Ui& row) {
                if (widgets::button(row, chip).clicked_or_activated()) {
                    const std::string shown = folder.string();
                    tessel_ui::copy_text(shown);
                    actions.push_back(halvex::request::ShowToast{"Folder path copied", shown, std::string(tessel_ui::icons::copy)});
                }
            });
        });
        // The subtitle gets what lies between segments and button, less 12 on each side, and is
        // dropped at 200 or less. With segments ending at 300 and the button starting at 872 it
        // has 860 - 312 = 548 and shows; with the button at 512 it has 188 and does not.
        const Rect text_rect({left_end + 12, box.min.y + 6}, {chip_rect.min.x - 12, box.max.y});
        if (text_rect.width() > 200) {
            area.child(text_rect, [&](Ui& inner) {
                inner.right_to_left([&](Ui& row) { views::text_label_owned(row, subtitle(r), FontId::proportional(12), c.text_muted); });
            });
        }
    });
}

void notes(Ui& ui, const RecordingView& view) {
    const auto& c = ui.colours();
    const float width = ui.max_rect().width();
    for (const RecordingNote& note : recording_notes(view.recording)) {
        const Colour colour = note_colour(c, note.kind);
        const Rect top{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y}};
        // The body is measured first, so that the band's fill can go under it.
        const Rect body_area({top.min.x + 12, top.min.y + 4}, {top.min.x + 12 + std::max(width - 20, 0.0f), top.min.y + 4 + 400});
        float used = 28;
        Rect bandr;
        tessel_ui::draw_under(
            ui,
            [&] {
                ui.child(body_area, [&](Ui& inner) {
                    const auto r = note_line(inner, note.kind, colour, note.title, note.detail);
                    // Short notes still get a 28 high body. With the 4 above and 4 below, a text
                    // 16 high gives a band of 36 and one 48 high a band of 56.
                    used = std::max(28.0f, r.rect.height());
                });
            },
            [&] {
                // Depends on `used`, which the body callback has just set, and is itself read
                // after draw_under to advance the cursor.
                bandr = Rect({top.min.x, top.min.y}, {top.max.x, top.min.y + used + 8});
                const tessel_ui::Painter p = ui.painter();
                p.rect_filled(bandr, 0, tessel_ui::chrome::mix(colour, c.panel, 0.09f));
                p.hline(bandr.min.x, bandr.max.x, p.round_to_pixel_centre(bandr.max.y - 0.5f), tessel_ui::Stroke{1, c.border});
            });
        ui.advance({width, bandr.height()});
    }
}

void count_bar(Ui& ui, std::string count, std::string_view word, std::string tail) {
    const auto& c = ui.colours();
    band(ui, 32, 12, 10, 16, [&](Ui& area) {
        area.horizontal([&](Ui& row) {
            row.set_spacing({12, 0});
            views::count_caption(row, count, word);
            views::text_label_owned(row, std::move(tail), FontId::proportional(12), c.text_secondary);
        });
    });
}

void values_tab(Ui& ui, RecordingView& view, const std::string& salt) {
    const auto& r = view.recording;
    band(ui, 46, 12, 12, 28, [&](Ui& area) {
        area.horizontal([&](Ui& row) { widgets::search_field(row, view.filter, "Filter by topic or metric", 320); });
    });
    // The user's text stays as typed in the view; only this copy is lowered. Just ASCII letters
    // change, so the bytes of multi-byte UTF-8 characters are left whole: "Motor/TEMP" becomes
    // "motor/temp", while "Ä" stays as it is.
    std::string lowered = view.filter;
    for (char& ch : lowered)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    // Holds indexes into `r.series`, not rows. With matches {2, 5, 9}, grid row 1 is series 5, and
    // every step between grid and selection has to go through this table.
    const std::vector<std::size_t> matches = series_filter(r.series, lowered);
    std::uint64_t values = 0;
    // Only matching series are summed, so the count bar follows the filter.
    for (std::size_t i : matches) values += r.series[i].rows;
    count_bar(ui, hvx_core::thousands::grouped(matches.size()), "series", fmt::format("{} values", hvx_core::thousands::grouped(values)));
    // Must return before the selection is settled, because `matches.front()` needs at least one
    // match. The text tells a recording without series from a filter that hides them all.
    if (matches.empty()) {
        widgets::empty_state(ui, tessel_ui::icons::line_chart, "No series",
                             r.series.empty() ? "Nothing was published while it recorded." : "Clear the filter.");
        return;
    }
    // The selection is a series index, so it survives a change of filter as long as that series
    // still matches. With series 5 selected and matches {2, 9} it moves to 2, and clearing the
    // filter does not bring 5 back.
    if (!view.selected_series || std::find(matches.begin(), matches.end(), *view.selected_series) == matches.end())
        view.selected_series = matches.front();
    const Series& selected = r.series[*view.selected_series];
    // Built from topic and metric, so that each series has an inspector identity of its own.
    const Id panel_id = Id::global("mq-rec-insp").with(selected.topic).with(selected.metric);
    const std::string count = fmt::format("{} values", hvx_core::thousands::grouped(selected.rows));
    // The inspector comes first because it returns the rectangle that is left for the grid.
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        widgets::inspector::frame(pane, panel_id, {selected.metric.empty() ? "Topic" : "Metric", count, std::nullopt},
                                  [&](Ui& body) { series_inspector(body, selected); });
    });
    const auto& c = ui.colours();
    const Id grid = Id::global("mq-rec-series").with(salt);
    std::optional<std::size_t> selected_row;
    // Turns the selected series index back into a grid row: series 5 in {2, 5, 9} is row 1.
    for (std::size_t i = 0; i < matches.size(); ++i)
        if (matches[i] == *view.selected_series) selected_row = i;
    widgets::GridOutput out;
    // The grid asks cell by cell, so the cells of a row are built at its first cell and reused for
    // the others. Jumping between rows only costs a rebuild.
    std::optional<std::size_t> cached;
    // Indexed by the grid's column, so series_columns may not have more than seven columns.
    std::array<packets::RowCell, 7> cells;
    ui.child(rest, [&](Ui& area) {
        out = widgets::rich_grid::show(area, grid, grid.with("scroll"), series_columns(), matches.size(), selected_row, std::nullopt, nullptr,
                                       [&](Ui& body, const widgets::rich_grid::CellContext& cell) {
                                           if (cached != cell.row) {
                                               cells = series_cells(r.series[matches[cell.row]], c);
                                               cached = cell.row;
                                           }
                                           packets::paint_cell(cell, body.fonts(), cells[cell.column]);
                                       });
    });
    // The clicked row is mapped through `matches` to a series index. This happens after drawing,
    // so the new selection is seen at the next call.
    if (out.clicked && *out.clicked < matches.size()) view.selected_series = matches[*out.clicked];
}

void events_tab(Ui& ui, RecordingView& view, const std::string& salt) {
    const auto& r = view.recording;
    // The caption states the order but nothing here sorts: rows follow `r.events` as loaded, and a
    // row number is directly an event index.
    count_bar(ui, hvx_core::thousands::grouped(r.events.size()), "events", "oldest first");
    if (r.events.empty()) {
        widgets::empty_state(ui, tessel_ui::icons::radio, "No events",
                             "No birth, death, seq gap, CONNACK, DISCONNECT or STATE while it recorded.");
        return;
    }
    const auto& c = ui.colours();
    const Id grid = Id::global("mq-rec-events").with(salt);
    std::optional<std::size_t> cached;
    std::array<packets::RowCell, 5> cells;
    const Rect rest{{ui.max_rect().min.x, ui.cursor().y}, ui.max_rect().max};
    widgets::GridOutput out;
    ui.child(rest, [&](Ui& area) {
        out = widgets::rich_grid::show(area, grid, grid.with("scroll"), event_columns(), r.events.size(), view.selected_event, std::nullopt,
                                       nullptr, [&](Ui& body, const widgets::rich_grid::CellContext& cell) {
                                           if (cached != cell.row) {
                                               cells = packets::event_cells(r.events[cell.row], c);
                                               cached = cell.row;
                                           }
                                           packets::paint_cell(cell, body.fonts(), cells[cell.column]);
                                       });
    });
    // Called once the grid is finished, since it may change the tab; show has already chosen what
    // to draw, so the packets tab appears at the next call.
    if (out.clicked && *out.clicked < r.events.size()) select_event(view, *out.clicked);
}

// The first packet of this type and direction, when it decodes as a T.
template <class T>
std::optional<T> first_decoded(const std::vector<mqtt_engine::PacketRecord>& packets, std::uint8_t type, bool outbound) {
    for (const auto& p : packets) {
        if (p.packet_type != type || p.outbound != outbound) continue;
        mqtt_core::DecodeOptions options;
        // The version comes from the packet's own record, because MQTT 5 packets carry properties
        // that a 3.1.1 decoder would misread.
        options.version = p.mqtt5 ? mqtt_core::Version::V5 : mqtt_core::Version::V311;
        if (auto decoded = mqtt_core::decode_packet(p.bytes, options))
            if (auto* packet = std::get_if<T>(&decoded->packet)) return std::move(*packet);
        // Only the first packet of this type and direction is tried. If it does not decode, the
        // result is empty even when a later one would.
        break;
    }
    return std::nullopt;
}

}  // namespace

// Takes the recording by value and moves it into the view as the last step, so everything read
// from `recording` has to come before that move.
RecordingView make_view(mqtt_engine::recording::LoadedRecording recording) {
    RecordingView view;
    view.session.conn_id = recording.summary.manifest.conn;
    view.session.tls = recording.summary.manifest.tls;
    // A copy: the packets are held both by the session, for the packets view, and by the
    // recording, for the counts and the subtitle.
    view.session.packets.assign(recording.packets.begin(), recording.packets.end());
    // An empty recording has no last packet, and calling back() on it would be undefined, so the
    // sequence number is then 0.
    view.session.last_seq = recording.packets.empty() ? 0 : recording.packets.back().seq;
    view.session.revision = 1;
    // The CONNECT the session sent tells the notes the client's alias and Receive Maximum limits, the
    // broker's CONNACK the broker's alias limit.
    view.session.connect = first_decoded<mqtt_core::Connect>(recording.packets, 1, true);
    view.session.connack = first_decoded<mqtt_core::ConnAck>(recording.packets, 2, false);
    view.packets.is_recording = true;
    view.recording = std::move(recording);
    return view;
}

// The notes add up, most serious first: one recording can have lost packets, hit its limit and
// have reading problems at once. Only the failed and the not saved notes exclude each other, as
// both test the same state. An untroubled recording gives an empty list, and no band is drawn.
std::vector<RecordingNote> recording_notes(const mqtt_engine::recording::LoadedRecording& r) {
    const auto& m = r.summary.manifest;
    std::vector<RecordingNote> out;
    if (m.state == mqtt_engine::ManifestState::Failed)
        out.push_back({"The disk refused a write.", NoteKind::Error, fmt::format("{} The recording ends where it failed.", m.error.value_or(""))});
    if (m.dropped_packets > 0)
        out.push_back({fmt::format("{} packets are missing.", hvx_core::thousands::grouped(m.dropped_packets)), NoteKind::Warning,
                       "The writer could not keep up and its queue was full, so the engine dropped what did not fit, with the values "
                       "and events those packets carried."});
    if (m.limit_reached)
        out.push_back({"The recording reached its size limit.", NoteKind::Warning, fmt::format("It stopped itself at {}.", views::byte_size_text(m.max_bytes))});
    if (m.state == mqtt_engine::ManifestState::Recording)
        out.push_back({"This recording was not saved.", NoteKind::Warning,
                       "The app ended while it was recording. It opens with what reached the disk."});
    if (r.problems > 0) {
        std::string detail;
        // The separator goes only between warnings, so "a" and "b" become "a · b". The title
        // counts `r.problems` and the detail lists `r.warnings`, which are separate fields, so the
        // number need not equal the warnings shown.
        for (const std::string& w : r.warnings) detail += (detail.empty() ? "" : " · ") + w;
        out.push_back({fmt::format("{} problem{} reading the files.", hvx_core::thousands::grouped(r.problems), r.problems == 1 ? "" : "s"),
                       NoteKind::Warning, std::move(detail)});
    }
    return out;
}

std::string subtitle(const mqtt_engine::recording::LoadedRecording& r) {
    const auto& m = r.summary.manifest;
    std::string duration = "not saved";
    // The order is checked before the cast to unsigned: a start of 5000 and an end of 4000 would
    // otherwise turn -1000 into 18,446,744,073,709,550,616 ms. Such a recording shows a duration
    // of zero.
    if (m.ended_ms) duration = views::duration_text(*m.ended_ms > m.started_ms ? static_cast<std::uint64_t>(*m.ended_ms - m.started_ms) : 0);
    // Packets and values are counted from what was loaded, whereas the library's rows use the
    // manifest's counts, so the two can differ.
    return fmt::format("{} · {} · MQTT {} · {} · {} packets · {} values · {} · read-only", m.conn_name, m.url, m.mqtt_version, duration,
                       hvx_core::thousands::grouped(r.packets.size()), hvx_core::thousands::grouped(r.value_rows),
                       views::byte_size_text(r.summary.size));
}

// `index` must be within the recording's events; the caller checks it.
void select_event(RecordingView& view, std::size_t index) {
    view.selected_event = index;
    const auto& packet = view.recording.events[index].packet;
    // An event without a packet is only marked as selected, and the page stays on the events tab.
    if (!packet) return;
    auto& s = view.packets;
    // Every narrowing of the packets list is lifted first, since a pause, topic, class or problems
    // filter left from before could hide the packet about to be selected. The inspector's state
    // goes too, as it belonged to the packet shown earlier.
    s.paused_at.reset();
    s.topic_filter.reset();
    s.problems_only = false;
    s.kind_filter = packets::PacketClass::All;
    s.selected = *packet;
    s.inspector_state.reset();
    view.tab = RecordingTab::Packets;
}

tessel_ui::Response note_line(Ui& ui, NoteKind kind, Colour colour, std::string_view title, std::string_view detail) {
    const auto& c = ui.colours();
    tessel_ui::Response out;
    const Ui row = ui.horizontal(
        [&](Ui& line) {
            line.set_spacing({8, 0});
            const auto box = line.allocate({14, 14}, tessel_ui::Sense::Hover);
            if (box.visible) line.painter().glyph(box.rect.centre(), tessel_ui::theme::icons(14), note_glyph(kind), colour);
            TextJob job;
            if (!title.empty()) {
                job.append(title, 0, TextFormat::simple(tessel_ui::theme::medium(12), c.text));
                job.append(detail, 4, TextFormat::simple(FontId::proportional(12), c.text_secondary));
            } else {
                job.append(detail, 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
            }
            // Wrapping never gets less than 60, so a very narrow line still breaks into readable
            // pieces, though it may then run past the edge.
            job.wrap.max_width = std::max(line.available_width(), 60.0f);
            const auto galley = line.fonts().layout(job);
            // The text is laid out before space is taken for it, because its height is known only
            // after wrapping.
            out = line.allocate(galley->size, tessel_ui::Sense::Hover);
            if (out.visible) line.painter().galley(out.rect.min, *galley, c.text);
        },
        tessel_ui::CrossAlign::Start);
    // The response comes from the text, but its rectangle is widened to the whole row with the
    // icon. The notes bands take their height from it.
    out.rect = row.min_rect();
    return out;
}

void show(Ui& ui, RecordingView& view, const std::filesystem::path& folder, std::vector<views::ViewAction>& actions, std::int64_t now_ms) {
    // Without spacing the bands touch, so each bottom line meets the band below.
    ui.set_spacing({0, 0});
    const std::string salt = folder_name(view, folder);
    // Runs before the switch on the tab, so a tab changed in the header is drawn in the same call.
    header(ui, view, folder, actions);
    notes(ui, view);
    switch (view.tab) {
    case RecordingTab::Values: values_tab(ui, view, salt); break;
    case RecordingTab::Events: events_tab(ui, view, salt); break;
    case RecordingTab::Packets: {
        // The packets view raises its actions into this local list, which is appended to the
        // caller's after drawing. The page holds plain pointers to it and to the view's session,
        // so it must not outlive this block.
        std::vector<views::ViewAction> raised;
        packets::PacketsPage page;
        page.salt = salt;
        page.name = view.recording.summary.manifest.conn_name;
        page.session = &view.session;
        page.actions = &raised;
        page.now_ms = now_ms;
        packets::show(ui, page, view.packets);
        for (auto& a : raised) actions.push_back(std::move(a));
        break;
    }
    }
}

}  // namespace mqtt_ui::recordings

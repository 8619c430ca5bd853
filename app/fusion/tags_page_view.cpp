/*
 * Draws one frame of the tags page: the toolbar first, which may change the view, then the segment
 * that view names, so a switch takes effect in the same frame. Selections, the pending menu and
 * the caches live in FusionState between frames, while the project is read through the app. Clicks
 * on rows change the selection directly; other requests become AppActions in the queue. The grids'
 * actions are gathered in a local vector and handed on once the clicks are handled. Each frame
 * ends by asking for a repaint at the next full second.
 */
#include "fusion/tags_page_view.hpp"

#include "frame/app.hpp"
#include "fusion/grid_rows.hpp"
#include "fusion/inspector_host.hpp"
#include "fusion/page_rows.hpp"
#include "fusion/pair_inspector.hpp"
#include "fusion/pair_texts.hpp"
#include "fusion/project_file_preview.hpp"
#include "project/project_file.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <tuple>

namespace halvex::fusion::tags {
namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using frame::act::TagsView;
using tessel_ui::Rect;
using tessel_ui::Ui;

constexpr float toolbar_height = 40;
constexpr float header_height = 30;
constexpr float strip_inset = 12;

// A strip recorded under `id`; its content area: `height` points from the cursor, inset 12 left and right and 1 above the
// bottom line, which is drawn in `line`.
template <class Body>
void strip(Ui& ui, std::string_view id, float height, tessel_ui::Colour line, Body&& body) {
    // The area takes its width from max_rect, not from the cursor. With the cursor at y 100 and a
    // height of 40, the body gets y 100 to 139, the line lies at about 139.5, and the whole 40
    // points are then claimed by the advance.
    const Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + height}};
    tessel_ui::Response recorded;
    recorded.rect = area;
    ui.ctx().record(id, recorded);
    ui.child(Rect{{area.min.x + strip_inset, area.min.y}, {area.max.x - strip_inset, area.max.y - 1}}, body);
    const tessel_ui::Painter p = ui.painter();
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, line});
    ui.advance({area.width(), height});
}

// Whether one of the shell's dialogs lies over the page: its buttons are then not offered (the
// dialog's own buttons share their labels, "Add tag" and "Add pair").
bool under_dialog(const frame::App& app) {
    const frame::AppDialogs& d = app.dialogs();
    return d.site || d.tag || d.pair || d.deleting || d.transfer || d.unsaved;
}

void toolbar(Ui& ui, frame::FusionState& state, const frame::App& app, std::vector<AppAction>& queue) {
    // Static, so the labels and icon strings are built on the first call and reused by later
    // frames.
    static const std::vector<widgets::seg::Segment<TagsView>> segments{
        {.label = "Tags", .icon = std::string(icons::tag), .count = {}, .tooltip = {}, .value = TagsView::Tags},
        {.label = "Gateway check", .icon = std::string(icons::git_fork), .count = {}, .tooltip = {}, .value = TagsView::Pairs},
        {.label = "File", .icon = std::string(icons::file_json), .count = {}, .tooltip = {}, .value = TagsView::File},
    };
    strip(ui, "tags-page-toolbar", toolbar_height, ui.colours().border, [&](Ui& inner) {
        inner.horizontal([&](Ui& row) {
            row.set_spacing({8, 0});
            // The control edits a local copy. The rest of the toolbar uses the new value at once,
            // so the button beside it already reads "Add pair" in the frame in which "Gateway
            // check" is chosen.
            TagsView view = state.view;
            widgets::seg::show<TagsView>(row, segments, view);
            if (view != state.view) state.view = view;
            // Leaving here, after the segments, keeps them on the toolbar under a dialog and drops
            // both buttons.
            if (under_dialog(app)) return;
            const bool pairs = view == TagsView::Pairs;
            const widgets::ButtonSpec add{.icon = icons::plus, .label = pairs ? "Add pair" : "Add tag",
                                          .kind = widgets::ButtonKind::Primary};
            if (widgets::button(row, add).clicked_or_activated()) {
                // The new pair is offered the tag selected in the "Tags" segment, which may be
                // none.
                if (pairs) queue.push_back(frame::act::AddPair{state.selected});
                else queue.push_back(frame::act::AddTag{});
            }
            const widgets::ButtonSpec csv{.icon = icons::download, .label = "Export CSV"};
            if (widgets::button(row, csv).clicked_or_activated()) queue.push_back(frame::act::ExportTags{});
        });
    });
}

// The empty state with, for the tags, an "Add tag" button under it that queues on `add_to`.
void empty(Ui& ui, std::vector<AppAction>* add_to, const frame::App& app, tessel_ui::icons::Glyph glyph,
           std::string_view title, std::string_view text) {
    if (!add_to) {
        widgets::empty_state(ui, glyph, title, text);
        return;
    }
    const Rect area{ui.cursor(), {ui.max_rect().max.x, ui.max_rect().max.y}};
    constexpr float button_room = 80;
    // The button's room is taken off the bottom of the notice. When less than 80 points are left,
    // the max keeps the rectangle at height zero instead of turning it upside down.
    const Rect notice{area.min, {area.max.x, std::max(area.min.y, area.max.y - button_room)}};
    ui.child(notice, [&](Ui& inner) { widgets::empty_state(inner, glyph, title, text); });
    if (under_dialog(app)) return;
    const widgets::ButtonSpec add{.icon = icons::plus, .label = "Add tag", .kind = widgets::ButtonKind::Primary};
    const float w = widgets::button_width(ui, add);
    // Placed from the notice's centre, not its bottom edge: an area from y 100 to 500 gives a
    // notice from 100 to 420 with its centre at 260, and a button from 332 to 364.
    const float top = notice.centre().y + 72;
    ui.child(Rect{{area.centre().x - w / 2, top}, {area.centre().x + w / 2 + 1, top + 32}}, [&](Ui& inner) {
        if (widgets::button(inner, add).clicked_or_activated()) add_to->push_back(frame::act::AddTag{});
    });
}

// Fills the input shared by both grids. Taking `pending_menu` also clears it, so a request reaches
// one grid in one frame and is not repeated in the next. The scroll id is derived from the grid's
// name, which gives the tags and the pairs separate ids.
RowsInput rows_input(std::string_view grid, std::span<const widgets::GridColumn> columns, std::optional<std::size_t> selected,
                     std::optional<std::string>& pending_menu) {
    RowsInput in;
    in.grid_id = tessel_ui::Id::global(grid);
    in.scroll_id = in.grid_id.with("scroll");
    in.columns = columns;
    in.selected = selected;
    in.pending_menu = std::exchange(pending_menu, std::nullopt);
    return in;
}

// The row to bring into view: the selection when it changed outside the page since the last frame.
std::optional<std::size_t> reveal(std::optional<std::string>& seen, const std::optional<std::string>& selected,
                                  std::optional<std::size_t> row) {
    // A change is reported once, after which the user can scroll away from the row. It counts as
    // seen even when the selection has no row, and then nothing is scrolled.
    if (seen == selected) return std::nullopt;
    seen = selected;
    return row;
}

void tags_segment(Ui& ui, frame::FusionState& state, const frame::App& app, std::vector<AppAction>& queue,
                  PageCache& cache) {
    const project::Project& project = app.project();
    TagRowCache& rows = cache.tags;
    // This has to come first: the size, the lookups by id and the row indices used below all refer
    // to the rows as they stand after it.
    rows.follow(project.tags, app.registry());
    // No rows has two causes, told apart by the project's own list: it has no tags at all, or it
    // has tags of which none gives a row.
    if (rows.size() == 0) {
        if (project.tags.empty())
            empty(ui, &queue, app, icons::tag, "No tags yet",
                  "A tag names a register, a node or a topic of a connection, and its value updates live here.");
        else
            empty(ui, &queue, app, icons::tag, "No tags in this build", "The project's tags name connections this build does not have.");
        return;
    }
    const std::size_t protocols = rows.protocols();
    page_header(ui, std::to_string(rows.size()), fmt::format("tags across {} protocol{} ·", protocols, protocols == 1 ? "" : "s"),
                project.file_name(), "values update live from each connection");

    // The selection is kept as an id and its row looked up each frame, since row numbers shift
    // when tags are added or removed.
    const std::optional<std::size_t> selected = state.selected ? rows.find(*state.selected) : std::nullopt;
    static const std::vector<widgets::GridColumn> columns = tag_columns();
    RowsInput in = rows_input("fusion-tags", columns, selected, state.pending_menu);
    in.scroll_to = reveal(cache.seen_tag, state.selected, selected);
    std::vector<AppAction> actions;
    const std::int64_t now = std::int64_t(app.now_ms());
    // This tag_rows is the overload that draws the grid, not the one that builds a vector of rows.
    // It gets row `i` through the callback, which brings that row up to date when asked.
    const widgets::GridOutput out =
        tag_rows(ui, in, rows.size(), [&](std::size_t i) -> const TagValueRow& { return rows.fresh(i, project.tags, app.registry()); },
                 now, actions);
    // The index is checked before it is used. Setting `seen_tag` together with the selection keeps
    // `reveal` from scrolling to a row the user has just clicked.
    if (out.clicked && *out.clicked < rows.size()) cache.seen_tag = state.selected = rows.at(*out.clicked).id;
    // Without a source to show, a double click queues nothing here.
    if (out.double_clicked && *out.double_clicked < rows.size() && rows.at(*out.double_clicked).has_source)
        actions.push_back(frame::act::OpenTagSource{rows.at(*out.double_clicked).id});
    for (AppAction& a : actions) queue.push_back(std::move(a));
}

// `now` is the time the pair was checked with in this frame, so the inspector's ages agree with
// the check's result.
void inspector(Ui& ui, const PairCheck& pair, std::int64_t now) {
    const tessel_ui::Id panel_id = tessel_ui::Id::global("fusion-pair-insp");
    const std::string subtitle = fmt::format("{} → {}", pair.source_id, pair.published_id);
    widgets::inspector::Header header{pair.label, subtitle, std::nullopt};
    widgets::inspector::frame(ui, panel_id, header, [&](Ui& body) {
        inspector_host(body, widgets::inspector::is_narrow(body.ctx()), panel_id.with("host"), body.available_width(),
                       [&](Ui& pane) { pair_inspector(pane, pair, now); });
    });
}

// The pump's last whole gateway round, with the rows the page shows checked again now.
void pairs_segment(Ui& ui, frame::FusionState& state, const frame::App& app, std::vector<AppAction>& queue,
                   PageCache& cache) {
    std::vector<PairCheck>& checks = state.pair_checks;
    const gateway::PairRound& round = state.round;
    const std::int64_t now = std::int64_t(app.now_ms());
    // The round's copies of the pairs and tags are the project's (the pump compared them this frame),
    // so a result that resolved in the round resolves now.
    const auto fresh = [&](std::size_t i) -> const PairCheck& {
        // Rewrites entry `i` in place and leaves the number of entries alone, so `n` and the
        // indices below hold for the whole frame. Both the inspected pair and the rows the grid
        // asks for come through here.
        gateway::assign_pair_check(checks[i], round.pair_of(i), round.tags(), app.registry(), state.tag_history, now);
        return checks[i];
    };
    const std::size_t n = checks.size();
    if (n == 0) {
        empty(ui, nullptr, app, icons::git_fork, "No pairs to check", "The project's pairs need both of their connections in this build.");
        return;
    }
    // The result is dereferenced without a test, which relies on there being at least one check;
    // the return for an empty list must stay above.
    const std::size_t shown = *gateway::inspected_pair(checks, state.selected_pair);
    // Refreshed ahead of the grid, because the callout and the inspector read this entry before
    // the grid asks for any row.
    fresh(shown);
    if (const std::optional<gateway::CalloutText> callout = gateway::pairs_callout(checks)) {
        const tessel_ui::Colour colour = callout->kind == CalloutKind::Error ? ui.colours().bad : ui.colours().warn;
        callout_band(ui, Callout{callout->kind, colour, callout->title, callout->body});
    }
    page_header(ui, std::to_string(n), "source → published pairs", "", "tolerance per pair · lag = published timestamp − source read");

    // Kept apart from `shown`: the inspector has a pair to show even without a selection, while
    // the grid highlights a row only when the selected id is among the checks.
    std::optional<std::size_t> selected;
    if (state.selected_pair) {
        const auto it = std::ranges::find(checks, *state.selected_pair, &PairCheck::id);
        if (it != checks.end()) selected = std::size_t(it - checks.begin());
    }
    // The panel returns the area it leaves free, so it has to be laid out before the grid that
    // fills the rest.
    const Rect rest = widgets::inspector::panel(ui, tessel_ui::Id::global("fusion-pair-panel"),
                                                [&](Ui& pane) { inspector(pane, checks[shown], now); });
    static const std::vector<widgets::GridColumn> columns = pair_columns();
    RowsInput in = rows_input("fusion-pairs", columns, selected, state.pending_menu);
    in.scroll_to = reveal(cache.seen_pair, state.selected_pair, selected);
    std::vector<AppAction> actions;
    widgets::GridOutput out;
    ui.child(rest, [&](Ui& area) { out = pair_rows(area, in, n, fresh, actions); });
    // The inspector is already drawn when the click is known, so it turns to the clicked pair in
    // the next frame.
    if (out.clicked && *out.clicked < n) cache.seen_pair = state.selected_pair = checks[*out.clicked].id;
    if (out.double_clicked && *out.double_clicked < n) actions.push_back(frame::act::EditPair{checks[*out.double_clicked].id});
    for (AppAction& a : actions) queue.push_back(std::move(a));
}

void file_segment(Ui& ui, const frame::App& app) {
    // With the title and subtitle empty, the location starts the run and gets no gap before it.
    page_header(ui, "", "", app.project().location_text(app.home()),
                "NodeIds by namespace URI · secrets never in this file");
    // Written anew each frame from the project in memory, so the preview follows its changes
    // without a cache to invalidate.
    project_file_preview(ui, project::yaml::write(app.project()));
}

}  // namespace

void page_header(Ui& ui, std::string_view title, std::string_view subtitle, std::string_view extra, std::string_view note) {
    const tessel_ui::theme::Colours& c = ui.colours();
    strip(ui, "page-header", header_height, c.divider, [&](Ui& inner) {
        const Rect r = inner.max_rect();
        tessel_ui::TextJob job;
        const tessel_ui::FontId font = tessel_ui::FontId::proportional(12);
        // The number in each tuple is the gap before that text. It is dropped for the first text
        // that is not empty, so the run starts at the left edge whichever parts are missing.
        for (const auto& [text, colour, space] : {std::tuple{title, c.text, 0.0f}, std::tuple{subtitle, c.text_secondary, 6.0f},
                                                  std::tuple{extra, c.text_secondary, 4.0f}}) {
            if (text.empty()) continue;
            job.append(text, job.text.empty() ? 0 : space, tessel_ui::TextFormat::simple(font, colour));
        }
        const tessel_ui::Painter p = inner.painter();
        // Laid out even when the note is empty, because its width is needed for the room of the
        // left run.
        const tessel_ui::GalleyRef note_galley = inner.fonts().layout(tessel_ui::TextJob::simple(note, font, c.text_muted));
        if (!note.empty()) p.galley({r.max.x - note_galley->size.x, r.centre().y - note_galley->size.y / 2}, *note_galley, c.text_muted);
        // The note keeps its full width and the left run gives way: in 800 points, a note of 300
        // leaves 488 after the gap of 12. The lower bound of 1 keeps the width positive when the
        // note takes up everything.
        job.wrap.max_width = std::max(r.width() - note_galley->size.x - 12, 1.0f);
        job.wrap.max_rows = 1;
        const tessel_ui::GalleyRef left = inner.fonts().layout(job);
        p.galley({r.min.x, r.centre().y - left->size.y / 2}, *left, c.text);
    });
}

void page(frame::FusionState& state, const frame::App& app, std::vector<AppAction>& queue, Ui& ui) {
    // Created on the first draw and kept in the state, so the rows and the last seen selections
    // outlive the frame.
    if (!state.page_cache) state.page_cache = std::make_shared<PageCache>();
    PageCache& cache = *state.page_cache;
    // No spacing, so that the toolbar, header and grid touch.
    ui.set_spacing({0, 0});
    toolbar(ui, state, app, queue);
    switch (state.view) {
        case TagsView::Tags: tags_segment(ui, state, app, queue, cache); break;
        case TagsView::Pairs: pairs_segment(ui, state, app, queue, cache); break;
        case TagsView::File: file_segment(ui, app); break;
    }
    // Ages and values move at least once a second without input.
    const auto to_next_second = std::chrono::milliseconds(1000 - std::int64_t(app.now_ms() % 1000));
    // At 5,250 ms the wait is 750 ms; exactly on a second it is 1000 ms, never 0, so the page does
    // not ask for frames without a pause.
    ui.ctx().request_repaint_after(to_next_second);
}

}  // namespace halvex::fusion::tags

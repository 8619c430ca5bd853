/*
 * Draws the browse panel from borrowed inputs and queues clicks and edits as actions instead of
 * changing any state. A frame first rules out a missing connection, a session that is down and an
 * absent engine, each with a note in place of the list. It then draws the search field and either
 * the tree or the hits, depending on whether the folded search text is empty. Both lists give
 * row_list a callback that draws just the range it is handed. The bar takes its wording and its
 * action from the row's search state, so it changes only when the snapshot does.
 */
#include <opc_ui/address_space/address_space.hpp>

#include <opc_ui/address_space/row_parts.hpp>
#include <opc_ui/views/chip_row.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>

namespace opc_ui::address_space {

namespace {

constexpr float note_size = 12;
constexpr float line_size = 11;
constexpr float count_line_height = 22;
constexpr float text_inset = 12;
constexpr float field_margin_x = 8;
constexpr float field_margin_y = 4;
constexpr float field_height = 28;
constexpr float least_list_height = 24;

bool has_live_session(const live::ConnSnapshot& row) { return row.is_connected; }

// The search field in its frame; an edit is queued, and counts from the next frame on.
void search_field(tessel_ui::Ui& ui, std::string_view stored, std::vector<action::UiAction>& actions) {
    // Takes 28 + 2 * 4 = 36 points of height from the panel; the field is drawn in the rectangle
    // inset by the margins.
    const tessel_ui::Rect frame =
        ui.allocate({ui.available_width(), field_height + 2 * field_margin_y}, tessel_ui::Sense::Hover).rect;
    const tessel_ui::Rect inside({frame.min.x + field_margin_x, frame.min.y + field_margin_y},
                                 {frame.max.x - field_margin_x, frame.max.y - field_margin_y});
    // The widget edits a copy, because `stored` is a read-only view of the plug-in's text.
    // Comparing the two afterwards is what detects an edit, so a frame without typing queues
    // nothing.
    std::string edited(stored);
    ui.child(inside, ui.make_id("space-search-field"), [&](tessel_ui::Ui& inner) {
        tessel_ui::widgets::search_field(inner, edited, search_hint, inner.available_width());
    });
    if (edited != stored) actions.push_back(action::SetBrowseFilter{std::move(edited)});
}

void count_line(tessel_ui::Ui& ui, std::string_view text) {
    const tessel_ui::Rect line = ui.allocate({ui.available_width(), count_line_height}, tessel_ui::Sense::Hover).rect;
    const auto& c = ui.colours();
    const auto galley = tessel_ui::widgets::one_line(ui.fonts(), text, tessel_ui::FontId::proportional(line_size),
                                                     c.text_muted, line.width() - 2 * text_inset);
    ui.painter().galley({line.min.x + text_inset, line.centre().y - galley->size.y / 2}, *galley, c.text_muted);
}

// The list's limit: the rest of the panel, less the bar's room when the bar shows under it.
float list_limit(const tessel_ui::Ui& ui, bool with_bar) {
    // Clamped at 0 so that a used-up panel never gives a negative limit. With the bar, 200 points
    // left give a list of 170, while 40 left would give 10 and are raised to 24.
    if (!with_bar) return std::max(0.0f, ui.available_height());
    return std::max(least_list_height, ui.available_height() - search_bar_height);
}

void tree_mode(tessel_ui::Ui& ui, const BrowseInputs& in, const RowContext& ctx) {
    const std::vector<TreeRow>& rows = tree_rows_of(in.tree, ctx.row, in.expanded, in.tree_changes, in.last_toggle);
    // In tree mode the bar shows only while a walk runs, so it offers stopping here but never
    // starting; that takes a search text.
    const bool searching = ctx.row.search_state == live::SearchState::Running;
    row_list(ui, "space-tree", tessel_ui::chrome::tree::row_height, ui.style().item_spacing.y, rows.size(),
             list_limit(ui, searching), [&](tessel_ui::Ui& cells, RowRange range) {
                 // The range is half open: first 10 and end 25 draw the 15 rows from index 10 on.
                 tree_rows(cells, ctx, std::span(rows).subspan(range.first, range.end - range.first));
             });
    if (searching) server_search_bar(ui, ctx.row, ctx.actions);
}

void search_mode(tessel_ui::Ui& ui, const BrowseInputs& in, const RowContext& ctx, std::string_view query) {
    // The shared pointer is held to the end of the function because `shown` and the callback's
    // subspans point into its nodes.
    const auto hits = remembered_hits(ui.ctx().memory(), ctx.row, in.search);
    // Counts all the matches, not just those the list below is cut to.
    count_line(ui, hits_line(hits->nodes.size()));
    // The minimum is needed because first() requires a count no larger than the span.
    const std::span<const opc_core::NodeId> shown =
        std::span(hits->nodes).first(std::min(hits->nodes.size(), shown_hits));
    row_list(ui, "space-hits", tessel_ui::chrome::tree::row_height, ui.style().item_spacing.y, shown.size(),
             list_limit(ui, true), [&](tessel_ui::Ui& cells, RowRange range) {
                 search_rows(cells, ctx, shown.subspan(range.first, range.end - range.first), query);
             });
    // Drawn in every search state here, which is why the list's limit above always leaves room for
    // it.
    server_search_bar(ui, ctx.row, ctx.actions);
}

}  // namespace

std::string hits_line(std::size_t matches) {
    if (matches == 0) return "No browsed node matches";
    if (matches <= shown_hits) return fmt::format("{} matches", matches);
    return fmt::format("{} matches, the first {} shown", matches, shown_hits);
}

// The text is laid out before space is allocated, since the height to allocate is that of the
// wrapped paragraph. The width is clamped at 0 for panels narrower than the two insets.
void panel_note(tessel_ui::Ui& ui, std::string_view text) {
    ui.add_space(10);
    const auto& c = ui.colours();
    tessel_ui::TextJob job = tessel_ui::TextJob::simple(text, tessel_ui::FontId::proportional(note_size), c.text_muted,
                                                        std::max(0.0f, ui.available_width() - 2 * text_inset));
    const auto galley = ui.fonts().layout(job);
    const tessel_ui::Rect area = ui.allocate({ui.available_width(), galley->size.y}, tessel_ui::Sense::Hover).rect;
    ui.painter().galley({area.min.x + text_inset, area.min.y}, *galley, c.text_muted);
}

void address_space(tessel_ui::Ui& ui, const BrowseInputs& in, std::vector<action::UiAction>& actions) {
    const live::ConnSnapshot* row = in.snapshot.connection(in.conn);
    // The order matters: the session check dereferences the row, so the null case has to leave
    // first.
    if (!row) return panel_note(ui, no_connection_note);
    if (!has_live_session(*row)) return panel_note(ui, no_session_note);
    if (!in.has_engine) return panel_note(ui, no_engine_note);
    search_field(ui, in.search, actions);
    const RowContext ctx{*row, in.expanded, in.show_properties, in.active, actions};
    // The trimmed, lower-cased text picks the mode, so a field holding only spaces still shows the
    // tree.
    const std::string query = search_query(in.search);
    if (query.empty()) tree_mode(ui, in, ctx);
    else search_mode(ui, in, ctx, query);
}

// --- The server-search bar

namespace {

constexpr float chip_height = 24;
constexpr float chip_inset = 8;
constexpr float search_bar_text_inset = 12;
constexpr float text_gap = 20;
constexpr float text_size = 11;

// Only endings that cut a walk short get a suffix; any other state adds nothing to the status.
std::string_view ending_suffix(live::SearchState state) {
    switch (state) {
    case live::SearchState::Truncated: return " (the server search stopped at its limit)";
    case live::SearchState::StoppedByUser: return " (the server search was stopped)";
    case live::SearchState::SessionLost: return " (the session ended the server search)";
    default: return "";
    }
}

std::uint64_t cached_nodes(const live::ConnSnapshot& row) { return row.node_index ? row.node_index->nodes.size() : 0; }

// Clamps before the cast, as -1 would otherwise turn into the largest unsigned 64-bit number.
std::uint64_t counted(std::int64_t n) { return n < 0 ? 0 : std::uint64_t(n); }

}  // namespace

// None and Running have their own faces; every other state counts as a walk that has ended and
// offers to start again. A truncated walk with 950 cached nodes reads "Searches the 950 nodes
// browsed (the server search stopped at its limit)".
SearchBarFace search_bar_face(const live::ConnSnapshot& row) {
    const std::string cached = hvx_core::thousands::grouped(cached_nodes(row));
    switch (row.search_state) {
    case live::SearchState::None:
        return {fmt::format("Searches the {} nodes browsed so far", cached), "Search the server",
                action::SearchServer{row.id}};
    case live::SearchState::Running:
        return {fmt::format("Searched {} nodes \u00b7 depth {}", hvx_core::thousands::grouped(counted(row.search_visited)),
                            counted(row.search_depth)),
                "Stop", action::StopSearch{row.id}};
    default:
        return {fmt::format("Searches the {} nodes browsed{}", cached, ending_suffix(row.search_state)), "Search again",
                action::SearchServer{row.id}};
    }
}

void server_search_bar(tessel_ui::Ui& ui, const live::ConnSnapshot& row, std::vector<action::UiAction>& actions) {
    SearchBarFace face = search_bar_face(row);
    const tessel_ui::Rect strip = ui.allocate({ui.available_width(), search_bar_height}, tessel_ui::Sense::Hover).rect;
    const auto& c = ui.colours();
    ui.painter().hline(strip.min.x, strip.max.x, strip.min.y + 0.5f, {1, c.border});

    const tessel_ui::widgets::ButtonSpec spec{.label = face.chip, .small = true};
    // The chip is measured first and set from the right edge; the status gets what is left. On a
    // strip 300 wide with a chip of 100, the chip spans 192 to 292 and the text may be 172 wide,
    // so from its inset of 12 it ends by 184.
    const float chip_width = tessel_ui::widgets::button_width(ui, spec);
    const float chip_top = strip.min.y + (search_bar_height - chip_height) / 2;
    const tessel_ui::Rect chip_rect({strip.max.x - chip_inset - chip_width, chip_top},
                                    {strip.max.x - chip_inset, chip_top + chip_height});

    const float text_width = std::max(0.0f, chip_rect.min.x - strip.min.x - text_gap);
    const auto status = tessel_ui::widgets::one_line(ui.fonts(), face.status, tessel_ui::FontId::proportional(text_size),
                                                     c.text_muted, text_width);
    if (!status->rows.empty())
        ui.painter().galley({strip.min.x + search_bar_text_inset, strip.centre().y - status->size.y / 2}, *status, c.text_muted);

    bool pressed = false;
    // The callback only records the click; the action is moved out of `face` after drawing, when
    // nothing needs it any more.
    ui.child(strip, ui.make_id("space-search-bar"),
             [&](tessel_ui::Ui& inner) { pressed = views::chip(inner, spec, chip_rect).clicked_or_activated(); });
    if (pressed) actions.push_back(std::move(face.action));
}

}  // namespace opc_ui::address_space

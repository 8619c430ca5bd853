/*
 * Turns one snapshot row into the search strip's status text and chip, draws them and queues the
 * chip's action. The row's search state picks the wording: before and after a walk the status
 * counts the cached nodes, during one it shows the walk's own progress. Drawing works from that
 * face: it reserves the strip, places the chip at the right edge and gives the status text the
 * width that is left. Nothing is kept between frames, and a press has its effect through the
 * appended action.
 */
#include <opc_ui/address_space/address_space.hpp>

#include <opc_ui/views/chip_row.hpp>

#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <hvx_core/thousands.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::address_space {

namespace {

constexpr float chip_height = 24;
constexpr float chip_inset = 8;
constexpr float search_bar_text_inset = 12;
constexpr float text_gap = 20;
constexpr float text_size = 11;

// Only an ended walk gets here, because search_bar_face answers None and Running itself. An ending
// without a case adds nothing, so the status then reads just "Searches the 120 nodes browsed".
std::string_view ending_suffix(live::SearchState state) {
    switch (state) {
    case live::SearchState::Truncated: return " (the server search stopped at its limit)";
    case live::SearchState::StoppedByUser: return " (the server search was stopped)";
    case live::SearchState::SessionLost: return " (the session ended the server search)";
    default: return "";
    }
}

std::uint64_t cached_nodes(const live::ConnSnapshot& row) { return row.node_index ? row.node_index->nodes.size() : 0; }

// A negative count becomes 0, since the bare cast would turn -1 into 18,446,744,073,709,551,615.
std::uint64_t counted(std::int64_t n) { return n < 0 ? 0 : std::uint64_t(n); }

}  // namespace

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
    const float chip_width = tessel_ui::widgets::button_width(ui, spec);
    const float chip_top = strip.min.y + (search_bar_height - chip_height) / 2;
    const tessel_ui::Rect chip_rect({strip.max.x - chip_inset - chip_width, chip_top},
                                    {strip.max.x - chip_inset, chip_top + chip_height});

    // The text starts 12 in from the strip's left edge and text_gap is 20, so 8 stay free before
    // the chip. In a strip 300 wide with a chip of 100 the chip starts at 192 and the text gets
    // 172. A strip too narrow for both gives 0, not a negative width.
    const float text_width = std::max(0.0f, chip_rect.min.x - strip.min.x - text_gap);
    const auto status = tessel_ui::widgets::one_line(ui.fonts(), face.status, tessel_ui::FontId::proportional(text_size),
                                                     c.text_muted, text_width);
    if (!status->rows.empty())
        ui.painter().galley({strip.min.x + search_bar_text_inset, strip.centre().y - status->size.y / 2}, *status, c.text_muted);

    bool pressed = false;
    ui.child(strip, ui.make_id("space-search-bar"),
             [&](tessel_ui::Ui& inner) { pressed = views::chip(inner, spec, chip_rect).clicked_or_activated(); });
    if (pressed) actions.push_back(std::move(face.action));
}

}  // namespace opc_ui::address_space

// The connection dialog's status line: nothing, a busy text behind a turning glyph, or a result
// with its title and detail, cut to the width it is given and shown in full in its tooltip.
#include <opc_ui/connection_dialog/frame.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <cmath>

namespace opc_ui::connection_dialog {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr float glyph_size = 14;
// Room for the glyph, which is 14 wide, and a gap of 7; both kinds of line subtract it from the
// width their text may use.
constexpr float text_left = 21;
constexpr float text_size = 12;

// The glyph turned by `quarters` quarter turns about its centre: the vertices it added to the draw
// list are rotated in place, which is exact for right angles.
void turned_glyph(const tessel_ui::Painter& painter, ImVec2 centre, std::string_view glyph, tessel_ui::Colour colour,
                  int quarters) {
    ImDrawList* list = painter.draw_list();
    // Read ahead of the drawing call, since only vertices added from here on belong to the glyph.
    const int first = list->VtxBuffer.Size;
    painter.glyph(centre, glyph_size, glyph, colour);
    for (int turn = 0; turn < quarters; ++turn)
        for (int i = first; i < list->VtxBuffer.Size; ++i) {
            ImVec2& p = list->VtxBuffer[i].pos;
            // A quarter turn swaps the two offsets from the centre and negates one: (5, 2) becomes
            // (-2, 5). No sine or cosine is involved, so repeated turns add no rounding from
            // those.
            p = {centre.x - (p.y - centre.y), centre.y + (p.x - centre.x)};
        }
}

// Yields 0 to 3 for a clock that starts at 0: 0.3 seconds gives 1, 0.9 gives 3, and 1.0 starts
// again at 0.
int quarter_turns(double seconds) { return static_cast<int>(std::fmod(std::floor(seconds * 4), 4.0)); }

void busy_line(Ui& row, const tessel_ui::Rect& r, std::string_view text) {
    const tessel_ui::theme::Colours& c = row.colours();
    const float y = r.centre().y;
    // The angle comes from the clock alone, so no state is kept between frames and a redraw at the
    // same time looks the same.
    turned_glyph(row.painter(), {r.min.x + 7, y}, icons::refresh_cw, c.text_muted, quarter_turns(row.ctx().time()));
    TextJob job = TextJob::simple(text, FontId::proportional(text_size), c.text_muted);
    job.wrap.max_width = std::max(10.0f, r.width() - text_left);
    job.wrap.max_rows = 1;
    const auto g = row.fonts().layout(job);
    // Half the laid-out height is taken off the middle of the line, which centres the text beside
    // the glyph whatever height the font gives.
    row.painter().galley({r.min.x + text_left, y - g->size.y / 2}, *g, c.text_muted);
}

void result_line(Ui& row, const tessel_ui::Rect& r, const StatusResult& result) {
    const tessel_ui::theme::Colours& c = row.colours();
    // The outcome picks this colour for glyph and title together, so the two agree.
    const tessel_ui::Colour ink = result.ok ? c.good : c.bad;
    const float y = r.centre().y;
    row.painter().glyph({r.min.x + 7, y}, glyph_size, result.ok ? icons::check_circle_2 : icons::alert_circle, ink);
    TextJob job;
    job.wrap.max_width = std::max(10.0f, r.width() - text_left);
    job.wrap.max_rows = 1;
    job.append(result.title, 0, tessel_ui::TextFormat::simple(FontId::proportional(text_size), ink));
    // The detail gets its own format behind the title, 7 apart from it. With an empty detail the
    // title stands alone, without a trailing dot.
    if (!result.detail.empty())
        job.append(fmt::format("\u00b7 {}", result.detail), 7,
                   tessel_ui::TextFormat::simple(FontId::proportional(text_size), result.ok ? c.text_secondary : c.bad));
    const auto g = row.fonts().layout(job);
    row.painter().galley({r.min.x + text_left, y - g->size.y / 2}, *g, ink);
}

}  // namespace

// Builds the full text from the status itself and not from the laid-out line, so cutting the line
// to its width does not shorten it. A result "Failed" with detail "timeout" reads as both words
// with a dot between them.
std::string status_tooltip(const StatusLine& status) {
    return std::visit(hvx_core::overloaded{
                          [](const StatusNone&) { return std::string(); },
                          [](const StatusBusy& b) { return b.text; },
                          [](const StatusResult& r) {
                              return r.detail.empty() ? r.title : fmt::format("{} \u00b7 {}", r.title, r.detail);
                          },
                      },
                      status);
}

void status_line(Ui& row, const StatusLine& status, float width) {
    // Allocating comes first because the row's cursor has to move past the line even when there is
    // nothing to draw.
    const tessel_ui::Response r = row.allocate({std::max(0.0f, width), 28}, tessel_ui::Sense::Hover, "nc-status");
    if (std::holds_alternative<StatusNone>(status) || !r.visible) return;
    // A status holds one alternative at a time, so at most one of these two lines is drawn.
    if (const auto* busy = std::get_if<StatusBusy>(&status)) busy_line(row, r.rect, busy->text);
    if (const auto* result = std::get_if<StatusResult>(&status)) result_line(row, r.rect, *result);
    tessel_ui::chrome::tooltip(r, status_tooltip(status), tessel_ui::chrome::TooltipPlacement::above());
}

}  // namespace opc_ui::connection_dialog

/*
 * Paints one grid cell and runs the text field that replaces a cell while it is edited. The
 * painter keeps nothing between calls. The editor's state lives in the caller's optional CellEdit:
 * it is drawn each frame while that is set, and losing the focus empties it and hands the text
 * back as a CellCommit unless Escape went down.
 */
#include <mb_ui/views/grid_cell.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/key_press.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/detail/edit_text.hpp>

#include <imgui.h>

#include <algorithm>

namespace mb_ui::views {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;

FontId font_of(CellFont font) {
    switch (font) {
        case CellFont::MonoMedium: return {12.5f, FontFamily::MonoMedium};
        case CellFont::Proportional: return FontId::proportional(13);
        default: return FontId::monospace(12.5f);
    }
}

}  // namespace

void paint_grid_cell(const tessel_ui::Painter& painter, const tessel_ui::Rect& rect, const GridCell& cell, bool right_aligned,
                     float right_space) {
    if (cell.text.empty() && cell.suffix.empty()) return;
    const FontId font = font_of(cell.font);
    const float glyph_slot = cell.glyph ? 18 : 0;
    tessel_ui::TextJob job;
    auto main = tessel_ui::TextFormat::simple(font, cell.text_colour);
    if (cell.line) main.strikethrough = {1, cell.text_colour};
    job.append(cell.text, 0, main);
    // The suffix joins the same text job, so both share one row and one width limit, and a long
    // text pushes the suffix into the cut. The 6 px gap is dropped when there is no text before
    // it.
    if (!cell.suffix.empty())
        job.append(cell.suffix, cell.text.empty() ? 0 : 6,
                   tessel_ui::TextFormat::simple(cell.font == CellFont::Proportional ? font : FontId::monospace(12.5f),
                                                 cell.suffix_colour));
    // The 20 is 10 px of inset on each side: a 100 px cell with a glyph and no right space leaves
    // 62 px for text.
    job.wrap.max_width = std::max(0.0f, rect.width() - 20 - glyph_slot - right_space);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    const auto galley = painter.fonts().layout(job);
    // x is where the glyph slot starts, not the text. Right-aligned in a 100 px cell, a 30 px text
    // with a glyph gives x = 42, so the text runs from 60 to 90.
    const float x = right_aligned ? rect.max.x - 10 - right_space - galley->size.x - glyph_slot : rect.min.x + 10;
    const float cy = rect.centre().y;
    if (cell.glyph) painter.glyph({x + 6, cy}, FontId{12, FontFamily::Icons}, *cell.glyph, cell.glyph_colour);
    painter.galley({x + glyph_slot, cy - galley->size.y / 2}, *galley, cell.text_colour);
}

std::optional<CellCommit> grid_cell_editor(tessel_ui::Ui& ui, const tessel_ui::Rect& rect, std::optional<CellEdit>& edit,
                                           bool right_aligned) {
    if (!edit) return std::nullopt;
    const auto& c = ui.colours();
    const auto painter = ui.painter();
    painter.rect_filled(rect, 0, c.field);
    const tessel_ui::Rect inset({rect.min.x + 10, rect.min.y + 1}, {rect.max.x - 10, rect.max.y - 1});
    tessel_ui::widgets::detail::EditStyle style{FontId::monospace(12.5f), c.text, c.text_muted};
    style.align_right = right_aligned;
    style.take_focus = edit->take_focus;
    // The id comes from the cell's position, so an edit in another cell is a different field to
    // the toolkit. Row 2, column 3 gives 2000009; two cells cannot share a number while columns
    // stay below 1000003 and the sum does not wrap.
    const ImGuiID id = ui.make_id(static_cast<std::uint64_t>(edit->row * 1000003 + edit->column));
    tessel_ui::widgets::detail::edit_text(ui, id, inset, edit->text, "", style);
    // Asks about the last item, so it has to follow edit_text directly, with no other widget in
    // between.
    const bool lost_focus = tessel_ui::last_item_edit_ended();
    painter.rect_stroke(rect, 0, {2, edit->rejected ? c.bad : c.accent});
    // style already carries the request, so it can be cleared here and is made for one frame only.
    // Returning now ignores any loss of focus reported in the same frame.
    if (edit->take_focus) {
        edit->take_focus = false;
        return std::nullopt;
    }
    if (!lost_focus) return std::nullopt;
    const bool escape = tessel_ui::went_down(ui.ctx().keys(), tessel_ui::Key::Escape);
    // The text is moved out before reset destroys the edit. On Escape it is simply dropped with
    // the commit. After a commit the edit is gone, so a caller that refuses the text has to set a
    // new CellEdit from the commit to keep the field open.
    CellCommit commit{std::move(edit->text), edit->row, edit->column};
    edit.reset();
    if (escape) return std::nullopt;
    return commit;
}

}  // namespace mb_ui::views

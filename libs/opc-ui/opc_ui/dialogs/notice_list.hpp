// The progress and result lines of a write as its dialog lists them: one quiet frame with a row per
// line, each the glyph of its tone and the line's spans.
#pragma once

#include <opc_ui/operations/write_state.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <span>

namespace opc_ui::dialogs {

// The spans of one line, wrapped at `width`: plain text proportional 12, a value monospace 11.5, a
// verdict "inter-medium" 12, all in strong text; code monospace 11.5 in the muted colour.
tessel_ui::TextJob notice_spans_job(const operations::ResultLine& line, const tessel_ui::theme::Colours& palette, float width);

// Nothing for no lines; otherwise the frame (raised fill, corner radius 6, margin 10) with the lines
// 6 points apart, each after a 14 x 18 cell holding its tone's glyph. Recorded as `id`.
void notice_list(tessel_ui::Ui& ui, std::span<const operations::ResultLine> lines, std::string_view id);

}  // namespace opc_ui::dialogs

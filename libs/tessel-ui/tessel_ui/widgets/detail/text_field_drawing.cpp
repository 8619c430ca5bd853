#include <tessel_ui/widgets/detail/text_field_drawing.hpp>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets::detail {

// The advances of the current font at its current size, as `draw_line` moves the pen.
GlyphAdvances current_advances() {
    const ImFont* font = GImGui->Font;
    const float scale = GImGui->FontSize / font->FontSize;
    return GlyphAdvances([font, scale](char32_t c) {
        if (c == '\r' || c == '\n') return 0.0f;
        const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(c > 0xFFFF ? 0xFFFD : c));
        return glyph ? glyph->AdvanceX * scale : 0.0f;
    });
}

// Draws the line that `from` starts with (up to its first line feed) as ImGui's field draws its
// text, from the left end `x` at the height `y`: every glyph but blanks whose box meets the clip
// rectangle horizontally, the walk ending past its right. ImGui rounds only where its whole text
// starts, so the lines below keep their fraction of a pixel. Returns the part walked.
std::string_view draw_line(ImDrawList& list, std::string_view from, float x, float y, ImU32 colour) {
    const ImGuiContext& g = *GImGui;
    const ImFont& font = *g.Font;
    const float scale = g.FontSize / font.FontSize;
    const ImVec4 clip = list._CmdHeader.ClipRect;
    const ImU32 untinted = colour | ~IM_COL32_A_MASK;
    const char* s = from.data();
    const char* end = s + from.size();
    while (s < end && *s != '\n' && x <= clip.z) {
        unsigned int c = static_cast<unsigned char>(*s);
        s += c < 0x80 ? 1 : ImTextCharFromUtf8(&c, s, end);
        if (c == '\r') continue;
        const ImFontGlyph* glyph = font.FindGlyph(static_cast<ImWchar>(c));
        if (!glyph) continue;
        if (c != ' ' && c != '\t') {
            const float x1 = x + glyph->X0 * scale;
            const float x2 = x + glyph->X1 * scale;
            if (x1 <= clip.z && x2 >= clip.x) {
                list.PrimReserve(6, 4);
                list.PrimRectUV(ImVec2(x1, y + glyph->Y0 * scale), ImVec2(x2, y + glyph->Y1 * scale), ImVec2(glyph->U0, glyph->V0),
                                ImVec2(glyph->U1, glyph->V1), glyph->Colored ? untinted : colour);
            }
        }
        x += glyph->AdvanceX * scale;
    }
    return from.substr(0, std::size_t(s - from.data()));
}

// The selection's band on each line in view, behind the text: to the line's end on all but its
// last line, half a space wide where it takes no character of a line.
void draw_selection(ImDrawList& list, std::string_view text, TextFieldState& kept, const TextPlace& at, std::size_t first,
                    std::size_t last) {
    TextEditing& editing = kept.editing;
    const TextLines& lines = editing.lines();
    LineWidths& widths = editing.widths();
    const std::size_t from = editing.selection_start();
    const std::size_t to = editing.selection_end();
    const std::size_t selection_line = lines.line_of(text, from);
    const std::size_t from_line = std::max(first, selection_line);
    const std::size_t to_line = std::min(last == 0 ? 0 : last - 1, lines.line_of(text, to));
    const float empty = std::floor(widths.advances().of(U' ') * 0.5f);
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
    for (std::size_t line = from_line; line <= to_line && line < last; ++line) {
        const std::size_t start = lines.start_of(text, line);
        // A selection that ends with a line feed takes nothing of the line after it.
        if (line > selection_line && start >= to) break;
        const std::size_t end = line < lines.line_feeds() ? lines.start_of(text, line + 1) - 1 : text.size();
        const std::size_t a = std::max(from, start);
        const std::size_t b = std::min(to, end);
        const double x0 = widths.x_of(text, start, a);
        double x1 = widths.x_of(text, start, b);
        if (x1 <= x0) x1 = x0 + empty;
        const float y = at.unrounded_top + float(line) * at.line_height;
        list.AddRectFilled(ImVec2(at.left + float(x0), y), ImVec2(at.left + float(x1), y + at.line_height), colour);
    }
}

// The lines in view, each drawn from the last checkpoint left of the view when scrolled sideways.
void draw_lines(Fonts& fonts, FontId font, ImDrawList& list, std::string_view text, TextFieldState& kept, const TextPlace& at,
                std::size_t first, std::size_t last, bool scrolled) {
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    if ((colour & IM_COL32_A_MASK) == 0) return;
    const TextLines& lines = kept.editing.lines();
    const float clip_left = list._CmdHeader.ClipRect.x;
    for (std::size_t i = first; i < last; ++i) {
        const std::size_t start = lines.start_of(text, i);
        // A glyph may reach a little left of its pen: drawing starts a character early.
        const LineWidths::Place from = scrolled ? kept.editing.widths().place_before(text, start, double(clip_left - at.left) - 64)
                                                : LineWidths::Place{start, 0.0};
        const std::string_view shown = lines.from_line(text, i).substr(from.offset - start);
        fonts.need_glyphs(font, draw_line(list, shown, at.left + float(from.x), at.top + float(i) * at.line_height, colour));
    }
}

void draw_caret(ImDrawList& list, std::string_view text, TextFieldState& kept, const TextPlace& at) {
    const ImGuiContext& g = *GImGui;
    kept.blink += g.IO.DeltaTime;
    const bool shown = !g.IO.ConfigInputTextCursorBlink || kept.blink <= 0.0f || std::fmod(kept.blink, blink_period) <= blink_shown;
    const double x = kept.editing.caret_x(text);
    const float bottom = at.unrounded_top + float(kept.editing.caret_line(text) + 1) * at.line_height;
    const ImVec2 pos(std::floor(at.left + float(x)), std::floor(bottom));
    const ImRect caret(pos.x, pos.y - g.FontSize + 0.5f, pos.x + 1.0f, pos.y - 1.5f);
    const ImVec4 clip = list._CmdHeader.ClipRect;
    if (shown && caret.Overlaps(ImRect(clip.x, clip.y, clip.z, clip.w))) list.AddLine(caret.Min, caret.GetBL(), ImGui::GetColorU32(ImGuiCol_Text));
    if (kept.editor_keeps) GImGui->PlatformImePos = ImVec2(pos.x - 1.0f, pos.y - g.FontSize);
}

}  // namespace tessel_ui::widgets::detail

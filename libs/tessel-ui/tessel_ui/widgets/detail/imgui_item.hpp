// For widgets that embed one of ImGui's own items (a text field, a scroll area) at a rectangle of
// their choosing: ImGui's items move the window's layout cursor, the Ui keeps its own layout. Only
// the library's sources include this header.
#pragma once

#include <tessel_ui/fonts.hpp>

#include <imgui.h>
#include <imgui_internal.h>

namespace tessel_ui::widgets::detail {

// Keeps the window's layout cursor as it was while ImGui items are added elsewhere.
class CursorScope {
public:
    explicit CursorScope(ImGuiWindow* window) : window_(window), saved_(save(window)) {}
    ~CursorScope() { restore(); }
    CursorScope(const CursorScope&) = delete;
    CursorScope& operator=(const CursorScope&) = delete;

private:
    struct Saved {
        ImVec2 pos, prev_line, max_pos, ideal_max, line_size, prev_line_size;
        float line_offset, prev_line_offset;
    };
    static Saved save(ImGuiWindow* w) {
        const ImGuiWindowTempData& dc = w->DC;
        return {dc.CursorPos,    dc.CursorPosPrevLine, dc.CursorMaxPos,          dc.IdealMaxPos,
                dc.CurrLineSize, dc.PrevLineSize,      dc.CurrLineTextBaseOffset, dc.PrevLineTextBaseOffset};
    }
    void restore() {
        ImGuiWindowTempData& dc = window_->DC;
        dc.CursorPos = saved_.pos;
        dc.CursorPosPrevLine = saved_.prev_line;
        // What the item covered still counts for the window's content size (scrolling, auto-size).
        dc.CursorMaxPos = ImMax(saved_.max_pos, dc.CursorMaxPos);
        dc.IdealMaxPos = ImMax(saved_.ideal_max, dc.IdealMaxPos);
        dc.CurrLineSize = saved_.line_size;
        dc.PrevLineSize = saved_.prev_line_size;
        dc.CurrLineTextBaseOffset = saved_.line_offset;
        dc.PrevLineTextBaseOffset = saved_.prev_line_offset;
    }

    ImGuiWindow* window_;
    Saved saved_;
};

// Makes a font of the set the current ImGui font, at the size the painter draws it, for ImGui's own
// items (the atlas may hold a neighbouring size only, drawn scaled).
class FontScope {
public:
    FontScope(Fonts& fonts, FontId id) {
        const ScaledFont scaled = fonts.scaled(id);
        font_ = scaled.font;
        if (!font_) return;
        old_scale_ = font_->Scale;
        font_->Scale = scaled.scale * fonts.pixels_per_point();
        ImGui::PushFont(font_);
    }
    ~FontScope() {
        if (!font_) return;
        // First the scale, then the pop: the font around may be this very ImFont, and popping
        // computes its size from the scale.
        font_->Scale = old_scale_;
        ImGui::PopFont();
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    ImFont* font_ = nullptr;
    float old_scale_ = 1;
};

}  // namespace tessel_ui::widgets::detail

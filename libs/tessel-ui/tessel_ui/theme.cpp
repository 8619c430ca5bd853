#include <tessel_ui/theme.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/embedded_fonts.hpp>
#include <tessel_ui/ui.hpp>

#include <imgui.h>

namespace tessel_ui::theme {
namespace {

ImVec4 vec(Colour c) { return ImGui::ColorConvertU32ToFloat4(c.to_imgui()); }

ImVec4 with_alpha(Colour c, float alpha) {
    ImVec4 v = vec(c);
    v.w = alpha;
    return v;
}

}  // namespace

Colour tone_colour(const Colours& colours, Tone tone) {
    switch (tone) {
    case Tone::Good: return colours.good;
    case Tone::Warn: return colours.warn;
    case Tone::Bad: return colours.bad;
    case Tone::Muted: return colours.text_muted;
    }
    return colours.text_muted;
}

const Colours& colours(const Ui& ui) { return ui.ctx().colours(); }
const Colours& colours(const Context& ctx) { return ctx.colours(); }

FontId medium(float size) { return {size, INTER_MEDIUM}; }
FontId semibold(float size) { return {size, INTER_SEMIBOLD}; }
FontId mono_medium(float size) { return {size, MONO_MEDIUM}; }
FontId icons(float size) { return {size, ICONS}; }

Style style(const Colours& c) {
    Style s;
    s.dark = c.dark;
    s.text = {FontId::proportional(11), FontId::proportional(13), FontId::proportional(13), semibold(15),
              FontId::monospace(12.5f)};

    ImGuiStyle& im = s.imgui;
    im = ImGuiStyle();
    if (c.dark) ImGui::StyleColorsDark(&im);
    else ImGui::StyleColorsLight(&im);

    // Spacing.
    im.ItemSpacing = ImVec2(8, 4);
    im.ItemInnerSpacing = ImVec2(8, 4);
    im.FramePadding = ImVec2(10, 4);
    im.WindowPadding = ImVec2(12, 12);
    im.WindowMinSize = ImVec2(24, 24);
    s.interact_size = ImVec2(24, 24);
    s.menu_margin = 4;
    s.menu_item_spacing = 2;
    s.checkbox_size = 14;
    s.checkbox_mark = 8;

    // Scroll bars: the nearest ImGui has to floating bars in the foreground colour (no track, the
    // handle at the active opacity, brighter under the pointer).
    im.ScrollbarSize = 8;
    im.ScrollbarRounding = 4;
    im.GrabMinSize = 24;
    s.scroll_handle_opacity_active = c.dark ? 0.31f : 0.33f;
    s.scroll_handle_opacity_hovered = 0.45f;

    // Interaction and animation.
    s.tooltip_delay = 0.4f;
    s.animation_time = 0.12f;

    // Text rendering.
    s.coverage_gamma = c.dark ? 1.15f : 1.2f;

    // Windows, menus and frames.
    im.WindowBorderSize = 1;
    im.ChildBorderSize = 1;
    im.PopupBorderSize = 1;
    im.FrameBorderSize = 1;
    im.TabBorderSize = 1;
    im.WindowRounding = 10;
    im.ChildRounding = 4;
    im.PopupRounding = 8;
    im.FrameRounding = 6;
    im.GrabRounding = 6;
    im.TabRounding = 6;
    im.IndentSpacing = 16;
    s.window_rounding = 10;
    s.menu_rounding = 8;
    s.window_shadow = c.shadow;
    s.popup_shadow = c.shadow;
    s.panel_fill = c.panel;
    s.window_fill = c.popup;
    s.faint_background = c.faint;
    s.extreme_background = c.field;
    s.code_background = c.surface;
    s.selection_stroke = c.text;
    s.selection_stroke_width = 1;
    s.text_cursor_width = 1;
    s.text_cursor_blinks = false;

    ImVec4* col = im.Colors;
    col[ImGuiCol_Text] = vec(c.text);
    col[ImGuiCol_TextDisabled] = vec(c.text_muted);
    col[ImGuiCol_WindowBg] = vec(c.popup);
    col[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_PopupBg] = vec(c.popup);
    col[ImGuiCol_Border] = vec(c.border);
    col[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    // Widgets at rest, hovered and pressed.
    col[ImGuiCol_FrameBg] = vec(c.field);
    col[ImGuiCol_FrameBgHovered] = vec(c.hover);
    col[ImGuiCol_FrameBgActive] = vec(c.hover);
    col[ImGuiCol_Button] = vec(c.field);
    col[ImGuiCol_ButtonHovered] = vec(c.hover);
    col[ImGuiCol_ButtonActive] = vec(c.hover);
    col[ImGuiCol_Header] = vec(c.selection);
    col[ImGuiCol_HeaderHovered] = vec(c.hover);
    col[ImGuiCol_HeaderActive] = vec(c.hover);
    col[ImGuiCol_TitleBg] = vec(c.surface);
    col[ImGuiCol_TitleBgActive] = vec(c.surface);  // the topmost window is not highlighted
    col[ImGuiCol_TitleBgCollapsed] = vec(c.surface);
    col[ImGuiCol_MenuBarBg] = vec(c.panel);
    col[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_ScrollbarGrab] = with_alpha(c.text, s.scroll_handle_opacity_active);
    col[ImGuiCol_ScrollbarGrabHovered] = with_alpha(c.text, s.scroll_handle_opacity_hovered);
    col[ImGuiCol_ScrollbarGrabActive] = with_alpha(c.text, s.scroll_handle_opacity_hovered);
    col[ImGuiCol_CheckMark] = vec(c.accent);
    col[ImGuiCol_SliderGrab] = vec(c.accent);
    col[ImGuiCol_SliderGrabActive] = vec(c.accent_hover);
    col[ImGuiCol_Separator] = vec(c.border);
    col[ImGuiCol_SeparatorHovered] = vec(c.accent);
    col[ImGuiCol_SeparatorActive] = vec(c.accent);
    col[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_ResizeGripHovered] = vec(c.field_border);
    col[ImGuiCol_ResizeGripActive] = vec(c.accent);
    col[ImGuiCol_Tab] = vec(c.panel);
    col[ImGuiCol_TabHovered] = vec(c.hover);
    col[ImGuiCol_TabActive] = vec(c.surface);
    col[ImGuiCol_TabUnfocused] = vec(c.panel);
    col[ImGuiCol_TabUnfocusedActive] = vec(c.surface);
    col[ImGuiCol_PlotLines] = vec(c.series_1);
    col[ImGuiCol_PlotLinesHovered] = vec(c.accent_hover);
    col[ImGuiCol_PlotHistogram] = vec(c.series_1);
    col[ImGuiCol_PlotHistogramHovered] = vec(c.accent_hover);
    col[ImGuiCol_TableHeaderBg] = vec(c.surface);
    col[ImGuiCol_TableBorderStrong] = vec(c.border);
    col[ImGuiCol_TableBorderLight] = vec(c.divider);
    col[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_TableRowBgAlt] = vec(c.faint);
    col[ImGuiCol_TextSelectedBg] = vec(c.selection);
    col[ImGuiCol_DragDropTarget] = vec(c.accent);
    // Focus rings are the library's own, drawn only while keyboard focus is visible.
    col[ImGuiCol_NavHighlight] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_NavWindowingHighlight] = with_alpha(c.accent, 0.7f);
    col[ImGuiCol_NavWindowingDimBg] = vec(c.overlay);
    col[ImGuiCol_ModalWindowDimBg] = vec(c.overlay);
    return s;
}

void install(Context& ctx, bool dark) {
    FontDefinitions defs = FontDefinitions::toolkit_default();
    for (std::string_view name : {"Inter-Regular", "Inter-Medium", "Inter-SemiBold", "Inter-Italic",
                                  "JetBrainsMono-Regular", "JetBrainsMono-Medium", "JetBrainsMono-Italic", "lucide"})
        add_font(defs, name, embedded::face(name));

    // The toolkit's default proportional fonts, taken before any family changes.
    const std::vector<std::string> fallback = defs.families[FontFamily::Proportional];
    auto family = [&](std::initializer_list<std::string> head, bool with_fallback, bool with_icons) {
        std::vector<std::string> faces(head);
        if (with_fallback) faces.insert(faces.end(), fallback.begin(), fallback.end());
        if (with_icons) faces.push_back("lucide");
        return faces;
    };
    defs.families[FontFamily::Proportional] = family({"Inter-Regular"}, true, true);
    defs.families[INTER_MEDIUM] = family({"Inter-Medium", "Inter-Regular"}, true, true);
    defs.families[INTER_SEMIBOLD] = family({"Inter-SemiBold", "Inter-Regular"}, true, true);
    defs.families[FontFamily::Monospace] = family({"JetBrainsMono-Regular", "Inter-Regular"}, true, false);
    defs.families[MONO_MEDIUM] =
        family({"JetBrainsMono-Medium", "JetBrainsMono-Regular", "Inter-Regular"}, true, false);
    defs.families[ICONS] = family({"lucide"}, false, false);
    defs.families[FontFamily::ProportionalItalic] = family({"Inter-Italic", "Inter-Regular"}, true, true);
    defs.families[FontFamily::MonospaceItalic] =
        family({"JetBrainsMono-Italic", "JetBrainsMono-Regular", "Inter-Italic"}, true, false);

    ctx.fonts().set_definitions(std::move(defs));
    ctx.install_styles(style(DARK), style(LIGHT));
    ctx.set_dark(dark);
}

}  // namespace tessel_ui::theme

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

namespace {

// The toolkit's own style fields.
Style toolkit_style(const Colours& c) {
    Style s;
    s.dark = c.dark;
    s.text = {FontId::proportional(11), FontId::proportional(13), FontId::proportional(13), semibold(15),
              FontId::monospace(12.5f)};
    s.item_spacing = ImVec2(8, 4);
    s.button_padding = ImVec2(10, 4);
    s.interact_size = ImVec2(24, 24);
    s.window_margin = 12;
    s.menu_margin = 4;
    s.checkbox_size = 14;
    s.checkbox_mark = 8;
    s.menu_item_spacing = 2;
    s.scroll = ScrollStyle{};
    s.scroll.handle_opacity_active = c.dark ? 0.31f : 0.33f;
    s.tooltip_delay = 0.4f;
    s.selectable_labels = false;
    s.animation_time = 0.12f;
    s.coverage_gamma = c.dark ? 1.15f : 1.2f;
    s.weak_text = c.text_muted;
    s.hyperlink = c.link;
    s.warn_text = c.warn;
    s.error_text = c.bad;
    s.override_text.reset();
    s.panel_fill = c.panel;
    s.window_fill = c.popup;
    s.faint_background = c.faint;
    s.extreme_background = c.field;
    s.text_edit_background = c.field;
    s.code_background = c.surface;
    s.window_stroke = {1, c.border};
    s.window_rounding = 10;
    s.menu_rounding = 8;
    s.window_shadow = c.shadow;
    s.popup_shadow = c.shadow;
    s.window_highlight_topmost = false;
    s.resize_grip = 10;
    s.indent_has_left_line = false;
    s.selection_fill = c.selection;
    s.selection_stroke = {1, c.text};
    s.text_cursor = {1, c.text};
    s.text_cursor_blinks = false;
    s.widgets.noninteractive = {c.surface, c.surface, {1, c.border}, {1, c.text}, 4, 0};
    s.widgets.inactive = {c.field, transparent, {1, c.field_border}, {1, c.text}, 6, 0};
    s.widgets.hovered = {c.hover, c.hover, {1, c.field_border}, {1, c.text}, 6, 0};
    s.widgets.active = {c.hover, c.hover, {1, c.accent}, {1, c.text}, 6, 0};
    s.widgets.open = s.widgets.hovered;
    return s;
}

// The same sizes where ImGui has a field for them.
void imgui_sizes(const Style& s, ImGuiStyle& im) {
    im.ItemSpacing = s.item_spacing;
    im.ItemInnerSpacing = ImVec2(8, 4);
    im.FramePadding = s.button_padding;
    im.WindowPadding = ImVec2(s.window_margin, s.window_margin);
    im.WindowMinSize = s.interact_size;
    // Scroll bars: ImGui's bars take space beside the content and have no dormant state; the
    // nearest look is a bar without track whose handle shows at the active opacity.
    im.ScrollbarSize = s.scroll.bar_width;
    im.ScrollbarRounding = s.scroll.bar_width / 2;
    im.GrabMinSize = s.scroll.handle_min_length;
    im.WindowBorderSize = 1;
    im.ChildBorderSize = 1;
    im.PopupBorderSize = 1;
    im.FrameBorderSize = 1;
    im.TabBorderSize = 1;
    im.WindowRounding = s.window_rounding;
    im.ChildRounding = s.widgets.noninteractive.rounding;
    im.PopupRounding = s.menu_rounding;
    im.FrameRounding = s.widgets.inactive.rounding;
    im.GrabRounding = s.widgets.inactive.rounding;
    im.TabRounding = s.widgets.inactive.rounding;
    im.IndentSpacing = 16;
}

// The same colours where ImGui has a field for them.
void imgui_colours(const Style& s, const Colours& c, ImGuiStyle& im) {
    ImVec4* col = im.Colors;
    col[ImGuiCol_Text] = vec(c.text);
    col[ImGuiCol_TextDisabled] = vec(s.weak_text);
    col[ImGuiCol_WindowBg] = vec(s.window_fill);
    col[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_PopupBg] = vec(s.window_fill);
    col[ImGuiCol_Border] = vec(c.border);
    col[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_FrameBg] = vec(s.widgets.inactive.fill);
    col[ImGuiCol_FrameBgHovered] = vec(s.widgets.hovered.fill);
    col[ImGuiCol_FrameBgActive] = vec(s.widgets.active.fill);
    col[ImGuiCol_Button] = vec(s.widgets.inactive.fill);
    col[ImGuiCol_ButtonHovered] = vec(s.widgets.hovered.fill);
    col[ImGuiCol_ButtonActive] = vec(s.widgets.active.fill);
    col[ImGuiCol_Header] = vec(s.selection_fill);
    col[ImGuiCol_HeaderHovered] = vec(s.widgets.hovered.fill);
    col[ImGuiCol_HeaderActive] = vec(s.widgets.active.fill);
    col[ImGuiCol_TitleBg] = vec(c.surface);
    col[ImGuiCol_TitleBgActive] = vec(c.surface);  // the topmost window is not highlighted
    col[ImGuiCol_TitleBgCollapsed] = vec(c.surface);
    col[ImGuiCol_MenuBarBg] = vec(s.panel_fill);
    col[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_ScrollbarGrab] = with_alpha(c.text, s.scroll.handle_opacity_active);
    col[ImGuiCol_ScrollbarGrabHovered] = with_alpha(c.text, s.scroll.handle_opacity_hovered);
    col[ImGuiCol_ScrollbarGrabActive] = with_alpha(c.text, s.scroll.handle_opacity_hovered);
    col[ImGuiCol_CheckMark] = vec(c.accent);
    col[ImGuiCol_SliderGrab] = vec(c.accent);
    col[ImGuiCol_SliderGrabActive] = vec(c.accent_hover);
    col[ImGuiCol_Separator] = vec(c.border);
    col[ImGuiCol_SeparatorHovered] = vec(c.accent);
    col[ImGuiCol_SeparatorActive] = vec(c.accent);
    col[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_ResizeGripHovered] = vec(c.field_border);
    col[ImGuiCol_ResizeGripActive] = vec(c.accent);
    col[ImGuiCol_Tab] = vec(s.panel_fill);
    col[ImGuiCol_TabHovered] = vec(s.widgets.hovered.fill);
    col[ImGuiCol_TabActive] = vec(c.surface);
    col[ImGuiCol_TabUnfocused] = vec(s.panel_fill);
    col[ImGuiCol_TabUnfocusedActive] = vec(c.surface);
    col[ImGuiCol_PlotLines] = vec(c.series_1);
    col[ImGuiCol_PlotLinesHovered] = vec(c.accent_hover);
    col[ImGuiCol_PlotHistogram] = vec(c.series_1);
    col[ImGuiCol_PlotHistogramHovered] = vec(c.accent_hover);
    col[ImGuiCol_TableHeaderBg] = vec(c.surface);
    col[ImGuiCol_TableBorderStrong] = vec(c.border);
    col[ImGuiCol_TableBorderLight] = vec(c.divider);
    col[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_TableRowBgAlt] = vec(s.faint_background);
    col[ImGuiCol_TextSelectedBg] = vec(s.selection_fill);
    col[ImGuiCol_DragDropTarget] = vec(c.accent);
    // Focus rings are the library's own, drawn only while keyboard focus is visible.
    col[ImGuiCol_NavHighlight] = ImVec4(0, 0, 0, 0);
    col[ImGuiCol_NavWindowingHighlight] = with_alpha(c.accent, 0.7f);
    col[ImGuiCol_NavWindowingDimBg] = vec(c.overlay);
    col[ImGuiCol_ModalWindowDimBg] = vec(c.overlay);
}

}  // namespace

Style style(const Colours& c) {
    Style s = toolkit_style(c);
    // ImGui's fields start from its own dark or light visuals.
    ImGuiStyle& im = s.imgui;
    im = ImGuiStyle();
    if (c.dark) ImGui::StyleColorsDark(&im);
    else ImGui::StyleColorsLight(&im);
    imgui_sizes(s, im);
    imgui_colours(s, c, im);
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

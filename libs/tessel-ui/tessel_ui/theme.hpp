// The two themes: the colour table every widget and view paints from, the toolkit style each table
// produces, and the one installation call application creation makes.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/fonts.hpp>

#include <imgui.h>

#include <cstdint>
#include <optional>

namespace tessel_ui {

class Context;
class Ui;

}  // namespace tessel_ui

namespace tessel_ui::theme {

struct Colours {
    Colour panel;             // background of panels and views
    Colour surface;           // raised surfaces: code background, non-interactive frames
    Colour popup;             // fill of windows, popups and menus
    Colour sunken;            // deepest background
    Colour border;            // borders of windows, popups and frames; separator lines
    Colour divider;           // subtle dividers
    Colour hover;             // fill under the pointer and of pressed widgets
    Colour faint;             // striped rows, hovered value rows, icon discs
    Colour selection;         // selected text and items
    Colour selection_soft;    // weaker selection tint
    Colour field;             // input fields and widgets at rest
    Colour field_border;      // border of input fields and widgets at rest and hovered
    Colour text;              // strong text
    Colour text_secondary;
    Colour text_muted;        // muted text, hints
    Colour accent;            // primary buttons, focus rings, pressed borders
    Colour accent_hover;
    Colour link;
    Colour on_accent;         // marks and text on an accent fill
    Colour good;
    Colour warn;
    Colour bad;
    Colour code_key;
    Colour code_string;
    Colour code_number;
    Colour code_keyword;
    Colour code_function;
    Colour code_punctuation;
    Colour code_comment;
    Colour series_1;
    Colour series_2;
    Colour series_3;
    Colour series_4;
    Colour overlay;           // translucent dark overlay
    Shadow shadow;            // shadow of windows and popups
    bool dark = false;
};

inline constexpr Colours DARK{
    .panel = Colour::rgb(0x1e1f22),
    .surface = Colour::rgb(0x2b2d30),
    .popup = Colour::rgb(0x2b2d30),
    .sunken = Colour::rgb(0x1a1b1e),
    .border = Colour::rgb(0x393b40),
    .divider = Colour::rgb(0x2f3135),
    .hover = Colour::rgb(0x393b40),
    .faint = Colour::rgb(0x26282c),
    .selection = Colour::rgb(0x2e436e),
    .selection_soft = Colour::rgb(0x25324a),
    .field = Colour::rgb(0x1e1f22),
    .field_border = Colour::rgb(0x4e5157),
    .text = Colour::rgb(0xdfe1e5),
    .text_secondary = Colour::rgb(0xb4b8bf),
    .text_muted = Colour::rgb(0x959aa2),
    .accent = Colour::rgb(0x3574f0),
    .accent_hover = Colour::rgb(0x4682fa),
    .link = Colour::rgb(0x6b9bfa),
    .on_accent = Colour::rgb(0xffffff),
    .good = Colour::rgb(0x5fb865),
    .warn = Colour::rgb(0xe2b45c),
    .bad = Colour::rgb(0xe5675f),
    .code_key = Colour::rgb(0xc77dbb),
    .code_string = Colour::rgb(0x6aab73),
    .code_number = Colour::rgb(0x2aacb8),
    .code_keyword = Colour::rgb(0xcf8e6d),
    .code_function = Colour::rgb(0x56a8f5),
    .code_punctuation = Colour::rgb(0x8c8f96),
    .code_comment = Colour::rgb(0x7a7e85),
    .series_1 = Colour::rgb(0x3987e5),
    .series_2 = Colour::rgb(0xd95926),
    .series_3 = Colour::rgb(0x199e70),
    .series_4 = Colour::rgb(0x8b6fe0),
    .overlay = Colour::premultiplied(0x00000066),
    .shadow = {Colour::premultiplied(0x00000080), 0, 12, 48, 0},
    .dark = true,
};

inline constexpr Colours LIGHT{
    .panel = Colour::rgb(0xffffff),
    .surface = Colour::rgb(0xf7f8fa),
    .popup = Colour::rgb(0xffffff),
    .sunken = Colour::rgb(0xe4e6eb),
    .border = Colour::rgb(0xe4e6eb),
    .divider = Colour::rgb(0xeff0f3),
    .hover = Colour::rgb(0xe9ebef),
    .faint = Colour::rgb(0xf4f6fa),
    .selection = Colour::rgb(0xd5e1ff),
    .selection_soft = Colour::rgb(0xe8eefd),
    .field = Colour::rgb(0xffffff),
    .field_border = Colour::rgb(0xc9ccd6),
    .text = Colour::rgb(0x1e1f22),
    .text_secondary = Colour::rgb(0x4f5361),
    .text_muted = Colour::rgb(0x6b6f7c),
    .accent = Colour::rgb(0x3574f0),
    .accent_hover = Colour::rgb(0x2a63d6),
    .link = Colour::rgb(0x2a63d6),
    .on_accent = Colour::rgb(0xffffff),
    .good = Colour::rgb(0x3f8f46),
    .warn = Colour::rgb(0xa36b00),
    .bad = Colour::rgb(0xc9372c),
    .code_key = Colour::rgb(0x871094),
    .code_string = Colour::rgb(0x067d17),
    .code_number = Colour::rgb(0x1750eb),
    .code_keyword = Colour::rgb(0x0033b3),
    .code_function = Colour::rgb(0x00627a),
    .code_punctuation = Colour::rgb(0x6e7180),
    .code_comment = Colour::rgb(0x8c8c8c),
    .series_1 = Colour::rgb(0x2a78d6),
    .series_2 = Colour::rgb(0xeb6834),
    .series_3 = Colour::rgb(0x1baf7a),
    .series_4 = Colour::rgb(0x7b61d1),
    .overlay = Colour::premultiplied(0x09090a4d),
    .shadow = {Colour::premultiplied(0x0404062e), 0, 12, 48, 0},
    .dark = false,
};

// A status kind several widgets use to pick a colour.
enum class Tone : std::uint8_t { Good = 0, Warn = 1, Bad = 2, Muted = 3 };

Colour tone_colour(const Colours& colours, Tone tone);

// The table of the theme the ui's context shows: DARK under the dark style, else LIGHT.
const Colours& colours(const Ui& ui);
const Colours& colours(const Context& ctx);

// The text styles of a style.
struct TextStyles {
    FontId small;
    FontId body;
    FontId button;
    FontId heading;
    FontId monospace;
};

// How a widget looks in one interaction state.
struct WidgetVisuals {
    Colour fill;
    Colour secondary_fill;   // the weaker fill some widgets use (a text field at rest: none)
    Stroke border;
    Stroke text;             // the colour (and stroke width) of the widget's text and marks
    float rounding = 0;
    float expansion = 0;     // how much the state grows the widget
    friend bool operator==(const WidgetVisuals&, const WidgetVisuals&) = default;
};

struct WidgetStates {
    WidgetVisuals noninteractive;   // frames, labels
    WidgetVisuals inactive;         // at rest
    WidgetVisuals hovered;
    WidgetVisuals active;           // pressed
    WidgetVisuals open;             // an open drop-down
};

// Scroll bars float over the content, painted in the foreground colour.
struct ScrollStyle {
    bool floating = true;
    float bar_width = 8;
    float handle_min_length = 24;
    float bar_inner_margin = 2;
    float bar_outer_margin = 3;
    float floating_width = 3;        // width while dormant
    float floating_allocated = 0;    // space reserved beside the content
    float background_opacity = 0;    // dormant, active and hovered alike
    float handle_opacity_dormant = 0;
    float handle_opacity_active = 0;
    float handle_opacity_hovered = 0.45f;
    bool foreground_colour = true;
};

// The complete style of one theme: what ImGui holds (spacing, radii, its colours) plus what the
// widgets read that ImGui has no field for.
// A card of rows (a block of the block write page): the height of its header and rows, the inset
// of their content, the gap between items of a row and the room a header keeps beside its title
// for its label and buttons.
struct CardStyle {
    float row_height = 34;
    float inset = 12;
    float gap = 8;
    float title_reserve = 190;
};

struct Style {
    ImGuiStyle imgui;
    TextStyles text;
    ImVec2 item_spacing{8, 4};
    ImVec2 button_padding{10, 4};
    ImVec2 interact_size{24, 24};   // minimum size of interactive widgets
    float window_margin = 12;
    float menu_margin = 4;          // inner margin of menus
    float menu_item_spacing = 2;
    float checkbox_size = 14;
    float checkbox_mark = 8;
    ScrollStyle scroll;
    float tooltip_delay = 0.4f;     // seconds of hovering before a tooltip shows
    bool selectable_labels = false;
    float animation_time = 0.12f;
    float coverage_gamma = 1;       // glyph coverage -> alpha
    Colour weak_text;
    Colour hyperlink;
    Colour warn_text;
    Colour error_text;
    std::optional<Colour> override_text;
    Colour panel_fill;
    Colour window_fill;
    Colour faint_background;
    Colour extreme_background;
    Colour text_edit_background;
    Colour code_background;
    Stroke window_stroke;
    float window_rounding = 10;
    float menu_rounding = 8;
    Shadow window_shadow;
    Shadow popup_shadow;
    bool window_highlight_topmost = false;
    float resize_grip = 10;
    bool indent_has_left_line = false;
    Colour selection_fill;
    Stroke selection_stroke;
    Stroke text_cursor;
    bool text_cursor_blinks = false;
    WidgetStates widgets;
    CardStyle card;
    bool dark = false;
};

// The style of one theme, built from its table.
Style style(const Colours& colours);

// Installs the font set and families, both styles, and the theme preference. Application creation
// calls it once, before the first frame.
void install(Context& ctx, bool dark);

// Font ids of the named families at a size in points.
FontId medium(float size);
FontId semibold(float size);
FontId mono_medium(float size);
FontId icons(float size);

inline constexpr FontFamily INTER_MEDIUM = FontFamily::InterMedium;
inline constexpr FontFamily INTER_SEMIBOLD = FontFamily::InterSemibold;
inline constexpr FontFamily MONO_MEDIUM = FontFamily::MonoMedium;
inline constexpr FontFamily ICONS = FontFamily::Icons;

}  // namespace tessel_ui::theme

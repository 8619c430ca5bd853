/*
 * Measures and paints a button from one spec. The button function takes its size from
 * button_layout, allocates that rectangle, then walks an x position through icon, label and key
 * cap with the same gaps the width was summed from. Measuring and painting must therefore change
 * together. Colours depend on the kind and on whether the button counts as hovered.
 */
#include <tessel_ui/widgets/button.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/detail/white.hpp>
#include <tessel_ui/widgets/focus_ring.hpp>
#include <tessel_ui/widgets/key_cap.hpp>

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets {
namespace {

constexpr float radius = 6;
constexpr float shortcut_size = 10.5f;
constexpr float disabled_opacity = 0.45f;

struct Metrics {
    float height, padding, gap, label_size;
};

Metrics button_metrics(bool small) { return small ? Metrics{24, 8, 4, 12} : Metrics{28, 10, 6, 13}; }

bool on_fill(ButtonKind kind) { return kind == ButtonKind::Primary || kind == ButtonKind::Danger; }

// The colour without hover: the text is laid out in it and the key cap keeps it, while the icon
// and label are painted in the Look's text colour.
Colour label_colour(ButtonKind kind, const theme::Colours& c) {
    switch (kind) {
    case ButtonKind::Default: return c.text;
    case ButtonKind::Quiet: return c.text_secondary;
    case ButtonKind::Primary:
    case ButtonKind::Danger: return white;
    }
    return c.text;
}

struct Look {
    Colour fill, border, text;
};

Look look(ButtonKind kind, bool hovered, const theme::Colours& c) {
    switch (kind) {
    case ButtonKind::Default: return {hovered ? c.hover : transparent, c.field_border, c.text};
    case ButtonKind::Primary: return hovered ? Look{c.accent_hover, c.accent_hover, white} : Look{c.accent, c.accent, white};
    case ButtonKind::Quiet: return hovered ? Look{c.hover, transparent, c.text} : Look{transparent, transparent, c.text_secondary};
    case ButtonKind::Danger: {
        if (!hovered) return {c.bad, c.bad, white};
        const Colour mixed = chrome::mix(c.bad, c.panel, 0.9f);
        return {mixed, mixed, white};
    }
    }
    // Reached only by a value outside the four kinds, which is drawn as an unhovered default
    // button.
    return {transparent, c.field_border, c.text};
}

// Used by both measuring and painting, so they agree on when an icon stands alone. With icon_only
// the layout holds no label or shortcut, which leaves just the icon.
int part_count(const ButtonSpec& spec, const ButtonLayout& layout) {
    return int(spec.icon.has_value()) + int(bool(layout.label)) + int(bool(layout.shortcut));
}

}  // namespace

ButtonLayout button_layout(Ui& ui, const ButtonSpec& spec) {
    const Metrics m = button_metrics(spec.small);
    const Colour colour = label_colour(spec.kind, ui.colours());
    const FontId font = on_fill(spec.kind) ? theme::medium(m.label_size) : FontId::proportional(m.label_size);
    ButtonLayout layout;
    layout.height = m.height;
    layout.padding = m.padding;
    if (!spec.icon_only && !spec.label.empty()) layout.label = ui.fonts().layout(TextJob::simple(spec.label, font, colour));
    if (!spec.icon_only && spec.shortcut)
        layout.shortcut = ui.fonts().layout(TextJob::simple(*spec.shortcut, theme::medium(shortcut_size), colour));
    const int parts = part_count(spec, layout);
    if (parts == 1 && spec.icon) {
        layout.width = layout.height;  // an icon alone makes a square
        return layout;
    }
    float width = 2 * m.padding;
    if (spec.icon) width += spec.icon_size;
    if (layout.label) width += layout.label->size.x;
    if (layout.shortcut) width += key_cap_size(*layout.shortcut).x;
    // One gap between neighbours: a normal button with a 14 wide icon and a 40 wide label takes 20
    // + 14 + 40 + 6 = 80. The max keeps a button without parts at its two paddings.
    width += m.gap * float(std::max(parts - 1, 0));
    layout.width = width;
    return layout;
}

float button_width(Ui& ui, const ButtonSpec& spec) { return button_layout(ui, spec).width; }

Response button(Ui& ui, const ButtonSpec& spec) {
    const theme::Colours& c = ui.colours();
    const ButtonLayout layout = button_layout(ui, spec);
    const Metrics m = button_metrics(spec.small);
    const std::string_view id = !spec.label.empty() ? spec.label : spec.icon.value_or("button");
    // A disabled button still takes its space and senses hover, which is why pointer_on below
    // tests the enabled flag again.
    Response r = ui.allocate({layout.width, layout.height}, spec.enabled ? Sense::Click : Sense::Hover, id);
    if (spec.icon_only) r = chrome::tooltip(r, spec.label, chrome::TooltipPlacement::below());
    if (!r.visible) return r;

    const bool pointer_on = spec.enabled && (r.hovered || r.pressed);
    const Look l = look(spec.kind, pointer_on || spec.active, c);
    const Painter painter = spec.enabled ? ui.painter() : ui.painter().with_opacity(disabled_opacity);
    const Rect& rect = r.rect;
    painter.rect(rect, radius, l.fill, {1, l.border});

    const float middle = rect.centre().y;
    const bool square = part_count(spec, layout) == 1 && spec.icon;
    // A lone icon is centred instead of starting at the padding: 14 wide in a 28 wide square, it
    // starts 7 from the left, not 10.
    float x = square ? rect.centre().x - spec.icon_size / 2 : rect.min.x + m.padding;
    if (spec.icon) {
        painter.glyph({x + spec.icon_size / 2, middle}, spec.icon_size, *spec.icon, l.text);
        x += spec.icon_size + m.gap;
    }
    if (layout.label) {
        painter.galley_in({x, middle - layout.label->size.y / 2}, *layout.label, l.text);
        x += layout.label->size.x + m.gap;
    }
    if (layout.shortcut)
        paint_key_cap(painter, {x, std::round(middle - 9)}, *layout.shortcut, label_colour(spec.kind, c),
                      on_fill(spec.kind), c);
    if (r.has_focus) focus_ring(painter, rect, radius, c.accent);
    // Tests pointer_on alone: an active button looks hovered without the pointer and must not
    // change the cursor.
    if (pointer_on) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return r;
}

}  // namespace tessel_ui::widgets

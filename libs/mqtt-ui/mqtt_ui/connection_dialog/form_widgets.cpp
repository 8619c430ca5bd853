/*
 * Draws the connection form's small widgets in immediate mode: a call takes its space, paints from
 * the state passed in and hands back a click before it returns. Nothing is kept here between
 * frames; the colour text and the protocol request belong to the caller and change only on a
 * click.
 */
#include <mqtt_ui/connection_dialog/form_widgets.hpp>

#include <mqtt_ui/dialogs/form_widgets.hpp>

#include <halvex/protocol_segments.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/form/protocol_row.hpp>
#include <tessel_ui/form/swatches.hpp>

#include <hvx_core/ascii.hpp>

#include <algorithm>
#include <optional>

namespace mqtt_ui::connection_dialog {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Sense;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using dialogs::hex_colour;
using dialogs::text_label;
namespace theme = tessel_ui::theme;

}  // namespace

const Swatch* chosen_swatch(std::string_view colour) {
    for (const Swatch& s : swatches)
        if (colour.size() == s.colour.size() && hvx_core::ascii::iequal(colour, s.colour)) return &s;
    return nullptr;
}

bool option_card(Ui& ui, bool selected, std::string_view title, std::string_view caption) {
    const theme::Colours& c = ui.colours();
    const tessel_ui::Response r = ui.allocate({ui.available_width(), 46}, Sense::Click, title);
    // Only the painting depends on visibility. The space is taken and the click returned either
    // way, so the layout stays the same while the card is scrolled out.
    if (r.visible) {
        const tessel_ui::Painter painter = ui.painter();
        // Selection is tested before hover, so a selected card keeps its accent tint under the
        // pointer.
        const Colour fill = selected ? tessel_ui::chrome::mix(c.accent, c.surface, 0.10f) : r.hovered ? c.hover : c.surface;
        painter.rect(r.rect, 6, fill, {1, selected ? c.accent : c.border});
        const ImVec2 mark(r.rect.min.x + 18, r.rect.centre().y);
        painter.circle_stroke(mark, 6, {1.5f, selected ? c.accent : c.text_muted});
        if (selected) painter.circle_filled(mark, 3, c.accent);
        const auto title_galley = ui.fonts().layout(TextJob::simple(title, theme::medium(12), c.text));
        painter.galley({r.rect.min.x + 34, r.rect.min.y + 7}, *title_galley, c.text);
        const auto caption_galley = ui.fonts().layout(TextJob::simple(caption, FontId::proportional(11), c.text_muted));
        painter.galley({r.rect.min.x + 34, r.rect.min.y + 25}, *caption_galley, c.text_muted);
    }
    return r.clicked_or_activated();
}

void hint_line(Ui& ui, std::string_view text, Colour colour) {
    // The negative space pulls the hint towards the widget above it.
    ui.add_space(-4);
    // The wrap width stays at 1 or more even when the row has no room left.
    text_label(ui, TextJob::simple(text, FontId::proportional(12), colour, std::max(ui.available_width(), 1.0f)));
}

void color_palette(Ui& ui, std::string& colour) {
    std::array<Colour, swatches.size()> colours;
    std::array<std::string_view, swatches.size()> names;
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        colours[i] = hex_colour(swatches[i].colour);
        names[i] = swatches[i].name;
    }
    const Swatch* chosen = chosen_swatch(colour);
    // A colour outside the table gives no current swatch, so none is marked.
    const std::optional<Colour> current = chosen ? std::optional(hex_colour(chosen->colour)) : std::nullopt;
    const tessel_ui::form::SwatchLook look{
        .shape = tessel_ui::form::SwatchShape::Disc, .gap = 8, .ring = ui.colours().text, .names = names};
    // Without a pick the text stays as it was: "#3574f0" is marked as Blue and takes the table's
    // spelling "#3574F0" only when that swatch is clicked.
    if (const auto picked = tessel_ui::form::colour_swatches(ui, colours, current, look))
        colour = std::string(swatches[*picked].colour);
}

void protocol_switch(Ui& ui, bool editing, std::uint8_t& request) {
    const auto segments = halvex::protocol_segments(halvex::SegmentGlyph::Hidden, [&](halvex::ProtocolKind) { return !editing; });
    // 2 is this form's own protocol. The local starts from it on every call, so a click on kind 0
    // leaves 0 here and in the request, and the next frame shows 2 again.
    std::uint8_t current = 2;
    tessel_ui::form::protocol_row(ui, segments, current, false, {.label_min_width = 0});
    if (!editing && current != 2) request = current;
}

}  // namespace mqtt_ui::connection_dialog

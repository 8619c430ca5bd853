/*
 * Draws the protocol picker as a label, a segmented control and an optional note in one row. The
 * caller's segments are converted to the control's own type on every call, and the control writes
 * the pick straight into the caller's choice.
 */
#include <tessel_ui/form/protocol_row.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/seg.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace tessel_ui::form {
namespace {

// A text painted at the top-left of a box as high as the text and at least `min_width` wide.
Response painted_label(Ui& ui, std::string_view text, FontId font, Colour colour, float min_width, std::string_view id) {
    // The text is laid out before allocating because its size sets the box. A minimum width lets
    // labels of different lengths line up what follows them; a longer text widens the box instead
    // of being cut.
    const GalleyRef galley = ui.fonts().layout(TextJob::simple(text, font, colour));
    const ImVec2 size{std::max(min_width, galley->size.x), galley->size.y};
    // An empty id selects the allocation without a name.
    const Response box = id.empty() ? ui.allocate(size, Sense::Hover) : ui.allocate(size, Sense::Hover, id);
    if (box.visible) ui.painter().galley(box.rect.min, *galley, colour);
    return box;
}

}  // namespace

void protocol_row(Ui& ui, std::span<const ProtocolSegment> segments, std::uint8_t& choice, bool fixed,
                  ProtocolRowLook look) {
    namespace seg = widgets::seg;
    const theme::Colours& c = ui.colours();
    std::vector<seg::Segment<std::uint8_t>> chips(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        chips[i].label = std::string(segments[i].label);
        // The icon is left unset for an empty glyph, so the segment is a label alone.
        if (!segments[i].glyph.empty()) chips[i].icon = std::string(segments[i].glyph);
        chips[i].value = segments[i].kind;
        chips[i].enabled = segments[i].enabled;
    }
    ui.horizontal([&](Ui& row) {
        row.set_spacing({10, 0});
        painted_label(row, "Protocol", FontId::proportional(12), c.text_secondary, look.label_min_width, {});
        // The control gets a nested row so that its rectangle can be read once it is drawn. That
        // rectangle is then registered under a name, sensing hover only, and its response is not
        // needed.
        const Ui track = row.horizontal([&](Ui& inner) { seg::show<std::uint8_t>(inner, chips, choice); });
        (void)row.interact(track.min_rect(), "protocol-row", Sense::Hover);
        // The flag only adds the note; it does not lock the control. Segments that must not be
        // picked have to arrive disabled.
        if (fixed) painted_label(row, "fixed once saved", FontId::proportional(11), c.text_muted, 0, "protocol-fixed");
    });
}

}  // namespace tessel_ui::form

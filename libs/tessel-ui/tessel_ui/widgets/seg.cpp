/*
 * Measures and draws the chips of a segmented control without knowing the values they stand for.
 * All chips are laid out first, because the track is allocated as one piece; a second pass walks
 * the same widths to interact and paint. The chosen index is only returned, so this frame is still
 * painted with the old current chip.
 */
#include <tessel_ui/widgets/seg.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>

namespace tessel_ui::widgets::seg::detail {
namespace {

constexpr float font_size = 13;
constexpr float height = 28;        // the track
constexpr float inset = 2;          // between the track's edge and the chips, and between chips
constexpr float track_radius = 6;
constexpr float chip_radius = 4;
constexpr float icon_size = 14;
constexpr float faded = 0.45f;      // disabled chips: every channel, alpha included

// An empty label still has a galley, of width 0, so the width is what tells the two kinds of chip
// apart.
bool icon_only(const Chip& chip, const ChipLayout& layout) { return chip.icon && layout.label->size.x == 0; }

// The padding around a chip's label, and where a labelled chip's content starts.
float padding(Density density) { return density == Density::Compact ? 16 : 20; }
// Half of `padding`, so that a labelled chip has equal space at both ends; the two must change
// together.
float content_inset(Density density) { return density == Density::Compact ? 8 : 10; }

}  // namespace

ChipLayout chip_layout(Fonts& fonts, const Chip& chip, Colour text, Colour count_colour, Density density) {
    ChipLayout out;
    out.label = fonts.layout(TextJob::simple(chip.label, FontId::proportional(font_size), text));
    if (chip.count) out.count = fonts.layout(TextJob::simple(*chip.count, FontId::proportional(font_size), count_colour));
    const float l = out.label->size.x;
    const bool icon = chip.icon.has_value();
    const float p = padding(density);
    if (!out.count) {
        // A regular label 40 wide gives 60, or 80 with an icon, whose 20 are 14 for the glyph and
        // 6 of gap. An icon alone takes 26, which is 6 + 14 + 6, in either density.
        out.width = icon ? (l == 0 ? 26 : l + p + 20) : l + p;
    } else {
        const float c = out.count->size.x;
        // A count 10 wide beside a regular label of 40 gives 40 + 20 + 5 + 10 = 75. With only an
        // icon it gives 40: 6, the icon's 14, a gap of 4, the count, and 6.
        out.width = icon && l == 0 ? c + 30 : l + p + 5 + c + (icon ? 20 : 0);
    }
    return out;
}

std::optional<std::size_t> show_chips(Ui& ui, std::span<const Chip> chips, Density density) {
    const theme::Colours& c = ui.colours();
    const std::size_t m = std::min(chips.size(), max_segments);
    std::array<ChipLayout, max_segments> layouts;
    // Starts with the inset at both ends of the track; each chip after the first adds one more
    // between chips. Chips of 60 and 80 make 4 + 60 + 2 + 80 = 146.
    float total = 4;
    for (std::size_t i = 0; i < m; ++i) {
        layouts[i] = chip_layout(ui.fonts(), chips[i], c.text, c.text_muted, density);
        total += layouts[i].width + (i > 0 ? inset : 0);
    }
    const Response track = ui.allocate({total, height}, Sense::Hover);
    const Painter painter = ui.painter();
    if (track.visible) painter.rect_filled(track.rect, track_radius, c.text.multiply(0.06f));

    const Colour faded_secondary = c.text_secondary.multiply(faded);
    const Colour faded_muted = c.text_muted.multiply(faded);
    const Shadow raised{Colour::premultiplied(c.dark ? 0x00000040 : 0x0000001e), 0, 1, 2, 0};
    std::optional<std::size_t> chosen;
    float x = track.rect.min.x + inset;
    for (std::size_t i = 0; i < m; ++i) {
        const Chip& chip = chips[i];
        const ChipLayout& layout = layouts[i];
        const Rect rect({x, track.rect.min.y + inset}, {x + layout.width, track.rect.min.y + height - inset});
        x += layout.width + inset;
        // The id is built from the chip's position, so reordering chips moves their interaction
        // state. A disabled chip still senses hovering, which its tooltip needs.
        const Response r = ui.interact(rect, Id(track.id).with(std::uint64_t(i)).value(),
                                       chip.enabled ? Sense::Click : Sense::Hover);
        // Activating the chip that is already current reports nothing, and the first match wins if
        // several chips respond in one frame.
        if (chip.enabled && !chip.current && !chosen && (r.clicked || r.activated)) chosen = i;
        if (chip.tooltip) chrome::tooltip(r, *chip.tooltip, chrome::TooltipPlacement::below());
        if (!r.visible) continue;

        // Disabled is tested first, so a disabled chip looks faded even when it is current or
        // hovered.
        const Colour content = !chip.enabled             ? faded_secondary
                               : chip.current || r.hovered ? c.text
                                                         : c.text_secondary;
        if (chip.current) {
            painter.shadow(rect, chip_radius, raised);
            painter.rect(rect, chip_radius, c.panel, {1, c.border});
        }
        const float cy = rect.centre().y;
        const bool only_icon = icon_only(chip, layout);
        float x0 = rect.min.x + (only_icon ? 6 : content_inset(density));
        if (chip.icon) {
            painter.glyph({x0 + 7, cy}, icon_size, *chip.icon, content);
            x0 += 20;
        }
        const float label_width = layout.label->size.x;
        painter.galley_in({x0, cy - layout.label->size.y / 2}, *layout.label, content);
        if (layout.count) {
            // With no label, `x0` already includes the icon's gap of 6, and stepping back 2 leaves
            // the 4 that `chip_layout` allowed for.
            const float cx = label_width == 0 ? x0 - 2 : x0 + label_width + 5;
            painter.galley_in({cx, cy - layout.count->size.y / 2}, *layout.count,
                              chip.enabled ? c.text_muted : faded_muted);
        }
    }
    return chosen;
}

}  // namespace tessel_ui::widgets::seg::detail

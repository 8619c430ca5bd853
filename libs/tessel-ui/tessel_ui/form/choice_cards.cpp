/*
 * Draws a framed stack of cards and reports which one the user picked this frame. Every card first
 * has its texts laid out for the width inside the frame, since those heights fix how much room it
 * allocates; it is then painted from the allocated rectangle and its response read. The cards go
 * into a child region with no bottom limit, and the frame is allocated and stroked afterwards from
 * the height they used. Nothing is kept between frames: the selection comes in as an argument and
 * a pick goes out as the result.
 */
#include <tessel_ui/form/choice_cards.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>

#include <algorithm>
#include <limits>
#include <string>

namespace tessel_ui::form {
namespace {

constexpr float title_left = 33;
constexpr float dimmed = 0.5f;

// The laid-out texts of one card, made before its space is allocated and painted afterwards. The
// tag width is the note's text plus 6 points on either side, and stays 0 without a note.
struct CardText {
    GalleyRef note;  // null without a note
    GalleyRef title;
    GalleyRef description;
    float tag_width = 0;
};

// Lays out the texts, taking the tag's room off the title's wrap width only. With a content width
// of 400 and a note 60 wide, the tag is 72 and the reserve 80, so the title wraps at 400 - 33 - 80
// - 10 = 277, while the description wraps at 355 because it runs below the tag. Both widths stop
// at 0 in a very narrow parent.
CardText lay_out(Ui& ui, const Choice& choice, float content_width) {
    const theme::Colours& c = ui.colours();
    CardText text;
    float reserve = 0;
    if (choice.note) {
        text.note = ui.fonts().layout(TextJob::simple(*choice.note, theme::medium(11), c.text_secondary));
        text.tag_width = text.note->size.x + 12;
        reserve = text.tag_width + 8;
    }
    const FontId title_font = choice.title_monospace ? FontId::monospace(12) : FontId::proportional(13);
    text.title = ui.fonts().layout(
        TextJob::simple(choice.title, title_font, c.text, std::max(0.0f, content_width - title_left - reserve - 10)));
    text.description = ui.fonts().layout(TextJob::simple(choice.description, FontId::proportional(11), c.text_muted,
                                                         std::max(0.0f, content_width - 45)));
    return text;
}

Colour faded(Colour colour, bool enabled) { return enabled ? colour : colour.multiply(dimmed); }

void paint_mark(const Painter& p, const theme::Colours& c, ImVec2 centre, bool selected, bool enabled) {
    if (selected) {
        p.circle_filled(centre, 7, faded(c.accent, enabled));
        p.circle_filled(centre, 3, Colour::rgb(0xffffff));
        return;
    }
    p.circle_filled(centre, 7, c.panel);
    p.circle_stroke(centre, 6.5f, {1, faded(c.field_border, enabled)});
}

// Call only for a card with a note, since the note's galley is dereferenced. The box is 18 points
// high, 8 below the card's top and 10 in from its right edge.
void paint_tag(const Painter& p, const theme::Colours& c, const Rect& card, const Choice& choice, const CardText& text) {
    const Rect box({card.max.x - 10 - text.tag_width, card.min.y + 8}, {card.max.x - 10, card.min.y + 26});
    p.rect_filled(box, 4, choice.note_warning ? c.bad.multiply(0.12f) : c.text.multiply(0.07f));
    const Colour ink = faded(choice.note_warning ? c.bad : c.text_secondary, choice.enabled);
    p.galley_in({box.min.x + 6, box.centre().y - text.note->size.y / 2}, *text.note, ink);
}

// Allocates, paints and senses one card; true only for an enabled card that is not already
// selected, so activating the current one reports nothing.
bool card(Ui& ui, const Choice& choice, std::size_t index, bool selected, float content_width) {
    const theme::Colours& c = ui.colours();
    const CardText text = lay_out(ui, choice, content_width);
    // A title shorter than 16 points still takes 16. The card's height adds 21: 9 above the title
    // and 12 below the description.
    const float title_height = std::max(text.title->size.y, 16.0f);
    const Response r = ui.allocate({content_width, title_height + text.description->size.y + 21},
                                   choice.enabled ? Sense::Click : Sense::Hover, "choice-card:" + std::to_string(index));
    if (r.visible) {
        const Painter p = ui.painter();
        const Rect& box = r.rect;
        if (selected) p.rect_filled(box, 0, c.selection_soft);
        else if (choice.enabled && r.hovered) p.rect_filled(box, 0, c.faint);
        // The first card has no divider, as the frame already closes the top.
        if (index > 0) p.hline(box.min.x, box.max.x, p.round_to_pixel_centre(box.min.y), {1, c.divider});
        paint_mark(p, c, {box.min.x + 17, box.min.y + 17}, selected, choice.enabled);
        if (text.note) paint_tag(p, c, box, choice, text);
        const ImVec2 title_at{box.min.x + title_left, box.min.y + 9};
        p.galley_in(title_at, *text.title, faded(c.text, choice.enabled));
        p.galley_in({title_at.x, title_at.y + title_height}, *text.description, faded(c.text_muted, choice.enabled));
    }
    return choice.enabled && !selected && r.clicked_or_activated();
}

}  // namespace

std::optional<std::size_t> choice_cards(Ui& ui, std::span<const Choice> choices, std::optional<std::size_t> selected) {
    const float width = ui.available_width();
    const float content_width = std::max(0.0f, width - 2);
    const ImVec2 top = ui.cursor();
    std::optional<std::size_t> picked;
    float content_height = 0;
    // Inset by 1 point so that the cards stay inside the frame's stroke. The bottom is open
    // because their height is known only after the descriptions have wrapped.
    const Rect content({top.x + 1, top.y + 1}, {top.x + 1 + content_width, std::numeric_limits<float>::infinity()});
    ui.child(content, ui.make_id("choice-cards"), [&](Ui& list) {
        list.set_spacing({0, 0});
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (card(list, choices[i], i, selected == i, content_width)) picked = i;
        if (!choices.empty()) content_height = list.min_rect().height();
    });
    // The child leaves the parent's cursor where it was, so this allocation is what reserves the
    // list's space. Stroking here also puts the border over the cards' square-cornered fills. An
    // empty list gives a frame 2 points high.
    const Response frame = ui.allocate({width, content_height + 2}, Sense::Hover, "choice-cards");
    if (frame.visible) ui.painter().rect_stroke(frame.rect, 6, {1, ui.colours().border});
    return picked;
}

}  // namespace tessel_ui::form

// The form blocks that pick or warn, through harness frames: choice cards (picks, disabled and
// selected cards, tags narrowing the title), the protocol row (which segments can be clicked, the
// fixed note), the colour swatches (the ring, the pick) and the callout card with its body.
#include "widget_support.hpp"

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/form/callout.hpp>
#include <tessel_ui/form/choice_cards.hpp>
#include <tessel_ui/form/protocol_row.hpp>
#include <tessel_ui/form/swatches.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/seg.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
using widget_test::bounds;
using widget_test::painted;
using widget_test::vertices;
using widget_test::vertices_in;

// Each case draws one form block into a child region through a harness frame, then reads back
// named item rects and the vertices painted in a given colour. A frame has to run before a rect
// can be looked up, so clicks and hovers come after a first draw. The draw closures overwrite
// their result on every frame, so a check sees what the last frame reported. Fixtures that click
// park the pointer outside the region afterwards, which keeps hover out of the next case. Expected
// positions are sums that start from the region's corner at (20, 30).
const Rect region = Rect::from_min_size({20, 30}, {400, 900});

// The disabled choice sits at index 2; the cases that click, hover or select an unavailable card
// rely on that position.
std::vector<form::Choice> identities() {
    return {
        {.description = "No user; the server decides what an anonymous session may do.", .title = "Anonymous"},
        {.description = "Sent encrypted when the endpoint signs and encrypts.", .title = "User name and password"},
        {.description = "A certificate and its private key.", .note = "not offered", .title = "User certificate",
         .enabled = false},
    };
}

class ChoiceCards : public widget_test::RestingHarness {
protected:
    // Rewritten by every frame that body() draws, so it holds the answer of the latest frame and
    // goes back to empty when that frame saw no pick.
    std::optional<std::size_t> picked;
    // The closure keeps a reference to `choices` but a copy of `selected`, so the vector must
    // outlive every frame drawn with it. Callers therefore hold it in a local variable.
    std::function<void(Ui&)> body(const std::vector<form::Choice>& choices, std::optional<std::size_t> selected) {
        return [this, &choices, selected](Ui& ui) {
            ui.child(region, [&](Ui& r) { picked = form::choice_cards(r, choices, selected); });
        };
    }
    // Clicks card `index` and returns what the frames reported.
    std::optional<std::size_t> click(const std::vector<form::Choice>& choices, std::optional<std::size_t> selected,
                                     std::size_t index) {
        const auto draw = body(choices, selected);
        // This frame registers the card rects; without it the next line would have no position to
        // click.
        h().frame(draw);
        h().click(h().rect("choice-card:" + std::to_string(index)).centre(), draw);
        // Copied before the pointer is parked, so the returned value is the one left by the
        // click's own frames.
        const std::optional<std::size_t> seen = picked;
        h().move_mouse({-100, -100});
        return seen;
    }
};

TEST_F(ChoiceCards, PicksOnlyAnotherEnabledCard) {
    const auto choices = identities();
    struct Case {
        std::optional<std::size_t> selected;
        std::size_t click;
        std::optional<std::size_t> picked;
    };
    // In order: another enabled card is picked, a first pick works with nothing selected, the card
    // already selected reports nothing, and the disabled card reports nothing.
    const std::vector<Case> cases{{0, 1, 1}, {std::nullopt, 0, 0}, {1, 1, std::nullopt}, {0, 2, std::nullopt}};
    for (const Case& k : cases) EXPECT_EQ(click(choices, k.selected, k.click), k.picked) << k.click;
}

TEST_F(ChoiceCards, DisabledCardShowsNoHoverFill) {
    const auto choices = identities();
    const auto draw = body(choices, std::nullopt);
    h().frame(draw);
    const Rect disabled = h().rect("choice-card:2");
    const Rect enabled = h().rect("choice-card:1");
    // Moving the pointer paints nothing by itself. The frame after it draws the hover state, and
    // the vertices are read from that frame.
    h().move_mouse(disabled.centre());
    h().frame(draw);
    EXPECT_TRUE(vertices_in(h(), c().faint, disabled).empty());
    // The enabled card is the counter-check: if no card ever painted the faint fill, the disabled
    // card's empty result would prove nothing.
    h().move_mouse(enabled.centre());
    h().frame(draw);
    EXPECT_FALSE(vertices_in(h(), c().faint, enabled).empty()) << "an enabled card does";
}

TEST_F(ChoiceCards, RadioMarksFollowTheSelection) {
    const auto choices = identities();
    h().frame(body(choices, std::nullopt));
    EXPECT_FALSE(painted(h(), c().accent)) << "no filled mark without a selection";
    EXPECT_FALSE(painted(h(), c().selection_soft));
    // A selected kind the endpoint does not offer keeps its fill and shows the mark dimmed.
    h().frame(body(choices, 2));
    const Rect card = h().rect("choice-card:2");
    // Three checks separate the dimmed state from the normal one: the soft selection fill is
    // present, the accent appears at factor 0.5, and the accent at full strength is absent.
    EXPECT_FALSE(vertices_in(h(), c().selection_soft, card).empty());
    EXPECT_FALSE(vertices_in(h(), c().accent, card, 0.5f).empty());
    EXPECT_TRUE(vertices_in(h(), c().accent, card).empty());
    const auto mark = bounds(vertices_in(h(), c().accent, card, 0.5f));
    ASSERT_TRUE(mark);
    // The mark is centred 17 points in from the card's left and top edges, so it stays by the
    // title and does not move down when the card grows.
    EXPECT_NEAR(mark->centre().x, card.min.x + 17, 0.5f);
    EXPECT_NEAR(mark->centre().y, card.min.y + 17, 0.5f);
}

TEST_F(ChoiceCards, CardHeightsAndTheFrame) {
    const std::vector<form::Choice> one{{.description = "An endpoint", .title = "None", .title_monospace = true}};
    // The expected heights are measured with the card's own fonts, monospace 12 for this title and
    // proportional 11 for the description, so the sum holds whatever line heights those fonts
    // have.
    const float title_height = fonts().layout(TextJob::simple("None", FontId::monospace(12), {}))->size.y;
    const float description_height = fonts().layout(TextJob::simple("An endpoint", FontId::proportional(11), {}))->size.y;
    h().frame(body(one, std::nullopt));
    const Rect card = h().rect("choice-card:0");
    EXPECT_EQ(card.height(), std::max(title_height, 16.0f) + description_height + 21) << "a title reserves at least 16 points";
    // The frame takes one point on each side: 400 - 2 = 398 wide, with the card's corner at (20 +
    // 1, 30 + 1). The same two points come back in the height of the whole block below.
    EXPECT_EQ(card.width(), 398);
    EXPECT_EQ(card.min.x, 21);
    EXPECT_EQ(card.min.y, 31);
    EXPECT_EQ(h().rect("choice-cards").height(), card.height() + 2);

    // An empty list still draws its border, as a box of 1 + 1 = 2 points in height, and reports no
    // pick.
    const std::vector<form::Choice> none;
    h().frame(body(none, std::nullopt));
    EXPECT_EQ(h().rect("choice-cards"), Rect::from_min_size({20, 30}, {400, 2})) << "only the frame";
    EXPECT_FALSE(picked);
    EXPECT_TRUE(painted(h(), c().border));
}

TEST_F(ChoiceCards, ALongNoteNarrowsTheTitle) {
    const std::string title = "Basic256Sha256 · Sign & Encrypt at level 3";
    // Draws a single card that differs only in its note and returns its height, so a difference
    // between two results comes from the tag alone.
    const auto card_height = [&](std::optional<std::string> note) {
        const std::vector<form::Choice> cards{{.description = "d", .note = note, .title = title}};
        h().frame(body(cards, std::nullopt));
        return h().rect("choice-card:0").height();
    };
    // Height of the title laid out unwrapped, which is the amount a card must gain when its title
    // breaks onto a second line.
    const float line = fonts().layout(TextJob::simple(title, FontId::proportional(13), {}))->size.y;
    const float plain = card_height(std::nullopt);
    EXPECT_NEAR(card_height("insecure"), plain, 0.01f) << "a short tag leaves room";
    // The long tag leaves the title too little width, so the card grows by at least one title
    // line; the half point absorbs rounding.
    EXPECT_GE(card_height("deprecated and insecure on this server, avoid it"), plain + line - 0.5f)
        << "the title wraps before the tag";
}

class ProtocolRow : public widget_test::RestingHarness {
protected:
    // While editing, just the segment of kind 1 stays enabled. Here each kind equals its index, so
    // a clicked index can be compared directly with the resulting choice.
    std::array<form::ProtocolSegment, 3> segments(bool editing) const {
        return {{{"Modbus", icons::activity, 0, !editing}, {"OPC UA", icons::share_2, 1, true},
                 {"MQTT", icons::radio_tower, 2, !editing}}};
    }
    // Centre of segment i of the track: chips 2 points apart after a 2 point inset.
    ImVec2 chip_centre(const std::array<form::ProtocolSegment, 3>& s, std::size_t i) {
        // Needs a frame that has already drawn the row. Chip widths are measured with the same
        // chip_layout function the widget library offers, so for i = 1 the centre is min.x + 2 +
        // first width + 2 + half the second width.
        float x = h().rect("protocol-row").min.x + 2;
        // The loop has no bound of its own and ends at k == i, so i must be a valid index into
        // `s`.
        for (std::size_t k = 0;; ++k) {
            widgets::seg::Segment<std::uint8_t> chip;
            chip.label = std::string(s[k].label);
            chip.icon = std::string(s[k].glyph);
            const float w = widgets::seg::chip_layout(fonts(), chip, c().text, c().text_muted).width;
            if (k == i) return {x + w / 2, h().rect("protocol-row").centre().y};
            x += w + 2;
        }
    }
};

TEST_F(ProtocolRow, OnlyEnabledOtherSegmentsChangeTheChoice) {
    struct Case {
        bool editing;
        std::size_t click;
        std::uint8_t choice;
    };
    // With kind 1 chosen at the start: a new connection can move to kind 2, clicking the chosen
    // segment keeps 1, and while editing neither of the disabled segments changes it.
    const std::vector<Case> cases{{false, 2, 2}, {false, 1, 1}, {true, 0, 1}, {true, 2, 1}};
    for (const Case& k : cases) {
        const auto s = segments(k.editing);
        std::uint8_t choice = 1;
        const auto body = [&](Ui& ui) {
            // Reset on every frame, so the row is always drawn with kind 1 chosen, and the value
            // checked afterwards comes from the last frame of the click rather than from a
            // previous case.
            choice = 1;
            ui.child(region, [&](Ui& r) { form::protocol_row(r, s, choice, k.editing); });
        };
        h().frame(body);
        h().click(chip_centre(s, k.click), body);
        EXPECT_EQ(choice, k.choice) << k.editing << " " << k.click;
        // The fixed note is tied to the editing flag, whichever segment was clicked.
        EXPECT_EQ(h().item("protocol-fixed").has_value(), k.editing);
        h().move_mouse({-100, -100});
    }
}

TEST_F(ProtocolRow, TheLabelBoxIsAtLeast84WideAndTheNoteFollows) {
    const auto s = segments(true);
    std::uint8_t choice = 1;
    h().frame([&](Ui& ui) {
        ui.child(Rect::from_min_size({20, 30}, {900, 100}), [&](Ui& r) { form::protocol_row(r, s, choice, true); });
    });
    // Region left 20, label box 84 and gap 10 put the track at 114. The label's own text is
    // narrower than the box, so the minimum decides.
    EXPECT_EQ(h().rect("protocol-row").min.x, 20 + 84 + 10);
    EXPECT_EQ(h().rect("protocol-fixed").min.x, h().rect("protocol-row").max.x + 10);
    // The harness returns text without its spaces, hence the joined words. The rect is widened by
    // a point so glyphs at its edge are still counted.
    EXPECT_EQ(h().text_in(h().rect("protocol-fixed").expand(1)), "fixedoncesaved");
}

TEST_F(ProtocolRow, SegmentsWithoutGlyphsAndANarrowLabel) {
    // The kinds are 0 and 2, so kind and index differ here: choice 2 stands for the segment at
    // index 1.
    const std::array<form::ProtocolSegment, 2> s{{{.label = "Modbus", .kind = 0}, {.label = "MQTT", .kind = 2}}};
    std::uint8_t choice = 2;
    // A minimum of 0 lets the label box shrink to its text, so the track starts 10 points after
    // the measured label.
    h().frame([&](Ui& ui) { ui.child(region, [&](Ui& r) { form::protocol_row(r, s, choice, false, {.label_min_width = 0}); }); });
    const float label = fonts().layout(TextJob::simple("Protocol", FontId::proportional(12), {}))->size.x;
    EXPECT_NEAR(h().rect("protocol-row").min.x, 20 + label + 10, 0.01f);
    widgets::seg::Segment<std::uint8_t> plain;
    plain.label = "Modbus";
    widgets::seg::Segment<std::uint8_t> with_icon = plain;
    with_icon.icon = std::string(icons::activity);
    const float track = h().rect("protocol-row").width();
    // The track is inset 2, first chip, gap 2, second chip, inset 2. Any space kept for a missing
    // glyph would make it wider than this sum.
    const float expected = 2 + widgets::seg::chip_layout(fonts(), plain, c().text, c().text_muted).width + 2 +
                           widgets::seg::chip_layout(fonts(), [] {
                               widgets::seg::Segment<std::uint8_t> m;
                               m.label = "MQTT";
                               return m;
                           }(), c().text, c().text_muted).width + 2;
    EXPECT_NEAR(track, expected, 0.5f) << "no room taken for a glyph";
    // Shows that an icon does widen a chip, so the width check above can really tell reserved
    // space from none.
    EXPECT_LT(widgets::seg::chip_layout(fonts(), plain, c().text, c().text_muted).width,
              widgets::seg::chip_layout(fonts(), with_icon, c().text, c().text_muted).width);
    EXPECT_FALSE(h().item("protocol-fixed"));
}

class Swatches : public widget_test::RestingHarness {};

TEST_F(Swatches, RingsOnlyTheCurrentColourAndReportsTheClick) {
    // A colour chosen for this case alone, so finding it in the frame means the space between
    // swatch and ring was painted.
    const Colour gap = Colour::rgb(0x123456);
    struct Case {
        std::optional<Colour> current;
        std::optional<std::size_t> ringed;
    };
    // A colour from the palette is ringed at its index; a colour outside the palette and no colour
    // at all both leave every swatch without a ring.
    const std::vector<Case> cases{{form::connection_colours[3], 3}, {Colour::rgb(0x010203), std::nullopt}, {std::nullopt, std::nullopt}};
    for (const Case& k : cases) {
        std::optional<std::size_t> picked;
        const auto body = [&](Ui& ui) {
            ui.child(region, [&](Ui& r) { picked = form::colour_swatches(r, form::connection_colours, k.current, gap); });
        };
        h().frame(body);
        EXPECT_EQ(painted(h(), gap), k.ringed.has_value());
        for (std::size_t i = 0; i < form::connection_colours.size(); ++i) {
            const Rect s = h().rect("swatch:" + std::to_string(i));
            EXPECT_EQ(s.width(), 22);
            // Swatches are 22 wide and 6 apart, so each starts 28 points after the one before it.
            if (i > 0) {
                EXPECT_EQ(s.min.x, h().rect("swatch:" + std::to_string(i - 1)).max.x + 6);
            }
            // A strip from 4 to 2.5 points left of the swatch, outside its box. The swatch's own
            // fill does not reach it, so its colour there can come only from the ring.
            const Rect ring_band({s.min.x - 4, s.min.y - 4}, {s.min.x - 2.5f, s.max.y + 4});
            // Comparing an empty optional with an index gives false, so with nothing ringed this
            // expects an empty strip beside every swatch.
            EXPECT_EQ(!vertices_in(h(), form::connection_colours[i], ring_band).empty(), k.ringed == i) << i;
        }
        // Clicks the ringed swatch when there is one and index 5 otherwise. Unlike the choice
        // cards, a swatch that is already current still reports its click.
        const std::size_t target = k.ringed.value_or(5);
        h().click(h().rect("swatch:" + std::to_string(target)).centre(), body);
        EXPECT_EQ(picked, target) << "the ringed swatch too";
        h().frame(body);
        EXPECT_EQ(picked, std::nullopt) << "only in the frame of the click";
        h().move_mouse({-100, -100});
    }
}

TEST_F(Swatches, DiscsAreRingedInTheRingColourAndSpacedByTheGap) {
    const Colour ring = Colour::rgb(0x123456);
    const std::array<std::string_view, 2> names{"Green", "Blue"};
    const form::SwatchLook look{.shape = form::SwatchShape::Disc, .gap = 8, .ring = ring, .names = names};
    const std::array<Colour, 2> colours{form::connection_colours[0], form::connection_colours[1]};
    // Runs once with the second disc current and once with none; the first disc is never current,
    // so it serves as the click target in both.
    for (const std::optional<std::size_t> current : {std::optional<std::size_t>(1), std::optional<std::size_t>()}) {
        std::optional<std::size_t> picked;
        const auto body = [&](Ui& ui) {
            ui.child(region, [&](Ui& r) {
                // The block takes the current colour, not an index, so the index is turned into
                // its colour here.
                picked = form::colour_swatches(r, colours, current ? std::optional(colours[*current]) : std::nullopt, look);
            });
        };
        h().frame(body);
        EXPECT_EQ(h().rect("swatch:1").min.x, h().rect("swatch:0").max.x + 8);
        // Nothing else is drawn in the ring colour, so the bounds of its vertices are the bounds
        // of the ring.
        const auto ringed = bounds(vertices(h(), ring));
        EXPECT_EQ(ringed.has_value(), current.has_value());
        if (ringed) {
            EXPECT_NEAR(ringed->centre().x, h().rect("swatch:1").centre().x, 0.5f);
            // The outer edge lies at 11 + 1 = 12, which gives a diameter of 24; edge smoothing
            // adds about half a point on each side.
            EXPECT_NEAR(ringed->width(), 24 + 1, 0.5f) << "a circle of radius 11, 2 points wide, its edges smoothed";
        }
        // Looks at the leftmost 2 points of the box over its full height, where a square filling
        // the box would leave vertices.
        EXPECT_TRUE(vertices_in(h(), colours[0], Rect(h().rect("swatch:0").min, {h().rect("swatch:0").min.x + 2, h().rect("swatch:0").max.y})).empty())
            << "a disc of radius 9 leaves the box's edge free";
        h().click(h().rect("swatch:0").centre(), body);
        EXPECT_EQ(picked, 0u);
        h().move_mouse({-100, -100});
    }
}

TEST(SwatchText, HexColours) {
    EXPECT_EQ(form::hex_colour("#4FA25A"), form::connection_colours[0]);
    EXPECT_EQ(form::hex_colour("#4fa25a"), form::connection_colours[0]);
    // One way to fail each: no hash, five digits, seven digits, a letter that is no hex digit, and
    // a leading space. The parser does not trim or pad.
    for (std::string_view bad : {"4FA25A", "#4FA25", "#4FA25AA", "#4FG25A", " #4FA25A", ""})
        EXPECT_EQ(form::hex_colour(bad), std::nullopt) << bad;
}

class Callouts : public widget_test::RestingHarness {};

TEST_F(Callouts, TheCardTintsAndHoldsTheBodyWithinItsMargins) {
    const std::string text = "**The server advertises `plc-7`,** a host name that is not the address you typed.";
    // The same sums must hold at both widths; the narrow card also forces the paragraph to wrap.
    for (const float width : {600.0f, 240.0f}) {
        Rect paragraph, control;
        const auto body = [&](Ui& ui) {
            ui.child(Rect::from_min_size({20, 30}, {width, 900}), [&](Ui& page) {
                form::callout_card(page, "card", form::tinted_card(page.colours(), page.colours().warn), [&](Ui& inner) {
                    // The width is read inside the card, so the margins are already taken off
                    // before the text column is worked out from it.
                    const float inner_width = inner.available_width();
                    form::callout_body(inner, "body", icons::alert_triangle, page.colours().warn, inner_width, [&](Ui& col) {
                        paragraph = form::callout_paragraph(col, text, form::callout_column_width(inner_width),
                                                            col.colours().text_secondary, col.colours().text_secondary)
                                        .rect;
                        control = col.allocate({60, 24}, Sense::Hover).rect;
                    });
                });
            });
        };
        h().frame(body);
        // Both rects are overwritten by the second frame, so the checks below compare positions
        // from one and the same frame.
        h().frame(body);
        const Rect card = h().rect("card");
        EXPECT_EQ(card.width(), width);
        // Region left 20, card margin 12, glyph box 16 and gap 9 put the text at 57.
        EXPECT_EQ(paragraph.min.x, 20 + 12 + 16 + 9) << width;
        EXPECT_EQ(paragraph.min.y, 30 + 9) << width;
        // At width 240 the column is 240 - 24 for both margins - 25 for glyph and gap = 191 points
        // at most.
        EXPECT_LE(paragraph.width(), width - 24 - 25 + 0.5f) << width;
        EXPECT_EQ(control.min.y, paragraph.max.y + 6) << "the control 6 points under the paragraph";
        EXPECT_NEAR(card.max.y, control.max.y + 9, 1.0f / 32) << "9 points under the body";
        const form::CardLook look = form::tinted_card(c(), c().warn);
        EXPECT_EQ(look.fill, chrome::mix(c().warn, c().panel, 0.09f));
        EXPECT_FALSE(vertices_in(h(), look.fill, card).empty());
        EXPECT_FALSE(vertices_in(h(), look.stroke, card).empty());
        // The paragraph is drawn in the secondary text colour, so the vertices in the plain
        // warning colour belong to the glyph, centred in its 16 point box.
        const auto glyph = bounds(vertices_in(h(), c().warn, card));
        ASSERT_TRUE(glyph);
        EXPECT_NEAR(glyph->centre().x, 20 + 12 + 8, 1.5f);
        if (width < 300) {
            EXPECT_GT(paragraph.height(), 2 * 12.0f) << "a narrow card wraps and grows";
        }
    }
}

}  // namespace

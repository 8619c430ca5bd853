// The seven callouts of the item views as a user sees them: each use's glyph, glyph colour, tint,
// texts and extra area, drawn in its frame in both themes.
#include "screen_text.hpp"

#include <opc_ui/views/callout.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using opc_ui::views::CalloutUse;
using tessel_ui::Colour;
using tessel_ui::Rect;

// What one use should look like. The glyph's colour is kept for both themes, and `tinted` is
// checked both ways: a use without a tint must not paint one.
struct UseCase {
    CalloutUse use;
    std::string_view glyph;
    Colour dark_glyph, light_glyph;
    bool tinted;
    std::string title;  // as the view fills it in
    std::string body;
    // Set for the queue overflow alone, the one use drawn with an extra area.
    bool button = false;
};

// Written out as numbers, not read from the theme, so a change of the theme's colours shows up as
// a failure here.
const Colour warn_dark = Colour::rgb(0xe2b45c), warn_light = Colour::rgb(0xa36b00);
const Colour info_dark = Colour::rgb(0x6b9bfa), info_light = Colour::rgb(0x2a63d6);

// The patterns come from the callout table at run time, hence `fmt::runtime`: a placeholder
// without an argument throws when the test runs and is not caught by the compiler.
std::string filled(std::string_view pattern, auto... args) { return fmt::format(fmt::runtime(pattern), args...); }

// The order matters: the test pairs these cases by index with its list of expected titles. Texts
// with figures are filled from the patterns of `callout_use`; the fixed ones are written out.
std::vector<UseCase> seven_uses() {
    using opc_ui::views::callout_use;
    const auto title = [](CalloutUse use) { return callout_use(use).title; };
    const auto body = [](CalloutUse use) { return callout_use(use).body; };
    return {
        {CalloutUse::ItemsNotGood, tessel_ui::icons::alert_triangle, warn_dark, warn_light, true,
         filled(title(CalloutUse::ItemsNotGood), 3, 12), filled(body(CalloutUse::ItemsNotGood), "2 Uncertain, 1 Bad")},
        {CalloutUse::PublishingPaused, tessel_ui::icons::info, info_dark, info_light, false, "Publishing is paused.",
         "The items keep sampling on the server; nothing is published until you resume."},
        {CalloutUse::ConnectionEnded, tessel_ui::icons::info, info_dark, info_light, false, "The connection ended.",
         "These are the last numbers the session had."},
        {CalloutUse::IntervalRevised, tessel_ui::icons::info, info_dark, info_light, false,
         filled(title(CalloutUse::IntervalRevised), "250 ms", "1 s"), "The server publishes slower than asked."},
        {CalloutUse::QueueOverflow, tessel_ui::icons::alert_triangle, warn_dark, warn_light, true,
         filled(title(CalloutUse::QueueOverflow), "Flow"),
         filled(body(CalloutUse::QueueOverflow), "100 ms", "1 s", 10, "values", 1), true},
        {CalloutUse::MixedUnits, tessel_ui::icons::info, info_dark, info_light, false, "Mixed units",
         filled(body(CalloutUse::MixedUnits), "\u00b0C, bar")},
        {CalloutUse::ServerClockOff, tessel_ui::icons::info, info_dark, info_light, false,
         filled(title(CalloutUse::ServerClockOff), 42, "ahead of"),
         "Fine for data; certificate checks and HistoryRead time ranges use the server's clock, so a skew of "
         "minutes breaks them."},
    };
}

// Each use is drawn in a fresh harness per theme, fourteen frames in all, so nothing painted for
// one use can satisfy the checks of another.
TEST(CalloutUses, EachOfTheSevenShowsItsGlyphColourTintAndTexts) {
    // A use added to the table without a case here fails at this count.
    ASSERT_EQ(opc_ui::views::callout_uses().size(), 7u);
    // Spelled out in full because the filled titles are built from the very patterns under test.
    // Comparing the two pins the wording and the order of the arguments, as with 3 and 12 in "3 of
    // 12 items are not Good."
    const std::string expected_titles[] = {
        "3 of 12 items are not Good.", "Publishing is paused.", "The connection ended.",
        "Publishing interval revised: 250 ms \u2192 1 s.", "Flow overflows its queue.", "Mixed units",
        "The server clock is 42 s ahead of this computer.",
    };
    const std::vector<UseCase> cases = seven_uses();
    for (bool dark : {true, false}) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const UseCase& c = cases[i];
            EXPECT_EQ(c.title, expected_titles[i]);
            tessel_ui::testing::Harness h({.display = {1000, 300}, .dark = dark});
            h.frame([&](tessel_ui::Ui& ui) {
                // Stands in for a real button: a fixed area with an id, by which the end of the
                // loop can tell whether the extra area was drawn.
                const opc_ui::views::CalloutExtra button = [](tessel_ui::Ui& row) {
                    row.allocate({110, 28}, tessel_ui::Sense::Click, "queue-size");
                };
                opc_ui::views::show_callout(ui, c.use, c.title, c.body, c.button ? button : nullptr);
            });
            const Rect frame = h.rect("callout");
            const auto& colours = h.ctx().colours();
            const Colour glyph = dark ? c.dark_glyph : c.light_glyph;
            const std::string painted = h.text_in(frame);
            EXPECT_TRUE(painted.starts_with(c.glyph)) << i;
            EXPECT_TRUE(tessel_ui::testing::painted_in(h, glyph, frame)) << i << " dark " << dark;
            // The tint is worked out from the glyph's colour and the panel's in the theme being
            // drawn, so each theme has its own expected colour.
            const Colour tint = tessel_ui::chrome::mix(glyph, colours.panel, 0.09f);
            EXPECT_EQ(tessel_ui::testing::painted_in(h, tint, frame), c.tinted) << i << " dark " << dark;
            // The strip reaches from 1.5 points above the frame's bottom edge to 1 point below it,
            // to hold the line wherever it lands on the pixel grid.
            EXPECT_TRUE(tessel_ui::testing::painted_in(h, colours.border, Rect({0, frame.max.y - 1.5f}, {1000, frame.max.y + 1})))
                << "the line under it, " << i;
            // The rows are joined without a separator, just as title and body are below, and both
            // sides are squeezed. The check is therefore on the wording and its order, not on
            // where the text wraps.
            std::string lines;
            for (const auto& line : h.text_lines_in(frame)) lines += opc_ui_test::squeezed(line);
            EXPECT_EQ(lines, opc_ui_test::squeezed(c.title + c.body)) << i;
            EXPECT_EQ(h.item("queue-size").has_value(), c.button) << i;
        }
    }
}

TEST(CalloutUses, TheFrameKeepsItsMarginsAndTheLineUnderIt) {
    // At 1.5 pixels per point, edges in whole points can fall between pixels, which puts the
    // placing of the line to the test.
    tessel_ui::testing::Harness h({.display = {1000, 300}, .pixels_per_point = 1.5f});
    h.frame([&](tessel_ui::Ui& ui) {
        opc_ui::views::show_callout(ui, CalloutUse::ConnectionEnded, "The connection ended.",
                                    "These are the last numbers the session had.");
    });
    const Rect frame = h.rect("callout");
    EXPECT_FLOAT_EQ(frame.min.x, 0);
    EXPECT_FLOAT_EQ(frame.width(), 1000);
    // A one-line callout is 28 points high, with a margin of 4 above and 4 below: 36 together.
    EXPECT_FLOAT_EQ(frame.height(), 28 + 4 + 4);
    // The glyph's square starts 12 points in, the text 4 points down.
    const std::string first = h.text_in(Rect({12, 4}, {26, 30}));
    EXPECT_TRUE(first.starts_with(tessel_ui::icons::info));
    // The line's device row holds the frame's bottom edge (36 points, 54 pixels).
    EXPECT_TRUE(tessel_ui::testing::painted_in(h, h.ctx().colours().border, Rect({0, 34}, {1000, 37.5f})));
    // The border colour is absent from everything above the bottom edge, so the frame has a line
    // under it and no outline.
    EXPECT_FALSE(tessel_ui::testing::painted_in(h, h.ctx().colours().border, Rect({0, 0}, {1000, 33})));
}

}  // namespace

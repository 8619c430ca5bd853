// The callout's layout in the headless harness: the extra area beside the text from 480 points of
// available width and under it below, no second row when the extra area draws nothing, the title's
// gap, the minimum height and the glyph of each kind.
#include "screen_text.hpp"

#include <opc_ui/views/callout.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using opc_ui::views::CalloutKind;
using opc_ui::views::CalloutSpec;
using tessel_ui::Rect;

const std::string long_body =
    "Sampled every 100 ms, published every 1 s: 10 values for a queue of 1. The oldest is discarded.";

struct CalloutScreen {
    tessel_ui::testing::Harness h{{.display = {900, 500}}};
    Rect used;

    void draw(const CalloutSpec& spec) {
        h.frame([&](tessel_ui::Ui& ui) { used = opc_ui::views::callout(ui, spec); });
    }
};

CalloutSpec spec_of(float width, bool with_extra, std::string_view title = "Queue overflow.") {
    CalloutSpec spec;
    spec.available_width = width;
    spec.kind = CalloutKind::Warning;
    spec.glyph_colour = tessel_ui::theme::DARK.warn;
    spec.title = title;
    spec.body = long_body;
    if (with_extra) spec.extra = [](tessel_ui::Ui& ui) { ui.allocate({96, 24}, tessel_ui::Sense::Click, "extra"); };
    return spec;
}

TEST(CalloutLayout, TheExtraAreaGoesBesideTheTextFrom480Points) {
    CalloutScreen wide;
    wide.draw(spec_of(480, true));
    const Rect beside = wide.h.rect("extra");
    EXPECT_FLOAT_EQ(beside.max.x, wide.used.max.x) << "at the row's right end";
    EXPECT_FLOAT_EQ(beside.min.y, wide.used.min.y);
    EXPECT_FLOAT_EQ(wide.used.width(), 460);

    CalloutScreen narrow;
    narrow.draw(spec_of(479.9f, true));
    const Rect below = narrow.h.rect("extra");
    EXPECT_FLOAT_EQ(below.min.x, narrow.used.min.x + 22) << "indented past the glyph";
    EXPECT_GT(below.min.y, narrow.used.min.y + 14) << "under the text";
    EXPECT_LE(below.max.y, narrow.used.max.y);
    // The text beside the extra area wraps shorter in the wide layout, under it in the narrow one
    // it has the row: the narrow callout is taller by the extra's row at least.
    EXPECT_GE(narrow.used.height(), 28 + 6 + 14);
}

TEST(CalloutLayout, AnExtraAreaThatDrawsNothingTakesNoRow) {
    CalloutScreen without;
    without.draw(spec_of(400, false));
    CalloutScreen empty_extra;
    CalloutSpec spec = spec_of(400, false);
    spec.extra = [](tessel_ui::Ui&) {};
    empty_extra.draw(spec);
    EXPECT_FLOAT_EQ(empty_extra.used.height(), without.used.height());
    CalloutScreen with;
    with.draw(spec_of(400, true));
    EXPECT_FLOAT_EQ(with.used.height(), without.used.height() + 6 + 28);
}

TEST(CalloutLayout, TheBodyStartsTheParagraphWhenThereIsNoTitle) {
    CalloutScreen s;
    CalloutSpec spec = spec_of(900, false, "");
    spec.body = "Mixed";
    s.draw(spec);
    // The paragraph starts 22 points in, after the glyph's square and its spacing.
    const float left = s.used.min.x + 22;
    EXPECT_EQ(opc_ui_test::squeezed(s.h.text_in(Rect({left - 0.5f, 0}, {left + 4, 500}))), "M");
    CalloutScreen titled;
    spec.title = "Units";
    titled.draw(spec);
    const std::string line = opc_ui_test::squeezed(titled.h.text_in(Rect({left - 0.5f, 0}, {900, 500})));
    EXPECT_EQ(line, "UnitsMixed");
}

TEST(CalloutLayout, AOneLineCalloutIsTwentyEightHighAndWraps) {
    CalloutScreen s;
    CalloutSpec spec = spec_of(900, false);
    spec.body = "Short.";
    s.draw(spec);
    EXPECT_FLOAT_EQ(s.used.height(), 28);
    const std::string longer = long_body + " " + long_body + " " + long_body;  // the spec only views its texts
    spec.body = longer;
    s.draw(spec);
    EXPECT_GT(s.used.height(), 28) << "a long body wraps to more rows";
    EXPECT_EQ(s.h.text_lines_in(Rect({0, 0}, {900, 500})).size() > 1, true);
}

TEST(CalloutLayout, EachKindDrawsItsGlyph) {
    const std::pair<CalloutKind, std::string_view> kinds[] = {
        {CalloutKind::Info, tessel_ui::icons::info},
        {CalloutKind::Warning, tessel_ui::icons::alert_triangle},
        {CalloutKind::Error, tessel_ui::icons::x_circle},  // no use passes it, but it is valid
    };
    for (const auto& [kind, glyph] : kinds) {
        CalloutScreen s;
        CalloutSpec spec = spec_of(900, false);
        spec.kind = kind;
        s.draw(spec);
        const std::string painted = s.h.text_in(Rect({0, 0}, {900, 500}));
        EXPECT_TRUE(painted.starts_with(glyph)) << int(kind);
    }
}

}  // namespace

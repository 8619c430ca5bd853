// The typed value's field in the headless harness: its exact size, the disabled and invalid looks
// (muted text on the half-mixed background, red stroke, no halo), the focus halo, and that only an
// enabled field takes typing.
#include "write_editor_fixture.hpp"

#include <opc_ui/value_entry/write_editor.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using opc_ui::value_entry::value_field;
using opc_ui::value_entry::ValueFieldLook;
using tessel_ui::Rect;
using tessel_ui::testing::painted_in;

struct Field {
    tessel_ui::testing::Harness harness;
    std::string text = "42";
    void draw(const ValueFieldLook& look) {
        harness.frame([&](tessel_ui::Ui& ui) { value_field(ui, "field", text, look, 130, 24); });
    }
    // The 2 px ring outside the field where only a halo paints.
    bool halo_in(tessel_ui::Colour colour) const {
        const Rect r = harness.rect("field");
        return painted_in(harness, colour, Rect({r.min.x - 2.5f, r.min.y - 2.5f}, {r.max.x + 2.5f, r.min.y - 0.5f}));
    }
};

TEST(ValueField, DisabledAndInvalidIsMutedOnTheMixedFillWithARedStrokeAndNoHalo) {
    Field f;
    const auto& c = f.harness.ctx().colours();
    f.draw({.invalid = true, .enabled = false});
    const Rect r = f.harness.rect("field");
    EXPECT_EQ(r.width(), 130);
    EXPECT_EQ(r.height(), 24);
    EXPECT_TRUE(painted_in(f.harness, c.bad, r.expand(1))) << "the red stroke";
    EXPECT_TRUE(painted_in(f.harness, tessel_ui::chrome::mix(c.field, c.surface, 0.5f), r)) << "the mixed fill";
    EXPECT_TRUE(painted_in(f.harness, c.text_muted, r)) << "muted text";
    EXPECT_FALSE(painted_in(f.harness, c.text, r));
    EXPECT_FALSE(f.halo_in(c.bad.multiply(0.28f)));
    EXPECT_EQ(opc_ui_test::squeezed(f.harness.text_in(r)), "42");
}

TEST(ValueField, OnlyAnEnabledFieldTakesFocusAndTyping) {
    for (const bool enabled : {true, false}) {
        Field f;
        const auto& c = f.harness.ctx().colours();
        f.draw({.enabled = enabled, .take_focus = true});
        f.draw({.enabled = enabled});
        f.harness.type_text("7");
        f.draw({.enabled = enabled});
        EXPECT_EQ(f.text, enabled ? "427" : "42") << enabled;
        EXPECT_EQ(f.halo_in(c.accent.multiply(0.28f)), enabled) << "the accent halo while focused";
        EXPECT_EQ(painted_in(f.harness, c.accent, f.harness.rect("field").expand(1)), enabled) << "the accent stroke";
    }
}

}  // namespace

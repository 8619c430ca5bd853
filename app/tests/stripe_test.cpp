#include "frame/side/stripe.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using namespace halvex::frame;
using tessel_ui::Rect;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;

TEST(StripeEntries, FollowTheShownSectionAndTheProblemCount) {
    auto entries = stripe_entries(true, SideSection::Project, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].selected, i == 2) << i;
    EXPECT_EQ(entries[0].label, "Explorer");
    EXPECT_EQ(entries[0].shortcut, "Ctrl B");
    EXPECT_EQ(entries[5].label, "Problems (0)");
    EXPECT_FALSE(entries[5].badge);
    EXPECT_EQ(entries[6].label, "Import / export connections");

    // The section stays Project while the panel is hidden, so the selection must depend on the
    // visible flag as well as on the section.
    entries = stripe_entries(false, SideSection::Project, 3);  // hidden: nothing selected
    for (const auto& e : entries) EXPECT_FALSE(e.selected);
    EXPECT_EQ(entries[5].label, "Problems (3)");
    EXPECT_TRUE(entries[5].badge) << "the dot shows whatever section is shown";
}

TEST(StripeLayout, ButtonsSitCentredFromTheTopAndTheTransferButtonAtTheBottom) {
    const Rect area({0, 40}, {40, 800});
    // A 30-point button in a 40-point column leaves 5 on either side. The first one starts 6 below
    // the area's top, at 46, each following one is 34 further down (5 × 34 = 170), and the
    // transfer button ends 6 above the bottom.
    EXPECT_FLOAT_EQ(stripe_button_rect(area, 0).min.x, 5);
    EXPECT_FLOAT_EQ(stripe_button_rect(area, 0).min.y, 46);
    EXPECT_FLOAT_EQ(stripe_button_rect(area, 5).min.y, 46 + 170);
    EXPECT_FLOAT_EQ(stripe_button_rect(area, 5).width(), 30);
    EXPECT_FLOAT_EQ(stripe_transfer_rect(area).max.x, 35);
    EXPECT_FLOAT_EQ(stripe_transfer_rect(area).max.y, 794);
}

// The dispatcher's rule for ShowSide with the toggle set, to check what the stripe's clicks do.
void apply(const Intents& out, bool& visible, SideSection& section) {
    for (const auto& i : out)
        if (const auto* show = std::get_if<intent::ShowSide>(&i.value)) {
            // Hiding needs the toggle, a visible panel and the same section together; otherwise
            // the section is set and the panel shown.
            if (show->toggle && visible && section == show->section) visible = false;
            else {
                section = show->section;
                visible = true;
            }
        }
}

TEST(Stripe, ClicksSwitchSectionsAndASecondClickHidesThePanel) {
    Harness h({{400, 600}});
    const Rect area({0, 0}, {40, 600});
    bool visible = true;
    SideSection section = SideSection::Project;
    Intents out;
    // The state is captured by reference, so each frame draws what the previous click left behind.
    auto body = [&](Ui& ui) { stripe(ui, area, visible, section, 0, out); };
    auto click = [&](std::size_t button) {
        // Emptied before each click, so the intents checked afterwards come from that click alone.
        out.clear();
        h.click(stripe_button_rect(area, button).centre(), body);
        apply(out, visible, section);
    };
    h.frame(body);
    click(2);  // the shown section: hides the panel
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::get<intent::ShowSide>(out[0].value).toggle);
    EXPECT_FALSE(visible);
    click(0);  // hidden: shows it on the clicked section
    EXPECT_TRUE(visible);
    EXPECT_EQ(section, SideSection::Explorer);
    click(4);  // another section: switches
    EXPECT_TRUE(visible);
    EXPECT_EQ(section, SideSection::Recordings);
}

TEST(Stripe, TheTransferMenuStartsAnImportOrAnExport) {
    Harness h({{400, 600}});
    const Rect area({0, 0}, {40, 600});
    Intents out;
    auto body = [&](Ui& ui) { stripe(ui, area, true, SideSection::Explorer, 0, out); };
    h.frame(body);
    h.click(stripe_transfer_rect(area).centre(), body);
    h.frame(body);  // the unseen sizing frame
    h.frame(body);  // placed above the button: there is no room below
    ASSERT_TRUE(h.item("Export connections…"));
    h.click(h.rect("Export connections…").centre(), body);
    // The list was never cleared, so a size of one also shows that opening the menu emitted
    // nothing.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::get<intent::TransferConnections>(out[0].value).step, intent::TransferConnections::Step::Export);
}

}  // namespace

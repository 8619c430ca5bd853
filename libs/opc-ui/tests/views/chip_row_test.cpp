// The centred row of action chips in the headless harness: where the chips go, that only the
// pressed chip's action is queued and only once, and the accent kind of a primary chip.
#include <opc_ui/views/chip_row.hpp>

#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using opc_ui::views::Chip;
using opc_ui::action::UiAction;
namespace action = opc_ui::action;

std::vector<Chip> server_chips() {
    // Only the first chip is primary. The second and third both edit the same connection and
    // differ only in the section they open, so the queued action tells which of the two was
    // pressed.
    return {Chip{"Connect again", std::nullopt, true, action::Connect{"plc"}},
            Chip{"Edit connection…", std::nullopt, false, action::EditConnection{"plc"}},
            Chip{"Fix credentials", std::nullopt, false, action::EditConnection{"plc", action::DialogSection::Credentials}}};
}

struct ChipScreen {
    tessel_ui::testing::Harness harness;
    std::vector<Chip> chips = server_chips();
    std::vector<UiAction> actions;
    // Kept as a member so that draw() and the tests' clicks run the same content. It captures
    // `this`, so a copied or moved ChipScreen would still draw the chips of the old one.
    const std::function<void(tessel_ui::Ui&)> body = [this](tessel_ui::Ui& ui) {
        // 400 is the x the row is centred on and 100 is the top it is placed below.
        ui.horizontal([&](tessel_ui::Ui& row) { opc_ui::views::chip_row(row, chips, actions, 400, 100); });
    };
    void draw() { harness.frame(body); }
};

TEST(AlarmsViewChipRow, ChipsAreCentredOnTheGivenX) {
    const std::array<float, 3> widths{80, 100, 60};
    // The widths add up to 240 and two gaps of 8 make 256. Half of that left of 400 is 272, then
    // 272 + 80 + 8 = 360 and 360 + 100 + 8 = 468. A single chip has no gap: 400 - 45 = 355.
    EXPECT_EQ(opc_ui::views::chip_lefts(widths, 400), (std::vector<float>{272, 360, 468}));
    const std::array<float, 1> one{90};
    EXPECT_EQ(opc_ui::views::chip_lefts(one, 400), (std::vector<float>{355}));
    EXPECT_TRUE(opc_ui::views::chip_lefts({}, 400).empty());

    ChipScreen s;
    s.draw();
    const tessel_ui::Rect first = s.harness.rect("Connect again");
    const tessel_ui::Rect last = s.harness.rect("Fix credentials");
    EXPECT_FLOAT_EQ((first.min.x + last.max.x) / 2, 400) << "the row as a whole is centred";
    EXPECT_EQ(first.min.y, 114) << "14 px below the top";
    EXPECT_EQ(s.harness.rect("Edit connection…").min.x - first.max.x, 8);
}

TEST(AlarmsViewChipRow, OnlyThePressedChipsActionIsQueuedOnce) {
    ChipScreen s;
    s.draw();
    s.harness.click(s.harness.rect("Edit connection…").centre(), s.body);
    // `actions` is not emptied between frames, so a chip that queued its action on more than one
    // frame would leave more than one entry here.
    ASSERT_EQ(s.actions.size(), 1u);
    const auto* edit = std::get_if<action::EditConnection>(&s.actions.front());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->section, action::DialogSection::AsOpened) << "the second chip's, not the third's";
}

TEST(AlarmsViewChipRow, AnEmptyRowDrawsAndQueuesNothing) {
    ChipScreen s;
    s.chips.clear();
    s.draw();
    // This point lies on the row's centre line, 15 px below the y = 114 where chips start, so a
    // chip drawn by mistake would probably be hit.
    s.harness.click({400, 129}, s.body);
    EXPECT_TRUE(s.actions.empty());
    EXPECT_EQ(s.harness.text_in({{0, 0}, {1280, 800}}), "");
}

TEST(AlarmsViewChipRow, APrimaryChipTakesTheAccent) {
    ChipScreen s;
    s.draw();
    const auto& c = s.harness.ctx().colours();
    EXPECT_TRUE(tessel_ui::testing::painted_in(s.harness, c.accent, s.harness.rect("Connect again")));
    // The other chips must lack the accent, or finding it on the first one would prove nothing.
    EXPECT_FALSE(tessel_ui::testing::painted_in(s.harness, c.accent, s.harness.rect("Fix credentials")));
}

}  // namespace

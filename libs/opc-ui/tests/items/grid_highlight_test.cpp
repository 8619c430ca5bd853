// The items grid's change highlight on an injected clock: three fading steps over 0.9 s after a
// value changes, repaints asked for at each step and never while nothing is lit, and records that
// follow the subscription's items.
#include "items_grid_fixture.hpp"

#include <opc_ui/items/grid.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <chrono>

#include <vector>

namespace {

using opc_ui::items::ItemRow;
using opc_ui::items::SnapshotItem;
using opc_ui::items::change_highlights;
using opc_ui_test::grid_item;
using opc_ui_test::grid_row;

// A subscription whose items the test changes as the live state would: a new update stamp with
// every stored value.
struct Subscription {
    std::vector<ItemRow> rows;
    opc_ui::items::ItemsView view;

    std::vector<SnapshotItem> items() const {
        std::vector<SnapshotItem> out;
        for (const ItemRow& row : rows) out.push_back(grid_item(row));
        return out;
    }
    void store(std::size_t i, double value) {
        rows[i].value = opc_core::Value{opc_core::Variant{value}};
        ++rows[i].version;
    }
    opc_ui::items::HighlightFrame at(double now) { return change_highlights(view, items(), now); }
};

Subscription two_items() { return {{grid_row(1), grid_row(2)}, {}}; }

TEST(ItemsGridHighlight, AChangeFadesInThreeStepsAndAsksForEachOnTime) {
    Subscription s = two_items();
    const auto first = s.at(10.0);
    EXPECT_EQ(first.intensities, (std::vector<float>{0, 0})) << "first sight is no change";
    EXPECT_FALSE(first.repaint_after);

    s.store(1, 99.0);
    struct Step {
        double now;
        float intensity;
        std::optional<double> repaint_after;
    };
    const Step steps[] = {
        {11.0, 1.0f, 0.3},          {11.299, 1.0f, 0.001},     {11.3, 2.0f / 3, 0.3},
        {11.599, 2.0f / 3, 0.001},  {11.6, 1.0f / 3, 0.3},     {11.899, 1.0f / 3, 0.001},
        {11.9, 0.0f, std::nullopt}, {12.5, 0.0f, std::nullopt},
    };
    for (const Step& step : steps) {
        const auto frame = s.at(step.now);
        EXPECT_FLOAT_EQ(frame.intensities[1], step.intensity) << step.now;
        EXPECT_EQ(frame.intensities[0], 0.0f) << step.now;
        ASSERT_EQ(frame.repaint_after.has_value(), step.repaint_after.has_value()) << step.now;
        if (step.repaint_after) {
            EXPECT_NEAR(*frame.repaint_after, *step.repaint_after, 1e-9) << step.now;
        }
    }
}

TEST(ItemsGridHighlight, OnlyANewStampWithADifferentValueIsAChange) {
    Subscription s = two_items();
    s.at(0.0);
    ++s.rows[0].version;  // stored again, the same value
    EXPECT_EQ(s.at(1.0).intensities[0], 0.0f);
    s.rows[1].value = opc_core::Value{opc_core::Variant{5.0}};  // not stored: the stamp stands
    EXPECT_EQ(s.at(2.0).intensities[1], 0.0f);
    ++s.rows[1].version;  // now stored
    EXPECT_EQ(s.at(3.0).intensities[1], 1.0f);
}

TEST(ItemsGridHighlight, AChangeWhileLitStartsTheStepsAgain) {
    Subscription s = two_items();
    s.at(0.0);
    s.store(0, 1.0);
    s.at(1.0);
    s.store(0, 2.0);
    const auto again = s.at(1.7);
    EXPECT_EQ(again.intensities[0], 1.0f);
    EXPECT_NEAR(*again.repaint_after, 0.3, 1e-9);
    EXPECT_FLOAT_EQ(s.at(2.0).intensities[0], 2.0f / 3);
}

TEST(ItemsGridHighlight, TheEarliestStepOfSeveralLitItemsSetsTheRepaint) {
    Subscription s = two_items();
    s.at(0.0);
    s.store(0, 1.0);
    s.at(1.0);
    s.store(1, 1.0);
    const auto frame = s.at(1.25);
    EXPECT_EQ(frame.intensities, (std::vector<float>{1, 1}));
    EXPECT_NEAR(*frame.repaint_after, 0.05, 1e-9);  // item 0 steps at 1.3, item 1 at 1.55
}

TEST(ItemsGridHighlight, RecordsFollowTheItemsAndAReaddedItemStartsUnlit) {
    Subscription s = two_items();
    s.at(0.0);
    s.store(1, 7.0);
    s.at(1.0);
    ASSERT_EQ(s.view.highlights.size(), 2u);

    const ItemRow removed = s.rows[1];
    s.rows.pop_back();
    s.at(1.1);
    EXPECT_EQ(s.view.highlights.size(), 1u);
    EXPECT_FALSE(s.view.highlights.contains(removed.handle));

    ItemRow back = removed;
    back.value = opc_core::Value{opc_core::Variant{8.0}};
    ++back.version;
    s.rows.push_back(back);
    EXPECT_EQ(s.at(1.2).intensities[1], 0.0f) << "a re-added item is seen for the first time";

    s.rows.clear();
    s.at(1.3);
    EXPECT_TRUE(s.view.highlights.empty());
}

TEST(ItemsGridHighlight, AnAnsweredReadLightsItsItemsThroughTheSameRecords) {
    Subscription s = two_items();
    s.at(0.0);
    const opc_ui::state::ViewKey::Items key{"plc7", opc_engine::SubId{1}};
    opc_ui::items::ItemsViews views;
    opc_ui::items::items_view_state(views, key) = s.view;
    std::vector<opc_ui::items::ReadResult> results{{"plc7", {{opc_core::Value{opc_core::Variant{21.5}}, 0, 0, s.rows[0].handle, 0}}, opc_engine::SubId{1}}};
    opc_ui::items::apply_read_results(views, results, 4.0);
    const auto frame = change_highlights(opc_ui::items::items_view_state(views, key), s.items(), 4.1);
    EXPECT_EQ(frame.intensities, (std::vector<float>{1, 0}));
}

// The frame of the next step is asked for on the window's clock, and nothing is asked while every
// item is dark, so a quiet grid lets the window sleep.
TEST(ItemsGridHighlight, TheWindowIsAskedForTheNextStepOnlyWhileLit) {
    tessel_ui::testing::Harness h;
    h.frame([](tessel_ui::Ui&) {});
    h.frame([](tessel_ui::Ui&) {});
    Subscription s = two_items();
    s.at(0.0);
    opc_ui::items::request_highlight_repaint(h.ctx(), s.at(0.5));
    EXPECT_FALSE(h.scheduler().sleep_budget(h.now())) << "nothing lit: sleep until input";
    s.store(0, 3.0);
    s.at(1.0);
    opc_ui::items::request_highlight_repaint(h.ctx(), s.at(1.2));
    const auto budget = h.scheduler().sleep_budget(h.now());
    ASSERT_TRUE(budget);
    EXPECT_NEAR(std::chrono::duration<double>(*budget).count(), 0.1, 1e-6);
}

}  // namespace

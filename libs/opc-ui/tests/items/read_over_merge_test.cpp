// Read values laid over the published ones: they show at once, stay for four seconds at most, give
// way to a newer published value at once, and never outlive a frame in the copy they were laid on.
#include "items_tab_fixture.hpp"

#include <opc_ui/items/view_state.hpp>

#include <gtest/gtest.h>

namespace {

using opc_engine::ItemHandle;
using opc_ui::items::ReadOverEntry;
using opc_ui::items::read_over::Entries;
using opc_ui::items::read_over::merge;

opc_core::Value merge_number(double v) { return opc_core::Value{opc_core::Variant{v}}; }

// A read answer for handle 4 (Flow) that arrived at t = 10 s.
Entries read_of_flow(double value = 7.25) {
    Entries entries;
    // In order: value, status, source time, server time, stamp and arrival. The stamp says that no
    // frame has merged this entry yet; the first merge puts the row's version in its place.
    // Arrival is in seconds on the clock that merge gets as its last argument, apart from the two
    // time stamps in milliseconds.
    entries.emplace(ItemHandle{4}, ReadOverEntry{merge_number(value), 0x00000000u, 1'767'000'005'000, 1'767'000'006'000,
                                                 opc_ui::items::unseen_stamp, 10.0});
    return entries;
}

// The reference points into a row owned by the given subscription, so that one must outlive it. An
// unknown handle throws, which fails the test instead of leaving a null to follow.
const opc_ui::items::ItemRow& row_of(const opc_ui::items::SubscriptionRow& sub, std::uint32_t handle) {
    for (const auto& item : sub.items)
        if (item->handle.value == handle) return *item;
    throw std::runtime_error("no such item");
}

TEST(ReadOver, NoEntriesLeavesTheSnapshotAsItIs) {
    const auto sub = opc_ui_test::subscription_row(7, "Line", opc_ui_test::plant_items());
    Entries none;
    const auto merged = merge(none, sub, 10.0);
    // No row means that the snapshot can be drawn as it is, without a copy.
    EXPECT_FALSE(merged.row.has_value());
    EXPECT_FALSE(merged.recheck);
}

TEST(ReadOver, TheReadValueIsLaidOverItsRowOnlyAndItsTextFollows) {
    auto sub = opc_ui_test::subscription_row(7, "Line", opc_ui_test::plant_items());
    // Rows are shared, so the test changes a copy and swaps the pointer. The version is copied
    // too, hence still 1 at the end.
    auto flow = std::make_shared<opc_ui::items::ItemRow>(*sub.items[1]);
    flow->value_label = "Open";  // names the published value, not the read one
    flow->status = 0x80340000u;
    flow->decimals = 2;
    sub.items[1].row = flow;
    sub.items[1].age_ms = 3'000;  // the snapshot's wall clock: 3 s after the published server time

    Entries entries = read_of_flow();
    const auto merged = merge(entries, sub, 10.0);
    ASSERT_TRUE(merged.row.has_value());
    EXPECT_TRUE(merged.recheck);
    const auto& laid = row_of(*merged.row, 4);
    EXPECT_EQ(laid.value, merge_number(7.25));
    EXPECT_EQ(laid.status, 0u);
    EXPECT_EQ(laid.time_ms, 1'767'000'005'000);
    EXPECT_EQ(laid.server_time_ms, 1'767'000'006'000);
    EXPECT_FALSE(laid.value_label.has_value()) << "a read value that differs is shown as itself";
    EXPECT_EQ(laid.value_text, "7.25");
    // The read's server time is 6 s after the published one, so an age of 3 s becomes 3 - 6 = -3
    // s. It is not raised to zero.
    EXPECT_EQ(merged.row->items[1].age_ms, -3'000) << "the age counts from the read's own server time";
    EXPECT_EQ(row_of(sub, 4).value, merge_number(0)) << "the snapshot's own row is untouched";
    // Compares addresses, not contents.
    EXPECT_EQ(&row_of(*merged.row, 12), &row_of(sub, 12)) << "rows without a read are shared, not copied";
    // merge writes to the entries it is given; later frames compare the row's version with this
    // stamp.
    EXPECT_EQ(entries.at(ItemHandle{4}).seen_stamp, 1u) << "the first frame takes the row's stamp";
}

TEST(ReadOver, AnEqualValueKeepsItsLabel) {
    auto sub = opc_ui_test::subscription_row(7, "Line", opc_ui_test::plant_items());
    auto flow = std::make_shared<opc_ui::items::ItemRow>(*sub.items[1]);
    flow->value_label = "Open";
    sub.items[1].row = flow;
    // The fixture publishes 0 for Flow, so this read brings the same value and "Open" still names
    // it.
    Entries entries = read_of_flow(0);
    const auto merged = merge(entries, sub, 10.0);
    ASSERT_TRUE(merged.row.has_value());
    EXPECT_EQ(row_of(*merged.row, 4).value_label, "Open");
}

TEST(ReadOver, ShownForFourSecondsAfterArrivalThenGone) {
    const auto sub = opc_ui_test::subscription_row(7, "Line", opc_ui_test::plant_items());
    struct Case {
        double now;
        bool shown;
    };
    // The limit itself is still shown: 14.0 - 10.0 is exactly four seconds, while 14.001 is past
    // it.
    for (const Case c : {Case{10.0, true}, Case{13.0, true}, Case{14.0, true}, Case{14.001, false}, Case{20.0, false}}) {
        // Made anew for each case, since merge removes an entry that has run out.
        Entries entries = read_of_flow();
        (void)merge(entries, sub, 10.0);  // the first frame after the answer
        const auto merged = merge(entries, sub, c.now);
        // The frame in which the entry runs out still returns a copy, now with the published value
        // in it.
        ASSERT_TRUE(merged.row.has_value()) << c.now;
        EXPECT_EQ(row_of(*merged.row, 4).value == merge_number(7.25), c.shown) << c.now;
        EXPECT_EQ(entries.contains(ItemHandle{4}), c.shown) << c.now;
        EXPECT_EQ(merged.recheck, c.shown) << c.now;
    }
}

TEST(ReadOver, APublishedValueAfterTheReadReplacesItAtOnce) {
    auto sub = opc_ui_test::subscription_row(7, "Line", opc_ui_test::plant_items());
    Entries entries = read_of_flow();
    // The copy lives only to the end of this statement, so the row is read within it. The call
    // also sets the entry's stamp to version 1.
    ASSERT_EQ(row_of(*merge(entries, sub, 10.0).row, 4).value, merge_number(7.25));

    auto published = std::make_shared<opc_ui::items::ItemRow>(*sub.items[1]);
    // Differs from the stamp 1 taken above. At t = 11 the read is just one second old, so the
    // version alone makes it give way.
    published->version = 2;
    published->value = merge_number(8.5);
    sub.items[1].row = published;
    const auto merged = merge(entries, sub, 11.0);
    ASSERT_TRUE(merged.row.has_value());
    EXPECT_EQ(row_of(*merged.row, 4).value, merge_number(8.5));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(merged.recheck);
    EXPECT_FALSE(merge(entries, sub, 11.1).row.has_value()) << "no copy once the entries are gone";
}

TEST(ReadOver, AValuePublishedBeforeTheFirstFrameCountsAsOlderThanTheRead) {
    auto sub = opc_ui_test::subscription_row(7, "Line", opc_ui_test::plant_items());
    Entries entries = read_of_flow();
    auto published = std::make_shared<opc_ui::items::ItemRow>(*sub.items[1]);
    // No merge has run yet, so there is no stamp to differ from: 5 becomes the starting point, and
    // it takes a later version to replace the read.
    published->version = 5;  // arrived between the answer and the page's next frame
    sub.items[1].row = published;
    const auto merged = merge(entries, sub, 10.2);
    ASSERT_TRUE(merged.row.has_value());
    EXPECT_EQ(row_of(*merged.row, 4).value, merge_number(7.25));
    EXPECT_EQ(entries.at(ItemHandle{4}).seen_stamp, 5u);
}

TEST(ReadOver, AnEntryOfAnItemThatLeftStaysAndKeepsTheRecheck) {
    opc_ui::items::SubscriptionRow empty = opc_ui_test::subscription_row(7, "Line", {});
    Entries entries = read_of_flow();
    // Twenty seconds after arrival, well past the limit: an entry without a row is not dropped for
    // its age.
    const auto merged = merge(entries, empty, 30.0);
    EXPECT_TRUE(merged.row.has_value());
    EXPECT_TRUE(merged.recheck) << "drawn again soon, though nothing shows it";
    EXPECT_EQ(entries.size(), 1u);
}

TEST(ReadOver, AnAnsweredReadArrivesUnseenWithItsTime) {
    opc_ui::items::ItemsViews items;
    // Each read row gives value, source time, server time, handle and status, in another order
    // than the kept entry.
    std::vector<opc_ui::items::ReadResult> results{{"plc", {{merge_number(1.5), 1, 2, ItemHandle{4}, 0x40000000u}}, opc_engine::SubId{7}}};
    opc_ui::items::apply_read_results(items, results, 12.5);
    const auto& entry = items.views.at({"plc", opc_engine::SubId{7}}).read_over.at(ItemHandle{4});
    EXPECT_EQ(entry.seen_stamp, opc_ui::items::unseen_stamp);
    // Taken from the call's last argument, not from the times in the answer.
    EXPECT_EQ(entry.received_at, 12.5);
    EXPECT_EQ(entry.status, 0x40000000u);
}

}  // namespace

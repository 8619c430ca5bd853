// The subscription and item rows of a connection row, built from a hand-filled engine state and
// from a subscription on the bench simulator.
#include "live_fixture.hpp"
#include "plugin_run.hpp"

#include <opc_ui/subscriptions/rows.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

namespace subscriptions = opc_ui::subscriptions;

namespace shared = opc_engine::engine::shared;
namespace items = opc_ui::items;
namespace live = opc_ui::live;
using opc_engine::ItemHandle;
using opc_engine::SubId;
using opc_ui_test::LiveFixture;
using opc_ui_test::saved;
using namespace std::chrono_literals;

constexpr std::uint32_t conn = 7;
constexpr SubId sub1{11};
constexpr SubId sub2{12};
// The top two bits of an OPC UA status code give its severity: 00 is Good, 01 Uncertain and 10
// Bad. The lower bits can refine it without changing the severity.
constexpr std::uint32_t item_rows_uncertain = 0x40000000;

// Turns Unix milliseconds into OPC UA time, which counts 100 ns ticks from the start of 1601. The
// sum shifts the epoch and the factor turns milliseconds into ticks, so 0 gives
// 116,444,736,000,000,000.
std::int64_t ticks_of_ms(std::int64_t ms) { return (ms + 11'644'473'600'000) * 10'000; }

// An active item that has had no notification yet: no value, no timestamps and an update count
// left at its default. Tests fill in what they need.
shared::ItemState item_state(std::uint32_t handle, std::string label, double sampling_ms = 250) {
    shared::ItemState i;
    i.handle = ItemHandle{handle};
    // The node takes its copy of the label before the next line moves the label away; the other
    // way round, the node's identifier would come from a moved-from string.
    i.node = opc_core::NodeId{2, label};
    i.label = std::move(label);
    i.sampling_ms = sampling_ms;
    i.state = shared::RecordState::Active;
    i.stamp = 1;
    return i;
}

shared::SubState sub_state(SubId id, std::vector<shared::ItemState> items, double publishing_ms = 500) {
    shared::SubState s;
    s.sub = id;
    s.publishing_ms = publishing_ms;
    s.state = shared::RecordState::Active;
    s.items = std::move(items);
    // The index is rebuilt once the items are in place, and again in the test that reorders them,
    // because change_item looks items up by their handle.
    s.rebuild_index();
    return s;
}

// A saved connection "p1" whose engine record has the given subscriptions, each created by the
// window under "Sub {id}".
struct RowsFixture : LiveFixture {
    // The engine's records and the window's own list are given separately, so that a test can
    // order them differently or name an id the engine does not have. With no list given, the
    // window's follows the engine's order.
    explicit RowsFixture(std::vector<shared::SubState> subs, std::vector<SubId> created = {}) {
        live.store.profiles.push_back(saved("p1", "Plant"));
        start("p1", conn, shared::ConnState::Connected);
        // The ids are gathered here because the subscriptions are moved into the engine record at
        // the end of the constructor.
        if (created.empty())
            for (const auto& s : subs) created.push_back(s.sub);
        for (const SubId id : created)
            live.live_entries[0].subscriptions.push_back({"Sub " + std::to_string(id.value), 500, id});
        record(conn, [&](shared::ConnRecord& r) { r.subs.subscriptions = std::move(subs); });
    }

    // Changes one engine item as a data change would: the item's stamp moves with the version.
    template <class F>
    void change_item(SubId id, std::uint32_t handle, F&& change) {
        // The subscription and the handle must both be in the record, as the lookups are used
        // directly. The new stamp is what marks the item as changed: without it, a cached row
        // would go on being served.
        live.shared->write([&](shared::State& s, std::uint64_t version) {
            auto* sub = s.connection(opc_engine::ConnId{conn})->subs.subscription(id);
            shared::ItemState* i = sub->item(ItemHandle{handle});
            change(*i);
            i->stamp = version;
        });
    }

    // Every call refreshes the snapshot first, so finish with a reference from one call before
    // making the next, or keep the shared row itself. After a change outside the engine state,
    // such as the clock or the charted set, tests raise ui_revision before calling this.
    const live::ConnSnapshot& row() {
        refresh();
        return *state.snapshot.connection("p1");
    }
    const items::SnapshotItem& item_entry(std::size_t sub_index, std::size_t index) {
        return row().subscriptions.at(sub_index).items.at(index);
    }
    const items::ItemRow& item_row(std::size_t sub_index, std::size_t index) { return *item_entry(sub_index, index); }
};

TEST(ItemRows, AnUnreportedSubscriptionIsLeftOutAndTheOthersKeepTheirOrder) {
    // The engine lists 12 before 11, the window 11, 99, 12. The rows come out as 11, 12: the
    // window's order, without the id that has no engine record.
    RowsFixture f({sub_state(sub2, {item_state(1, "B")}), sub_state(sub1, {item_state(1, "A")})}, {sub1, SubId{99}, sub2});
    const auto& subs = f.row().subscriptions;
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0].sub_id, sub1);
    EXPECT_EQ(subs[0].name, "Sub 11");
    EXPECT_EQ(subs[1].sub_id, sub2);
    // Item "B" under the second row shows that records are matched by id. Matching by position
    // would have put "A" here.
    EXPECT_EQ(subs[1].items.at(0)->name, "B");
    EXPECT_EQ(subs[0].live, 1);
    EXPECT_EQ(subs[0].is_events, 0);
}

TEST(ItemRows, IntervalsFollowThePublishingIntervalUntilRevised) {
    // 99.5 and 100.4 both come out as 100, so fractions go to the nearest millisecond, not up or
    // down throughout.
    auto fast = item_state(2, "Fast", 99.5);
    fast.revised_sampling_ms = 100.4;
    // A sampling interval of -1 stands for the publishing interval. "Slow" therefore shows the
    // requested 500, and keeps 500 as its revised interval although the subscription's own was
    // revised to 1000.
    auto s = sub_state(sub1, {item_state(1, "Slow", -1), fast}, 500);
    s.revised_publishing_ms = 1000;
    RowsFixture f({s});
    const auto& row = f.row().subscriptions.at(0);
    EXPECT_EQ(row.requested_ms, 500u);
    EXPECT_EQ(row.revised_ms, 1000u);
    EXPECT_EQ(row.items[0]->requested_ms, 500u);
    EXPECT_EQ(row.items[0]->revised_ms, 500u);
    EXPECT_EQ(row.items[1]->requested_ms, 100u);
    EXPECT_EQ(row.items[1]->revised_ms, 100u);
}

TEST(ItemRows, StatusWaitsForTheFirstValueThenTakesItsStatus) {
    auto failed = item_state(2, "Gone");
    failed.state = shared::RecordState::Failed;
    failed.status = 0x80340000;
    RowsFixture f({sub_state(sub1, {item_state(1, "Level"), failed})});
    // Nothing has been received for the first item, so it shows the waiting status in place of a
    // Good it has not earned. The failed item shows the status of its failure.
    EXPECT_EQ(f.item_row(0, 0).status, 0x80320000u);
    EXPECT_EQ(f.item_row(0, 1).status, 0x80340000u);
    f.change_item(sub1, 1, [](shared::ItemState& i) {
        i.value.value = opc_core::Value(opc_core::Variant(2.5));
        i.value.status = 0;
        // The count records that a notification has arrived. It is what separates the two items
        // without a status: at zero the row shows waiting, and after this, even with the status
        // reset below, it shows 0.
        ++i.update_count;
    });
    EXPECT_EQ(f.item_row(0, 0).status, 0u);
    f.change_item(sub1, 1, [](shared::ItemState& i) { i.value.status.reset(); });
    EXPECT_EQ(f.item_row(0, 0).status, 0u) << "a value without a status after a notification is Good";
}

TEST(ItemRows, DecimalsFromTheValueTypeAndTheRange) {
    const double nan = std::nan("");
    // Integers take no decimals whatever their range. For other values the range decides: a span
    // of 5 gives two, 10 and 999 give one, 10,000 gives none. Without a usable range, which
    // includes a NaN limit, it is two. An empty value still follows its range.
    struct Case {
        opc_core::Value value;
        std::optional<std::pair<double, double>> range;
        bool meta;
        std::uint8_t decimals;
    } cases[] = {
        {opc_core::Value(opc_core::Variant(std::int32_t{3})), std::pair(0.0, 5.0), true, 0},
        {opc_core::Value(opc_core::Variant(std::uint64_t{3})), std::nullopt, false, 0},
        {opc_core::Value(opc_core::Variant(3.0)), std::pair(0.0, 5.0), true, 2},
        {opc_core::Value(opc_core::Variant(3.0)), std::pair(0.0, 10.0), true, 1},
        {opc_core::Value(opc_core::Variant(3.0)), std::pair(0.0, 999.0), true, 1},
        {opc_core::Value(opc_core::Variant(3.0)), std::pair(0.0, 10000.0), true, 0},
        {opc_core::Value(opc_core::Variant(3.0)), std::pair(0.0, nan), true, 2},
        {opc_core::Value(opc_core::Variant(3.0)), std::nullopt, true, 2},
        {opc_core::Value(opc_core::Variant(3.0f)), std::nullopt, false, 2},
        {opc_core::Value(), std::pair(0.0, 10000.0), true, 0},
    };
    for (const auto& c : cases) {
        live::ItemMeta meta;
        meta.range = c.range;
        // A null pointer stands for an item whose metadata has not been read, which is a different
        // case from metadata without a range.
        EXPECT_EQ(subscriptions::item_decimals(c.value, c.meta ? &meta : nullptr), c.decimals)
            << c.value.index() << " " << (c.range ? c.range->second : -1);
    }
}

TEST(ItemRows, MetadataGivesUnitsDescriptionWritableAndTheValueText) {
    auto level = item_state(1, "Level");
    level.value.value = opc_core::Value(opc_core::Variant(1234.567));
    level.value.status = 0;
    level.update_count = 1;
    RowsFixture f({sub_state(sub1, {level, item_state(2, "Plain")})});
    live::ItemMeta meta;
    meta.range = std::pair(0.0, 100.0);
    meta.description = "Tank level";
    meta.engineering_units = "m";
    meta.writable = true;
    // Metadata is kept by node, not by item handle, so the second item gets none. It is set before
    // the first row is built, so no revision has to be raised.
    f.live.live_entries[0].item_meta[level.node] = meta;
    const auto& row = f.item_row(0, 0);
    EXPECT_EQ(row.units, "m");
    EXPECT_EQ(row.description, "Tank level");
    EXPECT_EQ(row.writable, 1);
    EXPECT_EQ(row.decimals, 1);
    // The range of 100 gives one decimal, so 1234.567 is rounded to 1,234.6 with its thousands
    // grouped. A value outside its range is still shown in full.
    EXPECT_EQ(row.value_text, "1,234.6");
    const auto& plain = f.item_row(0, 1);
    EXPECT_EQ(plain.units, "");
    EXPECT_EQ(plain.writable, 0);
    EXPECT_EQ(plain.decimals, 2);
}

TEST(ItemRows, TimestampsAndAgeFromTheWallClock) {
    RowsFixture f({sub_state(sub1, {item_state(1, "Level"), item_state(2, "NoSource")})});
    // The age is measured from the server's timestamp: 1500 ms here, not the 1520 that the source
    // timestamp would give.
    const std::int64_t server_ms = f.wall_ms - 1500;
    f.change_item(sub1, 1, [&](shared::ItemState& i) {
        i.value.server_timestamp = ticks_of_ms(server_ms);
        // A millisecond has 10,000 ticks, so 9,999 more stay within the same one. Rounding to the
        // nearest would give server_ms - 19.
        i.value.source_timestamp = ticks_of_ms(server_ms - 20) + 9'999;  // rounded down
    });
    f.change_item(sub1, 2, [&](shared::ItemState& i) { i.value.server_timestamp = ticks_of_ms(server_ms); });
    const auto& row = f.item_row(0, 0);
    EXPECT_EQ(row.server_time_ms, server_ms);
    EXPECT_EQ(row.time_ms, server_ms - 20);
    EXPECT_EQ(f.item_entry(0, 0).age_ms, 1500);
    EXPECT_EQ(f.item_row(0, 1).time_ms, server_ms) << "without a source timestamp, the server's";
    // One tick before 1601 belongs to the millisecond before it. Plain integer division would cut
    // towards zero and give a result ending in 600,000.
    EXPECT_EQ(opc_core::codec::text::unix_ms_of_ticks(-1), -11'644'473'600'001) << "towards minus infinity";
}

TEST(ItemRows, StaleOnlyForAnOldUncertainValueWithAServerTimestamp) {
    // The age has to be over the limit, so exactly 5000 ms is not stale yet. Good and Bad values
    // never count as stale in these cases, however old, and the extra bits in the second case
    // leave an Uncertain status Uncertain.
    struct Case {
        std::uint32_t status;
        std::int64_t server_age_ms;  // none: no server timestamp
        bool stale;
    } cases[] = {
        {item_rows_uncertain, 6000, true}, {item_rows_uncertain | 0x00a80000, 6000, true}, {0, 6000, false},
        {0x80000000, 6000, false}, {item_rows_uncertain, 5000, false}, {item_rows_uncertain, -1, false},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so that no timestamp or cached row is carried over from the
        // case before.
        RowsFixture f({sub_state(sub1, {item_state(1, "Level")})});
        f.change_item(sub1, 1, [&](shared::ItemState& i) {
            i.value.status = c.status;
            if (c.server_age_ms >= 0) i.value.server_timestamp = ticks_of_ms(f.wall_ms - c.server_age_ms);
        });
        EXPECT_EQ(f.item_entry(0, 0).stale, c.stale) << std::hex << c.status << std::dec << " " << c.server_age_ms;
    }
}

TEST(ItemRows, AReusedRowTurnsStaleAsTheClockMoves) {
    RowsFixture f({sub_state(sub1, {item_state(1, "Level")})});
    f.change_item(sub1, 1, [&](shared::ItemState& i) {
        i.value.status = item_rows_uncertain;
        i.value.server_timestamp = ticks_of_ms(f.wall_ms - 1000);
    });
    EXPECT_FALSE(f.item_entry(0, 0).stale);
    const auto rebuilt = f.live.cache.item_rows_rebuilt;
    // The age goes from 1000 to 5500 ms with no change in the engine. Age and staleness sit in the
    // snapshot's entry beside the shared row, so they can move on while the row itself is reused.
    f.wall_ms += 4'500;
    // Time passing changes no engine version, so the revision is raised to have the next refresh
    // make a new snapshot.
    ++f.live.ui_revision;
    EXPECT_TRUE(f.item_entry(0, 0).stale);
    EXPECT_EQ(f.item_entry(0, 0).age_ms, 5'500);
    EXPECT_EQ(f.live.cache.item_rows_rebuilt, rebuilt) << "the row came from the cache";
}

TEST(ItemRows, AnUnchangedItemsRowIsSharedNotRebuilt) {
    RowsFixture f({sub_state(sub1, {item_state(1, "A"), item_state(2, "B"), item_state(3, "C")})});
    EXPECT_EQ(f.row().subscriptions[0].items.size(), 3u);
    EXPECT_EQ(f.live.cache.item_rows_rebuilt, 3u);
    // These copies keep the first snapshot's rows alive, so that later snapshots can be compared
    // with them and the old content can still be read.
    const items::SharedItemRow a = f.item_entry(0, 0).row;
    const items::SharedItemRow b = f.item_entry(0, 1).row;
    f.change_item(sub1, 2, [](shared::ItemState& i) { i.value.value = opc_core::Value(opc_core::Variant(7.0)); });
    EXPECT_EQ(f.item_row(0, 1).value_text, "7.00");
    EXPECT_EQ(f.live.cache.item_rows_rebuilt, 4u) << "only the changed item";
    EXPECT_EQ(f.item_entry(0, 0).row, a) << "the new snapshot holds the very row of the last one";
    EXPECT_NE(f.item_entry(0, 1).row, b);
    EXPECT_NE(b->value_text, "7.00") << "the last snapshot's row is left as it was";
    // Metadata and the node index lie outside the item's stamp, so each has a counter of its own.
    // All three rows are rebuilt for either one: 4 + 3 = 7, then 7 + 3 = 10.
    ++f.live.live_entries[0].metadata_version;
    ++f.live.ui_revision;
    f.row();
    EXPECT_EQ(f.live.cache.item_rows_rebuilt, 7u) << "new metadata rebuilds every row";
    ++f.live.cache.index_generation;
    ++f.live.ui_revision;
    f.row();
    EXPECT_EQ(f.live.cache.item_rows_rebuilt, 10u) << "so does a new node index";
}

// The engine may drop items and list the others in another order: each row stays with its own
// item, and the rows of what is gone leave the cache.
TEST(ItemRows, RowsFollowTheEnginesOrderAndLeaveWithTheirItems) {
    RowsFixture f({sub_state(sub1, {item_state(1, "A"), item_state(2, "B"), item_state(3, "C")}), sub_state(sub2, {item_state(4, "D")})});
    const items::SharedItemRow a = f.item_entry(0, 0).row;
    const items::SharedItemRow c = f.item_entry(0, 2).row;
    const auto rebuilt = f.live.cache.item_rows_rebuilt;
    // The order goes from A, B, C to C, A, and the second subscription is removed. No stamp is
    // touched, so any rebuild counted below would come from the moved positions alone.
    f.record(conn, [&](shared::ConnRecord& r) {
        shared::SubState& s = r.subs.subscriptions.at(0);
        s.items = {s.items[2], s.items[0]};
        // The handles now sit at other positions, so the index has to follow the new list.
        s.rebuild_index();
        r.subs.subscriptions.pop_back();
    });
    const auto& items = f.row().subscriptions.at(0).items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].row, c);
    EXPECT_EQ(items[1].row, a);
    EXPECT_EQ(f.live.cache.item_rows_rebuilt, rebuilt) << "nothing was rebuilt";
    EXPECT_EQ(f.live.cache.item_rows.size(), 1u) << "the gone subscription's rows went with it";
    // Two rows are left under this connection and subscription: the row of the dropped item B has
    // gone too.
    EXPECT_EQ(f.live.cache.item_rows.at({opc_engine::ConnId{conn}, sub1}).size(), 2u);
}

TEST(ItemRows, HistoryOnlyForChartedSubscriptions) {
    auto level = item_state(1, "Level");
    // The engine has samples from the start, so the empty history below comes from the
    // subscription not being charted, not from a lack of data.
    level.history = {{1000, 1.5}, {2000, 2.5}};
    RowsFixture f({sub_state(sub1, {level}), sub_state(sub2, {item_state(1, "Flow")})});
    EXPECT_TRUE(f.item_row(0, 0).history.empty());
    EXPECT_EQ(f.item_row(0, 0).history, f.item_row(1, 0).history) << "one shared empty list";
    const auto rebuilt = f.live.cache.item_rows_rebuilt;
    // Charting changes neither the item nor its stamp. The cached row has no history, though, so
    // it cannot serve and is built once more.
    f.live.charted_subscriptions.insert(sub1);
    ++f.live.ui_revision;
    const auto history = f.item_row(0, 0).history;
    EXPECT_TRUE(std::ranges::equal(history, std::vector<items::HistorySample>{{1000, 1.5}, {2000, 2.5}}));
    EXPECT_EQ(f.live.cache.item_rows_rebuilt, rebuilt + 1) << "rebuilt once, with no new value";
    ++f.live.ui_revision;
    EXPECT_EQ(f.item_row(0, 0).history, history) << "then shared";
    EXPECT_EQ(f.live.cache.item_rows_rebuilt, rebuilt + 1);
    // The other direction costs nothing: the row with history is kept when charting ends, and the
    // rebuild count is not raised for it.
    f.live.charted_subscriptions.clear();
    ++f.live.ui_revision;
    EXPECT_EQ(f.item_row(0, 0).history, history) << "a row with history serves one without";
}

// A charted item's row takes only what the engine added since its last row: onto the back of the
// last row's samples, dropping what the engine dropped at its length. Whatever happens, the row
// holds the engine's samples, and the rows of earlier snapshots keep theirs.
TEST(ItemRows, AChartedItemsHistoryFollowsTheEngines) {
    // As delivery adds a sample: the oldest goes at the item's length.
    const auto add = [](std::int64_t time_ms, double value) {
        return [=](shared::ItemState& i) {
            // The oldest sample goes before the new one is added, so the list never passes its
            // limit. The count of added samples keeps growing, which is how a row can tell how
            // many are new.
            if (i.history.size() >= i.history_limit) i.history.pop_front();
            i.history.push_back({time_ms, value});
            ++i.history_added;
        };
    };
    // How the new row's history relates to the last one: the same list, the last one carried on
    // with some samples dropped from its front, or a list built anew, for which dropped_before
    // gives no number.
    enum class Taken { Same, MovedOn, Whole };
    struct Step {
        const char* name;
        std::function<void(shared::ItemState&)> change;
        Taken taken;
        std::size_t dropped = 0;  // of the last row's samples, when moved on
    };
    // Each step starts from what the one before left, so their order matters. With a limit of 4,
    // the fifth sample drops one and the next two drop two. Five more than replace all four, so
    // nothing of the last row can be carried on.
    const Step steps[] = {
        {"one_new_sample", add(3000, 3.5), Taken::MovedOn, 0},
        {"to_the_length", add(4000, 4.5), Taken::MovedOn, 0},
        {"past_the_length", add(5000, std::nan("")), Taken::MovedOn, 1},
        {"two_more", [&](shared::ItemState& i) { add(6000, 6.5)(i); add(7000, 7.5)(i); }, Taken::MovedOn, 2},
        {"a_value_that_does_not_chart", [](shared::ItemState&) {}, Taken::Same},
        {"more_new_than_kept", [&](shared::ItemState& i) { for (int k = 8; k < 13; ++k) add(k * 1000, k)(i); }, Taken::Whole},
        {"the_count_went_back", [](shared::ItemState& i) { i.history = {{20'000, 1}}; i.history_added = 1; }, Taken::Whole},
        {"other_samples_behind_the_count",
         [&](shared::ItemState& i) { i.history = {{30'000, 2}}; add(31'000, 3)(i); }, Taken::Whole},
        {"cleared", [](shared::ItemState& i) { i.history.clear(); }, Taken::Whole},
        {"after_the_clear", add(40'000, 4), Taken::Whole},
        {"and_on", add(41'000, 5), Taken::MovedOn, 0},
    };
    auto level = item_state(1, "Level");
    level.history = {{1000, 1.5}, {2000, 2.5}};
    level.history_added = 2;
    // The added count matches the two samples already held, and the limit of 4 leaves room for two
    // more before the first one is dropped.
    level.history_limit = 4;
    RowsFixture f({sub_state(sub1, {level})});
    f.live.charted_subscriptions.insert(sub1);
    items::History last = f.item_row(0, 0).history;
    const auto samples_of = [](const items::History& h) { return std::vector<items::HistorySample>(h.begin(), h.end()); };
    const auto engine_samples = [&] {
        std::vector<items::HistorySample> out;
        // The samples are copied out inside the read, as the engine's list may not be used after
        // it.
        f.live.shared->read([&](const shared::State& s) {
            for (const auto& p : s.connection(opc_engine::ConnId{conn})->subs.subscription(sub1)->items[0].history)
                out.push_back({p.time_ms, p.value});
        });
        return out;
    };
    // Compares bytes because one step adds a NaN, which is unequal to itself under ==. The test
    // for empty lists keeps memcmp from being given a null pointer.
    const auto same_bits = [](const std::vector<items::HistorySample>& a, const std::vector<items::HistorySample>& b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(items::HistorySample)) == 0);
    };
    ASSERT_TRUE(same_bits(samples_of(last), engine_samples()));
    for (const Step& step : steps) {
        // A plain copy taken before the change. If the new row wrote into samples shared with the
        // last one, the last row would no longer match it.
        const std::vector<items::HistorySample> held = samples_of(last);
        f.change_item(sub1, 1, step.change);
        const items::History now = f.item_row(0, 0).history;
        EXPECT_TRUE(same_bits(samples_of(now), engine_samples())) << step.name;
        EXPECT_TRUE(same_bits(samples_of(last), held)) << step.name << ": the last row's samples stay as they were";
        switch (step.taken) {
        case Taken::Same: EXPECT_EQ(now, last) << step.name; break;
        case Taken::MovedOn: EXPECT_EQ(last.dropped_before(now), step.dropped) << step.name; break;
        case Taken::Whole: EXPECT_EQ(last.dropped_before(now), std::nullopt) << step.name; break;
        }
        last = now;
    }
}

TEST(ItemRows, NotificationRateOverTheLastFiveSeconds) {
    // A fixed time in place of the real clock, so the ages and rates are exact. A negative age
    // puts a message after now.
    const auto now = std::chrono::steady_clock::time_point(1000h);
    const auto at = [&](auto ago, std::size_t values) {
        shared::MessageRecord m;
        m.received_mono = now - ago;
        m.values = values;
        return m;
    };
    // The values within the window are divided by the time covered, from one to five seconds. 4 +
    // 6 over 2 s gives 5. An older message shows that the full window is covered, so the same ten
    // give 10 / 5 = 2. Three values half a second ago count over one whole second, and a message
    // without values still starts the span: 9 / 3 = 3.
    struct Case {
        std::deque<shared::MessageRecord> log;
        float rate;
    } cases[] = {
        {{}, 0},
        {{at(2s, 4), at(1s, 6)}, 5},
        {{at(30s, 3), at(2s, 4), at(1s, 6)}, 2},
        {{at(500ms, 3)}, 3},
        {{at(-1s, 3)}, 3},
        {{at(3s, 0), at(0s, 9)}, 3},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(subscriptions::notifications_per_s(c.log, now), c.rate) << c.log.size();
}

TEST(ItemRows, LastSequenceNumberSkipsKeepAlivesAndRepublishedIsCounted) {
    auto s = sub_state(sub1, {});
    s.message_log.push_back({{}, 41, 2, 0, std::nullopt, false});
    // This message is newer but carries no values, so the row goes on showing 41.
    s.message_log.push_back({{}, 42, 0, 0, std::nullopt, false});
    s.republished_count = 3;
    RowsFixture f({s});
    EXPECT_EQ(f.row().subscriptions[0].last_sequence_number, 41u);
    EXPECT_EQ(f.row().subscriptions[0].republished, 3u);
}

TEST(ItemRowsBench, ASubscriptionShowsItsValuesInTheSnapshot) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    const opc_core::NodeId level{2, std::string("Storage.T301.Level")};
    const opc_core::NodeId flow{2, std::string("Devices.RTU7.OutletFlow")};
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::CreateSubscription{500, -1, "uasim", "Tanks", {level, flow}});
    // Looks the subscription up again on each call, since every frame may bring a new snapshot. It
    // is null until the creation has come through.
    const auto rows = [&] { return run.subscription_named("uasim", "Tanks"); };
    ASSERT_TRUE(run.frames_until([&] {
        const auto* sub = rows();
        // Both conditions are needed: the item must have left its waiting status and must hold a
        // value. The size check before them keeps an empty list from passing.
        return sub && sub->items.size() == 2 && std::all_of(sub->items.begin(), sub->items.end(), [](const auto& i) {
                   return i->status != 0x80320000 && !i->value.is_null();
               });
    })) << "both items show their first value";
    const auto* sub = rows();
    EXPECT_EQ(sub->name, "Tanks");
    EXPECT_EQ(sub->items[0]->node, level);
    EXPECT_EQ(sub->items[1]->node, flow);
    EXPECT_EQ(sub->items[0]->status, 0u) << "the tank level is Good";
    EXPECT_FALSE(sub->items[0]->value_text.empty());
    EXPECT_GT(sub->items[0]->server_time_ms, 0);
    // The version is kept as a number, because the frames run next may replace the snapshot that
    // sub points into.
    const std::uint64_t version = sub->items[0]->version;
    ASSERT_TRUE(run.frames_until([&] { return rows() && rows()->items[0]->version != version; }))
        << "a later frame shows a newer value";
}

TEST(ItemRowsBench, AnItemAddedUnderAnotherNameKeepsTheNodesOwnNameForThePalette) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::CreateSubscription{500, -1, "uasim", "Tanks", {{2, std::string("Storage.T301.Level")}}});
    ASSERT_TRUE(run.frames_until([&] { return run.subscription_named("uasim", "Tanks") != nullptr; }));
    const SubId tanks = run.subscription_named("uasim", "Tanks")->sub_id;
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::AddNodeToSubscription{tanks, "uasim", "ns=2;s=Storage.T301.Volume", "Tank volume"});
    // Null until the second item is there, so the waits can call it from the first frame on.
    const auto volume = [&]() -> const items::ItemRow* {
        const auto* sub = run.subscription_named("uasim", "Tanks");
        return sub && sub->items.size() == 2 ? &*sub->items[1] : nullptr;
    };
    // The item can be listed before its DisplayName has been read, so the wait is for the name and
    // not just for the row.
    ASSERT_TRUE(run.frames_until([&] { return volume() && volume()->own_name == "Volume"; }))
        << "the node's DisplayName, read after the creation";
    EXPECT_EQ(volume()->name, "Tank volume") << "the items grid keeps the name it was asked for under";
    const auto entries = run.plugin->actions();
    // The palette entry joins the two names, so the item can be found by the name it was given as
    // well as by the node's own.
    EXPECT_TRUE(std::ranges::any_of(entries, [](const halvex::ProtocolAction& a) {
        return a.section == "Nodes" && a.title == "Tank volume \u00b7 Volume";
    }));
}

}  // namespace

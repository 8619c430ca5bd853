// The history view's request row in the headless harness: the first display reads the first
// numeric item the connection watches (or shows the empty state when there is none), HistoryRead
// leaves a request for the history step and is held while one waits, the custom range row and its
// failures in the "Cannot read yet." notice, and the node field's width in both modes.
#include "history_view_screen.hpp"

#include <opc_ui/history/view.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>

#include <tessel_ui/keys.hpp>

#include <gtest/gtest.h>

namespace {

using history_screen::HistoryScreen;
namespace engine = history_screen::engine;
namespace h = history_screen::h;
using history_screen::hour;
using history_screen::read_of;
namespace hv = opc_ui::history;

std::int64_t request_unix_ms_of(opc_core::DateTime t) { return opc_core::codec::text::unix_ms_of_ticks(t.ticks); }

// Only the node and the value are filled in, since the type of the value decides whether the view
// takes the item as numeric.
opc_ui::items::SnapshotItem request_item(opc_core::NodeId node, opc_core::Value value) {
    auto row = std::make_shared<opc_ui::items::ItemRow>();
    row->node = std::move(node);
    row->value = std::move(value);
    return {row, 0, false};
}

// The subscription keeps its default live flag; a test that wants a dead one clears it afterwards.
opc_ui::items::SubscriptionRow request_subscription(std::vector<opc_ui::items::SnapshotItem> items, std::uint8_t is_events = 0) {
    opc_ui::items::SubscriptionRow s;
    s.items = std::move(items);
    s.is_events = is_events;
    return s;
}

// The only item holds a string, so the first draw has nothing to pick: the node field stays empty
// and no request is left.
TEST(HistoryViewRequest, WithoutANumericItemTheViewWaitsForANode) {
    HistoryScreen s;
    s.conn.subscriptions = {request_subscription({request_item({2, std::string("Mode")}, opc_core::Variant{std::string("auto")})})};
    s.draw();
    EXPECT_EQ(s.form().node, "");
    EXPECT_FALSE(s.form().run);
    // Expected screen texts are written without their blanks, so "Read the history of a node" has
    // to be given in this squeezed form.
    EXPECT_TRUE(s.reads("Readthehistoryofanode")) << s.all_text();
    EXPECT_TRUE(s.reads("RawProcessed")) << s.all_text();
}

// Three numeric items compete, and the first two must lose for reasons other than their value: one
// belongs to an event subscription, the other to a subscription that is no longer live. Inside the
// third subscription the string item is passed over for the number after it.
TEST(HistoryViewRequest, TheFirstNumericItemIsReadOverTheLastHourAtOnce) {
    HistoryScreen s;
    auto events = request_subscription({request_item({2, std::string("Alarms")}, opc_core::Variant{1.0})}, 1);
    auto gone = request_subscription({request_item({2, std::string("Gone")}, opc_core::Variant{1.0})});
    gone.live = 0;
    s.conn.subscriptions = {events, gone,
                            request_subscription({request_item({2, std::string("Mode")}, opc_core::Variant{std::string("auto")}),
                                          request_item({1, std::string("Storage.T301.Level")}, opc_core::Variant{4.2})})};
    s.draw();
    EXPECT_EQ(s.form().node, "ns=1;s=Storage.T301.Level");
    ASSERT_TRUE(s.form().run);
    const auto& raw = std::get<engine::RawDetails>(s.form().run->details);
    EXPECT_EQ(request_unix_ms_of(raw.end), s.now);
    EXPECT_EQ(request_unix_ms_of(raw.end) - request_unix_ms_of(raw.start), hour);
    // The first draw marks the form as set up, which keeps later draws from starting a read by
    // themselves.
    EXPECT_TRUE(s.form().set_up);
}

// Three separate states hold the button back: a request not yet taken, a read whose status is
// Waiting, and a next page already asked for. Each is set up with the other two absent, so each
// check covers one condition.
TEST(HistoryViewRequest, HistoryReadLeavesARequestAndIsHeldWhileOneWaits) {
    HistoryScreen s;
    s.form().node = "ns=1;s=Pump.Speed";
    s.form().set_up = true;
    s.draw();
    EXPECT_FALSE(s.form().run) << "a set-up form does not read by itself";
    s.click(s.harness.rect("HistoryRead").centre());
    ASSERT_TRUE(s.form().run);
    EXPECT_EQ(s.form().run->node, (opc_core::NodeId{1, std::string("Pump.Speed")}));

    // A different node makes a replaced request visible: if the second press got through,
    // node_text would read "ns=1;s=Other".
    s.form().node = "ns=1;s=Other";
    s.click(s.harness.rect("HistoryRead").centre());
    EXPECT_EQ(s.form().run->node_text, "ns=1;s=Pump.Speed") << "the request still waits";

    // Clearing run by hand does what taking the request would do; the result with status Waiting
    // then stands for the read under way.
    s.form().run.reset();
    s.form().result = read_of({}, s.now - hour, s.now);
    s.form().result->status = h::Waiting{};
    s.click(s.harness.rect("HistoryRead").centre());
    EXPECT_FALSE(s.form().run) << "a read is under way";
    s.form().result->status = h::Done{};
    s.form().next_page = true;
    s.click(s.harness.rect("HistoryRead").centre());
    EXPECT_FALSE(s.form().run) << "a next page is asked";
}

TEST(HistoryViewRequest, EnterInTheNodeFieldStartsAReadUnlessOneIsUnderWay) {
    HistoryScreen s;
    s.form().set_up = true;
    s.draw();
    // The click gives the field keyboard focus, without which the typed text and Enter would not
    // reach it.
    s.click(s.harness.rect("node").centre());
    s.harness.type_text("ns=1;s=Pump.Speed");
    s.draw();
    s.harness.press_key(tessel_ui::Key::Enter);
    s.draw();
    ASSERT_TRUE(s.form().run);
    EXPECT_EQ(s.form().run->node_text, "ns=1;s=Pump.Speed");

    // The field still holds a valid NodeId here, so only the Waiting status can be what stops the
    // second Enter.
    s.form().run.reset();
    s.form().result = read_of({}, s.now - hour, s.now);
    s.form().result->status = h::Waiting{};
    s.click(s.harness.rect("node").centre());
    s.harness.press_key(tessel_ui::Key::Enter);
    s.draw();
    EXPECT_FALSE(s.form().run) << "a read is under way";
}

// A failed press leaves its message in range_error and no request. Correcting the text and
// pressing again builds the request and clears the message, so the notice goes away.
TEST(HistoryViewRequest, ACustomRangeThatCannotBeReadSaysSoUntilOneCan) {
    HistoryScreen s;
    s.form().node = "ns=1;s=Pump.Speed";
    s.form().set_up = true;
    s.form().range_preset = hv::RangePreset::Custom;
    s.form().from_text = "yesterday";
    s.draw();
    EXPECT_TRUE(s.reads("UTC,as2026-10-1314:30.Anempty\"to\"isnow.")) << s.all_text();
    s.click(s.harness.rect("HistoryRead").centre());
    s.draw();
    EXPECT_FALSE(s.form().run);
    EXPECT_TRUE(s.reads("Cannotreadyet.\"from\"isnotaUTCtime.")) << s.all_text();

    s.form().from_text = "2026-10-13 08:00";
    s.click(s.harness.rect("HistoryRead").centre());
    s.draw();
    ASSERT_TRUE(s.form().run);
    EXPECT_EQ(request_unix_ms_of(std::get<engine::RawDetails>(s.form().run->details).end), s.now) << "an empty to is now";
    EXPECT_FALSE(s.form().range_error);
    EXPECT_FALSE(s.reads("Cannotreadyet.")) << s.all_text();
}

TEST(HistoryViewRequest, ProcessedShowsTheAggregateAndIntervalAndNarrowsTheNode) {
    HistoryScreen s;
    s.form().node = "ns=1;s=Pump.Speed";
    s.form().set_up = true;
    s.draw();
    // Measured in raw mode before the switch, as the aggregate and interval choices take their
    // space from the node field.
    const float raw_width = s.harness.rect("node").width();
    s.form().mode = hv::HistoryMode::Processed;
    s.draw();
    EXPECT_TRUE(s.reads("Average")) << s.all_text();
    EXPECT_TRUE(s.reads("5min")) << s.all_text();
    EXPECT_LT(s.harness.rect("node").width(), raw_width);

    // The last argument is an output that each call sets afresh: it goes back to false after the
    // call that made it true.
    bool narrow = false;
    EXPECT_EQ(hv::node_field_width(3000, 150, 120, false, narrow), 560) << "never wider than 560";
    EXPECT_FALSE(narrow);
    EXPECT_EQ(hv::node_field_width(700, 150, 120, true, narrow), 96) << "never narrower than 96";
    EXPECT_TRUE(narrow);
    EXPECT_EQ(hv::node_field_width(700, 150, 120, false, narrow), 256) << "700 - 150 - 120 - 150 - 24";
    EXPECT_FALSE(narrow);
    // With the label the field would get 600 - 150 - 120 - 150 - 24 = 156, which is below 200.
    // Dropping the label frees 92, hence 248.
    EXPECT_EQ(hv::node_field_width(600, 150, 120, false, narrow), 248) << "below 200 the button gives up its label";
    EXPECT_TRUE(narrow);
}

}  // namespace

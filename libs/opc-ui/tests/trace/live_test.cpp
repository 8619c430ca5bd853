// The trace list following a live session to the bench simulator: a real engine connected to the
// bench, its trace fed into the store at every frame as the server page's trace tab does, and the
// list drawn in the harness. Also the feed's own rules on a record it is handed: a new session,
// chunks the engine dropped before the store took them, the subscriptions and the security.
#include "plugin_run.hpp"
#include "trace_messages.hpp"

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/trace/tab.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace shared = opc_engine::engine::shared;
using opc_ui::trace::all_groups;
using opc_ui::trace::feed_from_record;
using opc_ui::trace::feed_live;
using opc_ui::trace::filtered_list;
using opc_ui::trace::group_counts;
using opc_ui::trace::is_response;
using opc_ui::trace::list_key;
using opc_ui::trace::message_of;
using opc_ui::trace::service_name;
using opc_ui::trace::show;
using opc_ui::trace::summary_of;
using opc_ui::trace::TraceStore;
using opc_ui::trace::TraceSubscription;
using opc_ui::trace::TraceViewState;
using Seqs = std::vector<std::uint64_t>;

struct LiveList {
    opc_ui_test::PluginRun run;
    TraceStore store;
    std::vector<opc_ui::action::UiAction> actions;
    opc_engine::ConnId conn;

    // One frame of the page: the feed, then the list.
    void draw() {
        feed_live(store, *opc_ui_test::PluginProbe::live(*run.plugin).shared, conn);
        run.harness.frame([&](tessel_ui::Ui& ui) { show(ui, actions, "uasim", store, std::nullopt); });
    }
    bool frames_until(const std::function<bool()>& done) {
        return run.frames_until([&] {
            draw();
            return done();
        });
    }
    void click(std::string_view id) {
        run.harness.click(run.harness.rect(id).centre(), [&](tessel_ui::Ui& ui) { show(ui, actions, "uasim", store, std::nullopt); });
    }
    TraceViewState& state() { return view_state(store, std::nullopt); }
    Seqs listed() { return *filtered_list(store, list_key(state(), std::nullopt)); }
    std::string service(std::uint64_t seq) { return std::string(service_name(*message_of(store, seq)).value_or("?")); }
};

bool newest_first(const Seqs& list) { return std::ranges::is_sorted(list, std::greater<>()); }

TEST(TraceLive, FollowsTheBenchSession) {
    LiveList l;
    l.run.build(l.run.options());
    ASSERT_TRUE(l.run.bench_connected());
    l.conn = opc_ui_test::PluginProbe::live(*l.run.plugin).entry("uasim")->conn;

    ASSERT_TRUE(l.frames_until([&] { return group_counts(l.store, false, 0)[0] >= 4; })) << "the bench publishes";
    Seqs all = l.listed();
    EXPECT_TRUE(newest_first(all));
    EXPECT_EQ(all.front(), l.store.messages.total() - 1) << "the newest message is on top";
    EXPECT_EQ(all.back(), 0u) << "the session from its first message";
    ASSERT_TRUE(l.state().selected.has_value());
    EXPECT_LE(*l.state().selected, all.front()) << "the first message listed was selected and stays while newer ones arrive";
    EXPECT_NE(message_of(l.store, *l.state().selected), nullptr);
    const auto responses = std::ranges::count_if(all, [&](std::uint64_t s) { return is_response(*message_of(l.store, s)); });
    EXPECT_GT(responses, 0);
    for (std::uint64_t seq : all)
        if (is_response(*message_of(l.store, seq)) && l.service(seq) == "PublishResponse") {
            EXPECT_TRUE(message_of(l.store, seq)->answers.has_value()) << "paired with its request";
        }

    // The session's subscriptions came with the feed: a subscription view lists its Publish traffic.
    ASSERT_FALSE(l.store.subscriptions.empty());
    const TraceSubscription sub = l.store.subscriptions.front();
    ASSERT_TRUE(l.frames_until([&] { return !filtered_list(l.store, {false, 0, sub.sub_id, false, all_groups})->empty(); }));
    for (std::uint64_t seq : *filtered_list(l.store, {false, 0, sub.sub_id, false, all_groups})) {
        EXPECT_TRUE(l.service(seq).starts_with("Publish")) << l.service(seq);
        const auto& ids = summary_of(l.store, seq)->subscription_ids;
        EXPECT_NE(std::ranges::find(ids, sub.server_id), ids.end());
    }

    // Pause freezes the list while messages keep arriving.
    l.click("Pause");
    ASSERT_TRUE(l.state().paused);
    const Seqs frozen = l.listed();
    const std::uint64_t taken = l.store.messages.total();
    ASSERT_TRUE(l.frames_until([&] { return l.store.messages.total() >= taken + 4; }));
    EXPECT_EQ(l.listed(), frozen);
    l.click("Follow");
    l.draw();
    EXPECT_FALSE(l.state().paused);
    EXPECT_EQ(l.listed().front(), l.store.messages.total() - 1) << "Follow lists the newest again";
    EXPECT_GE(l.listed().size(), frozen.size() + 4);

    // The group filter and Problems only narrow it.
    l.state().group = 0;
    l.draw();
    for (std::uint64_t seq : l.listed()) EXPECT_TRUE(l.service(seq).starts_with("Publish")) << l.service(seq);
    l.state().group = all_groups;
    l.click("Problems only");
    ASSERT_TRUE(l.state().problems_only);
    for (std::uint64_t seq : l.listed()) EXPECT_TRUE(summary_of(l.store, seq)->problem) << l.service(seq);
    EXPECT_LT(l.listed().size(), l.store.messages.messages().size());
    l.run.plugin->shutdown();
}

shared::TraceEntry entry(std::uint32_t request_id, std::uint8_t direction) {
    shared::TraceEntry e;
    e.bytes = ua_messages::msg(ua_messages::request("ReadRequest", request_id, {}), request_id);
    e.request_id = request_id;
    e.direction = ua::wire::Direction{direction};
    e.token_id = 3;
    return e;
}

TEST(TraceLive, FeedTakesNewChunksSkipsDroppedOnesAndRestarts) {
    shared::ConnRecord record;
    record.policy = opc_engine::SecurityPolicy::Basic256;
    record.mode = opc_engine::SecurityMode::Sign;
    shared::SubState sub;
    sub.sub = opc_engine::SubId{4};
    sub.server_id = 77;
    sub.revised_keep_alive_count = 10;
    record.subs.subscriptions.push_back(sub);
    auto& traffic = record.traffic;
    for (std::uint32_t i = 0; i < 3; ++i) traffic.trace.push_back(entry(i, 0));
    traffic.chunks_seen = 3;

    TraceStore store;
    feed_from_record(store, record);
    EXPECT_EQ(store.consumed, 3u);
    ASSERT_EQ(store.messages.messages().size(), 3u);
    EXPECT_EQ(store.messages.policy(), 3);
    EXPECT_EQ(store.messages.mode(), 1);
    EXPECT_EQ(store.messages.messages()[0].token_id, 3u) << "an MSG chunk carries its token";
    ASSERT_EQ(store.subscriptions.size(), 1u);
    EXPECT_EQ(store.subscriptions[0], (TraceSubscription{true, 77, true, 10, opc_engine::SubId{4}}));
    const std::uint64_t version = store.version;
    feed_from_record(store, record);
    EXPECT_EQ(store.messages.total(), 3u) << "nothing new, nothing taken twice";
    EXPECT_EQ(store.version, version) << "and no change told";

    // Five more arrive while the engine's ring keeps only the newest two of all of them.
    for (std::uint32_t i = 3; i < 8; ++i) traffic.trace.push_back(entry(i, 0));
    while (traffic.trace.size() > 2) traffic.trace.pop_front();
    traffic.chunks_seen = 8;
    feed_from_record(store, record);
    ASSERT_EQ(store.messages.messages().size(), 5u);
    EXPECT_EQ(store.messages.messages()[3].request_id, 6u) << "skipped to the oldest one still there";
    EXPECT_EQ(store.consumed, 8u);

    // A new session: the engine's count starts again below what the store took.
    traffic.trace.clear();
    traffic.trace.push_back(entry(6, 1));  // the old session's request id, answered anew
    traffic.chunks_seen = 1;
    record.subs.subscriptions.clear();
    feed_from_record(store, record);
    ASSERT_EQ(store.messages.messages().size(), 1u);
    EXPECT_EQ(store.messages.messages()[0].index, 5u) << "numbers keep counting";
    EXPECT_FALSE(store.messages.messages()[0].answers) << "nothing pairs across sessions";
    EXPECT_TRUE(store.subscriptions.empty());
    EXPECT_EQ(store.summaries.size(), 1u);
    EXPECT_EQ(store.consumed, 1u);
}

}  // namespace

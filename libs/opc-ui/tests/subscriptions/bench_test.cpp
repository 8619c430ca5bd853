// The subscription operations on the running plug-in against the bench simulator: subscriptions
// made on the bench are taken with their items and kept under their names, a publishing-interval
// change is answered by the server and told, the publishing pause and its end reach the server,
// and a deletion reaches the engine.
#include "plugin_run.hpp"

#include <opc_ui/subscriptions/flow.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace shared = opc_engine::engine::shared;
using opc_ui_test::PluginRun;

// Takes the requests out and leaves the vector empty, so a call returns the toasts since the
// previous call. Requests of other kinds are dropped with them.
std::vector<halvex::request::ShowToast> bench_toasts(std::vector<halvex::PluginRequest>& requests) {
    std::vector<halvex::request::ShowToast> out;
    for (auto& request : std::exchange(requests, {}))
        if (auto* toast = std::get_if<halvex::request::ShowToast>(&request)) out.push_back(std::move(*toast));
    return out;
}

// One running plug-in goes through the whole life of two subscriptions, and the steps build on
// each other. The toasts from connecting are thrown away first, so that the later count of one
// belongs to the interval change alone.
TEST(SubscriptionsOnTheBench, CreateRetimePauseAndDeleteReachTheServer) {
    PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    (void)bench_toasts(run.host.requests);

    auto& ops = opc_ui_test::PluginProbe::subscriptions(*run.plugin);
    const opc_core::NodeId level{2, std::string("Storage.T301.Level")};
    const opc_core::NodeId flow{2, std::string("Devices.RTU7.OutletFlow")};
    // Tank gets one item and sampling -1, Outlet two items and sampling 500. The differing counts
    // and intervals let the checks below tell the two apart.
    const auto first = opc_ui::subscriptions::create_subscription(ops.live(), "uasim", "Tank", {level}, 1000, -1);
    const auto second = opc_ui::subscriptions::create_subscription(ops.live(), "uasim", "Outlet", {flow, level}, 1000, 500);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(opc_ui::subscriptions::create_subscription(ops.live(), "nowhere", "Lost", {level}, 1000, -1), std::nullopt)
        << "no live entry, nothing sent";
    const auto* entry = ops.live().entry("uasim");
    // Finds the plug-in's own record of a created subscription, or end() if there is none, so a
    // result is compared with end() before it is read.
    const auto created = [&](opc_engine::SubId sub) {
        return std::find_if(entry->subscriptions.begin(), entry->subscriptions.end(),
                            [&](const opc_ui::live::CreatedSubscription& s) { return s.sub == sub; });
    };
    // Beside the bench's presets, which the session's setup makes.
    ASSERT_NE(created(*first), entry->subscriptions.end());
    ASSERT_NE(created(*second), entry->subscriptions.end());
    EXPECT_EQ(created(*second)->sampling_ms, 500);

    // Needs the engine's record to be Active, with a revised publishing interval and the full
    // number of items. The record is tested for null first because it may not exist in the early
    // frames.
    const auto active = [&](opc_engine::SubId sub, std::size_t items) {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) {
            const auto* record = s.connection(entry->conn)->subs.subscription(sub);
            return record && record->state == shared::RecordState::Active && record->revised_publishing_ms &&
                   record->items.size() == items;
        });
    };
    ASSERT_TRUE(run.frames_until([&] { return active(*first, 1) && active(*second, 2); }))
        << "the bench takes both subscriptions";
    EXPECT_EQ(ops.live().subscription_names.at({"uasim", *first}), "Tank") << "the name the snapshot's rows show";
    EXPECT_EQ(ops.live().subscription_names.at({"uasim", *second}), "Outlet");
    // Handles are copied out inside the read, Tank's one and then Outlet's two. If Tank's is 7,
    // Outlet's must be 8 and 9, so numbering runs on across subscriptions of the connection.
    const auto handles = opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) {
        std::vector<std::uint32_t> out;
        for (const auto sub : {*first, *second})
            for (const auto& item : s.connection(entry->conn)->subs.subscription(sub)->items) out.push_back(item.handle.value);
        return out;
    });
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(handles[1], handles[0] + 1) << "the second subscription's handles continue the first's";
    EXPECT_EQ(handles[2], handles[0] + 2);

    // 1000 ms is what Tank was created with, so no change may become pending. The 2000 ms that
    // follow do leave one pending, and it goes away in a later frame.
    opc_ui::subscriptions::set_publishing_interval(ops.live(), ops.state(), ops.notices(), "uasim", *first, 1000);
    EXPECT_TRUE(ops.state().pending_interval_changes.empty()) << "the interval it has: nothing sent";
    opc_ui::subscriptions::set_publishing_interval(ops.live(), ops.state(), ops.notices(), "uasim", *first, 2000);
    ASSERT_EQ(ops.state().pending_interval_changes.size(), 1u);
    ASSERT_TRUE(run.frames_until([&] { return ops.state().pending_interval_changes.empty(); }));
    const auto told = bench_toasts(run.host.requests);
    // Exactly one toast: the unchanged interval told nothing, and the change to 2000 ms is told as
    // "2 s".
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, "Publishing interval 2 s");
    EXPECT_EQ(told[0].body, "ModifySubscription");
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) {
        return s.connection(entry->conn)->subs.subscription(*first)->publishing_ms == 2000;
    }));

    // Reads the subscription without a null check, so it may be used only while both exist, which
    // means before the deletion below.
    const auto publishing = [&](opc_engine::SubId sub) {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read(
            [&](const shared::State& s) { return s.connection(entry->conn)->subs.subscription(sub)->publishing_enabled; });
    };
    // Setting the flag is the whole request. The frames that follow carry it to the engine, for
    // both subscriptions at once, and setting it back resumes them the same way.
    ops.state().pause.live = false;
    ASSERT_TRUE(run.frames_until([&] { return !publishing(*first) && !publishing(*second); })) << "the pause reaches both";
    ops.state().pause.live = true;
    ASSERT_TRUE(run.frames_until([&] { return publishing(*first) && publishing(*second); })) << "and the resume";

    // The first call takes the subscription off the plug-in's list, so a second finds nothing to
    // delete and returns false.
    EXPECT_TRUE(opc_ui::subscriptions::delete_subscription(ops.live(), "uasim", *second));
    EXPECT_FALSE(opc_ui::subscriptions::delete_subscription(ops.live(), "uasim", *second)) << "listed no more";
    // After this the name is gone, while the id is kept among the deleted subscriptions.
    opc_ui::subscriptions::forget_subscription(ops.live(), "uasim", *second);
    EXPECT_FALSE(ops.live().subscription_names.contains({"uasim", *second}));
    EXPECT_TRUE(ops.live().deleted_subscriptions.contains({"uasim", *second}));
    // The plug-in's own lists change at once, but the engine's record goes later, so its absence
    // is waited for over frames.
    ASSERT_TRUE(run.frames_until([&] {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) {
            return s.connection(entry->conn)->subs.subscription(*second) == nullptr;
        });
    })) << "the engine deletes it";
    run.plugin->shutdown();
}

}  // namespace

// The road a user takes on the bench simulator: connect "uasim", find its preset subscriptions
// under their names, add an item in a subscription of one's own, see the values move over frames, the items' metadata read,
// and the station alarm arrive on the event subscription the session's setup made.
#include "plugin_run.hpp"

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace shared = opc_engine::engine::shared;
using opc_core::NodeId;

// Runs one plug-in against its bench server from connection to alarm, in stages that build on each
// other. Each stage runs frames until the state it needs has appeared, because subscriptions,
// values, metadata and alarms arrive over time. What the window knows is read from the
// connection's entry, and what the engine received is read from the shared state under the ids
// that the entry holds.
NodeId bench_node(const char* id) { return NodeId{2, std::string(id)}; }

TEST(BenchRoad, PresetsValuesMetadataAndAnAlarm) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());

    const auto& entry = *opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim");
    // Waiting for at least two, then asserting exactly two below, lets a surplus subscription fail
    // the count instead of running out the wait.
    ASSERT_TRUE(run.frames_until([&] { return entry.subscriptions.size() >= 2; }));
    std::vector<std::string> names;
    // Names are kept apart from the entry, under the connection key and subscription id together;
    // at throws if a preset has no name.
    for (const auto& sub : entry.subscriptions) names.push_back(opc_ui_test::PluginProbe::live(*run.plugin).subscription_names.at({"uasim", sub.sub}));
    EXPECT_EQ(names, (std::vector<std::string>{"Intake overview", "Fast trend"})) << "the names the rows show";
    ASSERT_EQ(entry.subscriptions.size(), 2u);

    // Items added in a subscription of the user's own.
    const NodeId chlorine = bench_node("Dosing.ChlorineResidual");
    // Queuing only hands the action over. The frames run afterwards carry it out, so the test
    // waits for a third subscription before taking its id.
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::CreateSubscription{250, -1, "uasim", "Dosing", {chlorine}});
    ASSERT_TRUE(run.frames_until([&] { return entry.subscriptions.size() == 3; }));
    const opc_engine::SubId dosing = entry.subscriptions[2].sub;
    const auto item = [&](const NodeId& node) {
        // Gives a copy, so nothing points into the shared state once the read ends. Empty means
        // that the subscription or the item is not there yet, which the wait below treats as not
        // ready.
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) -> std::optional<shared::ItemState> {
            const auto* sub = s.connection(entry.conn)->subs.subscription(dosing);
            if (!sub) return std::nullopt;
            const auto found = std::ranges::find(sub->items, node, &shared::ItemState::node);
            if (found == sub->items.end()) return std::nullopt;
            return *found;
        });
    };

    ASSERT_TRUE(run.frames_until([&] {
        const auto got = item(chlorine);
        return got && got->value.value.has_value();
    })) << "the added item is monitored and reports a value";
    // This copy keeps the old reading while frames run. Only the inner value is compared, so a
    // change elsewhere in the record does not count as movement.
    const auto first = item(chlorine)->value;
    ASSERT_TRUE(run.frames_until([&] { return item(chlorine)->value.value != first.value; }))
        << "the value moves on from frame to frame";

    const NodeId level = bench_node("Storage.T301.Level");
    // Both conditions are needed before going on, since at below throws for a node without
    // metadata.
    ASSERT_TRUE(run.frames_until([&] {
        return entry.setup == opc_ui::live::SetupState::Done && entry.item_meta.contains(level);
    })) << "the metadata round of the presets ends";
    const auto& meta = entry.item_meta.at(level);
    EXPECT_FALSE(meta.engineering_units.empty());
    EXPECT_TRUE(meta.range.has_value());
    EXPECT_FALSE(meta.description.empty());

    ASSERT_TRUE(entry.event_subscription);
    const NodeId station = bench_node("Devices.RTU7.CommLoss");
    ASSERT_TRUE(run.frames_until([&] {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) {
            const auto& all = s.connection(entry.conn)->subs.alarms.conditions;
            return std::ranges::any_of(all, [&](const shared::ConditionState& c) {
                // The same condition could be reported through another subscription; matching the
                // id as well ties the alarm to the one the setup made.
                return c.condition_id == station && c.sub == *entry.event_subscription;
            });
        });
    })) << "the station alarm arrives on the setup's event subscription";
    run.plugin->shutdown();
}

}  // namespace

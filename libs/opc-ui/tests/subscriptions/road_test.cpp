// A subscription's whole road on the bench simulator, through the actions a user's clicks queue:
// the new-subscription form, its creation with two bench nodes whose values arrive, the publishing
// pause and its end, an added item, one read of all items, and the confirmed deletion that drops it
// from the engine and closes its page.
#include "plugin_run.hpp"

#include <opc_ui/proto/tab_key.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

namespace {

namespace shared = opc_engine::engine::shared;
namespace action = opc_ui::action;
using opc_ui::state::ViewKey;
using opc_ui_test::PluginRun;

// Takes the whole request list and leaves it empty, so each call reports just the toasts queued
// since the last one. Requests of other kinds are dropped with them.
std::vector<std::string> road_toast_titles(std::vector<halvex::PluginRequest>& requests) {
    std::vector<std::string> out;
    for (auto& request : std::exchange(requests, {}))
        if (auto* toast = std::get_if<halvex::request::ShowToast>(&request)) out.push_back(toast->title);
    return out;
}

TEST(SubscriptionRoad, CreatePauseAddReadAndDeleteOnTheBench) {
    PluginRun run;
    run.build(run.options());
    // The bench's address has to be known before the connect action is queued, and both arrive
    // over several frames, so each is waited for.
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).bench_url.has_value(); }));
    run.tick();
    opc_ui_test::PluginProbe::queue(*run.plugin, action::Connect{"uasim"});
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        return row && row->is_connected;
    }));
    (void)road_toast_titles(run.host.requests);

    const opc_core::NodeId level{2, std::string("Storage.T301.Level")};
    const opc_core::NodeId flow{2, std::string("Devices.RTU7.OutletFlow")};
    // The two nodes go in with the dialog action. The form is then read back, and its own items
    // feed the creation below, so the later count of two also proves that the form took them.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenNewSubscriptionDialog{std::nullopt, {level, flow}});
    run.tick();
    ASSERT_TRUE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    // A copy, not a reference: the form's name is still needed at the deletion, long after this
    // dialog has gone.
    const auto form = std::get<opc_ui::subscriptions::SubscriptionForm>(*opc_ui_test::PluginProbe::dialog(*run.plugin));
    EXPECT_EQ(form.conn_id, "uasim");
    EXPECT_EQ(form.name, "Subscription 1");
    EXPECT_EQ(form.interval, "500");

    std::vector<opc_core::NodeId> nodes;
    for (const auto& item : form.items) nodes.push_back(item.node);
    // The form holds its interval as the text "500", while the action takes a number, so the test
    // passes that by hand. The connection, the name and the nodes come from the form.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::CreateSubscription{500, -1, form.conn_id, form.name, nodes});
    run.tick();
    // Comparing the whole list also shows that no second toast came with this one. The toast is
    // expected after a single tick, before any value is waited for.
    EXPECT_EQ(road_toast_titles(run.host.requests), std::vector<std::string>{"Subscription 1 created"});
    const auto* entry = opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim");
    // This has to stop the test on failure, because the next line takes the third entry by its
    // index.
    ASSERT_EQ(entry->subscriptions.size(), 3u) << "the bench's two presets and the new one";
    const opc_engine::SubId sub = entry->subscriptions[2].sub;
    const halvex::TabKey page = opc_ui::proto::tab_key(ViewKey::Items{"uasim", sub});

    // Looks the subscription up afresh on each call, inside the engine state's read, and hands the
    // callback null when the connection or the subscription is not there. Callbacks return plain
    // values, so no pointer into the state outlives the read.
    const auto engine_sub = [&](auto&& read) {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) {
            const auto* record = s.connection(entry->conn);
            return read(record ? record->subs.subscription(sub) : nullptr);
        });
    };
    ASSERT_TRUE(run.frames_until([&] {
        return engine_sub([](const shared::SubState* s) {
            // The count is checked as well as the values, because all_of is true for an empty list
            // and would end the wait before the items exist.
            return s && s->items.size() == 2 &&
                   std::all_of(s->items.begin(), s->items.end(), [](const auto& i) { return i.value.value.has_value(); });
        });
    })) << "both bench nodes publish values";
    EXPECT_TRUE(run.plugin->tab_title(page)) << "the page has its tab";

    // A subscription that is gone also reads as not publishing. The wait for the resumed state
    // needs the record to be there with its flag set.
    const auto publishing = [&] { return engine_sub([](const shared::SubState* s) { return s && s->publishing_enabled; }); };
    // The action names no subscription. The waits read the new one's flag, which shows that the
    // toggle reached it.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::TogglePublishing{});
    ASSERT_TRUE(run.frames_until([&] { return !publishing(); })) << "the server stops publishing";
    EXPECT_EQ(road_toast_titles(run.host.requests), std::vector<std::string>{"Publishing paused"});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::TogglePublishing{});
    ASSERT_TRUE(run.frames_until([&] { return publishing(); })) << "and starts again";
    EXPECT_EQ(road_toast_titles(run.host.requests), std::vector<std::string>{"Publishing resumed"});

    const opc_core::NodeId turbidity{2, std::string("Filtration.F201.Turbidity")};
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AddItems{sub, 1, 250, "uasim", {turbidity}});
    // One tick is enough for the toast. The server's answer takes longer, so the item's Active
    // state is waited for separately.
    run.tick();
    EXPECT_EQ(road_toast_titles(run.host.requests), std::vector<std::string>{"1 item added to Subscription 1"});
    ASSERT_TRUE(run.frames_until([&] {
        return engine_sub([](const shared::SubState* s) {
            // The size test comes first and guards the access to the third item.
            return s && s->items.size() == 3 && s->items[2].state == shared::RecordState::Active;
        });
    })) << "the server takes the added item: " << engine_sub([](const shared::SubState* s) {
        // Runs only when the wait has failed: it prints the item count, then state/status for each
        // item, which tells a refused item from one that never arrived.
        std::string out = std::to_string(s ? s->items.size() : 0);
        if (s)
            for (const auto& i : s->items) out += " " + std::to_string(int(i.state)) + "/" + std::to_string(i.status);
        return out;
    });

    opc_ui_test::PluginProbe::queue(*run.plugin, action::ReadSubscriptionItems{sub, "uasim"});
    run.tick();
    // One pending entry covers the read of all three items. It has to be seen before the wait for
    // an empty list, which would otherwise pass without any read having started.
    ASSERT_EQ(opc_ui_test::PluginProbe::subscriptions(*run.plugin).state().pending_reads.size(), 1u);
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::subscriptions(*run.plugin).state().pending_reads.empty(); }));
    // One more tick after the read has ended, before its toast is looked for.
    run.tick();
    const auto told = road_toast_titles(run.host.requests);
    ASSERT_EQ(told.size(), 1u);
    // Only the beginning is compared, as the text goes on with a duration that differs from run to
    // run.
    EXPECT_TRUE(told[0].starts_with("Read 3 values in ")) << told[0];

    // Asking deletes nothing yet: it opens a confirmation that carries the action to run. The test
    // queues that very action, as its button would, so a wrong action in the dialog would show up
    // here.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AskDeleteSubscription{sub, "uasim"});
    run.tick();
    const auto confirm = std::get<opc_ui::dialogs::Confirmation>(*opc_ui_test::PluginProbe::dialog(*run.plugin));
    EXPECT_EQ(confirm.button, "Delete subscription");
    opc_ui_test::PluginProbe::queue(*run.plugin, confirm.on_confirm);
    run.tick();
    EXPECT_EQ(road_toast_titles(run.host.requests),
              std::vector<std::string>{form.name + " deleted"});
    // The toast is already there after one tick, while the engine's record goes later, so its
    // absence is waited for before the page is checked.
    ASSERT_TRUE(run.frames_until([&] { return engine_sub([](const shared::SubState* s) { return s == nullptr; }); }))
        << "the engine drops it";
    EXPECT_FALSE(run.plugin->tab_title(page)) << "its page closes";
    run.plugin->shutdown();
}

}  // namespace

// The Publishing tab on the real plug-in against the bench simulator: a subscription of two bench
// signals publishes, and the tab shows its figures, the grid of its items and the marks of its
// messages and of the session's PublishRequests in the timeline.
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/items/workspace.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/subscriptions/publishing/pane.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace publishing_views = opc_ui::subscriptions::publishing;
using opc_core::NodeId;
using namespace std::chrono_literals;

// Runs the real plug-in against a simulated server until the Publishing tab has something to show.
// Each frame ticks the plug-in, draws the items page from the state the tick left, and then hands
// the page's actions back to the plug-in. The model is read from the same live state as the page,
// so drawn text and model can be compared. The test first waits for the connection and the new
// subscription, then points the key at it, and only then draws frames. It waits on conditions, not
// for fixed times.
struct PublishingRoad {
    opc_ui_test::PluginRun run;
    // The subscription part stays empty until the test knows the new one's id. Both the page and
    // model() look up by this key.
    opc_ui::state::ViewKey::Items key{"uasim", {}};

    PublishingRoad() { run.build(run.options()); }
    opc_ui::plugin::OpcPlugin& plugin() { return *run.plugin; }
    // One frame of the plug-in, then the page drawn from its state, as the page's caller does.
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            // The tick comes first, so that the page shows what arrived in this frame and not in
            // the one before.
            plugin().tick(run.host.ctx, ui.ctx());
            std::vector<opc_ui::action::UiAction> queue;
            auto& subs = opc_ui_test::PluginProbe::subscriptions(plugin());
            opc_ui::items::ItemsPageContext page{&opc_ui_test::PluginProbe::snapshot(plugin()), &queue, &opc_ui_test::PluginProbe::operations(plugin()),
                                                        &opc_ui_test::PluginProbe::live(plugin()).watch_links, opc_ui_test::PluginProbe::pages(plugin()).notation,
                                                        subs.state().pause.live};
            page.live = &opc_ui_test::PluginProbe::live(plugin());
            opc_ui::items::show(ui, page, key, subs.items());
            // The actions are queued only after show() has returned, so the plug-in takes none of
            // them while the page is still reading its state.
            for (auto& action : queue) opc_ui_test::PluginProbe::queue(plugin(), std::move(action));
        };
    }
    void frame() { run.harness.frame(body()); }
    bool frames_until(const std::function<bool()>& done) {
        // Passes its own frame(), so that the page is drawn between two checks of the condition.
        return opc_ui_test::frames_until(plugin(), [this] { frame(); }, done);
    }
    std::string grid_text() {
        std::string out;
        for (const auto& line : run.harness.text_lines_in(run.harness.rect(publishing_views::grid_area_id))) out += line + "\n";
        return out;
    }
    std::optional<publishing_views::PublishingModel> model() {
        const auto* conn = opc_ui_test::PluginProbe::snapshot(plugin()).connection("uasim");
        // Empty both when the snapshot does not know the connection and when the subscription has
        // no model yet, so callers have to test it.
        return conn ? publishing_views::pane_model(opc_ui_test::PluginProbe::live(plugin()), *conn, key.subscription) : std::nullopt;
    }
};

TEST(PublishingRoad, ASubscriptionOnTheBenchShowsItsRowsAndLaneMarks) {
    PublishingRoad road;
    ASSERT_TRUE(road.run.bench_connected());
    // A reference into the live state, not a copy, so the waits below see subscriptions as they
    // are added.
    const auto& entry = *opc_ui_test::PluginProbe::live(road.plugin()).entry("uasim");
    ASSERT_TRUE(road.run.frames_until([&] { return entry.subscriptions.size() >= 2; }));
    // Taken once the first subscriptions are there; the next wait looks for exactly one more than
    // this.
    const std::size_t presets = entry.subscriptions.size();
    const NodeId chlorine{2, std::string("Dosing.ChlorineResidual")};
    const NodeId level{2, std::string("Storage.T301.Level")};
    opc_ui_test::PluginProbe::queue(road.plugin(), opc_ui::action::CreateSubscription{250, -1, "uasim", "Dosing", {chlorine, level}});
    ASSERT_TRUE(road.run.frames_until([&] { return entry.subscriptions.size() == presets + 1; }));
    // The list has just grown by one, and the new subscription stands at its end. The key must be
    // set before the next line, which makes the view for that key.
    road.key.subscription = entry.subscriptions.back().sub;
    opc_ui_test::PluginProbe::subscriptions(road.plugin()).items().views[road.key].pane = opc_ui::items::ItemsPane::Publishing;

    // The server answers, messages arrive and the session's requests go out.
    ASSERT_TRUE(road.frames_until([&] {
        const auto m = road.model();
        // Each part checked further down is waited for here: the revised figures, both item rows
        // and at least one PublishRequest.
        if (!m || m->revised_known != 1 || m->rows.size() != 2 || m->sends.empty()) return false;
        const auto lane = std::ranges::find(m->lanes, road.key.subscription, &publishing_views::TimelineLane::sub);
        return lane != m->lanes.end() && lane->events.size() >= 2 && m->last_message_known == 1;
    }));
    // One more frame, so that the drawn text is not older than the state the condition accepted.
    road.frame();
    const auto* conn = opc_ui_test::PluginProbe::snapshot(road.plugin()).connection("uasim");
    ASSERT_NE(conn, nullptr);
    const auto* sub = opc_ui::live::subscription(*conn, road.key.subscription);
    ASSERT_NE(sub, nullptr);
    const std::string grid = road.grid_text();
    for (const auto& item : sub->items) EXPECT_NE(grid.find(opc_ui_test::squeezed(item->name)), std::string::npos) << grid;
    EXPECT_NE(grid.find("StatusValue"), std::string::npos) << grid;

    const auto m = road.model();
    ASSERT_TRUE(m);
    const auto marks = publishing_views::timeline_marks(*m, 1200).events;
    // Lane 0 belongs to the session's PublishRequests, so the subscription at index 0 of the model
    // is drawn in lane 1.
    const std::size_t own_lane = 1 + static_cast<std::size_t>(
        std::ranges::find(m->lanes, road.key.subscription, &publishing_views::TimelineLane::sub) - m->lanes.begin());
    EXPECT_TRUE(std::ranges::any_of(marks, [](const auto& e) { return e.lane == 0; })) << "PublishRequests";
    EXPECT_TRUE(std::ranges::any_of(marks, [&](const auto& e) { return e.lane == own_lane; })) << "this subscription's messages";
    EXPECT_EQ(m->lanes.size(), m->session_subscriptions) << "one lane per subscription of the session";
    // The rectangle is far larger than a screen, so a text counts wherever it stands on the page.
    for (const char* text : {"Publish timeline", "Dosing", "Outstanding Publish", "CreateSubscription"})
        EXPECT_TRUE(std::ranges::any_of(road.run.harness.text_lines_in({{0, 0}, {100000, 100000}}), [&](const std::string& line) {
            return opc_ui_test::squeezed(line).find(opc_ui_test::squeezed(text)) != std::string::npos;
        })) << text;
    // Messages with values must have come in, not only keep-alives, which would leave the rate at
    // 0.
    EXPECT_NE(m->notifications_per_s, 0.0);
    // Shuts the plug-in down while the members of run still exist.
    road.plugin().shutdown();
}

}  // namespace

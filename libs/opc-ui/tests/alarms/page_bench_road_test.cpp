// The alarms view on the bench simulator through the real plug-in: connect "uasim", open its
// alarms view, press ConditionRefresh and let the frames send it; the station's retained alarm
// is listed with its orange pill and inspected beside the grid; its Acknowledge button queues the
// acknowledge request, and once the plug-in has carried it out the server reports the condition
// acknowledged and the inspector offers Confirm.
#include "plugin_run.hpp"
#include "screen_lines.hpp"
#include "toast_texts.hpp"

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/alarms/page.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using opc_ui::action::AlarmAction;

struct BenchAlarms {
    opc_ui_test::PluginRun run;
    std::vector<opc_ui::action::UiAction> actions;

    const opc_ui::live::AlarmsSnapshot* alarms() const {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        return row && row->alarms ? row->alarms.get() : nullptr;
    }
    const std::function<void(tessel_ui::Ui&)> body = [this](tessel_ui::Ui& ui) {
        opc_ui::alarms::show(ui, opc_ui_test::PluginProbe::snapshot(*run.plugin), actions, "uasim");
    };
    void draw() {
        run.harness.frame(body);
        run.harness.frame(body);
    }
    // Frames of the plug-in, each followed by one of the view, until `done` (30 s at most).
    bool frames_until(const std::function<bool()>& done) {
        return run.frames_until([&] {
            run.harness.frame(body);
            return done();
        });
    }
    std::string screen() const { return opc_ui_test::screen_text(run.harness); }
    bool reads(std::string_view text) const { return screen().find(text) != std::string::npos; }
    // Hands what the view queued to the plug-in, as the page that hosts the view does.
    void hand_over() {
        for (auto& a : actions) opc_ui_test::PluginProbe::queue(*run.plugin, std::move(a));
        actions.clear();
    }
};

const opc_ui::live::ConditionRow* station_condition(const opc_ui::live::AlarmsSnapshot* alarms) {
    if (!alarms) return nullptr;
    const auto found = std::ranges::find(alarms->conditions, "Remote RTU-7", &opc_ui::live::ConditionRow::source_name);
    return found == alarms->conditions.end() ? nullptr : &*found;
}

TEST(AlarmsViewBenchRoad, RefreshListInspectAndAcknowledgeTheStationAlarm) {
    BenchAlarms b;
    b.run.build(b.run.options());
    ASSERT_TRUE(b.run.bench_connected());
    ASSERT_TRUE(b.frames_until([&] {
        const auto* a = b.alarms();
        return a && a->subscription && a->subscription->state == 1;
    })) << "the session's setup made the event subscription";

    b.draw();
    b.run.harness.click(b.run.harness.rect("ConditionRefresh").centre(), b.body);
    ASSERT_EQ(b.actions.size(), 1u);
    const auto* refresh = std::get_if<AlarmAction>(&b.actions.front());
    ASSERT_TRUE(refresh && std::holds_alternative<AlarmAction::Refresh>(refresh->step)) << "the press queued ConditionRefresh";
    b.run.host.requests.clear();
    b.hand_over();
    // The engine also refreshes a new event subscription by itself: the press's own call is the
    // one whose answer comes back as a toast.
    const auto refresh_answered = [&] {
        const auto toasts = opc_ui_test::toast_texts(b.run.host.requests);
        return std::ranges::find(toasts, "ConditionRefresh: RefreshStart, the retained conditions, RefreshEnd") !=
               toasts.end();
    };
    ASSERT_TRUE(b.frames_until([&] {
        return refresh_answered() && b.alarms()->subscription->refresh == 3 && station_condition(b.alarms());
    })) << "the refresh ran and reported the retained station alarm";

    b.draw();
    EXPECT_TRUE(b.reads("ConditionRefreshdone·")) << b.screen();
    EXPECT_TRUE(b.reads("600RemoteRTU-7RemoteRTU-7communicationlost(radio)Active")) << b.screen();
    const auto& c = b.run.harness.ctx().colours();
    EXPECT_TRUE(tessel_ui::testing::painted_in(b.run.harness, c.series_2, {{0, 0}, {70, 800}})) << "600 is in the orange band";
    const opc_ui::live::ConditionRow row = *station_condition(b.alarms());
    // A click on the station's row: below the toolbar, the count strip and the grid's header.
    const auto index = std::ranges::find(b.alarms()->conditions, row.condition_id, &opc_ui::live::ConditionRow::condition_id) -
                       b.alarms()->conditions.begin();
    b.run.harness.click({300, 38 + 32 + 30 + 24 * float(index) + 12}, b.body);
    b.draw();
    EXPECT_TRUE(b.reads("ConditionIdns=2;s=Devices.RTU7.CommLoss")) << b.screen();
    ASSERT_TRUE(b.run.harness.item("ack-note")) << "the station waits for an acknowledge";

    const tessel_ui::Rect note = b.run.harness.rect("ack-note");
    b.run.harness.click({note.max.x + 8 + 12, note.centre().y}, b.body);
    ASSERT_EQ(b.actions.size(), 1u);
    const auto* ack = std::get_if<AlarmAction>(&b.actions.front());
    const auto* request = ack ? std::get_if<AlarmAction::Request>(&ack->step) : nullptr;
    ASSERT_TRUE(request) << "the press queued the acknowledge request";
    EXPECT_EQ(request->request.conn, "uasim");
    EXPECT_EQ(request->request.condition, row.condition_id);
    EXPECT_EQ(request->request.event_id, row.event_id);
    EXPECT_EQ(request->request.method, opc_ui::action::AlarmRequest::Method::Acknowledge);

    b.hand_over();
    ASSERT_TRUE(b.frames_until([&] {
        const auto* now = station_condition(b.alarms());
        return now && now->acked == opc_ui::live::TriState::True;
    })) << "the bench acknowledged the condition";
    b.draw();
    EXPECT_TRUE(b.reads("Confirmi=9113")) << b.screen();
    b.run.plugin->shutdown();
}

}  // namespace

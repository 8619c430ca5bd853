// The Chart tab on the real plug-in against the bench simulator: the "Fast trend" subscription's
// page, opened on its chart as the shell's active tab, charts its first item once samples arrive,
// and the statistics table shows that item's figures over the window.
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/items/workspace.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/views/chart/series_figures.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Holds the running plug-in together with the page's key and tab. The key starts without a
// subscription, since its id is known only once the bench has reported it; the test fills it in
// before the first `frame()`.
struct ChartRoad {
    opc_ui_test::PluginRun run;
    opc_ui::state::ViewKey::Items key{"uasim", {}};
    halvex::TabKey tab;

    ChartRoad() { run.build(run.options()); }
    opc_ui::plugin::OpcPlugin& plugin() { return *run.plugin; }
    // One frame of the plug-in with the page as the active tab, then the page drawn from its state.
    void frame() {
        // The plug-in ticks first, so the page is drawn from the state that tick left. Actions the
        // page asks for are collected while it draws and handed over only afterwards, so the
        // plug-in's state is not changed by them in the middle of drawing.
        run.harness.frame([this](tessel_ui::Ui& ui) {
            plugin().tick(run.host.ctx, ui.ctx());
            std::vector<opc_ui::action::UiAction> queue;
            auto& subs = opc_ui_test::PluginProbe::subscriptions(plugin());
            const opc_ui::items::ItemsPageContext page{&opc_ui_test::PluginProbe::snapshot(plugin()), &queue, &opc_ui_test::PluginProbe::operations(plugin()),
                                                              &opc_ui_test::PluginProbe::live(plugin()).watch_links, opc_ui_test::PluginProbe::pages(plugin()).notation,
                                                              subs.state().pause.live};
            opc_ui::items::show(ui, page, key, subs.items());
            for (auto& action : queue) opc_ui_test::PluginProbe::queue(plugin(), std::move(action));
        });
    }
    // Goes through this struct's `frame()`, so the page is drawn while waiting. Waiting on `run`
    // alone would not draw it, and the chart would not ask for its histories.
    bool frames_until(const std::function<bool()>& done) {
        return opc_ui_test::frames_until(plugin(), [this] { frame(); }, done);
    }
    // Looked up by the current key at each call, so it is the page's chart only after
    // `key.subscription` has been set.
    opc_ui::views::chart::ChartState& chart() { return opc_ui_test::PluginProbe::subscriptions(plugin()).items().views[key].chart; }
    // Null while the snapshot has no such connection.
    const opc_ui::items::SubscriptionRow* sub() {
        const auto* conn = opc_ui_test::PluginProbe::snapshot(plugin()).connection("uasim");
        return conn ? opc_ui::live::subscription(*conn, key.subscription) : nullptr;
    }
};

TEST(ChartBenchRoad, TheFastTrendChartsItsFirstItemWithItsFigures) {
    ChartRoad road;
    ASSERT_TRUE(road.run.bench_connected());
    // Dereferenced without a check, which relies on the assertion above that the bench is
    // connected.
    const auto& entry = *opc_ui_test::PluginProbe::live(road.plugin()).entry("uasim");
    ASSERT_TRUE(road.run.frames_until([&] { return entry.subscriptions.size() >= 2; }));
    // The id is assigned at run time, so the subscription is found by its name. Names are kept
    // apart from the entries, keyed by connection and id, and `at` throws if one is not there.
    const auto fast = std::ranges::find_if(entry.subscriptions, [&](const auto& s) {
        return opc_ui_test::PluginProbe::live(road.plugin()).subscription_names.at({"uasim", s.sub}) == "Fast trend";
    });
    ASSERT_NE(fast, entry.subscriptions.end());
    road.key.subscription = fast->sub;
    // The tab key is derived from the view key, so the subscription has to be in place first. The
    // context keeps a pointer to `road.tab`, which must outlive the frames drawn with it.
    road.tab = opc_ui::proto::tab_key(opc_ui::state::ViewKey{road.key});
    road.tab.hint = "chart";
    road.run.host.ctx.active_tab = &road.tab;

    // The page asks for the items' histories by showing its chart; a few notifications fill them.
    ASSERT_TRUE(road.frames_until([&] {
        // Five points are enough to go on with: the window need not be full, only the first series
        // started.
        const auto& figures = road.chart().figures.series;
        return !figures.empty() && figures[0].points.size() >= 5;
    })) << "the first item's samples reach the chart";

    const auto& items = road.sub()->items;
    ASSERT_FALSE(items.empty());
    const opc_ui::items::ItemRow& first = *items.front();
    EXPECT_EQ(first.name, "MotorCurrent");
    ASSERT_TRUE(road.chart().chosen);
    ASSERT_FALSE(road.chart().chosen->empty());
    EXPECT_EQ(road.chart().chosen->front(), first.handle) << "by default the first item with a number";

    const auto& figures = road.chart().figures.series[0];
    // The figures and the row must hold the same history, or the comparison of the newest point
    // below would be between two different moments.
    EXPECT_EQ(figures.samples, first.history) << "drawn from the samples the snapshot holds";
    EXPECT_EQ(figures.points.back(), static_cast<float>(first.history.back().value)) << "the newest point is the last sample";
    const auto& stats = figures.stats;
    ASSERT_TRUE(std::isfinite(stats.min) && std::isfinite(stats.avg) && std::isfinite(stats.max));
    EXPECT_LE(stats.min, stats.avg);
    EXPECT_LE(stats.avg, stats.max);
    // Strictly less, so a value that stood still, with minimum and maximum equal, fails here.
    EXPECT_LT(stats.min, stats.max) << "the fast trend moves within two minutes";

    const std::vector<std::string> lines = road.run.harness.text_lines_in(road.run.harness.rect("chart-stats"));
    // The first line is the table's heading, so the first item's row is `lines[1]`.
    ASSERT_GE(lines.size(), 2u);
    const std::string row = opc_ui_test::squeezed(lines[1]);
    EXPECT_TRUE(row.starts_with("MotorCurrent")) << row;
    // Each figure is formatted by `stats_text` with the item's own decimals and looked for
    // anywhere in the row, so the order of the columns is not checked.
    for (const double figure : {stats.min, stats.avg, stats.max})
        EXPECT_NE(row.find(opc_ui::views::chart::stats_text(figure, first.decimals)), std::string::npos) << row;
    road.plugin().shutdown();
}

}  // namespace

// The items grid over a subscription on the bench simulator, as the Items tab draws it: the rows
// show the live state's names, values and NodeIds, and a value the simulator changes lights its
// cell in the next frame.
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/items/grid.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

namespace live = opc_ui::live;

TEST(ItemsGridRoad, BenchValuesShowAndAChangeLightsItsCell) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    const opc_core::NodeId level{2, std::string("Storage.T301.Level")};
    const opc_core::NodeId flow{2, std::string("Devices.RTU7.OutletFlow")};
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::CreateSubscription{250, -1, "uasim", "Tanks", {level, flow}});
    const auto tanks = [&] { return run.subscription_named("uasim", "Tanks"); };
    ASSERT_TRUE(run.frames_until([&] {
        const auto* sub = tanks();
        return sub && sub->items.size() == 2 &&
               std::all_of(sub->items.begin(), sub->items.end(), [](const auto& i) { return !i->value.is_null(); });
    })) << "both items show their first value";

    // The Items tab's frame: the highlight on the harness's input clock, then the grid.
    opc_ui::items::ItemsView view;
    std::vector<float> lit;
    const std::vector<std::size_t> rows{0, 1};
    const auto draw = [&] {
        const live::ConnSnapshot& conn = *opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        run.harness.frame([&](tessel_ui::Ui& ui) {
            const auto& items = tanks()->items;
            lit = opc_ui::items::change_highlights(view, items, ui.ctx().time()).intensities;
            opc_ui::items::grid(ui, rows, items, std::nullopt, conn, opc_ui::proto::Notation::Index, lit);
        });
    };
    draw();
    const auto& first = *tanks()->items[0];
    const std::string row0 = opc_ui_test::squeezed(run.harness.text_in(tessel_ui::Rect({0, 30}, {1280, 54})));
    EXPECT_NE(row0.find(opc_ui_test::squeezed(first.name)), std::string::npos) << row0;
    EXPECT_NE(row0.find(opc_ui_test::squeezed(first.value_text)), std::string::npos) << row0;
    EXPECT_NE(row0.find("Good"), std::string::npos) << row0;
    EXPECT_NE(row0.find("ns=2;s=Storage.T301.Level"), std::string::npos) << row0;
    EXPECT_EQ(lit, (std::vector<float>{0, 0})) << "values seen for the first time are no change";

    // Wait for the simulator to move a value, then draw: its cell is lit at full strength.
    const auto value_of = [&](std::size_t i) { return tanks()->items[i]->value; };
    const opc_core::Value level_before = value_of(0), flow_before = value_of(1);
    ASSERT_TRUE(run.frames_until([&] { return value_of(0) != level_before || value_of(1) != flow_before; }));
    draw();
    const std::size_t changed = value_of(0) != level_before ? 0 : 1;
    EXPECT_EQ(lit[changed], 1.0f);
    const auto& c = run.harness.ctx().colours();
    const float top = 30 + 24 * float(changed);
    EXPECT_TRUE(tessel_ui::testing::painted_in(run.harness, c.accent.multiply(0.16f), tessel_ui::Rect({340, top}, {406, top + 24})));
}

}  // namespace

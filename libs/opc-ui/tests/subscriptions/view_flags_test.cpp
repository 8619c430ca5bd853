// The snapshot's two page flags follow the active page: the charted subscription and the shown
// simulator page, each change moving the revision once and asking for a frame.
#include <opc_ui/subscriptions/frame_step.hpp>

#include <gtest/gtest.h>

namespace {

using opc_engine::SubId;
using opc_ui::state::ViewKey;
using opc_ui::items::ItemsPane;

struct FlagCase {
    std::optional<ViewKey> active;
    std::optional<ItemsPane> pane;          // the page's own choice
    std::optional<ItemsPane> default_pane;  // for a page that never chose one
    std::set<SubId> charted;
    bool simulator = false;
};

TEST(SubsViewFlags, TheActivePageDecidesChartAndSimulator) {
    const ViewKey::Items five{"p1", SubId{5}};
    const std::vector<FlagCase> cases{
        {std::nullopt, std::nullopt, std::nullopt, {}, false},
        {ViewKey(five), ItemsPane::Chart, std::nullopt, {SubId{5}}, false},
        {ViewKey(five), ItemsPane::Items, ItemsPane::Chart, {}, false},
        {ViewKey(five), std::nullopt, ItemsPane::Chart, {SubId{5}}, false},
        {ViewKey(five), std::nullopt, std::nullopt, {}, false},
        {ViewKey(ViewKey::Simulator{"uasim"}), std::nullopt, std::nullopt, {}, true},
        {ViewKey(ViewKey::Trace{"p1"}), ItemsPane::Chart, std::nullopt, {}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        opc_ui::live::LiveLink live;
        int wakes = 0;
        live.wake = [&] { ++wakes; };
        live.charted_subscriptions = {SubId{9}};  // from an earlier page
        opc_ui::state::ViewsState views;
        views.views.push_back(ViewKey(ViewKey::Decoder{}));
        if (c.active) views.views.push_back(*c.active);
        views.active_view = c.active ? 1 : views.views.size();
        opc_ui::items::ItemsViews items;
        items.default_pane = c.default_pane;
        if (c.pane) items.views[five].pane = c.pane;
        EXPECT_TRUE(opc_ui::subscriptions::follow_active_view(live, views, items)) << i;
        EXPECT_EQ(live.charted_subscriptions, c.charted) << i;
        EXPECT_EQ(live.simulator_shown, c.simulator) << i;
        EXPECT_EQ(live.ui_revision, 1u) << i;
        EXPECT_EQ(wakes, 1) << i;
        EXPECT_FALSE(opc_ui::subscriptions::follow_active_view(live, views, items)) << "nothing moved: " << i;
        EXPECT_EQ(live.ui_revision, 1u) << i;
    }
}

}  // namespace

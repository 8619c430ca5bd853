#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/state/views.hpp>

#include "test_printing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_engine::SubId;
using opc_ui::state::ViewKey;
using opc_ui::state::open_view;
using opc_ui::state::update_view_list;
using opc_ui::state::ViewsState;
using Keys = std::vector<ViewKey>;

ViewKey items_key(std::string connection, std::uint32_t sub) { return ViewKey::Items{std::move(connection), SubId{sub}}; }

struct OpenCase {
    const char* name;
    Keys open_before;    // opened first, in order
    ViewKey opened;      // then this one
    Keys views;          // the list afterwards
    std::size_t active;  // the selected index afterwards
};

const OpenCase open_cases[] = {
    {"first_view", {}, ViewKey::Server{"a"}, {ViewKey::Server{"a"}}, 0},
    {"other_subscription_is_another_view", {items_key("a", 4)}, items_key("a", 3), {items_key("a", 4), items_key("a", 3)}, 1},
    {"same_node_written_twice", {ViewKey::Node{"a", "i=2258"}}, ViewKey::Node{"a", "i=02258"},
     {ViewKey::Node{"a", "i=2258"}, ViewKey::Node{"a", "i=02258"}}, 1},
    {"reopening_the_first_selects_it", {ViewKey::Trace{"a"}, ViewKey::Server{"a"}}, ViewKey::Trace{"a"},
     {ViewKey::Trace{"a"}, ViewKey::Server{"a"}}, 0},
    {"reopening_keeps_the_order", {ViewKey::Trace{"a"}, ViewKey::Server{"a"}, ViewKey::Alarms{"a"}},
     ViewKey::Server{"a"}, {ViewKey::Trace{"a"}, ViewKey::Server{"a"}, ViewKey::Alarms{"a"}}, 1},
    {"certificates_twice", {ViewKey::Certificates{}}, ViewKey::Certificates{}, {ViewKey::Certificates{}}, 0},
};

// A scope of its own: other sources of the program declare the action of the same name.
namespace view_list_open {

class OpenView : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenView, SelectsOrAppends) {
    const auto& c = GetParam();
    ViewsState state;
    for (const auto& key : c.open_before) open_view(state, key);
    open_view(state, c.opened);
    EXPECT_EQ(state.views, c.views);
    EXPECT_EQ(state.active_view, c.active);
    ASSERT_NE(opc_ui::state::active_key(state), nullptr);
    EXPECT_EQ(*opc_ui::state::active_key(state), c.opened);
    // Every opening is asked of the shell and told to the upkeep, also of an open view.
    Keys asked = c.open_before;
    asked.push_back(c.opened);
    EXPECT_EQ(state.tab_requests, asked);
    EXPECT_EQ(state.opened_views, asked);
}

INSTANTIATE_TEST_SUITE_P(Keys, OpenView, testing::ValuesIn(open_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace view_list_open

TEST(ActiveKey, NoneWhenTheActiveTabIsNotOurs) {
    ViewsState state;
    EXPECT_EQ(opc_ui::state::active_key(state), nullptr);
    open_view(state, ViewKey::Server{"a"});
    state.active_view = 1;
    EXPECT_EQ(opc_ui::state::active_key(state), nullptr);
}

struct UpkeepCase {
    const char* name;
    Keys views;   // the list before the frame
    Keys tabs;    // the tabs the shell asked about
    Keys opened;  // opened since the last upkeep
    std::optional<ViewKey> active;
    Keys expected;
    std::size_t active_index;
};

const UpkeepCase upkeep_cases[] = {
    {"equal_neighbours_once", {}, {items_key("a", 1), items_key("a", 1), ViewKey::Trace{"a"}}, {}, ViewKey::Trace{"a"},
     {items_key("a", 1), ViewKey::Trace{"a"}}, 1},
    {"only_neighbours_fold", {}, {ViewKey::Trace{"a"}, ViewKey::Server{"a"}, ViewKey::Trace{"a"}}, {}, std::nullopt,
     {ViewKey::Trace{"a"}, ViewKey::Server{"a"}, ViewKey::Trace{"a"}}, 3},
    {"closed_tab_is_dropped", {ViewKey::Trace{"a"}, ViewKey::Server{"a"}}, {ViewKey::Server{"a"}}, {},
     ViewKey::Server{"a"}, {ViewKey::Server{"a"}}, 0},
    {"opened_before_its_tab_exists", {}, {ViewKey::Trace{"a"}}, {ViewKey::Server{"a"}}, ViewKey::Server{"a"},
     {ViewKey::Trace{"a"}, ViewKey::Server{"a"}}, 1},
    {"opened_and_already_a_tab", {}, {ViewKey::Trace{"a"}}, {ViewKey::Trace{"a"}, ViewKey::Trace{"a"}},
     ViewKey::Trace{"a"}, {ViewKey::Trace{"a"}}, 0},
    {"closed_but_opened_again", {ViewKey::Trace{"a"}}, {}, {ViewKey::Trace{"a"}}, std::nullopt,
     {ViewKey::Trace{"a"}}, 1},
    {"active_tab_of_another_protocol", {}, {ViewKey::Trace{"a"}, ViewKey::Server{"a"}}, {}, std::nullopt,
     {ViewKey::Trace{"a"}, ViewKey::Server{"a"}}, 2},
    {"active_not_yet_listed_is_appended", {}, {ViewKey::Trace{"a"}}, {}, ViewKey::Certificates{},
     {ViewKey::Trace{"a"}, ViewKey::Certificates{}}, 1},
    {"nothing_open", {ViewKey::Trace{"a"}}, {}, {}, std::nullopt, {}, 0},
};

class ViewListUpkeep : public testing::TestWithParam<UpkeepCase> {};

TEST_P(ViewListUpkeep, FollowsTheTabs) {
    const auto& c = GetParam();
    ViewsState state;
    state.views = c.views;
    state.active_view = 0;
    for (const auto& key : c.tabs) opc_ui::state::note_tab_view(state, key);
    state.opened_views = c.opened;
    state.tab_requests = {ViewKey::Decoder{}};
    update_view_list(state, c.active);
    EXPECT_EQ(state.views, c.expected);
    EXPECT_EQ(state.active_view, c.active_index);
    EXPECT_TRUE(state.tab_views.empty());
    EXPECT_TRUE(state.opened_views.empty());
    EXPECT_EQ(state.tab_requests, Keys{ViewKey::Decoder{}}) << "the shell's requests are not the upkeep's";
}

INSTANTIATE_TEST_SUITE_P(Frames, ViewListUpkeep, testing::ValuesIn(upkeep_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two frames as the shell runs them: an action opens a page, the next frame's upkeep keeps it
// although the shell has not asked about its tab yet, and the frame after drops it once the tab is
// closed.
TEST(ViewListUpkeep, PageOpenedThenClosedOverFrames) {
    ViewsState state;
    opc_ui::state::note_tab_view(state, ViewKey::Trace{"a"});
    update_view_list(state, ViewKey::Trace{"a"});
    open_view(state, ViewKey::Server{"a"});
    opc_ui::state::note_tab_view(state, ViewKey::Trace{"a"});
    update_view_list(state, ViewKey::Server{"a"});
    EXPECT_EQ(state.views, (Keys{ViewKey::Trace{"a"}, ViewKey::Server{"a"}}));
    EXPECT_EQ(state.active_view, 1u);

    opc_ui::state::note_tab_view(state, ViewKey::Trace{"a"});
    update_view_list(state, ViewKey::Trace{"a"});
    EXPECT_EQ(state.views, Keys{ViewKey::Trace{"a"}});
    EXPECT_EQ(state.active_view, 0u);
}

// The active tab of another protocol may carry one of our kind texts ("sim" is also a Modbus
// page); read through parse_own_tab_key it is not taken for one of our pages.
TEST(ViewListUpkeep, ActiveTabOfAnotherProtocolWithOurKind) {
    const auto listed = [](std::string_view connection) { return connection == "uasim"; };
    ViewsState state;
    opc_ui::state::note_tab_view(state, ViewKey::Simulator{"uasim"});
    const auto modbus_sim = halvex::TabKey::with_target("sim", "mb-bench");
    update_view_list(state, opc_ui::proto::parse_own_tab_key(modbus_sim, listed));
    EXPECT_EQ(state.views, Keys{ViewKey::Simulator{"uasim"}});
    EXPECT_EQ(state.active_view, 1u);
}

}  // namespace

/*
 * Checks the state kept for each Items page between frames, found by connection and subscription:
 * the chosen pane and the read answers. A tab key's hint is turned into a pane and applied once
 * per text; applied_panes remembers the last text, so a pane the user picks later stands until the
 * hint changes. Read answers go into the read_over entries of the same views, which are made where
 * a page has none. Looking up a state through items_view_state also creates it, so the checks use
 * find and at instead.
 */
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/proto/tab_key.hpp>

#include "test_printing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_engine::ItemHandle;
using opc_engine::SubId;
using opc_ui::state::ViewKey;
using opc_ui::items::ItemsPane;
using opc_ui::items::ItemsViews;

// Builds the key of an Items tab and sets its hint; none stands for a tab that names no pane.
halvex::TabKey items_tab(std::string connection, std::uint32_t sub, std::optional<std::string> pane) {
    auto tab = opc_ui::proto::tab_key(ViewKey::Items{std::move(connection), SubId{sub}});
    tab.hint = std::move(pane);
    return tab;
}

// The whole text must match, case included. Unlike the filter's text it is not trimmed, so "chart
// " is no pane.
TEST(ItemsPane, ExactTexts) {
    struct Case {
        const char* text;
        std::optional<ItemsPane> pane;
    };
    const Case cases[] = {
        {"items", ItemsPane::Items}, {"chart", ItemsPane::Chart}, {"publishing", ItemsPane::Publishing},
        {"trace", ItemsPane::Trace}, {"Chart", std::nullopt},     {"", std::nullopt},
        {"chart ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(opc_ui::items::items_pane(c.text), c.pane) << c.text;
}

// One frame of a page: the tab key is applied first, then the user may switch panes.
struct PaneStep {
    halvex::TabKey tab;
    std::optional<ItemsPane> user_choice;  // set inside the page after the tab was applied
};

struct PaneCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::vector<PaneStep> steps;
    std::optional<ItemsPane> pane;                // of Items(a, 1) at the end; none: no state
    // Kept apart from the pane because an unknown text such as "graph" is remembered although it
    // sets none.
    std::optional<std::string> applied;           // the remembered text of Items(a, 1)
};

const PaneCase pane_cases[] = {
    {"chart_from_the_tab", {{items_tab("a", 1, "chart"), std::nullopt}}, ItemsPane::Chart, "chart"},
    // The user switches to the items pane; the same tab key does not switch it back.
    {"user_choice_survives_the_same_text",
     {{items_tab("a", 1, "chart"), ItemsPane::Items}, {items_tab("a", 1, "chart"), std::nullopt}},
     ItemsPane::Items, "chart"},
    {"new_text_applies_again",
     {{items_tab("a", 1, "chart"), ItemsPane::Items}, {items_tab("a", 1, "trace"), std::nullopt}}, ItemsPane::Trace,
     "trace"},
    {"unknown_text_remembered_only", {{items_tab("a", 1, "graph"), std::nullopt}}, std::nullopt, "graph"},
    {"no_hint_no_change", {{items_tab("a", 1, std::nullopt), std::nullopt}}, std::nullopt, std::nullopt},
    {"other_subscription_untouched", {{items_tab("a", 2, "chart"), std::nullopt}}, std::nullopt, std::nullopt},
    {"server_tab_ignored",
     {{[] {
           // The hint is a valid pane name, so only the kind of tab can be the reason that nothing
           // is applied.
           auto tab = opc_ui::proto::tab_key(ViewKey::Server{"a"});
           tab.hint = "chart";
           return tab;
       }(),
       std::nullopt}},
     std::nullopt, std::nullopt},
    {"bad_number_ignored",
     {{[] {
           auto tab = halvex::TabKey::with_target("items", "a");
           // Starts with a valid number. A parser that stopped at the "x" would take it for
           // subscription 1, the one looked up at the end, and the case would fail.
           tab.item = "1x";
           tab.hint = "chart";
           return tab;
       }(),
       std::nullopt}},
     std::nullopt, std::nullopt},
};

class TabPane : public testing::TestWithParam<PaneCase> {};

TEST_P(TabPane, AppliedOncePerText) {
    const auto& c = GetParam();
    // The only page looked at; the case with subscription 2 passes because nothing is found under
    // this key.
    const ViewKey::Items key{"a", SubId{1}};
    ItemsViews items;
    for (const auto& step : c.steps) {
        opc_ui::items::apply_tab_pane(items, step.tab);
        if (step.user_choice) opc_ui::items::items_view_state(items, key).pane = step.user_choice;
    }
    // A missing state and a state without a pane both come out as none here, so the cases do not
    // tell them apart.
    const auto view = items.views.find(key);
    EXPECT_EQ(view == items.views.end() ? std::nullopt : view->second.pane, c.pane);
    const auto applied = items.applied_panes.find(key);
    EXPECT_EQ(applied == items.applied_panes.end() ? std::nullopt : std::optional(applied->second), c.applied);
}

INSTANTIATE_TEST_SUITE_P(Tabs, TabPane, testing::ValuesIn(pane_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetItemsPane, UnknownTextMakesNoState) {
    ItemsViews items;
    opc_ui::items::set_items_pane(items, {"a", SubId{1}}, "graph");
    // The text is checked before a state is made for it.
    EXPECT_TRUE(items.views.empty());
    opc_ui::items::set_items_pane(items, {"a", SubId{1}}, "publishing");
    EXPECT_EQ(items.views.at({"a", SubId{1}}).pane, ItemsPane::Publishing);
}

opc_core::Value number(double v) { return opc_core::Value{opc_core::Variant{v}}; }

TEST(ReadResults, EnteredIntoTheirPages) {
    ItemsViews items;
    const ViewKey::Items seen{"a", SubId{1}};
    auto& seen_view = opc_ui::items::items_view_state(items, seen);
    // An older answer for handle 5, which the new one must replace.
    seen_view.read_over[ItemHandle{5}] = {number(1.0), 0x80000000u, 1, 2};
    // Handle 6 alone has a highlight beforehand; 5 and 7 show that a read does not create one.
    seen_view.highlights[ItemHandle{6}].changed_at = 1.5;

    std::vector<opc_ui::items::ReadResult> results;
    results.push_back({"a",
                       {{number(42.0), 1000, 1001, ItemHandle{5}, 0},
                        {opc_core::Value{}, 2000, 2001, ItemHandle{6}, 0x80340000u},
                        {number(7.0), 3000, 3001, ItemHandle{7}, 0}},
                       SubId{1}});
    // Page b has no state yet.
    results.push_back({"b", {{number(3.0), 4000, 4001, ItemHandle{5}, 0}}, SubId{9}});
    opc_ui::items::apply_read_results(items, results, 12.25);

    // The call uses the answers up, so the same list can't be entered twice.
    EXPECT_TRUE(results.empty());
    const auto& a = items.views.at(seen);
    ASSERT_EQ(a.read_over.size(), 3u);
    const auto& replaced = a.read_over.at(ItemHandle{5});
    EXPECT_EQ(replaced.value, number(42.0)) << "a newer answer replaces the kept one";
    EXPECT_EQ(replaced.status, 0u);
    EXPECT_EQ(replaced.source_time_ms, 1000);
    EXPECT_EQ(replaced.server_time_ms, 1001);
    // A failed read is kept as well, with its null value and bad status, rather than skipped.
    EXPECT_TRUE(a.read_over.at(ItemHandle{6}).value.is_null());
    EXPECT_EQ(a.read_over.at(ItemHandle{6}).status, 0x80340000u);
    // Moved from 1.5 to the time of this call, so the highlight starts over.
    EXPECT_EQ(a.highlights.at(ItemHandle{6}).changed_at, 12.25);
    EXPECT_FALSE(a.highlights.contains(ItemHandle{7})) << "no highlight is made for an item that had none";
    EXPECT_FALSE(a.highlights.contains(ItemHandle{5}));

    const auto& b = items.views.at({"b", SubId{9}});
    EXPECT_EQ(b.read_over.at(ItemHandle{5}).value, number(3.0)) << "a page without state gets one";
    EXPECT_FALSE(b.pane);
}

// Two answers for one page in a single call are entered in list order, so the second overwrites
// the first.
TEST(ReadResults, LaterRowOfTheSameHandleWins) {
    ItemsViews items;
    std::vector<opc_ui::items::ReadResult> results;
    results.push_back({"a", {{number(1.0), 1, 1, ItemHandle{5}, 0}}, SubId{1}});
    results.push_back({"a", {{number(2.0), 2, 2, ItemHandle{5}, 0}}, SubId{1}});
    opc_ui::items::apply_read_results(items, results, 0.0);
    EXPECT_EQ(items.views.at({"a", SubId{1}}).read_over.at(ItemHandle{5}).value, number(2.0));
}

}  // namespace

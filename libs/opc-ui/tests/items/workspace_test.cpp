// The items workspace in the harness: what it shows before a subscription is there or while it has
// no items, the tab row in its three widths, the subscription menu and what its entries and the
// row's buttons queue, and the tab each view keeps for itself.
#include "items_tab_fixture.hpp"

#include <opc_ui/items/workspace.hpp>

#include <gtest/gtest.h>

namespace {

using opc_ui::state::ViewKey;
using opc_ui::action::CopyText;
using opc_ui::action::OpenAddItemsDialog;
using opc_ui::action::OpenView;
using opc_ui::action::OpenWatchListFile;
using opc_ui::action::SaveSubscriptionAsWatchList;
using opc_ui::action::TogglePublishing;
using opc_ui::items::ItemsPane;
using opc_ui::items::RowMode;

// One page is drawn in three states that differ only in the connection: active without
// subscription 31, inactive, and not found by its id. Only the first shows text. The check on
// `store.views` keeps a page that is still waiting from leaving a view behind.
TEST(ItemsWorkspace, ASubscriptionNotYetThereWaitsOnlyWhileTheSessionIsActive) {
    opc_ui_test::ItemsPage page;
    page.key.subscription = opc_engine::SubId{31};
    page.draw();
    EXPECT_TRUE(page.shows("Subscription 31"));
    EXPECT_TRUE(page.shows("CreateSubscription is on its way to the server."));
    EXPECT_TRUE(page.store.views.empty()) << "no state before the subscription is there";

    page.conn().is_connected = false;
    page.draw();
    EXPECT_TRUE(page.lines().empty());

    page.key.connection = "elsewhere";
    // The connection is made active again, so that the empty page can only come from the unknown
    // id and not from the state tested just before.
    page.conn().is_connected = true;
    page.draw();
    EXPECT_TRUE(page.lines().empty()) << "an unknown connection draws nothing";
}

TEST(ItemsWorkspace, ASubscriptionWithoutItemsOffersToAddSome) {
    opc_ui_test::ItemsPage page;
    page.sub().name = "Pumps";
    page.sub().items.clear();
    page.draw();
    EXPECT_TRUE(page.shows("Pumps has no items yet"));
    EXPECT_TRUE(page.shows("Add the nodes it monitors by NodeId"));
    EXPECT_FALSE(page.shows("Items")) << "no tab row";
    // The empty page writes its buttons with the single ellipsis character U+2026, while the menu
    // entries in the tests below end in three plain dots, so the two spellings are different
    // strings.
    page.click("Add items\u2026");
    const auto added = page.queued<OpenAddItemsDialog>();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].sub.value, 7u);
    EXPECT_EQ(added[0].conn, "plc");
    page.click("Open watch list\u2026");
    // The queue still holds the action of the first button. `queued` picks by action type, so the
    // count of one is right without clearing it.
    EXPECT_EQ(page.queued<OpenWatchListFile>().size(), 1u);
}

TEST(TabRowMode, LabelledThenIconButtonsThenCompact) {
    // Tabs 300 wide, buttons 90 and 140.
    EXPECT_EQ(opc_ui::items::row_mode(592, 300, 90, 140), RowMode::Labelled);
    // One unit decides: 592 still has room for the labels and 591 has not. The three widths add up
    // to 300 + 90 + 140 = 530, so with these numbers the labelled row needs 62 more than their
    // sum.
    EXPECT_EQ(opc_ui::items::row_mode(591, 300, 90, 140), RowMode::IconButtons);
    EXPECT_EQ(opc_ui::items::row_mode(418, 300, 90, 140), RowMode::IconButtons);
    // The same kind of edge lies between 418 and 417. With these numbers the icon buttons need 118
    // beside the 300 of the tabs.
    EXPECT_EQ(opc_ui::items::row_mode(417, 300, 90, 140), RowMode::Compact);
}

// Measures the first tab only, which stands for the whole row: below 40 the test counts the tabs
// as compact.
float tab_width(const opc_ui_test::ItemsPage& page) { return page.h.rect("items-tab-0").width(); }

TEST(ItemsWorkspace, TheRowNarrowsWithTheWindowAndWidensBack) {
    // Exactly one of the three flags is set in each step, so every width is also checked for not
    // being in the other two modes.
    struct Step {
        float width;
        bool labelled_buttons;
        bool icon_buttons;
        bool compact_tabs;
    };
    const Step steps[] = {{1280, true, false, false}, {480, false, true, false}, {300, false, false, true}, {1280, true, false, false}};
    for (const Step& s : steps) {
        // Each step builds a page of its own, so what is measured comes from the first frame at
        // that width.
        opc_ui_test::ItemsPage page(tessel_ui::testing::HarnessOptions{.display = {s.width, 800}});
        page.draw();
        const tessel_ui::Rect add = page.h.rect("Add items");
        // A width of zero means the button is not on the row. At 300 both button flags are false,
        // which holds only if the button is gone, not merely small; above zero, 40 separates the
        // icon from the label.
        const bool shown = add.width() > 0;
        EXPECT_EQ(shown && add.width() > 40, s.labelled_buttons) << s.width;
        EXPECT_EQ(shown && add.width() <= 40, s.icon_buttons) << s.width;
        EXPECT_EQ(tab_width(page) < 40, s.compact_tabs) << s.width;
        EXPECT_EQ(page.shows("Save as watch list"), s.labelled_buttons) << s.width;
    }
}

TEST(ItemsWorkspace, TheCompactMenuCarriesTheTabsAndTheButtons) {
    opc_ui_test::ItemsPage page(tessel_ui::testing::HarnessOptions{.display = {300, 800}});
    page.draw();
    page.open_menu();
    // At 300 wide the row has no room for tabs or buttons, so the menu has to offer both besides
    // its usual entries, or they could not be reached.
    for (const char* entry : {"Items", "Chart", "Publishing", "Trace", "Add items", "Save as watch list", "Pause publishing",
                              "Open watch list...", "Copy endpoint URL"})
        EXPECT_TRUE(page.offers(entry)) << entry;
    page.click("Chart");
    page.draw();
    EXPECT_EQ(page.view().pane, ItemsPane::Chart);
}

TEST(ItemsWorkspace, MenuEntriesQueueTheirActions) {
    opc_ui_test::ItemsPage page;
    // Draws a frame and opens the menu anew for each choice, so that one choice does not depend on
    // the menu left by the one before.
    const auto choose = [&](std::string_view entry) {
        page.draw();
        page.open_menu();
        page.click(entry);
    };
    page.draw();
    page.open_menu();
    EXPECT_TRUE(page.offers("Pause publishing"));
    EXPECT_FALSE(page.offers("Save as new watch list...")) << "only for a subscription opened from a file";
    EXPECT_FALSE(page.offers("Chart")) << "the tabs are on the row";
    page.click("Pause publishing");
    EXPECT_EQ(page.queued<TogglePublishing>().size(), 1u);

    // The click only queued the toggle and nothing here carries it out, so the test sets the flag
    // by hand. The entry's label follows this flag.
    page.publishing = false;
    page.draw();
    page.open_menu();
    EXPECT_TRUE(page.offers("Resume publishing"));
    EXPECT_FALSE(page.offers("Pause publishing"));
    page.click("Resume publishing");
    // The queue was not cleared in between: pausing and resuming queue the same action type, so
    // the second click makes it two.
    EXPECT_EQ(page.queued<TogglePublishing>().size(), 2u);

    page.queue.clear();
    choose("Copy endpoint URL");
    const auto copies = page.queued<CopyText>();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].label, "Endpoint URL");
    EXPECT_EQ(copies[0].text, "opc.tcp://plc.local:4840");
    // The queue was emptied before the choice, so a size of one proves that copying queues nothing
    // besides the text.
    EXPECT_EQ(page.queue.size(), 1u);

    page.queue.clear();
    choose("Open watch list...");
    EXPECT_EQ(page.queued<OpenWatchListFile>().size(), 1u);
}

TEST(ItemsWorkspace, TheWatchListButtonOpensItsFileOrSavesANewOne) {
    opc_ui_test::ItemsPage page;
    page.draw();
    page.click("Save as watch list");
    ASSERT_EQ(page.queued<SaveSubscriptionAsWatchList>().size(), 1u);
    EXPECT_EQ(page.queued<SaveSubscriptionAsWatchList>()[0].sub.value, 7u);

    page.queue.clear();
    // A link is found by connection id and subscription id together. With it, the same button
    // changes from saving the subscription to opening the file.
    page.links[{"plc", opc_engine::SubId{7}}] = "/home/op/lists/pumps.uawatch.yaml";
    page.draw();
    EXPECT_FALSE(page.shows("Save as watch list"));
    page.click("pumps.uawatch.yaml");
    const auto opened = page.queued<OpenView>();
    ASSERT_EQ(opened.size(), 1u);
    // The button shows only the file name, but the view it opens is keyed by the full path.
    EXPECT_EQ(opened[0].view, (ViewKey{ViewKey::Watch{"/home/op/lists/pumps.uawatch.yaml"}}));

    page.queue.clear();
    page.draw();
    page.open_menu();
    // Once a file is linked the row's button no longer saves, so this entry is the way to write
    // another list. It queues the same action as the button did without a link.
    page.click("Save as new watch list...");
    EXPECT_EQ(page.queued<SaveSubscriptionAsWatchList>().size(), 1u);

    page.queue.clear();
    page.draw();
    page.click("Add items");
    EXPECT_EQ(page.queued<OpenAddItemsDialog>().size(), 1u);
}

TEST(WatchButton, AFileNameWhenThePathHasAPlainOne) {
    struct Case {
        std::optional<std::string> path;
        const char* text;
    };
    // The last three paths have no plain file name to show: one ends in "..", one is only the
    // root, and one holds the bytes 0xFF and 0xFE, which never occur in UTF-8. For these the text
    // is the whole path.
    const Case cases[] = {
        {std::nullopt, "Save as watch list"},
        {"/home/op/lists/pumps.uawatch.yaml", "pumps.uawatch.yaml"},
        {"pumps.uawatch.yaml", "pumps.uawatch.yaml"},
        {"/home/op/lists/..", "/home/op/lists/.."},
        {"/", "/"},
        {"/home/op/\xff\xfe.yaml", "/home/op/\xff\xfe.yaml"},
    };
    for (const Case& c : cases) EXPECT_EQ(opc_ui::items::watch_button(c.path).text, c.text) << c.text;
}

TEST(ItemsWorkspace, EachViewKeepsItsOwnTabAndANewOneStartsOnTheDefault) {
    opc_ui_test::ItemsPage page;
    // The second subscription is in the same connection, so the two views differ only in their
    // subscription id.
    page.conn().subscriptions.push_back(opc_ui_test::subscription_row(8, "Other", opc_ui_test::plant_items()));
    page.draw();
    EXPECT_EQ(page.view().pane, ItemsPane::Items) << "no default: Items";
    page.click("items-tab-1");
    EXPECT_EQ(page.view().pane, ItemsPane::Chart);
    page.draw();
    EXPECT_TRUE(page.shows("Chart")) << "the later tabs draw their placeholder";

    // Set after view 7 exists and before view 8 is first drawn, so only view 8 can pick it up.
    page.store.default_pane = ItemsPane::Trace;
    page.key.subscription = opc_engine::SubId{8};
    page.draw();
    // `at` throws for a view the page did not create, whereas `[]` would quietly add one and hide
    // the failure.
    EXPECT_EQ(page.store.views.at({"plc", opc_engine::SubId{8}}).pane, ItemsPane::Trace) << "a new view opens on the default";
    EXPECT_EQ(page.store.views.at({"plc", opc_engine::SubId{7}}).pane, ItemsPane::Chart) << "the other view keeps its tab";
    page.store.default_pane = ItemsPane::Publishing;
    page.draw();
    EXPECT_EQ(page.store.views.at({"plc", opc_engine::SubId{8}}).pane, ItemsPane::Trace) << "a chosen tab stays";
}

}  // namespace

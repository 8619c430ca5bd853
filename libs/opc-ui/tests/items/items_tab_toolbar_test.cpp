// The Items tab's toolbar and status line in the harness: the interval picker (an interval that is
// none of the options shows as its own entry, so every option stays a change), Read now by button
// and by Enter, Pause/Resume, the filter, the status figures, Export CSV with the shown rows and the
// notation picker.
#include "items_tab_fixture.hpp"

#include <opc_ui/items/bars.hpp>

#include <gtest/gtest.h>

namespace {

using opc_ui::action::ExportSubscriptionCsv;
using opc_ui::action::ReadSubscriptionItems;
using opc_ui::action::SetNotation;
using opc_ui::action::SetPublishingInterval;
using opc_ui::action::TogglePublishing;
using opc_ui::items::interval_choices;
using Texts = std::vector<std::string>;

TEST(IntervalPicker, StandardIntervalsAndOneOfTheSubscriptionsOwn) {
    struct Case {
        std::uint32_t requested;
        Texts texts;
        std::size_t shown;
    };
    // An interval that is not standard is put in by size: 2000 goes between 1 s and 5 s and is
    // shown at index 4, 50 goes to the front, and 90000 to the end as "1.5 min". A standard one
    // adds no entry.
    const Case cases[] = {
        {1000, {"100 ms", "250 ms", "500 ms", "1 s", "5 s"}, 3},
        {100, {"100 ms", "250 ms", "500 ms", "1 s", "5 s"}, 0},
        {500, {"100 ms", "250 ms", "500 ms", "1 s", "5 s"}, 2},
        {2000, {"100 ms", "250 ms", "500 ms", "1 s", "2 s", "5 s"}, 4},
        {50, {"50 ms", "100 ms", "250 ms", "500 ms", "1 s", "5 s"}, 0},
        {90000, {"100 ms", "250 ms", "500 ms", "1 s", "5 s", "1.5 min"}, 5},
    };
    for (const Case& c : cases) {
        const auto choices = interval_choices(c.requested);
        EXPECT_EQ(choices.texts, c.texts) << c.requested;
        EXPECT_EQ(choices.shown, c.shown) << c.requested;
        // The texts and the milliseconds run in parallel, and the index checked next is used on
        // both, so unequal lengths must stop the case here.
        ASSERT_EQ(choices.ms.size(), choices.texts.size());
        EXPECT_EQ(choices.ms[choices.shown], c.requested);
    }
}

TEST(IntervalPicker, FilterWidthBetweenItsBounds) {
    // Ample room gives 212 and scarce room 96; the middle case lies between the two.
    EXPECT_EQ(opc_ui::items::filter_width(1200, 200), 212);
    EXPECT_EQ(opc_ui::items::filter_width(400, 56), 182);
    EXPECT_EQ(opc_ui::items::filter_width(200, 56), 96);
}

struct PickCase {
    std::uint32_t requested;
    const char* option;
    // None when the option is the one already shown, since picking it must not send a request.
    std::optional<std::uint32_t> sent;
};

class IntervalPick : public testing::TestWithParam<PickCase> {};

TEST_P(IntervalPick, PickingAnotherOptionAsksForIt) {
    opc_ui_test::ItemsPage page;
    // Set before the first draw, because the picker's entries and its shown one depend on it: with
    // 2000 there is a "2 s" to click, with 1000 there is none.
    page.sub().requested_ms = GetParam().requested;
    page.draw();
    // The options can be clicked only once the list is open.
    page.open("select");
    page.click(GetParam().option);
    const auto sent = page.queued<SetPublishingInterval>();
    if (!GetParam().sent) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].publishing_ms, *GetParam().sent);
    EXPECT_EQ(sent[0].sub.value, 7u);
    EXPECT_EQ(sent[0].conn, "plc");
}

INSTANTIATE_TEST_SUITE_P(Options, IntervalPick,
                         testing::Values(PickCase{1000, "5 s", 5000}, PickCase{2000, "500 ms", 500},
                                         PickCase{2000, "1 s", 1000}, PickCase{2000, "2 s", std::nullopt},
                                         PickCase{1000, "1 s", std::nullopt}));

TEST(ItemsToolbar, ReadNowByButtonAndByEnterOnlyWhileNothingHoldsTheKeyboard) {
    opc_ui_test::ItemsPage page;
    page.draw();
    page.click("Read now");
    ASSERT_EQ(page.queued<ReadSubscriptionItems>().size(), 1u);
    EXPECT_EQ(page.queued<ReadSubscriptionItems>()[0].sub.value, 7u);
    // Emptied so that the next count covers the Enter key alone.
    page.queue.clear();

    // Two frames follow a single press; the second would show up as another read if the key were
    // taken again.
    page.h.press_key(tessel_ui::Key::Enter);
    page.draw();
    page.draw();
    EXPECT_EQ(page.queued<ReadSubscriptionItems>().size(), 1u) << "Enter with no focus reads once";
    page.queue.clear();

    // The text is the empty filter's hint; clicking it gives the filter the keyboard.
    page.click("Display name, NodeId, status");
    page.h.type_text("flow");
    page.draw();
    page.h.press_key(tessel_ui::Key::Enter);
    page.draw();
    page.draw();
    EXPECT_TRUE(page.queued<ReadSubscriptionItems>().empty()) << "Enter in the filter does not read";
    EXPECT_EQ(page.view().filter, "flow");
}

// Enter in a dialog over the tab is the dialog's, though none of its fields is active; Up and Down too.
TEST(ItemsToolbar, EnterAndArrowsWaitWhileADialogIsOver) {
    opc_ui_test::ItemsPage page;
    // Draws the tab and then a modal over it in one frame, so the tab's own key handling still
    // runs and has to hold back by itself.
    const auto under_dialog = [&](tessel_ui::Ui& ui) {
        page.body()(ui);
        tessel_ui::testing::modal_over(ui);
    };
    page.draw();
    const auto selected = page.view().selected;
    // Brings the dialog up before the first key, so each key arrives with it already open.
    page.h.frame(under_dialog);
    for (const tessel_ui::Key key : {tessel_ui::Key::Enter, tessel_ui::Key::Down}) {
        page.h.press_key(key);
        page.h.frame(under_dialog);
    }
    EXPECT_TRUE(page.queued<ReadSubscriptionItems>().empty()) << "read behind the dialog";
    EXPECT_EQ(page.view().selected, selected) << "moved behind the dialog";
    // One frame without the dialog before the key, so that the tab has the keyboard again when
    // Down arrives.
    page.draw();
    page.h.press_key(tessel_ui::Key::Down);
    page.draw();
    EXPECT_EQ(page.view().selected, page.sub().items[1]->handle) << "the keys reach the tab again";
}

TEST(ItemsToolbar, PauseAndResumeFollowThePublishingFlag) {
    opc_ui_test::ItemsPage page;
    page.draw();
    EXPECT_TRUE(page.shows("Pause"));
    EXPECT_FALSE(page.shows("Publishing is paused."));
    page.click("Pause");
    EXPECT_EQ(page.queued<TogglePublishing>().size(), 1u);
    // Clicking only queues the request; the label and the callout change with this flag, which the
    // test sets in place of the engine.
    page.publishing = false;
    page.draw();
    EXPECT_TRUE(page.shows("Resume"));
    EXPECT_TRUE(page.shows("Publishing is paused.")) << "the paused callout";
    page.click("Resume");
    // The queue was not emptied, so this is the click on Pause plus the one on Resume: both send
    // the same action.
    EXPECT_EQ(page.queued<TogglePublishing>().size(), 2u);
}

TEST(ItemsStatusLine, CountsTheShownRowsAndTellsTheSubscriptionsFigures) {
    opc_ui_test::ItemsPage page;
    page.sub().republished = 3;
    page.draw();
    EXPECT_TRUE(page.shows("3 items"));
    EXPECT_TRUE(page.shows("subscription 7 · 1 s · seq 42 · 3 republished"));
    EXPECT_TRUE(page.shows("2.5 values/s"));
    page.view().filter = "flow";
    page.draw();
    // The word stays plural for a single row.
    EXPECT_TRUE(page.shows("1 items"));
    // A count of zero takes the whole part out of the line; "0 republished" is not written.
    page.sub().republished = 0;
    page.draw();
    EXPECT_FALSE(page.shows("republished"));
}

TEST(ItemsStatusLine, ExportCsvSendsTheShownRowsInTheirOrder) {
    opc_ui_test::ItemsPage page;
    page.view().filter = "  line.  ";  // every NodeId but the numeric one
    page.draw();
    page.click("Export CSV");
    const auto sent = page.queued<ExportSubscriptionCsv>();
    ASSERT_EQ(sent.size(), 1u);
    // Handle 12 comes before 4: the list follows the rows as shown and is not sorted by handle.
    EXPECT_EQ(sent[0].items, (std::vector<opc_engine::ItemHandle>{{12}, {4}}));
    EXPECT_EQ(sent[0].conn, "plc");

    // No row shown: nothing to export (an empty list would mean every item).
    page.queue.clear();
    page.view().filter = "nothing matches this";
    page.draw();
    page.click("Export CSV");
    EXPECT_TRUE(page.queued<ExportSubscriptionCsv>().empty());
}

TEST(ItemsStatusLine, ChoosingANotationAsksOnceThenFollowsThePlugin) {
    opc_ui_test::ItemsPage page;
    page.draw();
    EXPECT_TRUE(page.shows("Namespace index"));
    page.open("notation-picker");
    page.click("Browse path");
    // A frame after the choice, while the page's notation is still the old one: the picker must
    // not send the request again.
    page.draw();
    const auto sent = page.queued<SetNotation>();
    ASSERT_EQ(sent.size(), 1u);
    // The notation travels as a number, and "Browse path" is 2.
    EXPECT_EQ(sent[0].notation, 2);
    // Stands for the plugin's answer. The picker then shows the new notation, and taking it over
    // must not count as another choice, so the queue stays at one request.
    page.notation = opc_ui::proto::Notation::Path;
    page.draw();
    EXPECT_EQ(page.queued<SetNotation>().size(), 1u);
    EXPECT_TRUE(page.shows("Browse path"));
}

}  // namespace

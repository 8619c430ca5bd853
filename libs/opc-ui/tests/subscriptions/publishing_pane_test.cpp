// The Publishing tab in the harness, over a hand-filled engine state: the states without data,
// the refusal, a live subscription's figures, callouts, timeline, inspector and grid, the queue
// size button and the row selection, and the ended connection.
#include "items_tab_fixture.hpp"
#include "live_fixture.hpp"
#include "publishing_fixture.hpp"

#include <opc_ui/subscriptions/publishing/pane.hpp>

#include <gtest/gtest.h>

namespace {

namespace publishing_views = opc_ui::subscriptions::publishing;
using namespace std::chrono_literals;
using opc_ui::action::ModifyItemQueueSize;
using opc_ui_test::shared::ConnState;
using opc_ui_test::shared::RecordState;

// The items page of subscription 7 on "plc" with its Publishing tab chosen, over a live link
// whose engine record `record` holds.
struct PublishingPage {
    opc_ui_test::ItemsPage page{tessel_ui::testing::HarnessOptions{.display = {1400, 1400}}};
    opc_ui_test::LiveFixture fixture;
    opc_ui_test::PublishRecord record;
    bool with_link = true;

    PublishingPage() {
        // The model counts ages back from now, so the link has to run on the record's clocks;
        // otherwise the 2 s old overflow or the 3 s old message would get another age.
        fixture.steady = record.now;
        fixture.wall_ms = record.wall_ms;
        page.view().pane = opc_ui::items::ItemsPane::Publishing;
        page.sub().name = "Line";
    }
    // Puts the record into the engine and makes "plc" a live connection of it.
    void publish() {
        fixture.start("plc", 3, record.record.state, false);
        // Assigning the list leaves the record as the engine's one connection. The engine gets a
        // copy, so a later change to the record needs another publish().
        fixture.engine([&](opc_ui_test::shared::State& s) { s.connections = {record.record}; });
    }
    // The context is built anew in each frame, so a change to with_link or to the page's state
    // takes effect at the next draw. The function holds this, so the page must outlive it.
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            opc_ui::items::ItemsPageContext context{&page.snapshot, &page.queue, &page.ops, &page.links,
                                                           page.notation, page.publishing};
            context.live = with_link ? &fixture.live : nullptr;
            opc_ui::items::show(ui, context, page.key, page.store);
        };
    }
    void draw() { page.h.frame(body()); }
    bool shows(std::string_view text) const { return page.shows(text); }
    tessel_ui::Rect grid() const { return page.h.rect(publishing_views::grid_area_id); }
    // Aims at the middle of a row: 30 px to the first row, 24 px for each row and 12 px for half
    // of one, so row 2 is hit 90 px below the grid's top. The grid must have been drawn before, as
    // its rectangle comes from the harness.
    void click_row(std::size_t row) {
        const tessel_ui::Rect g = grid();
        page.h.click({g.min.x + 20, g.min.y + 30 + 24 * float(row) + 12}, body());
    }
};

// A live subscription of three items, revised from 250 to 1000 ms, the second item overflowing.
void live_line(opc_ui_test::PublishRecord& r) {
    auto& sub = r.add_sub(7, 250, 1000);
    sub.revised_keep_alive_count = 10;
    sub.revised_lifetime_count = 30;
    // The handles are out of order, so that a row index cannot pass for a handle: row 1 is handle
    // 4 and row 2 is handle 9.
    for (const std::uint32_t handle : {12u, 4u, 9u}) {
        auto& item = r.item(sub, handle, 50, 4);
        item.state = RecordState::Active;
    }
    // The window for a 1 s interval is 10 s, so an overflow 2 s ago counts as recent and marks the
    // second row.
    sub.items[1].last_overflow = r.now - 2s;
    sub.items[1].overflow_count = 5;
    r.message(sub, 3s, 41, 3, 1);
    r.message(sub, 1s, 42, 2);
    // A second subscription of the same session, which gets its own lane. The reference sub is not
    // used from here on, since adding to the list may move its entries.
    r.add_sub(8, 500, 500).message_log.push_back({r.now - 2s, 5, 0, 0, std::nullopt, false});
}

// Three ways to have no model, namely no link, an unknown connection and an unknown subscription,
// all end in the same empty state.
TEST(PublishingPane, WithoutALiveSubscriptionThereIsNoPublishLoop) {
    PublishingPage p;
    p.with_link = false;
    p.draw();
    EXPECT_TRUE(p.shows("No publish loop"));
    EXPECT_FALSE(p.shows("Keep-alive"));

    PublishingPage unknown;  // an engine, but "plc" is not among its live connections
    unknown.draw();
    EXPECT_TRUE(unknown.shows("No publish loop"));

    PublishingPage other;  // a live connection whose record has no subscription 7
    other.record.add_sub(8, 500, 500);
    other.publish();
    other.draw();
    EXPECT_TRUE(other.shows("No publish loop"));
    EXPECT_FALSE(other.shows("Publish timeline"));
}

TEST(PublishingPane, ARefusedSubscriptionShowsOnlyTheRefusal) {
    struct Case {
        std::uint32_t status;
        const char* text;
    };
    // A status with a known name is shown by that name; another one is shown as Bad_ with its
    // eight hex digits.
    for (const Case c : {Case{0x80770000u, "Bad_TooManySubscriptions"}, Case{0x80FE0000u, "Bad_0x80FE0000"}}) {
        PublishingPage p;
        auto& sub = p.record.add_sub(7, 500);
        sub.state = RecordState::Failed;
        sub.status = c.status;
        p.publish();
        p.draw();
        EXPECT_TRUE(p.shows("The server refused the subscription"));
        EXPECT_TRUE(p.shows(c.text)) << testing::PrintToString(p.page.lines());
        EXPECT_FALSE(p.shows("Publish timeline"));
    }
}

TEST(PublishingPane, ALiveSubscriptionShowsItsFiguresCalloutsTimelineAndGrid) {
    PublishingPage p;
    live_line(p.record);
    p.publish();
    p.draw();
    // The figures use the revised interval: a lifetime count of 30 times 1 s gives the 30 s, where
    // the requested 250 ms would give 7.5 s.
    for (const char* text : {"requested 250 ms · revised", "10 × 1 s · MaxKeepAliveCount", "Publishing interval revised: 250 ms → 1 s.",
                             "Flow overflows its queue.", "Publish timeline", "Subscription 7", "CreateSubscription",
                             "Outstanding Publish", "If 30 s pass without a PublishRequest", "StatusValue"})
        EXPECT_TRUE(p.shows(text)) << text << testing::PrintToString(p.page.lines());
    std::string grid;
    // Only text inside the grid's rectangle is gathered, because the item names may also stand
    // elsewhere on the page.
    for (const auto& line : p.page.h.text_lines_in(p.grid())) grid += line + "\n";
    EXPECT_NE(grid.find("Temperature"), std::string::npos) << grid;
    EXPECT_NE(grid.find("Pressure"), std::string::npos) << grid;
    EXPECT_FALSE(p.shows("The connection ended."));
    auto& scheduler = p.page.h.scheduler();
    // The budget is how long the next frame may wait. With none set the timeline would stand still
    // until some input; 34 ms keeps it at about 30 frames a second.
    const auto budget = scheduler.sleep_budget(scheduler.now());
    ASSERT_TRUE(budget) << "the timeline asks to move on";
    EXPECT_LE(*budget, std::chrono::milliseconds(34));
}

TEST(PublishingPane, TheQueueSizeButtonQueuesTheChangeForTheOverflowingItem) {
    PublishingPage p;
    live_line(p.record);
    p.publish();
    p.draw();
    // The proposed size follows the revised interval: 1000 / 50 + 1 = 21. The requested 250 ms
    // would give 6.
    p.page.h.click(p.page.h.rect("Queue size 21").centre(), p.body());
    const auto queued = p.page.queued<ModifyItemQueueSize>();
    ASSERT_EQ(queued.size(), 1u) << "20 samples of 50 ms in 1 s, one more than that";
    EXPECT_EQ(queued[0].sub.value, 7u);
    // The action names the item by its client handle 4, not by its row 1.
    EXPECT_EQ(queued[0].item.value, 4u);
    EXPECT_EQ(queued[0].queue_size, 21u);
    EXPECT_EQ(queued[0].conn, "plc");
}

TEST(PublishingPane, AClickedRowStaysSelected) {
    PublishingPage p;
    live_line(p.record);
    p.publish();
    p.draw();
    // Drawing does not store a selection. The focus is worked out from the model each time, so the
    // overflowing row can have it while the selection is empty.
    EXPECT_FALSE(p.page.view().publishing_selection);
    EXPECT_EQ(publishing_views::focus_row(*publishing_views::pane_model(p.fixture.live, p.page.conn(), opc_engine::SubId{7}), std::nullopt), 1u)
        << "the overflowing row has the focus";
    p.click_row(2);
    ASSERT_TRUE(p.page.view().publishing_selection);
    // The selection keeps the handle of the clicked row, 9, not its index.
    EXPECT_EQ(p.page.view().publishing_selection->value, 9u);
    // A second frame must not put the overflowing row in place of the user's choice.
    p.draw();
    EXPECT_EQ(p.page.view().publishing_selection->value, 9u);
}

TEST(PublishingPane, AnEndedConnectionKeepsItsLastNumbersUnderACallout) {
    PublishingPage p;
    live_line(p.record);
    // Set before publish(), which hands this state both to the live link and to the engine.
    p.record.record.state = ConnState::Closed;
    p.publish();
    p.draw();
    EXPECT_TRUE(p.shows("The connection ended."));
    EXPECT_TRUE(p.shows("These are the last numbers the session had."));
    EXPECT_TRUE(p.shows("Publish timeline"));
}

// The focus goes to the selected handle's row if there is one, then to a recently overflowed row,
// then to the first row. With no rows there is none.
TEST(PublishingPane, TheFocusFallsBackWhenTheSelectionIsGone) {
    publishing_views::PublishingModel m;
    m.rows.resize(3);
    m.rows[0].client_handle = 1;
    m.rows[1].client_handle = 2;
    m.rows[2].client_handle = 3;
    EXPECT_EQ(publishing_views::focus_row(m, opc_engine::ItemHandle{3}), 2u);
    EXPECT_EQ(publishing_views::focus_row(m, opc_engine::ItemHandle{99}), 0u);
    m.rows[2].overflowed_recently = 1;
    EXPECT_EQ(publishing_views::focus_row(m, opc_engine::ItemHandle{99}), 2u);
    m.rows.clear();
    EXPECT_FALSE(publishing_views::focus_row(m, std::nullopt));
}

}  // namespace

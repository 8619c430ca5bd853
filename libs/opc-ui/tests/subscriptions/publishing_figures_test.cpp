// The publishing pane's figures and callout texts: the interval and its revision, the granted
// counts as times, the notification note, the sequence, and the queue-overflow example with the
// queue size it offers.
#include "publishing_fixture.hpp"

#include <opc_ui/subscriptions/publishing/model.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace publishing_views = opc_ui::subscriptions::publishing;
using publishing_views::PublishingModel;
using publishing_views::PublishingRow;

// Models are filled by hand and turned into texts by plain functions, with no engine and no
// window. publishing_figures returns its figures in a fixed order that the tests rely on:
// interval, keep-alive, lifetime, notifications, sequence, overflow. The revision callout and the
// overflow example are separate functions over the same model and return nothing when there is
// nothing to tell. Requested values stand in wherever the server has not answered yet.
PublishingModel intervals(double requested, std::optional<double> revised) {
    PublishingModel m;
    m.requested_ms = requested;
    m.revised_known = revised ? 1 : 0;
    m.revised_ms = revised.value_or(0);
    return m;
}

TEST(PublishingFigures, ARevisedIntervalIsHighlightedAndExplained) {
    // The figure shows the granted 1000 ms as "1 s", and the note keeps the requested value in its
    // own unit.
    const auto m = intervals(250, 1000);
    const auto figures = publishing_views::publishing_figures(m);
    EXPECT_EQ(figures[0].label, "Publishing");
    EXPECT_EQ(figures[0].value, "1 s");
    EXPECT_EQ(figures[0].note, "requested 250 ms · revised");
    EXPECT_TRUE(figures[0].highlight);
    const auto callout = publishing_views::revision_texts(m);
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->title, "Publishing interval revised: 250 ms → 1 s.");
    EXPECT_EQ(callout->body, "The server will not publish faster than 1 s here; sample faster and queue (each notification "
                             "then carries several values per item).");

    // Here the server went the other way, from 2000 down to 1000 ms. The direction of the revision
    // chooses the advice, since sampling faster and queueing helps only when publishing became
    // slower.
    const auto slower = publishing_views::revision_texts(intervals(2000, 1000));
    ASSERT_TRUE(slower);
    EXPECT_EQ(slower->body, "The server will not publish slower than 1 s here; ask for the rate you need, or take the server's.");
}

TEST(PublishingFigures, HalfAMillisecondIsNoRevisionAndNoAnswerIsSaid) {
    // The difference is 0.4 ms, under the half millisecond that counts as a revision, so the note,
    // the highlight and the callout must all agree that nothing changed.
    const auto close = intervals(250, 250.4);
    EXPECT_EQ(publishing_views::publishing_figures(close)[0].note, "as requested");
    EXPECT_FALSE(publishing_views::publishing_figures(close)[0].highlight);
    EXPECT_FALSE(publishing_views::revision_texts(close));

    const auto waiting = intervals(250, std::nullopt);
    const auto figures = publishing_views::publishing_figures(waiting);
    // Before the answer the interval falls back to the requested one, while the counts below have
    // no value to show and give a dash.
    EXPECT_EQ(figures[0].value, "250 ms");
    EXPECT_EQ(figures[0].note, "requested, not answered yet");
    EXPECT_EQ(figures[1].value, "-");
    EXPECT_EQ(figures[1].note, "not answered yet · MaxKeepAliveCount");
    EXPECT_EQ(figures[2].value, "-");
    EXPECT_EQ(figures[2].note, "not answered yet · ≥ 3 × keep-alive");
    EXPECT_EQ(figures[4].value, "-") << "no message yet";
    EXPECT_FALSE(publishing_views::revision_texts(waiting));
}

TEST(PublishingFigures, CountsReadAsTheTimeTheySpan) {
    auto m = intervals(500, 500);
    // Ten intervals of 500 ms are 5 s, and thirty are 15 s.
    m.revised_keep_alive = 10;
    m.revised_lifetime = 30;
    const auto figures = publishing_views::publishing_figures(m);
    EXPECT_EQ(figures[1].value, "5 s");
    EXPECT_EQ(figures[1].note, "10 × 500 ms · MaxKeepAliveCount");
    EXPECT_EQ(figures[2].value, "15 s");
    EXPECT_EQ(figures[2].note, "30 × 500 ms · ≥ 3 × keep-alive");
    struct Case {
        std::optional<std::uint32_t> count;
        double interval;
        const char* value;
    };
    // A count of zero, a negative interval and one that is not a number all give "0 ms", while a
    // missing count gives a dash. The huge product is held at the largest 32-bit unsigned number
    // of milliseconds: 4294967295 / 60000 is about 71582.8 minutes.
    for (const Case c : {Case{0, 500, "0 ms"}, Case{3, -1, "0 ms"}, Case{3, std::numeric_limits<double>::quiet_NaN(), "0 ms"},
                         Case{4'000'000'000u, 1e9, "71582.8 min"}, Case{std::nullopt, 500, "-"}})
        EXPECT_EQ(publishing_views::count_figure(c.count, "x", c.interval).value, c.value);
}

TEST(PublishingFigures, NotificationsSequenceAndOverflow) {
    auto m = intervals(500, 500);
    m.notifications_per_s = 6;
    m.data_messages = 10;
    m.keep_alive_messages = 2;
    // The sequence figure is shown because a last message is known; without one the figure is a
    // dash, as in the test of the unanswered model.
    m.last_message_known = 1;
    m.sequence_figure = 42;
    auto figures = publishing_views::publishing_figures(m);
    EXPECT_EQ(figures[3].value, "6.0/s");
    EXPECT_EQ(figures[3].note, "10 data · 2 keep-alive · last 60 s");
    EXPECT_EQ(figures[4].value, "42");
    EXPECT_EQ(figures[5].value, "0");
    EXPECT_FALSE(figures[5].highlight);
    // The republished part of the note appears only when there is something to count, so the first
    // note above has no "0 republished" in it.
    m.republished_messages = 1;
    m.overflow_values = 3;
    // The figures are computed anew, because the earlier result does not follow changes in the
    // model.
    figures = publishing_views::publishing_figures(m);
    EXPECT_EQ(figures[3].note, "10 data · 2 keep-alive · 1 republished · last 60 s");
    EXPECT_EQ(figures[5].value, "3");
    EXPECT_TRUE(figures[5].highlight);
}

PublishingRow overflowing(double sampling, std::uint32_t queue, std::uint32_t handle = 8) {
    PublishingRow row;
    row.requested_sampling_ms = sampling;
    row.requested_queue_size = queue;
    row.client_handle = handle;
    // This flag makes the row a candidate for the example; the sampling and queue only fill in its
    // text.
    row.overflowed_recently = 1;
    return row;
}

TEST(PublishingFigures, TheOverflowExampleCountsSamplesPerPublishAndOffersAQueue) {
    struct Case {
        double sampling;
        std::uint32_t queue;
        const char* body_start;
        std::uint32_t offered;
    };
    // The offer is one more than the larger of samples and queue, up to 1000. In the first row 250
    // / 50 is 5 samples, so 6 is offered. Sampling of 0 and of -1 both count as the publishing
    // interval, giving 1 sample, so the queue of 4 decides and 5 is offered. 999 just reaches the
    // limit. With 0.001 ms there are 250000 samples, far above it, and the interval itself is
    // rounded to "0 ms" in the text.
    const Case cases[] = {
        {50, 4, "Sampled every 50 ms, published every 250 ms: 5 samples for a queue of 4.", 6},
        {0, 4, "Sampled every 250 ms, published every 250 ms: 1 sample for a queue of 4.", 5},
        {-1, 4, "Sampled every 250 ms, published every 250 ms: 1 sample for a queue of 4.", 5},
        {50, 999, "Sampled every 50 ms, published every 250 ms: 5 samples for a queue of 999.", 1000},
        {0.001, 2, "Sampled every 0 ms, published every 250 ms: 250000 samples for a queue of 2.", 1000},
    };
    for (const Case& c : cases) {
        PublishingModel m = intervals(250, 250);
        m.rows = {overflowing(c.sampling, c.queue)};
        const auto example = publishing_views::overflow_example(m, [](std::uint32_t) { return std::string("FT-101 Flow"); });
        ASSERT_TRUE(example);
        EXPECT_EQ(example->texts.title, "FT-101 Flow overflows its queue.");
        EXPECT_TRUE(example->texts.body.starts_with(c.body_start)) << example->texts.body;
        EXPECT_TRUE(example->texts.body.ends_with("The oldest is discarded and the next value carries the Overflow bit (0x0080)."));
        EXPECT_EQ(example->queue_size, c.offered) << c.sampling << " / " << c.queue;
    }
    // Adding one to the largest 32-bit value would wrap to 0, so the limit has to hold before the
    // sum can overflow.
    EXPECT_EQ(publishing_views::suggested_queue_size(std::numeric_limits<std::uint32_t>::max(), 4), 1000u) << "saturates";
    // An interval of 0 would give no samples at all; the result never goes below one here.
    EXPECT_EQ(publishing_views::samples_per_publish(0, 50), 1u);
}

TEST(PublishingFigures, TheExampleTakesTheFirstRecentRowAndTheServersValues) {
    PublishingModel m = intervals(250, 1000);
    PublishingRow quiet = overflowing(50, 4, 1);
    quiet.overflowed_recently = 0;
    PublishingRow revised = overflowing(50, 4, 17);
    // With the flag set, the granted 100 ms and queue of 2 replace the requested 50 ms and 4.
    revised.revised_known = 1;
    revised.revised_sampling_ms = 100;
    revised.revised_queue_size = 2;
    // The last row overflows as well, with a shorter sampling interval and a smaller queue, yet
    // the example takes the first recent row in list order and does not look for the worst.
    m.rows = {quiet, revised, overflowing(10, 1, 30)};
    const auto example = publishing_views::overflow_example(m, [](std::uint32_t) { return std::nullopt; });
    ASSERT_TRUE(example);
    // The index counts the skipped quiet row too, so it can be used directly on the model's rows.
    EXPECT_EQ(example->row, 1u);
    EXPECT_EQ(example->client_handle, 17u);
    EXPECT_EQ(example->texts.title, "Item 17 overflows its queue.");
    EXPECT_TRUE(example->texts.body.starts_with("Sampled every 100 ms, published every 1 s: 10 samples for a queue of 2."))
        << example->texts.body;
    // The granted 1000 ms over 100 ms gives 10 samples, more than the queue of 2, so the offer is
    // 11.
    EXPECT_EQ(example->queue_size, 11u);

    // A row that did not overflow recently gives no example, even though its numbers are those of
    // an overflowing one.
    m.rows = {quiet};
    EXPECT_FALSE(publishing_views::overflow_example(m, [](std::uint32_t) { return std::nullopt; }));
}

}  // namespace

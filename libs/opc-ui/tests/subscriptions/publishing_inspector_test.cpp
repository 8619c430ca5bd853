// The subscription inspector's content: the CreateSubscription table's states, the property rows
// of the request and the session, the latency texts and the lifetime hint.
#include <opc_ui/subscriptions/publishing/pane.hpp>

#include <gtest/gtest.h>

namespace {

namespace publishing_views = opc_ui::subscriptions::publishing;
using publishing_views::PublishingModel;
using publishing_views::Segment;
using tessel_ui::widgets::granted::GrantStatus;
using namespace std::chrono_literals;

// The inspector's rows and texts are computed from a hand-made model and compared without drawing
// anything. granted_rows fills a table passed in by the caller, with the interval first, then the
// keep-alive count and the lifetime count. The request and session rows come back as labelled
// lists of segments, which value_of searches by label. The tests change one model step by step and
// compute the rows again after each change.
PublishingModel model(double requested, std::optional<double> revised) {
    PublishingModel m;
    m.requested_ms = requested;
    m.revised_known = revised ? 1 : 0;
    m.revised_ms = revised.value_or(0);
    return m;
}

std::vector<Segment> value_of(const std::vector<publishing_views::PropertyRow>& rows, std::string_view label) {
    // Searching by label keeps the tests free of the row order. A missing label is recorded as a
    // failure that does not stop the test, since a fatal assertion is not possible in a function
    // that returns a value.
    for (const auto& row : rows)
        if (row.label == label) return row.value;
    ADD_FAILURE() << "no row " << label;
    return {};
}

TEST(SubscriptionInspector, TheTableShowsNothingGrantedBeforeTheAnswer) {
    publishing_views::GrantedRows table;
    publishing_views::granted_rows(model(500, std::nullopt), table);
    EXPECT_EQ(table.rows[0].requested, "500");
    // The granted cell is empty, not 0, and the status is none, so an unanswered request looks
    // neither accepted nor revised.
    EXPECT_FALSE(table.rows[0].granted);
    EXPECT_EQ(table.rows[0].status, GrantStatus::none);
    EXPECT_EQ(table.rows[0].unit, " ms");
    EXPECT_EQ(table.rows[1].status, GrantStatus::none);
    EXPECT_FALSE(table.rows[1].requested);
}

TEST(SubscriptionInspector, RevisedValuesAreStateTwoAndCloseOnesStateOne) {
    struct Case {
        double requested;
        double revised;
        GrantStatus state;
    };
    // The limit lies at half a millisecond: 500.4 is 0.4 away and counts as requested, 499.5 is
    // exactly 0.5 away and counts as revised.
    for (const Case c : {Case{500, 1000, GrantStatus::revised}, Case{500, 500.4, GrantStatus::as_requested},
                         Case{500, 499.5, GrantStatus::revised}}) {
        publishing_views::GrantedRows table;
        publishing_views::granted_rows(model(c.requested, c.revised), table);
        EXPECT_EQ(table.rows[0].status, c.state) << c.revised;
    }
    auto m = model(500, 500);
    m.revised_keep_alive = 10;  // the engine's default was asked: no requested count
    // Lifetime has both counts, 30 asked and 60 granted, and so is revised. Keep-alive has only
    // the granted one; with nothing to compare it to, it counts as requested.
    m.requested_lifetime = 30;
    m.revised_lifetime = 60;
    publishing_views::GrantedRows table;
    publishing_views::granted_rows(m, table);
    EXPECT_FALSE(table.rows[1].requested);
    EXPECT_EQ(table.rows[1].granted, "10");
    EXPECT_EQ(table.rows[1].status, GrantStatus::as_requested);
    EXPECT_EQ(table.rows[2].requested, "30");
    EXPECT_EQ(table.rows[2].granted, "60");
    EXPECT_EQ(table.rows[2].status, GrantStatus::revised);
}

TEST(SubscriptionInspector, RequestRowsSayNoLimitForZeroNotifications) {
    auto m = model(500, 500);
    m.priority = 7;
    m.publishing_enabled = 0;
    auto rows = publishing_views::request_rows(m);
    // The number in a segment is 0 for the value itself and 1 for the words that explain it or
    // stand in for a missing one. A limit of zero means no limit, so the bare 0 needs those words.
    EXPECT_EQ(value_of(rows, "MaxNotificationsPerPublish"), (std::vector<Segment>{{"0", 0}, {" no limit", 1}}));
    EXPECT_EQ(value_of(rows, "Priority"), (std::vector<Segment>{{"7", 0}}));
    EXPECT_EQ(value_of(rows, "PublishingEnabled"), (std::vector<Segment>{{"false", 0}}));
    m.max_notifications = 1000;
    // With a real limit the explaining segment is gone and does not stay as an empty one.
    EXPECT_EQ(value_of(publishing_views::request_rows(m), "MaxNotificationsPerPublish"), (std::vector<Segment>{{"1000", 0}}));
}

TEST(SubscriptionInspector, SessionRowsTellTheLoopOrSayWhatIsMissing) {
    auto m = model(500, 500);
    m.outstanding = 3;
    // One subscription checks the singular; the same row is asked again below with two.
    m.session_subscriptions = 1;
    auto rows = publishing_views::session_rows(m);
    EXPECT_EQ(value_of(rows, "Outstanding Publish"), (std::vector<Segment>{{"3 requests", 0}, {" shared by 1 subscription", 1}}));
    EXPECT_EQ(value_of(rows, "Publish latency"), (std::vector<Segment>{{"no answers yet", 1}}));
    EXPECT_EQ(value_of(rows, "Last message"), (std::vector<Segment>{{"none yet", 1}}));
    EXPECT_EQ(value_of(rows, "Republished"), (std::vector<Segment>{{"0 in the last minute", 0}, {" fetched again", 1}}));

    m.session_subscriptions = 2;
    // Below about ten milliseconds one decimal is kept, above it none: 4310 µs reads "4.3 ms" and
    // 12600 µs reads "13 ms".
    m.latency_mean = std::chrono::microseconds(4310);
    m.latency_p95 = std::chrono::microseconds(12600);
    // For a data change the text says "republished" when this flag is set, next to the sequence
    // number and the time.
    m.last_republished = 1;
    m.last_kind = publishing_views::MessageKind::DataChange;
    m.last_sequence = 1042;
    m.last_wall_ms = 1'766'066'587'250;  // 14:03:07.250 UTC
    m.republished_messages = 2;
    rows = publishing_views::session_rows(m);
    EXPECT_EQ(value_of(rows, "Outstanding Publish")[1].text, " shared by 2 subscriptions");
    EXPECT_EQ(value_of(rows, "Publish latency"), (std::vector<Segment>{{"avg 4.3 ms · p95 13 ms", 0}}));
    EXPECT_EQ(value_of(rows, "Last message"), (std::vector<Segment>{{"seq 1042 · republished · 14:03:07.250", 0}}));
    EXPECT_EQ(value_of(rows, "Republished")[0].text, "2 in the last minute");
    // Cleared so that the message kinds that follow are told by their own names.
    m.last_republished = 0;
    m.last_kind = publishing_views::MessageKind::KeepAlive;
    // A keep-alive is shown without a sequence number although the model still holds 1042; a
    // status change shows it.
    EXPECT_EQ(value_of(publishing_views::session_rows(m), "Last message")[0].text, "keep-alive · 14:03:07.250");
    m.last_kind = publishing_views::MessageKind::StatusChange;
    EXPECT_EQ(value_of(publishing_views::session_rows(m), "Last message")[0].text, "status change · seq 1042 · 14:03:07.250");
}

TEST(SubscriptionInspector, LatencySwitchesUnitsWithItsSize) {
    EXPECT_EQ(publishing_views::latency_text(std::chrono::microseconds(4310)), "4.3 ms");
    EXPECT_EQ(publishing_views::latency_text(std::chrono::microseconds(12600)), "13 ms");
    EXPECT_EQ(publishing_views::latency_text(1534ms), "1.5 s");
    // Zero is a measured latency and keeps its decimal; the lack of any answer is told by the
    // session row and not here.
    EXPECT_EQ(publishing_views::latency_text(0ms), "0.0 ms");
}

TEST(SubscriptionInspector, TheLifetimeHintNeedsTheRevisedCountAndUsesTheIntervalInEffect) {
    auto m = model(250, 500);
    // The interval is already granted here, but without a lifetime count there is nothing to
    // multiply, so no hint is given.
    EXPECT_FALSE(publishing_views::lifetime_text(m));
    m.revised_lifetime = 30;
    // The granted interval is used: 30 × 500 ms is 15 s. The requested 250 ms would give 7.5 s.
    EXPECT_EQ(publishing_views::lifetime_text(m), "15 s");
    auto waiting = model(250, std::nullopt);
    waiting.revised_lifetime = 30;
    // Without a granted interval the requested one is in effect, so the same count gives 30 × 250
    // ms, which is 7.5 s.
    EXPECT_EQ(publishing_views::lifetime_text(waiting), "7.5 s");
}

}  // namespace

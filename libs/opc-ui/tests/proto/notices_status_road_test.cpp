// The explorer notices and the status bar of the real plug-in on the bench simulator: the offline
// bench offers its start button, whose command brings the session up; the active session's notices
// and status segments then follow the active tab and the publishing command.
#include "plugin_run.hpp"

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/views/texts.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using halvex::StatusPlace;
using halvex::StatusSegment;

// Finds the nth segment at a place, counted from zero in vector order. The count goes down only on
// a matching place, because && stops before nth-- otherwise: with Left, Right, Left and nth 1, the
// third segment is returned. The result is null when there are too few matches, and it points into
// the caller's vector, so that vector must outlive it.
const StatusSegment* placed(const std::vector<StatusSegment>& segments, StatusPlace place, std::size_t nth = 0) {
    for (const StatusSegment& s : segments)
        if (s.place == place && nth-- == 0) return &s;
    return nullptr;
}

TEST(NoticesStatusRoad, TheBenchFromItsStartButtonToItsStatusBar) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    // The notices are read only after frames have brought a bench URL into the plug-in's live
    // state, since the offline bench is what offers the start button checked below.
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).bench_url.has_value(); }));
    run.tick();

    const auto offline = run.plugin->connection_notices("uasim");
    ASSERT_EQ(offline.size(), 1u);
    EXPECT_EQ(offline[0].label, "Start");
    // This has to be a fatal check, because the next statement dereferences the optional command.
    ASSERT_EQ(offline[0].command, "connect:uasim");
    run.plugin->run_command(run.host.ctx, *offline[0].command);
    // Being connected is not enough for the rest of the test: it needs a data subscription and its
    // revised interval, so frames run until there are two subscriptions and the first has a
    // nonzero interval. The row is looked up again on each poll and may be null.
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        return row && row->is_connected && row->subscriptions.size() >= 2 && row->subscriptions[0].revised_ms > 0;
    })) << "the notice's command connects the bench";

    const auto notices = run.plugin->connection_notices("uasim");
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().text, "Serving · No security");
    EXPECT_EQ(notices.back().level, halvex::Tone::LitOther);

    const opc_ui::live::ConnSnapshot* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
    // Takes the first subscription that carries data, not events, because the tab built below is
    // an items page and the expected interval must be that page's own.
    const auto data = std::find_if(row->subscriptions.begin(), row->subscriptions.end(),
                                   [](const auto& sub) { return sub.is_events == 0; });
    ASSERT_NE(data, row->subscriptions.end());
    // The interval and the endpoint are copied into strings here, so the comparisons after the
    // publishing commands don't read through the snapshot row again.
    const std::string interval = "Publishing · " + opc_ui::views::format_ms(data->revised_ms);
    const std::string endpoint = row->endpoint_url;
    const halvex::TabKey tab = opc_ui::proto::tab_key(opc_ui::state::ViewKey::Items{"uasim", data->sub_id});
    const halvex::ConnectionSummary* active = run.summary("uasim");
    ASSERT_NE(active, nullptr);

    // Asks for the status bar anew on each call, so a change made by a command in between is seen.
    // It returns the text by value because the vector holding the segment ends with the call.
    // "(none)" turns a missing segment into a readable mismatch instead of a null dereference.
    const auto first_segment = [&] {
        const auto status = run.plugin->status_bar(active, tab);
        const StatusSegment* s = placed(status, StatusPlace::Left);
        return s ? s->text : std::string("(none)");
    };
    const auto status = run.plugin->status_bar(active, tab);
    ASSERT_NE(placed(status, StatusPlace::Text), nullptr);
    EXPECT_EQ(placed(status, StatusPlace::Text)->text, "No security");
    ASSERT_NE(placed(status, StatusPlace::Left, 1), nullptr);
    // rfind with position 0 can match only at the start, so this is a prefix test: whatever
    // follows "Anonymous · " is left open, and the message prints it on failure.
    EXPECT_EQ(placed(status, StatusPlace::Left, 1)->text.rfind("Anonymous · ", 0), 0u) << placed(status, StatusPlace::Left, 1)->text;
    ASSERT_NE(placed(status, StatusPlace::Right), nullptr);
    EXPECT_EQ(placed(status, StatusPlace::Right)->text, endpoint);
    EXPECT_EQ(endpoint.rfind("opc.tcp://", 0), 0u) << endpoint;
    EXPECT_EQ(first_segment(), interval) << "the subscription's page is the active tab";
    EXPECT_EQ(placed(status, StatusPlace::Left)->command, "publishing");

    // The same command goes both ways, and no frame runs in between: the next status_bar call must
    // already show the new state. The text goes from the interval to "Publishing paused" and back
    // to the same interval.
    run.plugin->run_command(run.host.ctx, "publishing");
    EXPECT_EQ(first_segment(), "Publishing paused") << "the segment's own command pauses";
    run.plugin->run_command(run.host.ctx, "publishing");
    EXPECT_EQ(first_segment(), interval) << "and resumes";
}

// A fresh bench: its pumps report through a source clock 74 s behind the server, and their items
// are in both of its subscriptions. The problems list names that clock once.
TEST(NoticesStatusRoad, TheBenchSourceClockIsOneProblem) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    // True once the named subscription has an item with status 0 (Good) whose server time is more
    // than 2000 ms ahead of its source time; a lag of 74 s gives about 74000. A subscription that
    // isn't there yet counts as false, so the frame loop simply goes on waiting.
    const auto shows_skew = [&](std::string_view name) {
        const opc_ui::items::SubscriptionRow* sub = run.subscription_named("uasim", name);
        return sub && std::any_of(sub->items.begin(), sub->items.end(), [](const opc_ui::items::SnapshotItem& item) {
                   return item->status == 0 && item->server_time_ms != 0 && item->server_time_ms - item->time_ms > 2000;
               });
    };
    // Waiting for both subscriptions gives the count below its meaning: with only one of them
    // showing the lag, a single problem row would not prove that two are merged.
    ASSERT_TRUE(run.frames_until([&] { return shows_skew("Intake overview") && shows_skew("Fast trend"); }))
        << "both subscriptions hold a pump item with the lagging source clock";

    std::vector<halvex::ProblemRow> clocks;
    for (halvex::ProblemRow& problem : run.plugin->problem_rows())
        if (problem.title.rfind("Source clock", 0) == 0) clocks.push_back(std::move(problem));
    // Exactly one row is required, and the check is fatal because the lines after it index the
    // first element.
    ASSERT_EQ(clocks.size(), 1u);
    EXPECT_EQ(clocks[0].title, "Source clock 74 s behind the server");
    EXPECT_EQ(clocks[0].connection_id, "uasim");
    EXPECT_EQ(clocks[0].level, halvex::ProblemLevel::Info);
}

}  // namespace

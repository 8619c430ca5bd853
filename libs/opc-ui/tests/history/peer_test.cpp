// History read end to end: the real plug-in with its engine against node-opcua's historizing
// variables (tests/peers/history_server.js: 120 Doubles a second apart with a 31 s step after the
// 60th, and three texts) and against the bench simulator. A raw read comes back a page at a time
// with a continuation point, the next page follows, and the point is given back when paging stops
// and when the page closes (the server prints every release it gets); an aggregate read gives one
// value per interval; a text history is exported to a real file through the Save dialog; the
// bench's tank level comes back a second apart over two pages.
#include "history_peer_run.hpp"

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_core/codec/text/datetime.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using opc_ui::history::Done;
using opc_ui::history::Failed;
using opc_ui::history::GapLine;
using opc_ui::history::HistoryBand;
using opc_ui::history::HistoryLine;
using opc_ui::history::HistoryRequest;
using opc_ui::history::HistoryResult;
using opc_ui::history::HistoryStatus;
using opc_ui::history::PointRun;
using opc_ui::history::RowLine;
using opc_ui::history::Waiting;
namespace engine = opc_engine::engine;
using opc_core::DateTime;
using opc_core::NodeId;

// Drives whole history reads by setting fields of the form, as the page would, and running frames
// until the answer shows up in the form's result. HistoryRun adds the three helpers for this: ask
// fills in a query, answered waits for its end, and failure_of gives the reason for an assertion's
// message. The peer tests skip when the node packages are missing, and the bench test has no such
// condition. Expected times are counted from the peer's fixed first value, except for the bench,
// whose history moves with the real clock.
constexpr std::int64_t peer_first_ms = 1'704'067'200'000;  // the peer's first value

DateTime date_time_at(std::int64_t unix_ms) { return DateTime{(unix_ms + opc_core::codec::text::unix_epoch_ms) * 10'000}; }

struct HistoryRun : opc_ui_test::HistoryPeerRun {
    // The text is built before the node is moved into the request, and the same text goes into the
    // form and the request: a form that shows another node than its result makes the step give the
    // cursor back. The node must have a string identifier, as std::get throws for another kind.
    void ask(const std::string& connection, NodeId node, engine::HistoryDetails details) {
        opc_ui::history::HistoryForm& f = form(connection);
        f.node = "ns=" + std::to_string(node.namespace_index) + ";s=" + std::get<std::string>(node.identifier);
        f.run = HistoryRequest{f.node, std::move(node), std::move(details)};
    }
    // Frames until the read in flight has its answer.
    const HistoryResult& answered(const std::string& connection = "peer") {
        // A missing result counts as not answered yet, since the query is taken by a later frame
        // and not by ask itself. The reference returned points into the form, so a next page or a
        // new query changes what it shows; check a page before asking for more.
        EXPECT_TRUE(frames_until([&] {
            const auto& r = form(connection).result;
            return r && !std::holds_alternative<Waiting>(r->status);
        })) << "the history read ended";
        return *form(connection).result;
    }
    // Gives an empty text for a read that did not fail, so it can be streamed after any status
    // check.
    std::string failure_of(const HistoryResult& r) {
        const auto* failed = std::get_if<Failed>(&r.status);
        return failed ? failed->text : std::string();
    }
};

TEST(HistoryPeer, RawPagesFollowTheirContinuationPointWhichGoesBackWhenPagingStopsOrThePageCloses) {
    if (ua_test::use_peer_packages().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    HistoryRun run;
    run.connect_peer();
    if (testing::Test::HasFatalFailure()) return;
    const NodeId level{run.ns, std::string("History.Level")};
    // The last of the 120 values lies at 119 + 30 = 149 s, so a window of 200 s holds all of them
    // and only the limit of 50 cuts a page.
    const engine::RawDetails fifty_at_a_time{date_time_at(peer_first_ms), date_time_at(peer_first_ms + 200'000), 50, false};

    run.ask("peer", level, fifty_at_a_time);
    const HistoryResult& first = run.answered();
    ASSERT_EQ(first.status, HistoryStatus{Done{}}) << run.failure_of(first);
    ASSERT_EQ(first.points.size(), 50u);
    EXPECT_EQ(first.points.front().time_ms, peer_first_ms);
    EXPECT_EQ(first.points.back().value, 49);
    EXPECT_TRUE(first.cursor) << "70 values are left";
    EXPECT_EQ(first.pages, 1u);

    run.form().next_page = true;
    // Waits for the page count and not for the status, because the status is already Done from the
    // first page.
    ASSERT_TRUE(run.frames_until([&] { return run.form().result->pages == 2; }));
    const HistoryResult& second = *run.form().result;
    ASSERT_EQ(second.status, HistoryStatus{Done{}}) << run.failure_of(second);
    ASSERT_EQ(second.points.size(), 100u);
    // Value 59 is at 59 s and the 31 s step puts value 60 at 90 s. It is the eleventh value of the
    // second page, so the gap lies inside that page while the runs count from the start of the
    // first.
    EXPECT_EQ(second.points[60].time_ms, peer_first_ms + 90'000);
    EXPECT_EQ(second.shape.bands, (std::vector<HistoryBand>{{peer_first_ms + 59'000, peer_first_ms + 90'000, false}}))
        << "the 31 s step across the pages is a gap";
    EXPECT_EQ(second.shape.runs, (std::vector<PointRun>{{0, 60}, {60, 100}}));
    const auto row_60 = std::ranges::find(second.lines, HistoryLine{RowLine{60}});
    ASSERT_NE(row_60, second.lines.end());
    // Lines run newest first, so the one after row 60 is the one below it on the page. The check
    // before this makes sure row 60 was found.
    EXPECT_EQ(*(row_60 + 1), HistoryLine{GapLine{0}}) << "the gap shows under the point that ends it";
    EXPECT_EQ(second.decimals, 1) << "a range of 99";
    ASSERT_TRUE(second.cursor);

    run.form().stop_paging = true;
    // One frame is enough for the cursor to leave the result; the release reaches the server
    // later, in its own time, hence the wait for its printed line.
    run.tick();
    EXPECT_FALSE(run.form().result->cursor);
    EXPECT_EQ(run.server->wait_line("release", 30'000), "release 1") << "the server was told";
    EXPECT_EQ(run.form().result->points.size(), 100u) << "the pages read stay";

    // Ten values out of 120 leave a new cursor behind, so closing the page has something to give
    // back.
    run.ask("peer", level, engine::RawDetails{date_time_at(peer_first_ms), date_time_at(peer_first_ms + 200'000), 10, false});
    ASSERT_TRUE(run.answered().cursor);
    run.host.ctx.active_tab = nullptr;  // the user closes the page
    run.tick();
    // Looks into the store directly: form() makes an entry when there is none and would bring the
    // closed page back.
    EXPECT_FALSE(opc_ui_test::PluginProbe::history(*run.plugin).histories.contains("peer"));
    EXPECT_EQ(run.server->wait_line("release", 30'000), "release 1");
    run.plugin->shutdown();
}

TEST(HistoryPeer, AnAverageGivesOneValuePerIntervalAndNoGaps) {
    if (ua_test::use_peer_packages().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    HistoryRun run;
    run.connect_peer();
    if (testing::Test::HasFatalFailure()) return;
    run.ask("peer", NodeId{run.ns, std::string("History.Level")},
            engine::ProcessedDetails{date_time_at(peer_first_ms), date_time_at(peer_first_ms + 120'000), 20'000, engine::Aggregate::Average});
    const HistoryResult& r = run.answered();
    ASSERT_EQ(r.status, HistoryStatus{Done{}}) << run.failure_of(r);
    ASSERT_EQ(r.points.size(), 6u);
    EXPECT_EQ(r.points[0].value, 9.5) << "the mean of 0 to 19";
    EXPECT_EQ(r.points[0].time_ms, peer_first_ms);
    EXPECT_EQ(r.points[1].time_ms, peer_first_ms + 20'000);
    EXPECT_FALSE(r.cursor);
    // A bad band is accepted, as an interval without values may carry a bad status. A band that is
    // not bad would be a gap, which evenly spaced intervals cannot have.
    for (const HistoryBand& band : r.shape.bands) EXPECT_TRUE(band.bad) << "an aggregate read has no gaps";
    run.plugin->shutdown();
}

TEST(HistoryPeer, ATextHistoryIsExportedToTheChosenFileWithItsFormulasDisarmed) {
    if (ua_test::use_peer_packages().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    HistoryRun run;
    run.env["DISPLAY"] = ":0";  // a desktop is there: the chooser below answers for it
    std::vector<halvex::FileRequest> asked;
    // The host keeps the chooser's address, so it has to live as long as the plug-in may ask. The
    // path it answers with has no extension; the file read below is "note.csv", so the export adds
    // it.
    const halvex::FileChooser chooser = [&, chosen = run.dir / "note"](const halvex::FileRequest& request) {
        asked.push_back(request);
        return halvex::FileAnswer(std::optional<std::filesystem::path>(chosen));
    };
    run.host.ctx.file_chooser = &chooser;
    run.connect_peer();
    if (testing::Test::HasFatalFailure()) return;
    run.ask("peer", NodeId{run.ns, std::string("History.Note")},
            engine::RawDetails{date_time_at(peer_first_ms), date_time_at(peer_first_ms + 10'000), 0, false});
    const HistoryResult& r = run.answered();
    ASSERT_EQ(r.status, HistoryStatus{Done{}}) << run.failure_of(r);
    ASSERT_EQ(r.points.size(), 3u);

    run.form().export_csv = true;
    std::vector<std::string> toasts;
    ASSERT_TRUE(run.frames_until([&] {
        // The exchange empties the queue, so each request is looked at once. Toasts with other
        // titles, such as one about the connection, are passed over.
        for (const halvex::PluginRequest& request : std::exchange(run.host.requests, {}))
            if (const auto* t = std::get_if<halvex::request::ShowToast>(&request); t && t->title.starts_with("Export"))
                toasts.push_back(t->title + " / " + t->body);
        return !toasts.empty();
    }));
    EXPECT_EQ(toasts, std::vector<std::string>{"Exported note.csv / 3 rows"});
    ASSERT_EQ(asked.size(), 1u);
    // The name offered is made of the namespace index, the identifier's kind and the identifier:
    // with index 2 it is "history-2-s-History.Note.csv".
    EXPECT_EQ(asked[0].file_name, "history-" + std::to_string(run.ns) + "-s-History.Note.csv");
    // An apostrophe goes before "=1+1" and "-2", which a spreadsheet could take for formulas, and
    // "plain" stays as it is. Comparing the whole file also pins the header, the line ends and the
    // order, which is oldest first, unlike the table on the page.
    EXPECT_EQ(hvx_test::read_text(run.dir / "note.csv"),
              "source_timestamp,value,status_code,status\n"
              "2024-01-01T00:00:00.000Z,'=1+1,0x00000000,Good\n"
              "2024-01-01T00:00:01.000Z,plain,0x00000000,Good\n"
              "2024-01-01T00:00:02.000Z,'-2,0x00000000,Good\n");
    run.plugin->shutdown();
}

TEST(HistoryBench, TheTankLevelsLastMinutesComeInPagesOfOneValueASecond) {
    HistoryRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    run.show_page("uasim");
    const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Ten minutes that ended a minute ago lie wholly in the hour the bench keeps.
    const std::int64_t from = now_ms - 660'000, to = now_ms - 60'000;
    // The window is 600 s long, so the limit of 400 leaves 200 or 201 values, which fit a second
    // page.
    run.ask("uasim", NodeId{2, std::string("Storage.T301.Level")}, engine::RawDetails{date_time_at(from), date_time_at(to), 400, false});
    const HistoryResult& first = run.answered("uasim");
    ASSERT_EQ(first.status, HistoryStatus{Done{}}) << run.failure_of(first);
    ASSERT_EQ(first.points.size(), 400u);
    ASSERT_TRUE(first.cursor);
    run.form("uasim").next_page = true;
    ASSERT_TRUE(run.frames_until([&] { return run.form("uasim").result->pages == 2; }));
    const HistoryResult& all = *run.form("uasim").result;
    ASSERT_EQ(all.status, HistoryStatus{Done{}}) << run.failure_of(all);
    EXPECT_FALSE(all.cursor) << "the rest fits the second page";
    // Both ends of the window count: values one second apart give 601 when one falls exactly on
    // the start, and 600 otherwise. The start comes from the real clock, so either may happen.
    ASSERT_GE(all.points.size(), 600u);
    ASSERT_LE(all.points.size(), 601u);
    for (std::size_t i = 1; i < all.points.size(); ++i)
        ASSERT_EQ(all.points[i].time_ms - all.points[i - 1].time_ms, 1000) << "one value a second, across the pages";
    EXPECT_GE(all.points.front().time_ms, from);
    EXPECT_LE(all.points.back().time_ms, to);
    EXPECT_TRUE(all.shape.plottable);
    EXPECT_TRUE(all.shape.bands.empty()) << "no gaps in the bench's hour";
    // One run over all points means the line is drawn unbroken where the pages meet.
    EXPECT_EQ(all.shape.runs, (std::vector<PointRun>{{0, all.points.size()}}));
    EXPECT_GT(all.shape.min, 6.5) << "the level swings around 7.05 m";
    EXPECT_LT(all.shape.max, 7.6);
    run.plugin->shutdown();
}

}  // namespace

// The frame and the plug-in pump, run through the headless harness with mock plug-ins.
#include "frame/app.hpp"
#include "shell_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace halvex_test {
namespace {

using namespace halvex::frame;
using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;

// The mock records its calls in one list, so order and absence are checked together. In the first
// frame no tab is active, so the list holds tick and show_dialogs alone; the tab that tick asked
// for is opened once the plug-ins have run. In the second frame the same tab is active and
// show_tab falls between the two.
TEST(ShellFrame, PluginsRunInFrameOrderAndATickRequestTakesEffectAtTheFrameEnd) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench")}}}};
    // The fixture stores plain pointers in the order the kinds were given; the registry inside the
    // app owns the mocks, so this reference holds for as long as the shell lives.
    auto& mb = *shell.mocks[0];
    std::vector<std::string> calls;
    // A title is needed for the tab to last: a tab whose plug-in returns no title is closed, and
    // the second frame would then have no page to draw.
    ON_CALL(mb, tab_title(_)).WillByDefault(Return(TabTitle{"x", "Bench", false}));
    ON_CALL(mb, tick(_, _)).WillByDefault(Invoke([&](PluginCtx& ctx, tessel_ui::Context&) {
        calls.push_back("tick");
        // Asks only while no tab is active. By the second tick the tab is open, so that frame
        // makes no request and shows plain drawing order.
        if (ctx.active_tab == nullptr) halvex::open_tab(ctx.requests, view_of("bench"));
    }));
    ON_CALL(mb, show_tab(_, _, _)).WillByDefault(Invoke([&](PluginCtx&, const TabKey&, tessel_ui::Ui&) {
        calls.push_back("show_tab");
    }));
    ON_CALL(mb, show_dialogs(_, _)).WillByDefault(Invoke([&](PluginCtx&, tessel_ui::Ui&) {
        calls.push_back("show_dialogs");
    }));

    shell.frame();
    // The tab asked for in the tick is open after the frame, but its page was not drawn in it.
    EXPECT_EQ(calls, (std::vector<std::string>{"tick", "show_dialogs"}));
    ASSERT_EQ(shell.app->strip().tabs.size(), 1u);
    EXPECT_EQ(shell.app->strip().tabs[0].id, 1u);

    // Emptied so that the next comparison covers the second frame alone.
    calls.clear();
    shell.frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"tick", "show_tab", "show_dialogs"}));
}

// Three ways a tab can fare: one titled by a plug-in until the test withdraws the title, one of a
// kind the shell knows, and one of a kind it does not know. Closing the plug-in's tab must reach
// tab_closed once, however many frames follow.
TEST(ShellFrame, ATabNobodyCanTitleClosesAndIsAnnouncedOnce) {
    ShellFixture shell{{{ProtocolKind::OpcUa, {}}}};
    auto& ua = *shell.mocks[0];
    TabKey server = TabKey::make("server");
    // The key names no connection, so the protocol set here is what ties the tab to the OPC UA
    // mock.
    server.protocol = ProtocolKind::OpcUa;
    bool titled = true;
    ON_CALL(ua, tab_title(_)).WillByDefault(Invoke([&](const TabKey&) -> std::optional<TabTitle> {
        if (titled) return TabTitle{"x", "Server", false};
        return std::nullopt;
    }));
    shell.app->open_tab(server);
    shell.app->open_tab(TabKey::make("decoder"));
    shell.app->open_tab(TabKey::make("notes"));  // a shell tab of no known kind

    // Covers only the frame in which "notes" goes. It is verified and cleared before the next
    // expectation is set; clearing expectations leaves the ON_CALL title behaviour in place.
    EXPECT_CALL(ua, tab_closed(server)).Times(0);
    shell.frame();
    ASSERT_EQ(shell.app->strip().tabs.size(), 2u);  // "notes" went at once
    ::testing::Mock::VerifyAndClearExpectations(&ua);

    // The title lambda captures this flag by reference, so the next frame's query returns nullopt.
    // Two frames follow on purpose: the first closes the tab and the second would expose a
    // repeated announcement.
    titled = false;
    EXPECT_CALL(ua, tab_closed(server)).Times(1);
    shell.frame();
    shell.frame();
    ASSERT_EQ(shell.app->strip().tabs.size(), 1u);
    EXPECT_EQ(shell.app->strip().tabs[0].key.kind, "decoder");
    // active_tab is an index into tabs, not a tab id. The closed tab stood in front of "decoder",
    // so the index has to end at 0 to stay in range.
    EXPECT_EQ(shell.app->strip().active_tab, 0u);
}

TEST(ShellFrame, ATabWhoseConnectionWasDeletedClosesWithoutReachingAPlugin) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench"), summary("lab")}}}};
    auto& mb = *shell.mocks[0];
    // This title is given for any key, so the tab closed later in the test cannot have gone for
    // want of a title; the missing connection is the sole cause.
    ON_CALL(mb, tab_title(_)).WillByDefault(Return(TabTitle{"x", "View", false}));
    shell.app->open_tab(view_of("bench"));
    shell.app->open_tab(view_of("lab"));
    shell.frame();
    ASSERT_EQ(shell.app->strip().tabs.size(), 2u);

    // Replacing the mock's list stands for a deletion. The next frame merges the plug-ins' lists
    // again, finds no "lab", and closes its tab without calling tab_closed.
    mb.listed = {summary("bench")};
    EXPECT_CALL(mb, tab_closed(_)).Times(0);
    shell.frame();
    ASSERT_EQ(shell.app->strip().tabs.size(), 1u);
    EXPECT_EQ(shell.app->strip().active_tab, 0u);
    const PluginCtx ctx = shell.app->shell_ctx();
    EXPECT_EQ(std::vector<std::string>(ctx.connection_ids.begin(), ctx.connection_ids.end()),
              (std::vector<std::string>{"bench"}));
}

// One pair is followed through five frames: a first round, a frame that comes too early, a round
// with a changed verdict, a round with nothing new, and a round forced by the clock going back.
// The history size shows whether a new source value was recorded, the check counters whether the
// plug-ins were told.
TEST(ShellFrame, GatewayRoundsRunFourTimesASecondAndTellPluginsOnlyOfChanges) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("plc")}}, {ProtocolKind::Mqtt, {}}}};
    auto& mb = *shell.mocks[0];
    auto& mq = *shell.mocks[1];
    project::Project& p = AppProbe::project(*shell.app);
    // Two tags share the id "src" to fix which one a pair refers to: the first in the list. The
    // label tells them apart in read_tag, and reads_of_second must stay 0 to the end.
    p.tags = {{"src", "Source", "plc", "", project::ModbusAddress{1, 0}},
              {"src", "Second with the same id", "plc", "", project::ModbusAddress{1, 1}},
              {"pub", "Published", "plc", "", project::ModbusAddress{1, 2}}};
    p.pairs = {{"p1", "Pair", "src", "pub", "", std::nullopt}};
    // The source starts at 1 and the published copy at 3, so the pair disagrees in the first
    // round. Both become 5 later, which changes the verdict as well as the source value.
    double value = 1;
    double published = 3;
    int reads_of_second = 0;
    ON_CALL(mb, read_tag(_)).WillByDefault(Invoke([&](const project::ProjectTag& t) {
        if (t.label == "Second with the same id") ++reads_of_second;
        halvex::Reading r;
        r.value = t.id == "src" ? value : published;
        return hvx_core::Result<halvex::Reading>(r);
    }));
    int mb_checks = 0, mq_checks = 0;
    // Starts at a value no call here could deliver, so the 0 checked below proves that the MQTT
    // mock was called with an empty span.
    std::size_t mq_rows = 99;
    ON_CALL(mb, check_gateway_pairs(_)).WillByDefault([&](std::span<const GatewayPairRow>) { ++mb_checks; });
    ON_CALL(mq, check_gateway_pairs(_)).WillByDefault([&](std::span<const GatewayPairRow> rows) {
        ++mq_checks;
        mq_rows = rows.size();
    });

    shell.frame();
    EXPECT_EQ(mb_checks, 1);
    EXPECT_EQ(mq_checks, 1);
    EXPECT_EQ(mq_rows, 0u);  // told although none of its connections is concerned
    EXPECT_EQ(AppProbe::fusion(*shell.app).tag_history["src"].size(), 1u);

    // 100 ms have passed since the first round and the next is due at 250, so the new readings set
    // here must go unseen. The further 150 ms below reach exactly 250.
    shell.advance(std::chrono::milliseconds(100));
    value = 5;
    published = 5;
    shell.frame();  // too soon for a round
    EXPECT_EQ(AppProbe::fusion(*shell.app).tag_history["src"].size(), 1u);

    shell.advance(std::chrono::milliseconds(150));
    shell.frame();  // 250 ms after the first round: the new value, and the pair now agrees
    EXPECT_EQ(AppProbe::fusion(*shell.app).tag_history["src"].size(), 2u);
    EXPECT_EQ(mb_checks, 2);

    shell.advance(std::chrono::milliseconds(250));
    shell.frame();  // same value, same result: nobody is told
    EXPECT_EQ(AppProbe::fusion(*shell.app).tag_history["src"].size(), 2u);
    EXPECT_EQ(mb_checks, 2);
    EXPECT_EQ(reads_of_second, 0);

    // Only the wall clock moves. The last round's start now lies a minute in the future, and
    // waiting for 250 ms to pass since then would hold up the checks for over a minute.
    shell.wall_ms -= 60'000;  // the clock moved back: a round at once
    shell.frame();
    EXPECT_EQ(shell.app->fusion().round.started(), std::int64_t(shell.wall_ms));
}

// A new project starts with none of the last one's source samples or pair results: a pair of the same
// id is judged on its own readings, and the plug-ins hear of it although its verdict is the same.
TEST(ShellFrame, ANewProjectStartsTheGatewayCheckAfresh) {
    // The old source value is what could leak. The first project reads 10 on both sides and
    // matches; the second reads 12 against 10. Had the earlier sample of 10 survived, the copy
    // would still agree with a recent source value and the pair would pass as a match.
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("plc")}}}};
    auto& mb = *shell.mocks[0];
    const auto pair_project = [&] {
        project::Project& p = AppProbe::project(*shell.app);
        p.tags = {{"src", "Source", "plc", "", project::ModbusAddress{1, 0}},
                  {"pub", "Published", "plc", "", project::ModbusAddress{1, 1}}};
        p.pairs = {{"p1", "Pair", "src", "pub", "", std::nullopt}};
    };
    double source = 10;
    ON_CALL(mb, read_tag(_)).WillByDefault(Invoke([&](const project::ProjectTag& t) {
        halvex::Reading r;
        r.value = t.id == "src" ? source : 10.0;
        return hvx_core::Result<halvex::Reading>(r);
    }));
    int told = 0;
    ON_CALL(mb, check_gateway_pairs(_)).WillByDefault([&](std::span<const GatewayPairRow>) { ++told; });
    pair_project();
    shell.frame();
    ASSERT_EQ(shell.app->fusion().pair_checks.at(0).status, fusion::tags::PairStatus::Match);
    ASSERT_EQ(told, 1);

    // The action is only queued here; the frame after it carries it out.
    shell.app->queue(frame::act::NewProject{});
    shell.frame();
    EXPECT_TRUE(AppProbe::fusion(*shell.app).tag_history.empty()) << "the last project's samples are gone";
    // Reset after the frame that switched projects, so that a call made during the switch cannot
    // satisfy the check at the end.
    told = 0;
    pair_project();  // the new project holds a pair of the same id, whose source reads otherwise
    source = 12;
    shell.advance(std::chrono::milliseconds(250));
    shell.frame();
    EXPECT_EQ(shell.app->fusion().pair_checks.at(0).status, fusion::tags::PairStatus::Mismatch)
        << "judged on its own source, not the last project's 10";
    EXPECT_GE(told, 1) << "the plug-ins hear of the new project's pairs";
}

// The source's recent values are kept for their time on the monotonic clock: a step of the wall clock
// either way neither ends the gateway's grace early nor lets a frozen gateway match for the length of
// the step.
TEST(ShellFrame, AStepOfTheWallClockLeavesTheSourceHistoryItsFourSeconds) {
    // One hour back and one hour forward, each with a fresh shell so that neither run inherits
    // samples from the other.
    for (const std::int64_t step : {-3'600'000, 3'600'000}) {
        ShellFixture shell{{{ProtocolKind::Modbus, {summary("plc")}}}};
        project::Project& p = AppProbe::project(*shell.app);
        p.tags = {{"src", "Source", "plc", "", project::ModbusAddress{1, 0}},
                  {"pub", "Published", "plc", "", project::ModbusAddress{1, 1}}};
        p.pairs = {{"p1", "Pair", "src", "pub", "", std::nullopt}};
        double source = 10;
        ON_CALL(*shell.mocks[0], read_tag(_)).WillByDefault(Invoke([&](const project::ProjectTag& t) {
            halvex::Reading r;
            r.value = t.id == "src" ? source : 10.0;
            return hvx_core::Result<halvex::Reading>(r);
        }));
        // Looks the check up on each call, because a later round may replace the stored results.
        const auto status = [&] { return shell.app->fusion().pair_checks.at(0).status; };
        shell.frame();
        ASSERT_EQ(status(), fusion::tags::PairStatus::Match) << step;

        source = 12;  // the gateway froze on 10
        shell.advance(std::chrono::milliseconds(250));
        // advance has already moved both clocks by 250 ms; this shifts the wall clock alone. The
        // sum is made in signed arithmetic because the step can be negative.
        shell.wall_ms = std::uint64_t(std::int64_t(shell.wall_ms) + step);
        shell.frame();
        EXPECT_EQ(status(), fusion::tags::PairStatus::Match) << step << ": the source held 10 a quarter second ago";
        // Fifteen rounds of 250 ms add 3750 ms to the 250 above, which makes exactly 4000 ms since
        // the 10 was read. The sample still counts at that limit; the next round, at 4250 ms, is
        // the first without it.
        for (int i = 0; i < 15; ++i) {
            shell.advance(std::chrono::milliseconds(250));
            shell.frame();
        }
        EXPECT_EQ(status(), fusion::tags::PairStatus::Match) << step << ": 4 s after the 10 was read";
        shell.advance(std::chrono::milliseconds(250));
        shell.frame();
        EXPECT_EQ(status(), fusion::tags::PairStatus::Mismatch) << step;
        // The 10 has expired, and the rounds that kept reading 12 added no further samples, so a
        // single entry is left.
        EXPECT_EQ(AppProbe::fusion(*shell.app).tag_history["src"].size(), 1u) << step;
    }
}

// A large project's round runs in turns: no frame reads more than a share of the pairs, and the
// plug-ins hear of a round only once it is whole, about all of its pairs.
TEST(ShellFrame, AGatewayRoundOfManyPairsIsSpreadOverFrames) {
    // 640 pairs at 64 a frame give ten turns, and each pair costs two reads, one for the source
    // and one for the copy, hence at most 128 reads in a frame.
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("plc")}}}};
    auto& mb = *shell.mocks[0];
    project::Project& p = AppProbe::project(*shell.app);
    constexpr std::size_t pairs = 640;
    for (std::size_t i = 0; i < pairs; ++i) {
        p.tags.push_back({"s" + std::to_string(i), "Source", "plc", "", project::ModbusAddress{1, std::uint16_t(i)}});
        p.tags.push_back({"c" + std::to_string(i), "Copy", "plc", "", project::ModbusAddress{2, std::uint16_t(i)}});
        p.pairs.push_back({"p" + std::to_string(i), "Pair", "s" + std::to_string(i), "c" + std::to_string(i), "", std::nullopt});
    }
    double copy = 1;
    int reads = 0;
    ON_CALL(mb, read_tag(_)).WillByDefault(Invoke([&](const project::ProjectTag& t) {
        ++reads;
        halvex::Reading r;
        // The id's first letter separates sources from copies, so changing copy alters one side of
        // each pair and leaves the sources at 1.
        r.value = t.id.starts_with("s") ? 1.0 : copy;
        return hvx_core::Result<halvex::Reading>(r);
    }));
    std::vector<std::size_t> told;
    ON_CALL(mb, check_gateway_pairs(_)).WillByDefault([&](std::span<const GatewayPairRow> rows) { told.push_back(rows.size()); });

    shell.frame();  // the first round is whole at once
    ASSERT_EQ(told, std::vector<std::size_t>{pairs});
    // The verdicts have to change, since a round that finds nothing new is not reported and the
    // loop below would then run to its limit.
    copy = 2;  // every pair now disagrees
    int frames = 0;
    int most_reads = 0;
    shell.advance(std::chrono::milliseconds(250));
    // Ends with the second notice; the limit of 100 frames keeps a round that never completes from
    // hanging the test. The 16 ms steps add up to less than 250 ms over ten frames, so no further
    // round falls due meanwhile.
    while (told.size() == 1 && frames < 100) {
        // Counted afresh for each frame, because the limit under test is per frame and not per
        // round.
        reads = 0;
        shell.frame();
        shell.advance(std::chrono::milliseconds(16));
        most_reads = std::max(most_reads, reads);
        ++frames;
    }
    EXPECT_EQ(told, (std::vector<std::size_t>{pairs, pairs}));
    EXPECT_EQ(frames, 10) << "ten turns of 64 pairs";
    EXPECT_EQ(most_reads, 2 * 64);
    EXPECT_EQ(shell.app->fusion().pair_checks.size(), pairs);
}

// The path is an optional that the first frame empties after writing, which is what keeps later
// frames from writing again. The second shell points into a folder that does not exist: its frames
// must run through without creating that folder.
TEST(ShellFrame, TheReadyFileIsWrittenOnceAndAnUnwritablePathOnlyWarns) {
    hvx_test::TempDir dir;
    ShellFixture shell;
    AppProbe::ready_file(*shell.app) = dir / "ready";
    shell.frame();
    std::ifstream in(dir / "ready", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "ready");
    EXPECT_FALSE(AppProbe::ready_file(*shell.app));

    ShellFixture bad;
    AppProbe::ready_file(*bad.app) = dir / "missing" / "ready";
    bad.frame();
    bad.frame();
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// The line of the view file once the window settled on what it shows now.
std::string settled_view(ShellFixture& shell, const std::filesystem::path& path) {
    // Callers change the shell first and then call this, so the frames run here are those in which
    // the new state holds still long enough to be written.
    for (int i = 0; i < halvex::ViewFile::settled_frames; ++i) shell.frame();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each step changes the shell directly, with no mouse or key event, so inputs stays at 1
// throughout. The page is built from protocol, kind, target and item, as in
// modbus:device:bench:10, while a shell tab such as "tags" has no link to report.
TEST(ShellFrame, TheViewFileNamesThePageTheSidePanelAndTheDialogOnTop) {
    hvx_test::TempDir dir;
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench"), summary("line", ProtocolKind::Modbus, LinkState::Connecting)}}}};
    ON_CALL(*shell.mocks[0], tab_title(_)).WillByDefault(Return(TabTitle{"x", "Bench", false}));
    AppProbe::view_file(*shell.app).emplace(dir / "view");
    EXPECT_EQ(settled_view(shell, dir / "view"), "page=home link=none side=explorer search= modal=none inputs=1 frames=3\n")
        << "the pointer's first place counts as input";

    TabKey unit = view_of("bench");
    unit.item = "10";
    shell.app->open_tab(unit);
    AppProbe::side(*shell.app).set_layout(SideSection::Problems, true);
    // The space comes out as an underscore, since spaces separate the fields of the line.
    AppProbe::explorer(*shell.app).query = "cold room";
    EXPECT_EQ(settled_view(shell, dir / "view"), "page=modbus:device:bench:10 link=up side=problems search=cold_room modal=none inputs=1 frames=3\n");

    AppProbe::picker(*shell.app).open();
    EXPECT_EQ(settled_view(shell, dir / "view"), "page=modbus:device:bench:10 link=up side=problems search=cold_room modal=hvx-newconn inputs=1 frames=3\n");
    // Closed before the palette opens, so that the next line can name only the palette.
    AppProbe::picker(*shell.app).close();
    AppProbe::palette(*shell.app).open = true;
    // The section stays Problems but the panel is not visible, and the line then says hidden
    // instead of the section. The search text is still reported.
    AppProbe::side(*shell.app).set_layout(SideSection::Problems, false);
    EXPECT_EQ(settled_view(shell, dir / "view"), "page=modbus:device:bench:10 link=up side=hidden search=cold_room modal=palette inputs=1 frames=3\n");
    AppProbe::palette(*shell.app).open = false;

    shell.app->open_tab(TabKey::make("tags"));
    EXPECT_EQ(settled_view(shell, dir / "view"), "page=tags:tags link=none side=hidden search=cold_room modal=none inputs=1 frames=3\n");
    // This connection was listed as Connecting, which the line reports as down: a link still being
    // set up does not count as up.
    shell.app->open_tab(view_of("line", "traffic"));
    EXPECT_EQ(settled_view(shell, dir / "view"), "page=modbus:traffic:line link=down side=hidden search=cold_room modal=none inputs=1 frames=3\n");
}

TEST(ShellFrame, WithoutAStartSceneTheFirstFrameOnlyMarksTheSceneDone) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench")}}}};
    // Copied before the frame, so the comparison shows that marking the scene done left the
    // explorer alone.
    const auto expanded = shell.app->explorer().expanded;
    shell.frame();
    EXPECT_TRUE(AppProbe::scene_done(*shell.app));
    EXPECT_TRUE(shell.app->strip().tabs.empty());
    EXPECT_EQ(shell.app->explorer().expanded, expanded);
}

// A dialog that saves a connection asks to reveal it in the same frame, before the merged list holds
// it: the site row opens once the next frame's merge lists it, and a reveal of an id that stays
// unlisted for two merges is let go.
TEST(ShellFrame, AConnectionSavedInADialogIsRevealedOnceTheNextMergeListsIt) {
    struct Case {
        std::string name;
        PluginRequest asked;
        int listed_after;  // frames after the save before the plug-in lists the connection
        bool revealed;
    };
    // The first two cases differ in the request, a plain reveal or opening a tab, and must both
    // open the site row. In the third the plug-in lists the connection too late, so the pending
    // reveal has already been dropped.
    const std::vector<Case> cases{
        {"reveal, listed at once", request::RevealConnection{"fresh"}, 0, true},
        {"tab, listed at once", halvex::OpenTab{view_of("fresh")}, 0, true},
        {"reveal, listed three frames on", request::RevealConnection{"fresh"}, 3, false},
    };
    for (const Case& c : cases) {
        ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench")}}}};
        // "spare" starts without any connection, so its row is closed at first and can only be
        // opened by the reveal.
        AppProbe::project(*shell.app).sites = {{"bench", "Bench"}, {"spare", "Spare"}};
        auto& mb = *shell.mocks[0];
        const ConnectionSummary fresh = summary("fresh", ProtocolKind::Modbus, LinkState::NotConnected, "spare");
        constexpr int saved_at = 1;
        // The lambdas read this by reference, and it goes up after each frame, so inside a
        // callback it is the number of the frame being run. The save happens in frame 1, and the
        // late case adds its connection in the tick of frame 4.
        int frame = 0;
        ON_CALL(mb, tab_title(_)).WillByDefault(Return(TabTitle{"x", "View", false}));
        ON_CALL(mb, tick(_, _)).WillByDefault(Invoke([&](PluginCtx&, tessel_ui::Context&) {
            if (c.listed_after > 0 && frame == saved_at + c.listed_after) mb.listed.push_back(fresh);
        }));
        ON_CALL(mb, show_dialogs(_, _)).WillByDefault(Invoke([&](PluginCtx& ctx, tessel_ui::Ui&) {
            if (frame != saved_at) return;
            if (c.listed_after == 0) mb.listed.push_back(fresh);
            ctx.request(c.asked);
        }));
        ASSERT_FALSE(shell.app->explorer().expanded.contains("s:spare")) << c.name;

        // Runs frames 0 to 2: one ordinary frame, the save, and the frame whose merge first lists
        // the connection.
        for (; frame <= saved_at + 1; ++frame) shell.frame();
        if (c.revealed) {
            EXPECT_EQ(shell.app->explorer().expanded, (std::set<std::string, std::less<>>{"s:bench", "s:spare"}))
                << c.name;
        }
        // Continues from frame 3 to frame 6, which leaves the late case time to be listed as well.
        for (; frame <= saved_at + 5; ++frame) shell.frame();
        // Shows that the connection is listed in every case by now, so a closed row in the late
        // case means the reveal was dropped and not that there was nothing to reveal.
        ASSERT_NE(shell.app->registry().summary("fresh"), nullptr) << c.name;
        EXPECT_EQ(shell.app->explorer().expanded.contains("s:spare"), c.revealed) << c.name;
    }
}

TEST(ShellFrame, ShortcutsBecomeActionsUnlessThePaletteIsOpen) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench")}}}};
    ON_CALL(*shell.mocks[0], tab_title(_)).WillByDefault(Return(TabTitle{"x", "View", false}));
    shell.app->open_tab(view_of("bench"));
    shell.frame();
    // The harness takes the key press first and the following frame turns it into an action, so
    // each press here needs its own frame.
    shell.harness().press_key(tessel_ui::Key::W, tessel_ui::mods::ctrl);
    shell.frame();
    EXPECT_TRUE(shell.app->strip().tabs.empty());

    // With the palette open, Ctrl+B must do nothing, while the theme switch and Ctrl+K, which
    // closes the palette, still work.
    AppProbe::palette(*shell.app).open = true;
    const bool side = shell.app->side().visible();
    shell.harness().press_key(tessel_ui::Key::B, tessel_ui::mods::ctrl);
    shell.frame();
    EXPECT_EQ(shell.app->side().visible(), side);  // swallowed
    shell.harness().press_key(tessel_ui::Key::L, tessel_ui::mods::ctrl | tessel_ui::mods::shift);
    shell.frame();
    EXPECT_FALSE(shell.app->dark());  // still switches the theme
    shell.harness().press_key(tessel_ui::Key::K, tessel_ui::mods::ctrl);
    shell.frame();
    EXPECT_FALSE(shell.app->palette().open);
}

}  // namespace
}  // namespace halvex_test

namespace halvex_test {
namespace {

// The fixture has no plug-ins and no connections, so the tabs and expanded rows found after one
// frame come from the scene itself. The name "problems" then selects the side panel section, with
// "tags" left as the active tab.
TEST(StartScene, EveryScenePreparesTheBenchViewsThenAppliesItsName) {
    ShellFixture shell;
    AppProbe::start_scene(*shell.app) = "problems";
    shell.frame();
    const auto& tabs = shell.app->strip().tabs;
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[0].key.kind, "device");
    EXPECT_EQ(tabs[0].key.target, "simulator-client");
    EXPECT_EQ(tabs[0].key.item, "10");
    EXPECT_EQ(shell.app->strip().active()->key.kind, "tags");
    ASSERT_TRUE(shell.app->shell_ctx().active_tab);
    // The context handed to plug-ins must agree with the strip about the active tab once the scene
    // is applied.
    EXPECT_EQ(shell.app->shell_ctx().active_tab->kind, "tags");
    EXPECT_EQ(shell.app->side().section(), halvex::SideSection::Problems);
    EXPECT_EQ(shell.app->explorer().expanded, (std::set<std::string, std::less<>>{"s:bench", "s:cold", "c:simulator-client", "c:broker"}));

    // "welcome" ends with an empty strip and no active tab, where the scene above left four tabs.
    ShellFixture welcome;
    AppProbe::start_scene(*welcome.app) = "welcome";
    welcome.frame();
    EXPECT_TRUE(welcome.app->strip().tabs.empty());
    EXPECT_FALSE(welcome.app->strip().active_tab);
}

}  // namespace
}  // namespace halvex_test

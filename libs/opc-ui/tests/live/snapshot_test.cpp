// The snapshot's refresh: when it rebuilds (the change stamp), what it shows without an engine, the
// banner, the names the user gave subscriptions and the bench record.
#include "live_fixture.hpp"

#include <opc_ui/frame/snapshot_refresh.hpp>
#include <opc_ui/live/live_link.hpp>

#include <gtest/gtest.h>

namespace {

using opc_ui::live::RecordingRow;
using opc_ui::live::Requests;
using opc_ui::live::Snapshot;
using opc_ui::live::toast;
using opc_ui::live::ToastTone;
using opc_ui::live::warning_notice;
using opc_ui_test::LiveFixture;
using opc_ui_test::saved;
namespace shared = opc_engine::engine::shared;

// The stamp weighs its parts. From 0, one step of store.generation gives 1'000'003, and two steps
// of ui_revision then give 1'000'005, so a generation counts 1'000'003 and a revision counts 1.
// Stamp 0 is a valid value, which is why a first build cannot be recognised by comparing stamps
// alone.
TEST(RefreshSnapshot, BuildsOnceAndAgainOnlyWhenTheStampMoves) {
    LiveFixture fx(false);
    EXPECT_EQ(opc_ui::frame::change_stamp(fx.live), 0u);
    fx.refresh();
    EXPECT_EQ(fx.state.snapshot_builds, 1u) << "the first call builds even at stamp 0";
    EXPECT_EQ(fx.state.snapshot_stamp, 0u);

    // A second call at the same stamp must leave the build count at 1. Data changed without moving
    // the stamp would therefore stay off the screen.
    fx.refresh();
    EXPECT_EQ(fx.state.snapshot_builds, 1u) << "nothing changed";

    ++fx.live.store.generation;  // a store save and nothing else
    EXPECT_EQ(fx.refresh().stamp, 1'000'003u);
    EXPECT_EQ(fx.state.snapshot_builds, 2u);

    fx.live.ui_revision += 2;
    EXPECT_EQ(fx.refresh().stamp, 1'000'005u);
    EXPECT_EQ(fx.state.snapshot_stamp, fx.state.snapshot.stamp);
    EXPECT_EQ(fx.state.snapshot_builds, 3u);
}

// Engine writes move the stamp by one each and need no ui_revision step. The three builds are the
// one at stamp 0, the one after start() writes the record, and the one after record() changes its
// state.
TEST(RefreshSnapshot, FollowsTheEngineVersion) {
    LiveFixture fx;
    fx.live.store.profiles.push_back(saved("p1", "Unsorted"));
    fx.live.store.sites = {"Unsorted"};
    // This build uses up the first-call rule at stamp 0, so the two builds that follow can only
    // come from the engine version.
    fx.refresh();
    fx.start("p1", 7, shared::ConnState::Connecting);
    EXPECT_EQ(fx.refresh().connections.at(0).state_text, "Connecting");
    fx.record(7, [](shared::ConnRecord& r) { r.state = shared::ConnState::Connected; });
    // refresh() returns a reference to fx.state.snapshot, not a copy. A later refresh would change
    // what `now` shows.
    const Snapshot& now = fx.refresh();
    EXPECT_EQ(now.connections.at(0).state_text, "Connected");
    EXPECT_EQ(now.stamp, 2u) << "two engine changes, nothing else";
    EXPECT_EQ(fx.state.snapshot_builds, 3u);
}

// The stamp is unsigned 64-bit arithmetic and may overflow. The largest ui_revision acts as -1, so
// with one generation the sum is 1'000'003 - 1 = 1'000'002. Stamps can thus be compared for
// equality only, not for which is newer.
TEST(RefreshSnapshot, WrapsTheStamp) {
    LiveFixture fx(false);
    fx.live.ui_revision = std::numeric_limits<std::uint64_t>::max();
    fx.live.store.generation = 1;
    EXPECT_EQ(opc_ui::frame::change_stamp(fx.live), 1'000'002u);
}

// One row of the banner table. `banner` is the expected text, with nullopt for no banner.
// `bench_up` comes last with a default, so that only the row that needs it has to name it.
struct BannerCase {
    const char* name;
    bool engine;
    std::optional<std::string> start_error;
    std::optional<std::string> warning;
    bool bench_expected;
    bool profile;
    bool entry;
    std::optional<std::string> banner;
    bool bench_up = false;
};

// The rows fix the precedence: a start error wins over a store warning, and a warning wins over
// the bench message. The bench message needs an expected bench with no URL yet, no saved profile
// and no live entry. It does not need an engine.
TEST(RefreshSnapshot, ChoosesTheBanner) {
    const std::string starting = "Starting the bench simulator...";
    EXPECT_EQ(starting.size(), 31u);
    const BannerCase cases[] = {
        {"start_error_first", true, "The engine did not start: x", "broken", true, false, false,
         "The engine did not start: x"},
        {"store_warning", true, std::nullopt, "broken", true, false, false, "broken"},
        {"bench_starting", true, std::nullopt, std::nullopt, true, false, false, starting},
        {"bench_starting_without_engine", false, std::nullopt, std::nullopt, true, false, false, starting},
        {"a_saved_profile", true, std::nullopt, std::nullopt, true, true, false, std::nullopt},
        {"a_started_connection", true, std::nullopt, std::nullopt, true, false, true, std::nullopt},
        {"no_bench", true, std::nullopt, std::nullopt, false, false, false, std::nullopt},
        {"bench_up", true, std::nullopt, std::nullopt, true, false, false, std::nullopt, true},
    };
    // Each row gets a new fixture, so its single refresh is a first build. The fields can be set
    // directly without stepping ui_revision.
    for (const auto& c : cases) {
        LiveFixture fx(c.engine);
        fx.live.start_error = c.start_error;
        fx.live.store.warning = c.warning;
        fx.live.bench_expected = c.bench_expected;
        if (c.profile) fx.live.store.profiles.push_back(saved("p1", "Unsorted"));
        if (c.entry) fx.live.live_entries.push_back(opc_ui_test::entry("p9"));
        // A known URL is what ends the "Starting" message. bench_expected stays true in that row.
        if (c.bench_up) fx.live.bench_url = "opc.tcp://127.0.0.1:4841/halvex";
        EXPECT_EQ(fx.refresh().banner, c.banner) << c.name;
    }
}

// The site, profile, watch list, recording and bench URL are filled in first, so their absence
// from the snapshot comes from the missing engine and not from empty input. The start error is the
// one thing that still gets through.
TEST(RefreshSnapshot, WithoutAnEngineShowsOnlyTheBanner) {
    LiveFixture fx(false);
    fx.live.start_error = "The engine did not start: no threads";
    fx.live.store.sites = {"Hall"};
    fx.live.store.profiles.push_back(saved("p1", "Hall"));
    fx.live.watch_rows.push_back({"/w/a.uawatch.yaml", "a.uawatch.yaml", "", 0});
    fx.live.recordings.push_back(RecordingRow{});
    fx.live.bench_url = "opc.tcp://127.0.0.1:4841/halvex";
    fx.live.bench_expected = true;
    const Snapshot& s = fx.refresh();
    EXPECT_EQ(s.banner, "The engine did not start: no threads");
    EXPECT_TRUE(s.sites.empty());
    EXPECT_TRUE(s.connections.empty());
    EXPECT_TRUE(s.watch_lists.empty());
    EXPECT_TRUE(s.recordings.empty());
    EXPECT_TRUE(s.certificates.empty());
    EXPECT_FALSE(s.bench);
}

// The rows must arrive unchanged and in the same order, because the vectors are compared whole
// with those of the live link.
TEST(RefreshSnapshot, CopiesWatchListsAndRecordings) {
    LiveFixture fx;
    fx.live.watch_rows.push_back({"/w/a.uawatch.yaml", "a.uawatch.yaml", "Tanks", 3});
    fx.live.recordings.push_back(RecordingRow{});
    fx.live.recordings.back().title = "plant-a-2512191530";
    const Snapshot& s = fx.refresh();
    EXPECT_EQ(s.watch_lists, fx.live.watch_rows);
    EXPECT_EQ(s.recordings, fx.live.recordings);
}

// A given name is looked up by profile id and subscription id, here {"p1", 4}, while the alarm
// cache is keyed by the connection number 7. The builder has to go through the live entry that
// start() added to join the two.
TEST(RefreshSnapshot, ShowsTheNamesUsersGaveSubscriptions) {
    LiveFixture fx;
    fx.live.store.sites = {"Unsorted"};
    fx.live.store.profiles.push_back(saved("p1", "Unsorted"));
    fx.start("p1", 7, shared::ConnState::Connected);
    // The alarm subscription's row is the one the builder makes without the subscription rows.
    fx.live.cache.alarms[opc_engine::ConnId{7}].alarms = opc_ui_test::alarms(1, opc_engine::SubId{4});
    fx.live.subscription_names[{"p1", opc_engine::SubId{4}}] = "Tank alarms";
    // The assertion stops the test when the list is empty, since the next line indexes it without
    // a bounds check.
    ASSERT_EQ(fx.refresh().connections.at(0).subscriptions.size(), 1u);
    EXPECT_EQ(fx.state.snapshot.connections[0].subscriptions[0].display_name, "Tank alarms");

    fx.live.subscription_names.clear();
    // Clearing the names does not touch the stamp. Without this step refresh() would keep the old
    // snapshot, still holding "Tank alarms".
    ++fx.live.ui_revision;
    EXPECT_EQ(fx.refresh().connections.at(0).subscriptions.at(0).display_name, std::nullopt);
}

// The engine's simulator status alone does not produce a bench record; the live link must also
// hold a control. Once it does, url, error, restarts and switch_pending appear as endpoint_url,
// restart_error, server_starts and restarting.
TEST(RefreshSnapshot, BenchRecordNeedsTheAttachedControl) {
    LiveFixture fx;
    fx.engine([](shared::State& s) {
        s.simulator = shared::SimStatus{.url = "opc.tcp://127.0.0.1:4841/halvex", .error = "port taken", .restarts = 2,
                                        .faults = 0x41, .switch_pending = true};
    });
    EXPECT_FALSE(fx.refresh().bench) << "no control handed to the engine";

    fx.live.attached_control = std::make_shared<opc_engine::sim::SimControl>();
    // Attaching a control is a plain assignment, so the revision has to be stepped for the refresh
    // to rebuild.
    ++fx.live.ui_revision;
    const auto& bench = fx.refresh().bench;
    ASSERT_TRUE(bench);
    EXPECT_EQ(bench->endpoint_url, "opc.tcp://127.0.0.1:4841/halvex");
    EXPECT_EQ(bench->restart_error, "port taken");
    EXPECT_EQ(bench->server_starts, 2u);
    EXPECT_EQ(bench->faults, 0x41);
    EXPECT_TRUE(bench->restarting);
    // The signal list is present but empty here. The presence check comes first because the next
    // line dereferences it.
    ASSERT_TRUE(bench->signals);
    EXPECT_TRUE(bench->signals->empty()) << "the simulator page is closed";

    fx.live.simulator_shown = true;  // a control whose bench runs no server yet
    ++fx.live.ui_revision;
    EXPECT_TRUE(fx.refresh().bench->signals->empty());
}

// The opposite half: with a control and no simulator status from the engine, the record still
// exists and holds an empty URL, no error and zero starts.
TEST(RefreshSnapshot, BenchRecordBeforeTheEngineMirrorsTheSimulator) {
    LiveFixture fx;
    fx.live.attached_control = std::make_shared<opc_engine::sim::SimControl>();
    const auto& bench = fx.refresh().bench;
    ASSERT_TRUE(bench);
    EXPECT_EQ(bench->endpoint_url, "");
    EXPECT_EQ(bench->restart_error, std::nullopt);
    EXPECT_EQ(bench->server_starts, 0u);
}

// Notices are appended behind what the request list already holds: first the plugin's, then the
// link's own, then those of the live entries in entry order. That makes 1 + 1 + 1 + 2 = 5
// requests. The source lists checked at the end are emptied, so a second call would not show those
// toasts again.
TEST(RouteNotices, MovesEveryListInOrderWithoutTone) {
    LiveFixture fx;
    std::vector<halvex::request::ShowToast> plugin{toast("first", "", "\xee\x86\x93")};
    fx.live.notices.push_back(toast("second", "detail", "\xee\x82\x84"));
    fx.live.live_entries.push_back(opc_ui_test::entry("a", {toast("third", "", "")}));
    fx.live.live_entries.push_back(opc_ui_test::entry("b", {toast("fourth", "", "")}));
    Requests requests;
    // Queued before routing, to show that existing requests keep their place at the front and
    // their Warning tone.
    warning_notice(requests, "refused", "");
    route_notices(plugin, fx.live, requests);
    ASSERT_EQ(requests.size(), 5u);
    std::vector<std::string> titles;
    for (const auto& r : requests) {
        // std::get throws if a request holds another alternative, which fails the test. The local
        // `toast` hides the function of the same name inside the loop.
        const auto& toast = std::get<halvex::request::ShowToast>(r);
        titles.push_back(toast.title);
        EXPECT_EQ(toast.kind, toast.title == "refused" ? ToastTone::Warning : ToastTone::None) << toast.title;
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"refused", "first", "second", "third", "fourth"}));
    EXPECT_EQ(std::get<halvex::request::ShowToast>(requests[0]).icon, "\xee\x86\x93") << "the warning sign";
    EXPECT_EQ(std::get<halvex::request::ShowToast>(requests[0]).body, "") << "an empty detail is carried";
    EXPECT_TRUE(plugin.empty());
    EXPECT_TRUE(fx.live.notices.empty());
    EXPECT_TRUE(fx.live.live_entries[1].notices.empty());
}

}  // namespace

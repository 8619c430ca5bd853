// The connection rows of a snapshot: which rows and sites exist and in which order, what a row
// shows of its engine record, and the notices and certificate row raised from the finished rows.
#include "live_fixture.hpp"

#include <opc_ui/live/connection_rows.hpp>
#include <opc_ui/live/live_link.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using opc_ui::live::CertRow;
using opc_ui::live::CertSection;
using opc_ui::live::ConditionRow;
using opc_ui::live::ConnSnapshot;
using opc_ui::live::Guard;
using opc_ui::live::LiveEntry;
using opc_ui::address_space::NodeIndex;
using opc_ui::live::RowLogin;
using opc_ui::live::SearchState;
using opc_ui::live::SiteRow;
using opc_ui::live::Snapshot;
using opc_ui::live::StateTone;
using opc_ui::items::SubscriptionRow;
using opc_ui::live::TriState;
using opc_ui_test::LiveFixture;
using opc_ui_test::saved;
namespace shared = opc_engine::engine::shared;

// Reduces a snapshot to its row ids in display order, so that one comparison checks both which
// rows exist and how they are sorted.
std::vector<std::string> ids(const Snapshot& s) {
    std::vector<std::string> out;
    for (const auto& row : s.connections) out.push_back(row.id);
    return out;
}

// The expected flag and the URL are enough for a bench row: there is no saved profile, no live
// entry and no engine record.
TEST(ConnectionRows, BenchRowFromItsUrlBeforeAnyConnect) {
    LiveFixture fx;
    fx.live.bench_expected = true;
    fx.live.bench_url = "opc.tcp://127.0.0.1:4850/halvex";
    const Snapshot& s = fx.refresh();
    // The store holds no sites here, so the "Bench" site is added for the row to belong to.
    EXPECT_EQ(s.sites, (std::vector<SiteRow>{{"bench", "Bench"}}));
    ASSERT_EQ(s.connections.size(), 1u);
    const ConnSnapshot& bench = s.connections[0];
    EXPECT_EQ(bench.id, "uasim");
    EXPECT_EQ(bench.name, "OPC UA simulator");
    EXPECT_EQ(bench.endpoint_url, "opc.tcp://127.0.0.1:4850/halvex");
    EXPECT_EQ(bench.host, "127.0.0.1");
    EXPECT_EQ(bench.port, 4850);
    EXPECT_EQ(bench.state_tone, StateTone::NotConnected);
    EXPECT_EQ(bench.color, 0xffd1617bu);
    EXPECT_TRUE(bench.is_bench);
    EXPECT_FALSE(bench.is_saved);
    EXPECT_EQ(bench.guard, Guard::None);
    // The engine has reported no certificate of its own, so the row shows a fixed subject and
    // application URI. SumsUpTheOwnCertificate covers the other case.
    EXPECT_EQ(s.certificates, (std::vector<CertRow>{{"CN=Halvex", "urn:halvex:client", std::nullopt, false, CertSection::ApplicationInstance}}));
}

TEST(ConnectionRows, BenchRowNeedsItsEngineRecordOnceStarted) {
    LiveFixture fx;
    fx.live.bench_expected = true;
    fx.live.bench_url = "opc.tcp://127.0.0.1:4841/halvex";
    // The last argument, false, leaves the live entry without an engine record. The bench row is
    // then dropped, whereas a saved profile in the same position keeps its row and reads "Not
    // connected", as SavedProfileNeverStarted shows.
    fx.start("uasim", 1, shared::ConnState::Connecting, false);
    EXPECT_TRUE(fx.refresh().connections.empty()) << "an entry the engine does not know yet";
    EXPECT_TRUE(fx.state.snapshot.certificates.empty()) << "no rows, no certificate row";
    EXPECT_EQ(fx.state.snapshot.sites.size(), 1u) << "the bench site still stands";
}

TEST(ConnectionRows, StoredBenchSiteTakesTheBenchRow) {
    LiveFixture fx;
    fx.live.bench_expected = true;
    fx.live.bench_url = "opc.tcp://127.0.0.1:4841/halvex";
    // The stored site is matched without regard to case, so no second bench site is added. Its
    // name stays "BENCH" as stored, while its id is the slug "bench".
    fx.live.store.sites = {"Hall A", "BENCH"};
    const Snapshot& s = fx.refresh();
    EXPECT_EQ(s.sites, (std::vector<SiteRow>{{"hall-a", "Hall A"}, {"bench", "BENCH"}}));
    // A row's site is an index into the snapshot's sites, here the second one. Changing the order
    // of the sites therefore changes what the number means.
    EXPECT_EQ(s.connections.at(0).site, 1u);
}

TEST(ConnectionRows, SortsRowsStablyBySite) {
    LiveFixture fx;
    // "!!" has nothing to build a slug from and gets the fallback id "site". No profile uses it,
    // and it is listed all the same.
    fx.live.store.sites = {"A", "B", "!!"};
    // "a" matches site "A" regardless of case, and the unknown "Elsewhere" falls to index 0.
    // Sorting by index gives p2 and p4, then p1 and p3, each pair in stored order.
    fx.live.store.profiles = {saved("p1", "B"), saved("p2", "a"), saved("p3", "B"), saved("p4", "Elsewhere")};
    const Snapshot& s = fx.refresh();
    EXPECT_EQ(s.sites.at(2).id, "site") << "a name without a slug";
    EXPECT_EQ(ids(s), (std::vector<std::string>{"p2", "p4", "p1", "p3"}));
    EXPECT_EQ(s.connections[1].site, 0u) << "an unknown site goes to the first";
}

// Rows are interleaved across two sites, in a number large enough that an unstable sort is likely
// to show. Short ranges often keep their order by chance.
TEST(ConnectionRows, TwentyOneRowsKeepTheirOrderWithinASite) {
    LiveFixture fx;
    fx.live.store.sites = {"A", "B"};
    std::vector<std::string> want_b, want_a;
    for (int i = 0; i < 21; ++i) {
        const std::string id = "p" + std::to_string(i);
        // Every third id goes to A, starting with p0, which makes 7 rows in A and 14 in B.
        fx.live.store.profiles.push_back(saved(id, i % 3 ? "B" : "A"));
        (i % 3 ? want_b : want_a).push_back(id);
    }
    want_a.insert(want_a.end(), want_b.begin(), want_b.end());
    EXPECT_EQ(ids(fx.refresh()), want_a);
}

TEST(ConnectionRows, SavedProfileNeverStarted) {
    LiveFixture fx;
    // The URL names no port, so the row is expected to show 4840, the standard port of opc.tcp.
    opc_ui::store::Profile p = saved("p1", "Unsorted", "opc.tcp://plc9/ua");
    p.policy = "Aes256_Sha256_RsaPss";
    p.mode = opc_ui::store::SecurityMode::Sign;
    p.color = "#B4448F";
    // The row shows only the file name of the certificate, "client.der". Neither its folder nor
    // the key path appears in the login text.
    p.login = opc_ui::store::Certificate{"/keys/client.der", "/keys/client.pem"};
    // With live_plant set and read_only clear the guard is LivePlant. The two write options are
    // carried over separately and do not follow from the guard.
    p.safety = {.live_plant = true, .read_only = false, .confirm_writes = false, .read_back = false};
    fx.live.store.profiles.push_back(p);
    // The Connected passed here never reaches the row, because without an engine record the state
    // falls back to "Not connected".
    fx.start("p1", 3, shared::ConnState::Connected, false);  // the engine lost it: no entry counts
    const ConnSnapshot& row = fx.refresh().connections.at(0);
    EXPECT_EQ(row.state_text, "Not connected");
    EXPECT_EQ(row.state_tone, StateTone::NotConnected);
    EXPECT_FALSE(row.is_connected);
    EXPECT_EQ(row.endpoint_url, "opc.tcp://plc9/ua");
    EXPECT_EQ(row.host, "plc9");
    EXPECT_EQ(row.port, 4840);
    EXPECT_EQ(row.policy, "Aes256_Sha256_RsaPss");
    EXPECT_EQ(row.mode, opc_ui::store::SecurityMode::Sign);
    EXPECT_EQ(row.login, (RowLogin{opc_ui::live::LoginKind::Certificate, "client.der"}));
    EXPECT_EQ(row.initials, "PP");
    // The colour is stored with its bytes in reverse order under a full alpha: #B4448F has red B4,
    // green 44 and blue 8F, and becomes ff 8f 44 b4, with red in the lowest byte.
    EXPECT_EQ(row.color, 0xff8f44b4u);
    EXPECT_EQ(row.guard, Guard::LivePlant);
    EXPECT_FALSE(row.confirm_writes);
    EXPECT_FALSE(row.read_back);
    EXPECT_TRUE(row.is_saved);
    EXPECT_TRUE(row.subscriptions.empty());
    EXPECT_EQ(row.search_state, SearchState::None);
    // The shared parts are filled with objects even for a row that never connected, so code that
    // shows a row can rely on them. The assertion also guards the node_index access below.
    ASSERT_TRUE(row.node_index && row.namespaces && row.server_facts && row.alarms && row.live_share);
    EXPECT_EQ(row.node_index->generation, 0u);
    // Both values are empty instead of 0, which keeps "never read" and "not connected" apart from
    // a real time of 0 ms.
    EXPECT_FALSE(row.last_read_ms);
    EXPECT_FALSE(row.connected_for_ms);
}

TEST(ConnectionRows, StartedRowReadsItsEngineRecord) {
    LiveFixture fx;
    fx.live.store.profiles.push_back(saved("p1", "Unsorted"));
    // The row takes its address from this URL, with the brackets removed from the host.
    fx.start("p1", 7, shared::ConnState::Connected, true, "opc.tcp://[fe80::7]:4900/ua");
    fx.record(7, [&](shared::ConnRecord& r) {
        r.policy = opc_engine::SecurityPolicy::Basic128Rsa15;
        r.mode = opc_engine::SecurityMode::SignAndEncrypt;
        // The instant is set relative to the fixture's own clock, not to the real one, so the
        // connected time can be compared exactly with 1500 ms.
        r.changed_at = fx.steady - std::chrono::milliseconds(1500);
        // The round trip is a fraction in the record and a whole number in the row: 12.5 is
        // rounded up to 13.
        r.read_round_trip_ms = 12.5;
        r.namespace_uris = {"http://opcfoundation.org/UA/", "urn:plc7"};
        r.notes = {"The session timeout was lowered to 60 s"};
        r.traffic.session_name = "halvex-1";
        // The first value comes back as channel_id and the last as token_lifetime_ms.
        r.traffic.security_token = shared::SecurityToken{5, 9, 600'000};
    });
    LiveEntry& entry = fx.live.live_entries[0];
    // The entry keeps its guard as a number, and 2 comes out as Guard::ReadOnly. Likewise
    // confirm_writes of 0 comes out as false.
    entry.guard = 2;
    entry.confirm_writes = 0;
    entry.read_back = false;
    // search_walk is optional and has to be created before the fields below are set through it. A
    // row whose entry has no walk reports SearchState::None.
    entry.search_walk.emplace();
    entry.search_walk->deepest = 3;
    entry.search_walk->state = SearchState::Truncated;
    // The row does not carry the node ids themselves, only how many there are, here 2.
    entry.search_walk->visited = {opc_core::NodeId{2, std::uint32_t{1}}, opc_core::NodeId{2, std::uint32_t{2}}};

    const ConnSnapshot& row = fx.refresh().connections.at(0);
    EXPECT_EQ(row.state_text, "Connected");
    EXPECT_TRUE(row.is_connected);
    EXPECT_EQ(row.connected_for_ms, 1500u);
    EXPECT_EQ(row.host, "fe80::7");
    EXPECT_EQ(row.port, 4900);
    EXPECT_EQ(row.policy, "Basic128Rsa15");
    EXPECT_EQ(row.mode, opc_ui::store::SecurityMode::SignAndEncrypt);
    EXPECT_EQ(row.last_read_ms, 13u);
    EXPECT_EQ(row.guard, Guard::ReadOnly);
    EXPECT_FALSE(row.confirm_writes);
    EXPECT_FALSE(row.read_back);
    EXPECT_EQ(row.search_visited, 2);
    EXPECT_EQ(row.search_depth, 3);
    EXPECT_EQ(row.search_state, SearchState::Truncated);
    EXPECT_EQ(*row.namespaces, (std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:plc7"}));
    EXPECT_EQ(row.server_facts->session_name, "halvex-1");
    EXPECT_EQ(row.server_facts->channel_id, 5u);
    EXPECT_EQ(row.server_facts->token_lifetime_ms, 600'000u);
    EXPECT_EQ(row.live_share, fx.live.live_entries[0].info.published) << "shared, not copied";
}

TEST(ConnectionRows, ConnectedTimeRestartsAndFutureInstantsCountZero) {
    LiveFixture fx;
    fx.live.store.profiles.push_back(saved("p1", "Unsorted"));
    fx.start("p1", 7, shared::ConnState::Connected);
    // A change instant one second ahead of the clock gives 0, not a negative or wrapped time.
    fx.record(7, [&](shared::ConnRecord& r) { r.changed_at = fx.steady + std::chrono::seconds(1); });
    EXPECT_EQ(fx.refresh().connections.at(0).connected_for_ms, 0u);
    // Leaving Connected clears the time altogether, although changed_at still holds a value.
    fx.record(7, [&](shared::ConnRecord& r) { r.state = shared::ConnState::Reconnecting; });
    EXPECT_FALSE(fx.refresh().connections.at(0).connected_for_ms);
    // After a reconnect the count starts from the new instant, so 20 ms is expected and nothing of
    // the earlier session is added.
    fx.record(7, [&](shared::ConnRecord& r) {
        r.state = shared::ConnState::Connected;
        r.changed_at = fx.steady - std::chrono::milliseconds(20);
    });
    EXPECT_EQ(fx.refresh().connections.at(0).connected_for_ms, 20u);
}

TEST(ConnectionRows, SharesUnchangedServerFactsAcrossRebuilds) {
    LiveFixture fx;
    fx.live.store.profiles.push_back(saved("p1", "Unsorted"));
    fx.start("p1", 7, shared::ConnState::Connected);
    // Holding a copy of the shared pointer keeps the first object alive. The comparisons below are
    // between addresses, and a freed object's address could be used again by a new one and look
    // unchanged.
    const auto first = fx.refresh().connections.at(0).server_facts;
    const auto first_ns = fx.state.snapshot.connections.at(0).namespaces;
    // The round trip belongs to the row but not to its server facts. The row changes, yet facts
    // and namespaces must remain the same objects.
    fx.record(7, [](shared::ConnRecord& r) { r.read_round_trip_ms = 3; });
    EXPECT_EQ(fx.refresh().connections.at(0).server_facts, first);
    EXPECT_EQ(fx.state.snapshot.connections.at(0).namespaces, first_ns);
    // The session name is part of the facts, so a new object is needed. Changing the old one in
    // place would alter snapshots that still hold it.
    fx.record(7, [](shared::ConnRecord& r) { r.traffic.session_name = "renamed"; });
    EXPECT_NE(fx.refresh().connections.at(0).server_facts, first);
    EXPECT_EQ(first->session_name, std::nullopt) << "the old snapshot's share is left as it was";
}

TEST(ConnectionRows, CacheKeepsOnlyConnectionsOfRows) {
    LiveFixture fx;
    fx.live.store.profiles.push_back(saved("p1", "Unsorted"));
    fx.start("p1", 7, shared::ConnState::Connected);
    // This first refresh fills the cache for connection 7, so that there is something to drop
    // later.
    fx.refresh();
    EXPECT_TRUE(fx.live.cache.server_facts.contains(opc_engine::ConnId{7}));
    // Connection 8 belongs to no row, so its index has to go as well, although it never had a row
    // to lose.
    fx.live.cache.node_indexes[opc_engine::ConnId{8}] = std::make_shared<const NodeIndex>();
    fx.live.store.profiles.clear();
    // A refresh does not rebuild when nothing has moved. The profiles were edited directly, so the
    // generation is raised by hand to make the change count.
    ++fx.live.store.generation;
    fx.refresh();
    // The live entry of connection 7 is still there, so an entry alone does not keep cached data;
    // a row is needed.
    EXPECT_TRUE(fx.live.cache.server_facts.empty());
    EXPECT_TRUE(fx.live.cache.node_indexes.empty());
}

TEST(ConnectionRows, AlarmsRowOnlyWhileTheServerHoldsTheSubscription) {
    // Of the four state values only 1 and 3 must produce the row. A new fixture for each round
    // keeps cached data of one state out of the next.
    for (std::uint8_t state = 0; state < 4; ++state) {
        LiveFixture fx;
        fx.live.store.profiles.push_back(saved("p1", "Unsorted"));
        fx.start("p1", 7, shared::ConnState::Connected);
        ConditionRow unacked;
        unacked.acked = TriState::False;
        ConditionRow unknown;  // an acknowledged state the server did not report does not count
        fx.live.cache.alarms[opc_engine::ConnId{7}].alarms =
            opc_ui_test::alarms(state, opc_engine::SubId{9}, {unacked, unknown, unacked});
        const ConnSnapshot& row = fx.refresh().connections.at(0);
        // The count is checked before the branch because it does not depend on the subscription:
        // two conditions count in all four states, even when no Alarms row is shown.
        EXPECT_EQ(row.unacked_conditions, 2u);
        if (state == 1 || state == 3) {
            ASSERT_EQ(row.subscriptions.size(), 1u) << int(state);
            const SubscriptionRow& alarms = row.subscriptions[0];
            EXPECT_EQ(alarms.name, "Alarms");
            EXPECT_EQ(alarms.requested_ms, 500u);
            EXPECT_EQ(alarms.revised_ms, 1000u);
            EXPECT_EQ(alarms.sub_id, opc_engine::SubId{9});
            EXPECT_EQ(alarms.is_events, 1);
            EXPECT_EQ(alarms.live, 1);
            // The row stands for an event subscription, so its item list stays empty although
            // three conditions are cached.
            EXPECT_TRUE(alarms.items.empty());
        } else {
            EXPECT_TRUE(row.subscriptions.empty()) << int(state);
        }
    }
}

TEST(CertificateRows, SumsUpTheOwnCertificate) {
    LiveFixture fx;
    // The profile is here only because a snapshot without connection rows has no certificate row
    // either.
    fx.live.store.profiles.push_back(saved("p1", "Unsorted"));
    fx.engine([](shared::State& s) {
        opc_engine::pki::CertSummary own;
        own.subject = "CN=Halvex@bench";
        // The first number counts seconds since 1970 in UTC: 22'464 whole days, which is the
        // 2031-07-04 expected below.
        own.not_after = {1'940'889'600, 0};
        // Only the first four of the twenty bytes appear in the row, followed by three dots.
        own.sha1 = "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01";
        s.own_certificate = own;
    });
    EXPECT_EQ(fx.refresh().certificates,
              (std::vector<CertRow>{{"CN=Halvex@bench", "to 2031-07-04 · SHA-1 AB:CD:EF:01...", std::nullopt, false,
                                     CertSection::ApplicationInstance}}));
}

}  // namespace

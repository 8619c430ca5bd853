/*
 * Exercises the queries that turn a live snapshot into what the shell lists: connection summaries
 * with their state and site, the filter over subscription names, the page a connection opens on
 * and the recording rows. Every test builds its own Snapshot from the small row helpers, hands it
 * to a query and compares the answer, so no state passes between tests. State and site matching
 * run as tables of named cases; the other tests spell their rows out. Lookups take the connection
 * id as text, and an id that is not in the snapshot is an answer to be checked, not an error.
 */
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/proto/tab_key.hpp>

#include "test_printing.hpp"

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using halvex::LinkState;
using halvex::project::ProjectSite;
using opc_engine::SubId;
using opc_ui::state::ViewKey;
using opc_ui::live::ConnSnapshot;
using opc_ui::live::Snapshot;
using opc_ui::live::StateTone;
using opc_ui::items::SubscriptionRow;

// The name follows from the id, so "a" becomes "Plant a". The filter test relies on this: "plant"
// occurs in the connection's name and must still not match.
ConnSnapshot conn_row(std::string id, StateTone tone = StateTone::NotConnected) {
    ConnSnapshot r;
    r.id = std::move(id);
    // Built from r.id because the parameter was moved from one line earlier.
    r.name = "Plant " + r.id;
    r.initials = "PA";
    r.state_tone = tone;
    return r;
}

// Leaves display_name alone, so a test that wants a shown name different from the browse name sets
// it afterwards. The events flag is stored as 1 or 0.
SubscriptionRow summary_subscription(std::string name, std::uint32_t id, bool events = false) {
    SubscriptionRow s;
    s.name = std::move(name);
    s.sub_id = SubId{id};
    s.is_events = events ? 1 : 0;
    return s;
}

struct SummaryStateCase {
    const char* name;
    StateTone tone;
    bool bench;
    LinkState state;
};

// Untrusted, Rejected and LoginRefused all fold into Failed, while the tone Failed becomes
// FailedOther. The bench flag changes the result for a connected row only: Connected turns into
// Serving, but Connecting and NotConnected stay as they are even with the flag set.
const SummaryStateCase state_cases[] = {
    {"connected", StateTone::Connected, false, LinkState::Connected},
    {"connected_bench", StateTone::Connected, true, LinkState::Serving},
    {"untrusted", StateTone::Untrusted, false, LinkState::Failed},
    {"rejected", StateTone::Rejected, false, LinkState::Failed},
    {"login_refused", StateTone::LoginRefused, false, LinkState::Failed},
    {"connecting", StateTone::Connecting, true, LinkState::Connecting},
    {"failed", StateTone::Failed, false, LinkState::FailedOther},
    {"not_connected", StateTone::NotConnected, true, LinkState::NotConnected},
};

class SummaryState : public testing::TestWithParam<SummaryStateCase> {};

TEST_P(SummaryState, BySessionState) {
    const auto& c = GetParam();
    Snapshot snapshot;
    snapshot.connections.push_back(conn_row("a", c.tone));
    snapshot.connections.back().is_bench = c.bench;
    const auto summaries = opc_ui::proto::connection_summaries(snapshot, {});
    // An ASSERT, since the next line indexes the first summary and must not run on an empty list.
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].state, c.state);
    // Follows the tone and not the summary's state: the connected_bench row reports Serving and
    // still counts as connected.
    EXPECT_EQ(opc_ui::proto::is_connected(snapshot, "a"), c.tone == StateTone::Connected);
}

// The name function gives each case a readable test name. GoogleTest wants these unique and made
// of letters, digits and underscores, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(States, SummaryState, testing::ValuesIn(state_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionSummaries, FactsInSnapshotOrder) {
    Snapshot snapshot;
    snapshot.connections.push_back(conn_row("uasim", StateTone::Connected));
    // From the low byte up the value holds 7b, 61, d1 and ff. The first three are written in that
    // order as "#7B61D1" and the top byte does not appear in the text.
    snapshot.connections.back().color = 0xffd1617bu;  // #7B61D1, red in the low byte
    // One guard value feeds two flags of the summary: LivePlant sets live_plant alone and ReadOnly
    // sets read_only alone, which is why both flags are checked on both rows.
    snapshot.connections.back().guard = opc_ui::live::Guard::LivePlant;
    snapshot.connections.push_back(conn_row("plant-a"));
    snapshot.connections.back().color = 0xff5aa24fu;  // #4FA25A
    snapshot.connections.back().guard = opc_ui::live::Guard::ReadOnly;
    const auto summaries = opc_ui::proto::connection_summaries(snapshot, {});
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[0].id, "uasim");
    EXPECT_EQ(summaries[0].name, "Plant uasim");
    EXPECT_EQ(summaries[0].initials, "PA");
    EXPECT_EQ(summaries[0].color, "#7B61D1");
    EXPECT_TRUE(summaries[0].live_plant);
    EXPECT_FALSE(summaries[0].read_only);
    EXPECT_EQ(summaries[0].kind, halvex::ProtocolKind::OpcUa);
    EXPECT_EQ(summaries[1].id, "plant-a");
    EXPECT_EQ(summaries[1].color, "#4FA25A");
    EXPECT_FALSE(summaries[1].live_plant);
    EXPECT_TRUE(summaries[1].read_only);
}

// The index picks a row of sites, and project lists the candidates to match it against. The
// expected site is the id of the matching candidate, or a fallback taken from the row itself.
struct SiteCase {
    const char* name;
    std::vector<opc_ui::live::SiteRow> sites;
    std::uint64_t index;
    std::vector<ProjectSite> project;
    const char* site;
};

// An equal id wins over an equal name, even when the name comes first in the list: in same_id the
// "north" entry is called "Bench", yet "bench" is chosen. Failing that, the first name equal
// without regard to case decides. With no match the row's own name is used, except that the id
// "bench" is kept as it is. An index past the list gives an empty site.
const SiteCase site_cases[] = {
    {"same_id", {{"bench", "Bench"}}, 0, {{"north", "Bench"}, {"bench", "Test bench"}}, "bench"},
    {"name_ignoring_case", {{"bench", "Bench"}}, 0, {{"s-1", "Other"}, {"s-2", "bench"}}, "s-2"},
    {"first_name_match", {{"bench", "Bench"}}, 0, {{"s-1", "BENCH"}, {"s-2", "bench"}}, "s-1"},
    {"no_match_keeps_its_own_name", {{"north-hall", "North hall"}}, 0, {{"s-1", "South"}}, "North hall"},
    {"no_project_sites", {{"north-hall", "North hall"}}, 0, {}, "North hall"},
    {"unsorted_as_saved", {{"unsorted", "Unsorted"}}, 0, {}, "Unsorted"},
    {"the_bench_keeps_its_id", {{"bench", "Bench"}}, 0, {}, "bench"},
    {"index_past_the_list", {{"bench", "Bench"}}, 1, {{"bench", "Bench"}}, ""},
    {"second_site", {{"bench", "Bench"}, {"north", "North"}}, 1, {{"n", "north"}}, "n"},
    {"case_counts_for_ids", {{"bench", "Bench"}}, 0, {{"Bench", "Other"}}, "bench"},
};

class SummarySite : public testing::TestWithParam<SiteCase> {};

TEST_P(SummarySite, MatchedToTheProjectSites) {
    const auto& c = GetParam();
    Snapshot snapshot;
    snapshot.sites = c.sites;
    snapshot.connections.push_back(conn_row("a"));
    snapshot.connections.back().site = c.index;
    // Uses at(0), which throws on an empty result and so fails the case instead of reading past
    // the end.
    EXPECT_EQ(opc_ui::proto::connection_summaries(snapshot, c.project).at(0).site, c.site);
}

INSTANTIATE_TEST_SUITE_P(Sites, SummarySite, testing::ValuesIn(site_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The event subscription stands first on purpose, so that taking simply the first one would give
// the wrong default page. Connection "b" is connected but has no subscriptions.
Snapshot with_subscriptions() {
    Snapshot snapshot;
    snapshot.connections.push_back(conn_row("a", StateTone::Connected));
    // This reference points into the last connection. It must not be used after "b" is pushed
    // below, as the vector may then move its elements.
    auto& subs = snapshot.connections.back().subscriptions;
    subs.push_back(summary_subscription("Alarms", 1, true));
    subs.push_back(summary_subscription("Pump Station", 2));
    subs.push_back(summary_subscription("Tank levels", 3));
    // From here on this row is known as "Reservoir": the filter "reserv" finds it and "tank" no
    // longer does.
    subs.back().display_name = "Reservoir";
    snapshot.connections.push_back(conn_row("b", StateTone::Connected));
    return snapshot;
}

TEST(ConnectionMatches, SubscriptionNamesOnly) {
    const Snapshot snapshot = with_subscriptions();
    struct Case {
        const char* id;
        const char* filter;
        bool matches;
    };
    // The filter is a plain substring of a shown subscription name and must arrive lower-cased:
    // "pump" finds "Pump Station", while "PUMP" and "pumps" find nothing. An empty filter matches
    // nothing rather than everything, and an unlisted connection such as "c" gives false.
    const Case cases[] = {
        {"a", "pump", true},       {"a", "station", true},  {"a", "pumps", false},    {"a", "pump station", true},
        {"a", "reserv", true},     {"a", "tank", false},    {"a", "alarms", true},   {"a", "", false},
        {"a", "PUMP", false},      {"b", "pump", false},    {"c", "pump", false},    {"a", "plant", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opc_ui::proto::connection_matches(snapshot, c.id, c.filter), c.matches) << c.id << " " << c.filter;
}

// The shell hands over its search text case-folded ("Überwachung" as "überwachung", "Straße" as
// "strasse"): the subscription names are compared case-folded too.
TEST(ConnectionMatches, SubscriptionNamesInAnyScriptByTheirFoldedCase) {
    Snapshot snapshot;
    snapshot.connections.push_back(conn_row("a", StateTone::Connected));
    auto& subs = snapshot.connections.back().subscriptions;
    // The escape takes exactly four hex digits, so the "be" that follows stays part of the word
    // although both letters are hex digits.
    subs.push_back(summary_subscription("\u00dcberwachung", 1));                      // Überwachung
    subs.push_back(summary_subscription("Pumpen", 2));
    subs.back().display_name = "Stra\u00dfe \u041d\u0430\u0441\u043e\u0441";  // Straße Насос
    // "strasse" is found because ß folds to two letters, so the folded name is longer than the
    // written one. "berwach" starts inside a word, which shows that matches are not tied to word
    // starts.
    const char* const found[] = {"\u00fcberwachung", "strasse", "\u043d\u0430\u0441\u043e\u0441", "berwach"};
    for (const char* filter : found) EXPECT_TRUE(opc_ui::proto::connection_matches(snapshot, "a", filter)) << filter;
    EXPECT_FALSE(opc_ui::proto::connection_matches(snapshot, "a", "uberwachung")) << "ü is not u";
}

// The answer has three levels: the first data subscription of a connected row, else the
// connection's server page, else nothing when the id is unknown. For "a" the Alarms row with
// number 1 is passed over and number 2 is taken.
TEST(DefaultItem, ItemsWhileActiveElseServer) {
    Snapshot snapshot = with_subscriptions();
    EXPECT_EQ(opc_ui::proto::default_item(snapshot, "a"),
              opc_ui::proto::tab_key(ViewKey::Items{"a", SubId{2}})) << "the first data subscription";
    EXPECT_EQ(opc_ui::proto::default_item(snapshot, "b"), opc_ui::proto::tab_key(ViewKey::Server{"b"}))
        << "no subscription";
    EXPECT_EQ(opc_ui::proto::default_item(snapshot, "c"), std::nullopt);

    // The subscriptions stay in the row, so the changed answer comes from the tone alone.
    snapshot.connections[0].state_tone = StateTone::Connecting;
    EXPECT_EQ(opc_ui::proto::default_item(snapshot, "a"), opc_ui::proto::tab_key(ViewKey::Server{"a"}))
        << "no active session";

    // Event subscriptions never serve as the default page, even when there is nothing else to
    // open.
    Snapshot events_only;
    events_only.connections.push_back(conn_row("a", StateTone::Connected));
    events_only.connections.back().subscriptions.push_back(summary_subscription("Alarms", 1, true));
    EXPECT_EQ(opc_ui::proto::default_item(events_only, "a"), opc_ui::proto::tab_key(ViewKey::Server{"a"}));
}

opc_ui::live::RecordingRow recording_row(std::string title, std::uint64_t values, std::uint64_t messages,
                                     std::uint64_t lost) {
    opc_ui::live::RecordingRow r;
    r.title = std::move(title);
    r.server = "plant-a";
    r.server_name = "Plant A";
    r.when = "Fri, 14:02";
    r.duration = "18 min";
    r.values = values;
    r.messages = messages;
    r.lost = lost;
    return r;
}

// Counts are grouped by thousands, and a count of zero values is still written, while zero lost
// messages leave that part out. Rows keep the snapshot's order.
TEST(RecordingRows, CountsAndTheRecordingsPage) {
    Snapshot snapshot;
    snapshot.recordings.push_back(recording_row("plant-a-2512191402", 12345, 678, 0));
    snapshot.recordings.push_back(recording_row("plant-a-2512191530", 12345, 678, 3));
    snapshot.recordings.push_back(recording_row("server-2512191600", 0, 1000000, 0));
    // An empty server has to come out as no connection at all, not as a connection with an empty
    // id.
    snapshot.recordings.back().server.clear();
    snapshot.recordings.back().when.clear();
    const auto rows = opc_ui::proto::recording_rows(snapshot);
    ASSERT_EQ(rows.size(), 3u);

    EXPECT_EQ(rows[0].section, "Recordings");
    EXPECT_EQ(rows[0].title, "plant-a-2512191402");
    EXPECT_EQ(rows[0].detail, "Fri, 14:02 · 18 min · 12,345 values · 678 messages");
    EXPECT_EQ(rows[0].connection, "plant-a");
    // The title doubles as the recording's key in the tab. std::get throws if the command holds
    // anything other than OpenTab, which fails the test.
    EXPECT_EQ(std::get<halvex::OpenTab>(rows[0].command).key,
              opc_ui::proto::tab_key(ViewKey::Recording{"plant-a-2512191402"}));
    EXPECT_EQ(rows[0].icon, tessel_ui::icons::file_text);
    EXPECT_TRUE(rows[0].mono);

    EXPECT_EQ(rows[1].detail, "Fri, 14:02 · 18 min · 12,345 values · 678 messages · 3 lost");
    EXPECT_EQ(rows[2].detail, "18 min · 0 values · 1,000,000 messages") << "an empty start text is left out";
    EXPECT_EQ(rows[2].connection, std::nullopt);
}

}  // namespace

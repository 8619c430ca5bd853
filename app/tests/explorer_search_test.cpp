/*
 * Checks how text typed as a search picks sites, connections and tags. The text first goes through
 * search_query, which trims and case-folds it, and the result is handed to folded_contains,
 * explorer_sites, connection_items_match or tag_hits. The later tests run over Plant, a small
 * project with fake plug-ins, whose state a test changes before it asks: items gives a connection
 * something to match, and open lets a connection that is not up be searched. An empty query means
 * no search, and these functions answer it differently.
 */
#include "frame_fixture.hpp"

#include "frame/side/search.hpp"

#include <hvx_core/unicode_text.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using namespace halvex::frame;
using halvex_test::FakeRegistry;
using hvx_core::unicode::folded_contains;
using halvex_test::named;
using project::ProjectSite;
using project::ProjectTag;
using testing::Return;
using testing::_;

// Folding is more than lower-casing: ß becomes two letters, so a folded text can differ in length
// from the typed one. Offsets in the query therefore don't map back to the typed text.
TEST(ExplorerSearch, TheTypedTextIsTrimmedAndCaseFolded) {
    struct Case {
        const char* typed;
        const char* query;
    };
    const Case cases[] = {
        {"", ""},
        {"   \t ", ""},                                   // blanks only: no search
        {"\xC2\xA0pump\xE2\x80\x83", "pump"},              // no-break and em spaces count as blanks
        {"  Cold Room ", "cold room"},                     // inner blanks stay
        {"PUMPE", "pumpe"},
        {"\xC3\x84RGER", "\xC3\xA4rger"},                  // Ä folds like A does
        {"STRA\xC3\x9F" "E", "strasse"},                   // ß folds to ss
        {"\xCE\xA3\xCE\xA4\xCE\x91\xCE\xA3\xCE\x97", "\xCF\x83\xCF\x84\xCE\xB1\xCF\x83\xCE\xB7"},  // ΣΤΑΣΗ
        {"40001", "40001"},
    };
    for (const auto& c : cases) EXPECT_EQ(search_query(c.typed), c.query) << c.typed;
}

// The text goes in as written and the typed part already folded. "Straße 4" folds to "strasse 4",
// which contains the query "strasse". "pumps" is not in "Pump station", because the blank before
// the s counts. An empty query is contained in everything, so callers have to treat "no search" as
// a case of its own.
TEST(ExplorerSearch, ContainmentIgnoresCaseAcrossUnicode) {
    struct Case {
        const char* text;
        const char* typed;
        bool found;
    };
    const Case cases[] = {
        {"Pump station", "PUMP", true},
        {"Kühlhaus Süd", "KÜHL", true},
        {"Straße 4", "STRASSE", true},
        {"STRASSE 4", "straße", true},
        {"\xCE\xBF\xCE\xB4\xCF\x8C\xCF\x82", "\xCE\x9F\xCE\x94\xCE\x8C\xCE\xA3", true},  // οδός / ΟΔΌΣ: final sigma
        {"Pump station", "pumps", false},
        {"Pump", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folded_contains(c.text, search_query(c.typed)), c.found) << c.text << " / " << c.typed;
}

// The sites cover the cases explorer_sites tells apart: project sites with connections, one
// without ("empty"), a site that a connection alone names ("hall"), and a connection with no site
// ("tele"). Only "press" and "broker" are up. Tests reach the plug-ins as fake.fakes[0], [1] and
// [2] in the order listed here, so reordering them breaks those tests.
struct Plant {
    std::vector<ProjectSite> sites{{"bench", "Test bench"}, {"cold", "Cold room"}, {"empty", "Spare site"}};
    FakeRegistry fake{{
        {ProtocolKind::Modbus,
         {named("linea", "Line A", "bench", ProtocolKind::Modbus),
          named("press", "Press", "hall", ProtocolKind::Modbus, LinkState::Connected)}},
        {ProtocolKind::OpcUa, {named("wtp", "Water plant", "cold", ProtocolKind::OpcUa)}},
        {ProtocolKind::Mqtt,
         {named("broker", "Broker", "bench", ProtocolKind::Mqtt, LinkState::Connected),
          named("tele", "Telemetry", "", ProtocolKind::Mqtt)}},
    }};
    const Registry& registry() const { return fake.registry; }

    // Writes a group as "site=name: id id", so one comparison covers the order of groups, their
    // names and the order of connections. A group without connections ends at the colon, as in
    // "empty=Spare site:".
    std::vector<std::string> layout(std::string_view typed) const {
        std::vector<std::string> out;
        for (const auto& group : explorer_sites(registry(), sites, search_query(typed))) {
            std::string line = group.site + "=" + group.name + ":";
            for (const auto& c : group.connections) line += " " + c.id;
            out.push_back(line);
        }
        return out;
    }
};

// Project sites keep the project's order. "hall" has no project entry, so its id serves as its
// name, and "tele" ends up in a group whose id and name are both empty.
TEST(ExplorerSites, WithoutASearchEveryProjectSiteShowsThenTheSitesOnlyConnectionsName) {
    Plant plant;
    EXPECT_EQ(plant.layout(""), (std::vector<std::string>{"bench=Test bench: linea broker", "cold=Cold room: wtp",
                                                          "empty=Spare site:", "hall=hall: press", "=: tele"}));
    EXPECT_EQ(plant.layout("  "), plant.layout(""));
}

// With no project site "bench", the group is called "Bench" instead of repeating its id as "hall"
// does, and it moves behind the project's own sites. A search still finds it.
TEST(ExplorerSites, TheBenchGroupIsBenchWhenNoProjectSiteIsIt) {
    Plant plant;
    plant.sites = {{"cold", "Cold room"}};
    EXPECT_EQ(plant.layout(""), (std::vector<std::string>{"cold=Cold room: wtp", "bench=Bench: linea broker",
                                                          "hall=hall: press", "=: tele"}));
    EXPECT_EQ(plant.layout("bench"), (std::vector<std::string>{"bench=Bench: linea broker"}));
}

// A match on the site's name keeps its whole group, while a match on a connection's name or
// protocol keeps just that connection: "mqtt" leaves "broker" under the bench and drops "linea".
TEST(ExplorerSites, ASearchKeepsOnlySitesWithAConnectionThatPasses) {
    Plant plant;
    // A site's name: all of its connections; a matching site without connections is not shown.
    EXPECT_EQ(plant.layout("TEST BENCH"), (std::vector<std::string>{"bench=Test bench: linea broker"}));
    EXPECT_EQ(plant.layout("spare"), (std::vector<std::string>{}));
    // A connection's name.
    EXPECT_EQ(plant.layout("water"), (std::vector<std::string>{"cold=Cold room: wtp"}));
    // A protocol's label, or a part of it.
    EXPECT_EQ(plant.layout("mqtt"), (std::vector<std::string>{"bench=Test bench: broker", "=: tele"}));
    EXPECT_EQ(plant.layout("opc"), (std::vector<std::string>{"cold=Cold room: wtp"}));
    EXPECT_EQ(plant.layout("nothing at all"), (std::vector<std::string>{}));
}

TEST(ExplorerSites, AConnectionStaysWhenOneOfItsItemsMatches) {
    Plant plant;
    auto* modbus = plant.fake.fakes[0];
    auto* opcua = plant.fake.fakes[1];
    auto* mqtt = plant.fake.fakes[2];
    modbus->items["press"] = {"unit 7 hydraulic pressure"};
    modbus->items["linea"] = {"unit 10 hydraulic pump"};
    opcua->items["wtp"] = {"hydraulic valve"};
    mqtt->items["broker"] = {"plant/hydraulic/level"};

    // "press" is up; "linea" is not, but its plug-in counts it as open; "wtp" is neither, so it is
    // searched only by name, site and protocol.
    modbus->open.insert("linea");
    // No name, site or protocol holds "hydraulic", so these hits come from items alone. "broker"
    // needs no entry in open because Plant lists it as connected.
    EXPECT_EQ(plant.layout("HYDRAULIC"),
              (std::vector<std::string>{"bench=Test bench: linea broker", "hall=hall: press"}));
    // The OPC UA plug-in has a matching item, yet it was not even asked about it.
    EXPECT_EQ(opcua->asked_matches, std::vector<std::string>{});
}

TEST(ConnectionItems, AreAskedOnlyWithASearchAndForAnUpOrOpenConnection) {
    Plant plant;
    auto* modbus = plant.fake.fakes[0];
    modbus->items["linea"] = {"pump"};
    const ConnectionSummary& linea = *plant.registry().summary("linea");
    EXPECT_FALSE(connection_items_match(plant.registry(), linea, ""));
    EXPECT_FALSE(connection_items_match(plant.registry(), linea, "pump"));  // not up, not open
    modbus->open.insert("linea");
    EXPECT_TRUE(connection_items_match(plant.registry(), linea, "pump"));
    // Takes over everything from "linea" but the id. A summary whose id no plug-in lists gives
    // false.
    ConnectionSummary stranger = linea;
    stranger.id = "nobody-lists-this";
    EXPECT_FALSE(connection_items_match(plant.registry(), stranger, "pump"));
}

TEST(TagHits, MatchLabelIdOrAddressAndNeedAListedConnection) {
    Plant plant;
    auto* modbus = plant.fake.fakes[0];
    ON_CALL(*modbus, address_text(_)).WillByDefault([](const ProjectTag& tag) {
        return tag.id == "t1" ? std::string("HR 40001") : std::string();
    });
    const std::vector<ProjectTag> tags{
        {"t1", "Supply Temperature", "linea", "", {}},
        {"t2", "Kühlung Vorlauf", "linea", "", {}},
        {"t3", "Supply pressure", "gone", "", {}},  // no plug-in lists "gone"
    };
    // Joins a hit's id and detail. The detail is the connection's name, followed by the address if
    // the plug-in gives one: "Line A · HR 40001" for t1, "Line A" for t2.
    auto ids = [&](std::string_view typed) {
        std::vector<std::string> out;
        for (const auto& hit : tag_hits(plant.registry(), tags, search_query(typed))) out.push_back(hit.id + "|" + hit.detail);
        return out;
    };
    EXPECT_EQ(ids(""), std::vector<std::string>{});
    // "Supply pressure" matches as well, but its connection "gone" is not listed, so t3 yields no
    // hit. The count below leaves it out in the same way: 2 of 3 tags.
    EXPECT_EQ(ids("SUPPLY"), std::vector<std::string>{"t1|Line A · HR 40001"});
    EXPECT_EQ(ids("40001"), std::vector<std::string>{"t1|Line A · HR 40001"});
    EXPECT_EQ(ids("KÜHLUNG"), std::vector<std::string>{"t2|Line A"});  // no address: the name alone
    EXPECT_EQ(ids("t2"), std::vector<std::string>{"t2|Line A"});
    EXPECT_EQ(tag_count_text(plant.registry(), tags), "2");
}

}  // namespace

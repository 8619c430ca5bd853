#include <halvex_testing/mock_protocol.hpp>

#include "app_helpers/colour.hpp"
#include "app_helpers/rows.hpp"
#include "app_helpers/transfer_sites.hpp"
#include "fusion/gateway.hpp"
#include "fusion/gateway_round.hpp"
#include "fusion/tags.hpp"
#include "fusion/value_text.hpp"
#include "registry/tag_detail.hpp"

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {

using namespace halvex;
using halvex_test::MockProtocol;
using halvex_test::summary;
using testing::_;
using testing::NiceMock;
using testing::Return;
namespace icons = tessel_ui::icons;

Reading reading_of(halvex::TagValue value) {
    Reading r;
    r.value = std::move(value);
    return r;
}

TEST(ValueText, WritesEachKindOfValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<TagReading, const char*> cases[] = {
        {tag_state::Offline{"bench is not connected"}, "offline"},
        {tag_state::NoValueYet{}, "\u2014"},
        {reading_of(true), "true"},
        {reading_of(false), "false"},
        {reading_of(std::int64_t(-1234567)), "-1,234,567"},
        {reading_of(std::int64_t(999)), "999"},
        {reading_of(std::int64_t(1000)), "1,000"},
        {reading_of(std::int64_t(0)), "0"},
        {reading_of(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808"},
        {reading_of(1234.5), "1,234.5"},
        {reading_of(5.0), "5.0"},
        {reading_of(1234.0), "1,234"},
        {reading_of(0.1234), "0.123"},
        {reading_of(0.9996), "1.0"},      // the rounding carries into the whole part
        {reading_of(999.9996), "1,000"},  // and past a thousand
        {reading_of(-0.0004), "0.0"},     // nothing but zero shows: no sign
        {reading_of(-2.5), "-2.5"},
        {reading_of(nan), "NaN"},
        {reading_of(inf), "inf"},
        {reading_of(-inf), "-inf"},
        {reading_of(std::string("running")), "running"},
        {reading_of(std::vector<std::uint8_t>{0x0a, 0xff}), "0A FF"},
        {reading_of(std::vector<std::uint8_t>{}), ""},
    };
    for (const auto& [reading, text] : cases) EXPECT_EQ(halvex::display::value_text(reading), text);
}

TEST(ComparableReading, TurnsOfflineIntoAnIdleReadingTakenNow) {
    EXPECT_FALSE(fusion::comparable_reading(tag_state::NoValueYet{}, 5));
    auto r = reading_of(std::int64_t(7));
    r.read_at = 3;
    auto same = fusion::comparable_reading(r, 5);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->read_at, 3);
    auto idle = fusion::comparable_reading(tag_state::Offline{"Plant broker is not connected"}, 1234);
    ASSERT_TRUE(idle);
    EXPECT_EQ(std::get<std::string>(idle->value), "");
    EXPECT_EQ(idle->detail, "Plant broker is not connected");
    EXPECT_EQ(idle->quality, halvex::Quality::Idle);
    EXPECT_FALSE(idle->stale);
    EXPECT_EQ(idle->read_at, 1234);
    EXPECT_TRUE(idle->decodings.empty());
    EXPECT_FALSE(idle->updated);
}

TEST(ParseHexColour, AcceptsExactlySevenBytesAfterLeadingNumberSigns) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"#4fa25a", 0xff4fa25a}, {"#4FA25A", 0xff4fa25a}, {"+4fa25a", 0xff4fa25a}, {"#3f8f46", 0xff3f8f46},
        {"##3f8f4", 0xff03f8f4}, {"#-4fa25", default_colour}, {"#12345678", default_colour},
        {"3f8f46", default_colour}, {"#3f8f46ff", default_colour}, {"#fff", default_colour},
        {"", default_colour}, {"#######", default_colour}, {"######+", default_colour},
        {"#3f8g46", default_colour}, {"#+3f8f4", 0xff03f8f4}, {"#3f 8f4", default_colour},
    };
    for (const auto& [text, colour] : cases) EXPECT_EQ(parse_hex_colour(text), colour) << '"' << text << '"';
}

TEST(ToastAccent, FollowsTheKindAndTheTheme) {
    struct Case {
        Tone kind;
        bool dark;
        Glyph icon;
        std::optional<std::uint32_t> accent;
    };
    const Case cases[] = {
        {Tone::Muted, true, icons::info, 0xff959aa2},   {Tone::Muted, false, icons::info, 0xff6b6f7c},
        {Tone::Good, true, icons::info, 0xff5fb865},   {Tone::Good, false, icons::info, 0xff3f8f46},
        {Tone::Warning, true, icons::info, 0xffe2b45c},   {Tone::Warning, false, icons::info, 0xffa36b00},
        {Tone::Bad, true, icons::info, 0xffe5675f},   {Tone::Bad, false, icons::info, 0xffc9372c},
        {Tone::Lit, true, icons::info, 0xff5fb865},   {Tone::Lit, false, icons::info, 0xff3f8f46},
        {Tone::LitOther, true, icons::info, 0xff7b61d1},   {Tone::LitOther, false, icons::info, 0xff7b61d1},
        {Tone::None, true, icons::info, std::nullopt}, {Tone::None, false, icons::circle_dot, std::nullopt},
        {Tone::None, true, icons::alert_triangle, 0xffe2b45c}, {Tone::None, false, icons::alert_triangle, 0xffa36b00},
    };
    for (const auto& c : cases) EXPECT_EQ(toast_accent(c.kind, c.dark, c.icon), c.accent) << int(std::to_underlying(c.kind)) << c.dark;
}

// The sample world in miniature: Modbus lists "linea" (up) and "pump" (down), MQTT lists "broker".
struct Project {
    Project() {
        auto modbus = std::make_unique<NiceMock<MockProtocol>>(
            ProtocolKind::Modbus, std::vector{summary("linea", ProtocolKind::Modbus, LinkState::Connected, "cold"),
                                              summary("pump", ProtocolKind::Modbus, LinkState::FailedOther, "irr")});
        ON_CALL(*modbus, address_text(_)).WillByDefault([](const project::ProjectTag& t) {
            return t.id == "noaddr" ? std::string() : "unit 1 · 40001";
        });
        ON_CALL(*modbus, read_tag(_)).WillByDefault([](const project::ProjectTag& t) -> hvx_core::Result<Reading> {
            auto r = reading_of(t.id == "cr2.energy" ? 41.0 : 40.0);
            r.read_at = 100;
            return r;
        });
        auto mqtt = std::make_unique<NiceMock<MockProtocol>>(
            ProtocolKind::Mqtt, std::vector{summary("broker", ProtocolKind::Mqtt, LinkState::Serving, "cold")});
        ON_CALL(*mqtt, address_text(_)).WillByDefault(Return("cold/line-a · Energy"));
        ON_CALL(*mqtt, read_tag(_)).WillByDefault([](const project::ProjectTag&) -> hvx_core::Result<Reading> {
            auto r = reading_of(41.0);
            r.read_at = 100;
            return r;
        });
        std::vector<PluginEntry> entries;
        entries.push_back({std::move(modbus), false});
        entries.push_back({std::move(mqtt), false});
        registry = Registry::from_entries(std::move(entries));

        auto tag = [](std::string id, std::string label, std::string connection, std::string eu = "") {
            project::ProjectTag t;
            t.id = std::move(id);
            t.label = std::move(label);
            t.connection = std::move(connection);
            t.eu = std::move(eu);
            return t;
        };
        tags = {tag("cr2.energy", "Cold room 2 energy", "linea", "kWh"), tag("pump.flow", "Pump flow", "pump"),
                tag("gw.energy", "Energy via gateway", "broker", "kWh"), tag("orphan", "Orphan", "nobody"),
                tag("noaddr", "No address", "linea")};
    }
    Registry registry;
    std::vector<project::ProjectTag> tags;
};

TEST(TagDetail, CopiesTheTagItsConnectionAndItsReading) {
    Project p;
    auto detail = registry::tag_detail(p.tags, p.registry, "gw.energy");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->tag.label, "Energy via gateway");
    EXPECT_EQ(detail->connection_id, "broker");
    EXPECT_EQ(detail->connection_name, "Name of broker");
    EXPECT_EQ(detail->initials, "NA");
    EXPECT_EQ(detail->colour, "#1e9aa6");
    EXPECT_EQ(detail->site, "cold");
    EXPECT_EQ(detail->kind, ProtocolKind::Mqtt);
    EXPECT_EQ(detail->state, LinkState::Serving);
    EXPECT_EQ(detail->address, "cold/line-a · Energy");
    EXPECT_EQ(halvex::display::value_text(detail->reading), "41.0");

    auto down = registry::tag_detail(p.tags, p.registry, "pump.flow");
    ASSERT_TRUE(down);
    EXPECT_EQ(std::get<tag_state::Offline>(down->reading).message, "Name of pump is not connected");

    EXPECT_FALSE(registry::tag_detail(p.tags, p.registry, "orphan"));
    EXPECT_FALSE(registry::tag_detail(p.tags, p.registry, "no such tag"));
}

TEST(TagRows, ListTagsOfListedConnectionsWithTheirReadings) {
    Project p;
    auto tagged = tag_plugins(p.registry, p.tags);
    ASSERT_EQ(tagged.size(), 4u);  // "orphan" names a connection no plug-in lists
    EXPECT_EQ(tagged[2].tag->id, "gw.energy");
    EXPECT_EQ(tagged[2].plugin, 1u);
    EXPECT_TRUE(tag_plugins(Registry(), p.tags).empty());

    auto rows = fusion::tags::tag_rows(p.registry, tagged);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, "cr2.energy");
    EXPECT_EQ(rows[0].eu, "kWh");
    EXPECT_EQ(rows[0].protocol, "Modbus");
    EXPECT_EQ(rows[0].connection, "Name of linea");
    EXPECT_EQ(rows[0].address, "unit 1 · 40001");
    EXPECT_EQ(rows[0].colour, 0xff1e9aa6u);
    EXPECT_FALSE(rows[0].has_source);
    EXPECT_EQ(halvex::display::value_text(rows[0].reading), "41.0");
    EXPECT_EQ(halvex::display::value_text(rows[1].reading), "offline");
    EXPECT_EQ(rows[2].protocol, "MQTT");
}

TEST(SiteGroups, ShowProjectSitesWithoutSearchAndOnlyPassingOnesWithIt) {
    Project p;
    const std::vector<project::ProjectSite> sites{{"cold", "Cold store"}, {"empty", "Empty hall"}};
    const std::vector<std::string> order{"cold", "empty", "irr"};
    auto pass_all = [](const ConnectionSummary&, bool) { return true; };
    auto by_name = [](std::string_view search) {
        return [search](const ConnectionSummary& c, bool site_matched) {
            return site_matched || c.id.find(search) != std::string::npos;
        };
    };

    auto groups = site_groups(order, sites, p.registry.connections(), "", pass_all);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].name, "Cold store");
    EXPECT_EQ(groups[0].connections.size(), 2u);  // linea and broker, in merged order
    EXPECT_EQ(groups[0].connections[1].id, "broker");
    EXPECT_TRUE(groups[1].connections.empty());  // an empty project site shows without a search
    EXPECT_EQ(groups[2].name, "irr");            // not a project site: named by its id

    groups = site_groups(order, sites, p.registry.connections(), "pump", by_name("pump"));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].site, "irr");

    groups = site_groups(order, sites, p.registry.connections(), "empty", by_name("empty"));
    EXPECT_TRUE(groups.empty());  // a matching site without connections is left out while searching

    groups = site_groups(order, sites, p.registry.connections(), "cold st", by_name("cold st"));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].connections.size(), 2u);  // every connection of a matching site
}

TEST(PairRows, CompareEachPublishedTagWithItsSource) {
    Project p;
    std::vector<project::ProjectPair> pairs(3);
    pairs[0] = {"p1", "Energy", "cr2.energy", "gw.energy", "gateway", 0.5};
    pairs[1] = {"p2", "Misspelt", "cr2.energy", "gw.enrgy", "", std::nullopt};
    pairs[2] = {"p3", "Offline source", "pump.flow", "gw.energy", "", std::nullopt};
    fusion::gateway::SourceHistory history;

    auto rows = fusion::gateway::pair_rows(pairs, p.tags, p.registry, history, 500);
    ASSERT_EQ(rows.size(), 2u);  // the misspelt published id gives no row and no error
    EXPECT_EQ(rows[0].id, "p1");
    EXPECT_EQ(rows[0].via, "gateway");
    EXPECT_EQ(rows[0].tolerance, 0.5);
    EXPECT_EQ(rows[0].source_tag.plugin, 0u);
    EXPECT_EQ(rows[0].published_tag.plugin, 1u);
    EXPECT_TRUE(std::holds_alternative<halvex::outcome::Agree>(rows[0].comparison.outcome));
    ASSERT_TRUE(rows[0].comparison.delta);
    EXPECT_DOUBLE_EQ(*rows[0].comparison.delta, 0.0);

    // An offline source is compared as an idle reading carrying the reason.
    const auto* missing = std::get_if<halvex::outcome::SourceMissing>(&rows[1].comparison.outcome);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->detail, "Name of pump is not connected");

    // A recent source value agrees where the current one does not.
    pairs[0].tolerance = 0.1;
    auto disagree = fusion::gateway::pair_rows(pairs, p.tags, p.registry, history, 500);
    EXPECT_TRUE(std::holds_alternative<halvex::outcome::Agree>(disagree[0].comparison.outcome));
    pairs[0].source = "noaddr";  // reads 40.0; published 41.0
    disagree = fusion::gateway::pair_rows(pairs, p.tags, p.registry, history, 500);
    EXPECT_TRUE(std::holds_alternative<halvex::outcome::Disagree>(disagree[0].comparison.outcome));
    history["noaddr"] = {halvex::SourceSample{{}, 400, 41.0}};
    auto recent = fusion::gateway::pair_rows(pairs, p.tags, p.registry, history, 500);
    EXPECT_TRUE(std::holds_alternative<halvex::outcome::Agree>(recent[0].comparison.outcome));
}

TEST(PairRows, EachPlugInGetsThePairsOnItsConnections) {
    Project p;
    std::vector<project::ProjectPair> pairs(2);
    pairs[0] = {"p1", "Energy", "cr2.energy", "gw.energy", "", std::nullopt};  // Modbus source, MQTT published
    pairs[1] = {"p2", "Flow", "pump.flow", "noaddr", "", std::nullopt};        // both Modbus
    fusion::gateway::SourceHistory history;
    fusion::gateway::PairRound round;
    std::vector<fusion::tags::PairCheck> checks;
    ASSERT_TRUE(round.turn(fusion::gateway::RoundInputs{pairs, p.tags, 1, p.registry, history, 0, 0}, checks));
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(round.rows_of(0).size(), 2u);
    const auto mqtt = round.rows_of(1);
    ASSERT_EQ(mqtt.size(), 1u);
    EXPECT_EQ(mqtt[0].id, "p1");
    EXPECT_TRUE(round.rows_of(2).empty());
}

TEST(TransferSites, ExportNamedSites) {
    const std::vector<project::ProjectSite> sites{{"bench", "Test bench"}, {"cold", "Cold store"}, {"irr", "Fields"}};
    auto exported = export_sites(sites, {"irr", "bench", "elsewhere"});
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(exported[0].dump(), R"({"id":"bench","name":"Test bench"})");
    EXPECT_EQ(exported[1].dump(), R"({"id":"irr","name":"Fields"})");
    EXPECT_TRUE(export_sites(sites, {}).empty());
}

TEST(SimulatorActions, ComeFromThePlugInsThatOfferOne) {
    struct Simulating : MockProtocol {
        using MockProtocol::MockProtocol;
        std::optional<ProtocolAction> simulator_action() override {
            ProtocolAction a;
            a.title = "Start the MQTT simulator";
            return a;
        }
    };
    std::vector<PluginEntry> entries;
    entries.push_back({std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Modbus), false});
    entries.push_back({std::make_unique<NiceMock<Simulating>>(ProtocolKind::Mqtt), false});
    auto registry = Registry::from_entries(std::move(entries));
    auto actions = simulator_actions(registry);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].first, 1u);
    EXPECT_EQ(actions[0].second.title, "Start the MQTT simulator");
}

}  // namespace

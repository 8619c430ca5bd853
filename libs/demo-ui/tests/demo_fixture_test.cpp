/*
 * Checks the built-in demo data by fetching it and comparing the returned values with literal
 * expectations. The first half looks at the connections of each protocol kind with their explorer
 * rows and status segments, the second at the documents, actions, problems and recordings derived
 * for a kind. Connection ids tie the halves together: an entry of a list may refer only to a
 * connection of its own kind. Sizes, labels and orders are pinned exactly, so editing the demo
 * data usually means editing the numbers here too. The tests share only constants and stateless
 * helpers and can run in any order.
 */
#include <halvex/demo/fixture.hpp>
#include <halvex/demo/fixture_lists.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

using namespace halvex;
using namespace halvex::demo::fixture;

constexpr ProtocolKind kinds[] = {ProtocolKind::Modbus, ProtocolKind::OpcUa, ProtocolKind::Mqtt};

// Returns a reference into the list, so callers must keep the list in a local for as long as they
// use the result. An id that is not there throws, which gtest reports as a failure of that test,
// instead of reading past the end.
const DemoConnection& by_id(const std::vector<DemoConnection>& list, std::string_view id) {
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.id == id; });
    if (found == list.end()) throw std::runtime_error("no connection " + std::string(id));
    return *found;
}

// The ids the lists of a kind may name: those of its own connections.
std::set<std::string> ids_of(ProtocolKind kind) {
    // Callers only ask whether an id is in the set. A repeated id would collapse here unnoticed,
    // which is why distinctness is tested separately by comparing counts.
    std::set<std::string> ids;
    for (const auto& c : connections_of(kind)) ids.insert(c.id);
    return ids;
}

// Only an OpenTab carries a connection, as the target of its key. Other alternatives of the
// variant give nullopt, which lets callers skip the ownership check for them.
std::optional<std::string> connection_of_target(const NavTarget& target) {
    if (const auto* open = std::get_if<OpenTab>(&target)) return open->key.target;
    return std::nullopt;
}

// An id that belongs to no connection comes back unchanged, and so does the empty one. The lookup
// is case sensitive: "linea" gives its display name while "LINEA" is returned as it is.
TEST(DemoFixture, NamesConnectionsAcrossTheThreeKinds) {
    const std::pair<const char*, const char*> cases[] = {
        {"linea", "Cold rooms, line A"}, {"uasim", "OPC UA simulator"}, {"tele", "Telemetry broker"},
        {"pump", "Pump house"},          {"x", "x"},                    {"", ""},
        {"LINEA", "LINEA"},  // byte for byte
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(connection_name(id), name) << id;
}

TEST(DemoFixture, EachKindListsDistinctWellFormedConnectionsStartingWithACompleteLiveOne) {
    const std::set<std::string> sites{"bench", "cold", "wtp", "pkg", "irr"};
    std::set<std::string> all_ids;
    // Counts list entries while the set counts distinct ids. The kinds hold 5 + 6 + 3 = 14
    // connections, so one id used under two kinds would leave 13 in the set and fail the last
    // check.
    std::size_t total = 0;
    const std::pair<ProtocolKind, std::size_t> sizes[] = {
        {ProtocolKind::Modbus, 5}, {ProtocolKind::OpcUa, 6}, {ProtocolKind::Mqtt, 3}};
    for (const auto& [kind, size] : sizes) {
        const auto list = connections_of(kind);
        // An ASSERT, because front() on an empty list is undefined.
        ASSERT_EQ(list.size(), size) << int(kind);
        total += list.size();
        const auto& first = list.front();
        EXPECT_TRUE(first.live()) << first.id;
        EXPECT_FALSE(first.status.empty() || first.status_segments.empty() || first.endpoints.empty() ||
                     first.palette.empty() || first.rows.empty())
            << first.id << " is the template of the dialog's new connections";
        for (const auto& c : list) {
            all_ids.insert(c.id);
            EXPECT_TRUE(sites.contains(c.site)) << c.id;
            EXPECT_EQ(c.initials.size(), 2u) << c.id;
            // Fatal on a wrong length, since the next checks index the first character and start
            // iterating at the second. The form is a hash sign and six hex digits with upper-case
            // letters only, so "#5FB865" passes and "#5fb865" does not.
            ASSERT_EQ(c.colour.size(), 7u) << c.id;
            EXPECT_EQ(c.colour[0], '#') << c.id;
            EXPECT_TRUE(std::all_of(c.colour.begin() + 1, c.colour.end(),
                                    [](char ch) { return std::isdigit(ch) || (ch >= 'A' && ch <= 'F'); }))
                << c.id;
            EXPECT_FALSE(c.status.empty()) << c.id;
            ASSERT_FALSE(c.endpoints.empty()) << c.id;
            for (const auto& row : c.rows)
                if (row.key == "device" || row.key == "items") {
                    // Rows for a single device or item carry the same value as target and as item.
                    // Testing the target first matters: two empty optionals would compare equal
                    // and pass.
                    EXPECT_TRUE(row.target && row.item == row.target) << c.id << " " << row.label;
                } else {
                    // Other rows may have a target but no item.
                    EXPECT_FALSE(row.item) << c.id << " " << row.label;
                }
        }
    }
    EXPECT_EQ(all_ids.size(), total) << "ids are distinct across the kinds";
}

TEST(DemoFixture, ConnectionsWithoutSomeContentHaveNone) {
    const auto modbus = modbus_bench();
    const auto opcua = opcua_session();
    for (auto id : {"gw2", "pal"}) {
        EXPECT_TRUE(by_id(opcua, id).rows.empty()) << id;
        EXPECT_TRUE(by_id(opcua, id).status_segments.empty()) << id;
        EXPECT_EQ(by_id(opcua, id).default_view, "server") << id;
    }
    EXPECT_TRUE(by_id(modbus, "pump").rows.empty());
    for (auto id : {"irr", "pump"}) EXPECT_TRUE(by_id(modbus, id).palette.empty()) << id;
    const auto& sim = by_id(modbus, "mbsim");
    // With the size fixed first, the loop below cannot pass on an empty list. It accepts the two
    // keys in either order.
    ASSERT_EQ(sim.rows.size(), 2u);
    for (const auto& row : sim.rows) EXPECT_TRUE(row.key == "sim" || row.key == "device") << row.key;
}

// The key of the first row stays "bus" whichever label is shown, so code that looks for this row
// has to go by the key and not by the label.
TEST(DemoFixture, ABusShowingAnAddressIsLabelledDevices) {
    const auto modbus = modbus_bench();
    const std::pair<const char*, const char*> cases[] = {{"irr", "Devices"}, {"bench", "Bus"}, {"linea", "Bus"}};
    for (const auto& [id, label] : cases) {
        const auto& rows = by_id(modbus, id).rows;
        ASSERT_FALSE(rows.empty()) << id;
        EXPECT_EQ(rows[0].key, "bus") << id;
        EXPECT_EQ(rows[0].label, label) << id;
    }
    // The device rows follow Bus, Traffic and Scan, with the unit as target and chip.
    const auto& linea = by_id(modbus, "linea").rows;
    // Three fixed rows and four devices make seven. Index 5 is therefore the third device, 3 + 2,
    // which is unit "3".
    ASSERT_EQ(linea.size(), 7u);
    EXPECT_EQ(linea[5].label, "Cold room 3");
    EXPECT_EQ(linea[5].target, "3");
    ASSERT_EQ(linea[5].badges.size(), 1u);
    // badge_parts turns a badge of kind 3 into a warning glyph and passes its second text on as
    // the extra text.
    EXPECT_EQ(linea[5].badges[0].kind, 3);
    EXPECT_EQ(linea[5].badges[0].second, "alarm");
}

TEST(DemoFixture, RowSkeletonsFollowTheirKind) {
    const auto opcua = opcua_session();
    // Collects views and copies no text, so the connection passed in must outlive the result. Here
    // the connections live in the session locals of the test.
    auto keys = [](const DemoConnection& c) {
        std::vector<std::string_view> out;
        for (const auto& row : c.rows) out.push_back(row.key);
        return out;
    };
    using Keys = std::vector<std::string_view>;
    // A key is not unique within a connection: the item rows repeat it and differ by their target.
    // The comparison covers the order as well as the set of rows.
    EXPECT_EQ(keys(by_id(opcua, "wtp")), (Keys{"space", "server", "trace", "alarms", "history", "items", "items", "items"}));
    EXPECT_EQ(keys(by_id(opcua, "uasim")), (Keys{"sim", "space", "server", "trace", "items", "items"}));
    const auto mqtt = mqtt_session();
    EXPECT_EQ(keys(by_id(mqtt, "tele")), (Keys{"session", "topics", "packets", "subs"}));
    const auto& broker = by_id(mqtt, "broker");
    EXPECT_EQ(keys(broker), (Keys{"session", "topics", "sparkplug", "sparkplug", "sparkplug", "sparkplug", "sparkplug",
                                  "sparkplug", "packets", "subs"}));
    // Group, edge node and devices nest by depth; nodes and devices carry their name as target.
    std::vector<std::uint64_t> depths;
    for (const auto& row : broker.rows)
        if (row.key == "sparkplug") depths.push_back(row.depth);
    EXPECT_EQ(depths, (std::vector<std::uint64_t>{2, 3, 4, 4, 4, 4}));
    // Session and topics take indexes 0 and 1, so the six sparkplug rows are 2 to 7. Index 2 is
    // the group, which has no target, and 7 is the last device.
    EXPECT_FALSE(broker.rows[2].target);
    EXPECT_EQ(broker.rows[7].target, "antechamber");
    EXPECT_TRUE(broker.rows[7].mono);
    // The OPC UA status bar: publishing (clickable, lit), the identity, the latency (wide windows only).
    const auto& segments = by_id(opcua, "hist").status_segments;
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].command, "publishing");
    EXPECT_EQ(segments[0].tone, Tone::Lit);
    EXPECT_EQ(segments[1].text, "User viewer · 39 min");
    // EXPECT_EQ compares floats exactly, which works here because 960 has an exact float
    // representation.
    EXPECT_EQ(segments[2].min_width, 960.0f);
}

TEST(DemoFixtureLists, HaveTheirSizesAndAKindAboveTwoGivesMqtt) {
    // The kind is a raw byte and not a ProtocolKind, since values beyond the three enumerators are
    // part of what is tested: 3 and 255 must give the same sizes as 2.
    struct Case {
        std::uint8_t kind;
        std::size_t documents, actions, problems, recordings;
    };
    const Case cases[] = {{0, 7, 37, 5, 3}, {1, 3, 28, 13, 3}, {2, 1, 15, 7, 1}, {3, 1, 15, 7, 1}, {255, 1, 15, 7, 1}};
    for (const auto& c : cases) {
        // The kind is printed through int because a std::uint8_t would be streamed as a character.
        EXPECT_EQ(watch_list(c.kind).size(), c.documents) << int(c.kind);
        EXPECT_EQ(actions(c.kind).size(), c.actions) << int(c.kind);
        EXPECT_EQ(problems(c.kind).size(), c.problems) << int(c.kind);
        EXPECT_EQ(recordings(c.kind).size(), c.recordings) << int(c.kind);
    }
    // Equal sizes alone would not prove that the MQTT lists were chosen, so the content is looked
    // at for two more bytes above two.
    EXPECT_EQ(actions(7).front().title, "Publish to Plant broker…");
    EXPECT_EQ(watch_list(9).front().open.protocol, ProtocolKind::Mqtt);
}

TEST(DemoFixtureLists, NameOnlyConnectionsOfTheirOwnKind) {
    for (auto kind : kinds) {
        const auto byte = std::to_underlying(kind);
        const auto ids = ids_of(kind);
        for (const auto& a : actions(byte)) {
            // The connection of an action is optional, and so is the one its command opens. They
            // are checked independently, as either may be absent.
            if (a.connection) {
                EXPECT_TRUE(ids.contains(*a.connection)) << a.title;
            }
            if (auto target = connection_of_target(a.command)) {
                EXPECT_TRUE(ids.contains(*target)) << a.title;
            }
        }
        for (const auto& p : problems(byte)) {
            EXPECT_TRUE(ids.contains(p.connection_id)) << p.title;
            if (auto target = connection_of_target(p.target)) {
                // Stricter than for actions: a problem that opens a tab must open it on the very
                // connection it is reported for, not merely on one of the same kind.
                EXPECT_EQ(*target, p.connection_id) << p.title;
            }
        }
        for (const auto& r : recordings(byte)) {
            EXPECT_TRUE(ids.contains(r.connection)) << r.id;
            // std::get throws when the target holds another alternative, so this line also checks
            // that a recording is opened by a command.
            EXPECT_EQ(std::get<nav::Command>(r.target).command, "recording:" + r.id);
        }
        for (const auto& d : watch_list(byte))
            if (d.connection) {
                EXPECT_TRUE(ids.contains(*d.connection)) << d.file;
            }
    }
}

TEST(DemoFixtureLists, GenerateEntriesFromTheirTables) {
    const auto modbus = actions(0);
    // Matches title and detail together, because a title such as a register name need not be
    // unique across connections. The iterator points into the list passed in and must be compared
    // with the end of that same list.
    auto find = [](const std::vector<ProtocolAction>& list, std::string_view title, std::string_view detail) {
        return std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.title == title && a.detail == detail; });
    };
    // Kind-wide entries first, naming no connection.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(modbus[i].connection) << modbus[i].title;
    EXPECT_TRUE(std::holds_alternative<nav::Section>(modbus[3].command));

    auto device = find(modbus, "unit 1 · Cold room 1", "Cold-room controller · Cold rooms, line A");
    ASSERT_NE(device, modbus.end());
    EXPECT_EQ(device->section, "Devices");
    // The expected key names the connection as target and the unit as item. Comparing whole keys
    // also catches a field that was set but should not be.
    EXPECT_EQ(std::get<OpenTab>(device->command).key, [] {
        auto k = TabKey::with_target("device", "linea");
        k.item = "1";
        return k;
    }());
    auto reg = find(modbus, "temp_room", "0 · unit 10 · Bench RS-485");
    ASSERT_NE(reg, modbus.end());
    EXPECT_TRUE(reg->mono);
    EXPECT_EQ(find(modbus, "energy_total", "12 · unit 2 · Cold rooms, line A")->connection, "linea");
    EXPECT_EQ(std::count_if(modbus.begin(), modbus.end(), [](const auto& a) { return a.section == "Registers"; }), 21);

    const auto opcua = actions(1);
    auto method = find(opcua, "Filter F-201 · StartBackwash", "ns=2;s=Filtration.F201.StartBackwash · OPC UA simulator");
    ASSERT_NE(method, opcua.end());
    // The detail shows the node with its "ns=2;s=" prefix, while the command carries the
    // connection id and then only the path that follows the prefix.
    EXPECT_EQ(std::get<nav::Command>(method->command).command, "call:uasim:Filtration.F201.StartBackwash");
    auto node = find(opcua, "Tank T-301 · Level", "ns=2;s=Storage.T301.Level · Treatment SCADA");
    ASSERT_NE(node, opcua.end());
    EXPECT_EQ(std::get<OpenTab>(node->command).key.item, "Storage.T301.Level");
}

// The name comes from the part after the last dot, or the whole path if there is none. Its first
// letter picks the noun, and a dash goes between letter and number: "Filtration.F202" gives
// "F202", then "Filter F-202". R and V have no noun of their own and become "Unit"; with nothing
// after the dot only "Unit" is left.
TEST(DemoFixtureLists, SpellOutThePathsFirstLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"Intake.P101", "Pump P-101"}, {"Storage.T301", "Tank T-301"}, {"Filtration.F202", "Filter F-202"},
        {"Remote.R7", "Unit R-7"},     {"V12", "Unit V-12"},           {"Odd.", "Unit"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(path_display_name(path), name) << path;
}

TEST(DemoFixtureLists, DocumentsOpenTheirFileInTheirKindsView) {
    struct Case {
        std::uint8_t kind;
        const char* view;
        const char* label;
    };
    const Case cases[] = {{0, "map", "Register map"}, {1, "watch", "Watch list"}, {2, "map", "Topic map"}};
    for (const auto& c : cases)
        for (const auto& d : watch_list(c.kind)) {
            // The file name is the item of the tab key, and the target stays empty even if the
            // document names a connection. The loop would pass on an empty list; the sizes are
            // pinned in a test above.
            EXPECT_EQ(d.open.kind, c.view) << d.file;
            EXPECT_FALSE(d.open.target) << d.file;
            EXPECT_EQ(d.open.item, d.file);
            EXPECT_EQ(d.open.protocol, ProtocolKind(c.kind)) << d.file;
            EXPECT_EQ(d.kind_label, c.label) << d.file;
        }
}

}  // namespace

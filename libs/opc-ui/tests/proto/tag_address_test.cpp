// Project tags on OPC UA nodes against a snapshot made here: NodeId text read through a session's
// namespaces, the address in each notation, the candidates a connection offers, the check of a
// typed address, a tag's reading, the page that shows it and the checks before writing it, each as
// a table of the cases a user meets.
#include <opc_ui/proto/tags.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/views/texts.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace items = opc_ui::items;
namespace live = opc_ui::live;
namespace address_space = opc_ui::address_space;
namespace proto = opc_ui::proto;
namespace project = halvex::project;
using opc_core::NodeId;
using proto::Notation;

// The position in this vector is the namespace index, so urn:plant is ns=2 and urn:spare is ns=4.
// The entry at 3 holds a semicolon and a percent sign, which the nsu notation has to escape as %3B
// and %25. Nothing stands past index 4: the tests use 7, 9 and 40 as indexes without a URI.
// Reordering the entries changes the expected text throughout the tables below.
const std::vector<std::string> namespaces{"http://opcfoundation.org/UA/", "urn:local", "urn:plant", "urn:odd;name%",
                                          "urn:spare"};

// Gives every step namespace index 2, which is why the expected browse paths read 2:Pump
// P-101/2:Flow. The steps begin below the Objects folder; the leading /Objects in those paths
// comes from address_text, not from here.
std::vector<items::PathStep> tag_path(std::initializer_list<const char*> names) {
    std::vector<items::PathStep> out;
    for (const char* name : names) out.push_back({std::string(name), 2});
    return out;
}

// Builds a monitored item with just the fields that addresses and candidates are made from. It
// sets no value, status or time, so tests of readings use valued() instead. The owner becomes the
// first part of a candidate's id, and empty steps mean the item knows no browse path.
items::SnapshotItem tag_item(NodeId node, std::string name, std::optional<std::string> owner = std::nullopt,
                        std::string units = {}, std::vector<items::PathStep> steps = {}) {
    auto row = std::make_shared<items::ItemRow>();
    row->node = std::move(node);
    row->name = std::move(name);
    row->owner = std::move(owner);
    row->units = std::move(units);
    row->path = std::move(steps);
    return {row};
}

// A nonzero is_events marks a subscription that watches nodes for events. Its items are neither
// offered as candidates nor used for a tag's reading, even when they name the same node as a data
// item.
items::SubscriptionRow tag_subscription(std::string name, std::vector<items::SnapshotItem> items, std::uint8_t is_events = 0) {
    items::SubscriptionRow sub;
    sub.name = std::move(name);
    sub.items = std::move(items);
    sub.is_events = is_events;
    return sub;
}

// Takes the node class as its OPC UA number, 1 for an Object and 2 for a Variable, and casts it to
// the engine's enum. Steps of nullopt stand for a node whose browse path is not known, which
// differs from a path with no steps.
address_space::NodeSummary cached_summary(std::string label, std::uint8_t node_class, std::optional<std::vector<items::PathStep>> steps) {
    address_space::NodeSummary s;
    s.label = std::move(label);
    s.node_class = static_cast<opc_ui::nodes::EngineClass>(node_class);
    s.path = std::move(steps);
    return s;
}

// Known through the node cache alone: tag_plant() puts it in no subscription, so its path and its
// candidate must come from the cache.
const NodeId t301_level{2, std::string("T301.Level")};
// Monitored by two data subscriptions and cached as well, so it shows that an address found three
// times is offered once.
const NodeId flow{2, std::string("P101.Flow")};
// A numeric identifier in the namespace whose URI needs escaping, so its URI form is
// nsu=urn:odd%3Bname%25;i=7.
const NodeId odd{3, std::uint32_t{7}};
// Index 9 lies past the namespace array, so this node has no URI form and cannot be stored in a
// way that outlives the session's numbering.
const NodeId unnamed_ns{9, std::string("Lost")};

// "Plant A": two data subscriptions and the alarms row, and a node cache with Variables, an Object
// and nodes already monitored.
live::Snapshot tag_plant() {
    // The connection flag is not set here. Tests that need a session set is_connected themselves,
    // and the ones about a session that is down use this snapshot as it comes.
    live::ConnSnapshot row;
    row.id = "plant";
    row.name = "Plant A";
    row.namespaces = std::make_shared<const std::vector<std::string>>(namespaces);
    // The order counts: flow is offered under Overview because that subscription is met before
    // Second. The item in Alarms has a namespace with a URI, so the events flag alone keeps it out
    // of the candidates; Lost is left out because index 9 has no URI.
    row.subscriptions = {
        tag_subscription("Overview", {tag_item(flow, "Flow", "Pump P-101", "m³/h", tag_path({"Pump P-101", "Flow"})),
                                  tag_item(unnamed_ns, "Lost"), tag_item(odd, "Odd one")}),
        tag_subscription("Alarms", {tag_item(NodeId{2, std::string("Events")}, "Events")}, 1),
        tag_subscription("Second", {tag_item(flow, "Flow again"), tag_item(NodeId{0, std::uint32_t{2258}}, "CurrentTime")}),
    };
    // Each entry stands for one rule of the candidate list: T301 is an Object and is not offered,
    // Loose has no path and sorts first, Top has a path of one step and so no owner in its id,
    // flow is already monitored, and Lost.Cached is a Variable without a namespace URI.
    auto index = std::make_shared<address_space::NodeIndex>();
    index->nodes.emplace(t301_level, cached_summary("Level", 2, tag_path({"Tank T-301", "Level"})));
    index->nodes.emplace(NodeId{2, std::string("T301")}, cached_summary("Tank T-301", 1, tag_path({"Tank T-301"})));
    index->nodes.emplace(NodeId{2, std::string("A.Setpoint")}, cached_summary("Setpoint", 2, tag_path({"A", "Setpoint"})));
    index->nodes.emplace(NodeId{2, std::string("Loose")}, cached_summary("Loose  Value", 2, std::nullopt));
    index->nodes.emplace(NodeId{2, std::string("Top")}, cached_summary("Top", 2, tag_path({"Top"})));
    index->nodes.emplace(flow, cached_summary("Flow", 2, tag_path({"Pump P-101", "Flow"})));
    index->nodes.emplace(NodeId{4, std::string("Far")}, cached_summary("Far", 2, tag_path({"Far"})));
    index->nodes.emplace(NodeId{9, std::string("Lost.Cached")}, cached_summary("Lost", 2, std::nullopt));
    row.node_index = index;
    live::Snapshot snapshot;
    snapshot.connections.push_back(std::move(row));
    return snapshot;
}

// The id and label are both "t", which is the name that appears in refusals such as "t is not
// writable". The node text is stored unchecked, so tests can hand in an index form, a URI form or
// plain nonsense.
project::ProjectTag opc_tag(std::string connection, std::string node) {
    return {.id = "t", .label = "t", .connection = std::move(connection), .eu = {}, .address = project::OpcUaAddress{std::move(node)}};
}

// parse_node_id trims the text, unescapes a URI and looks it up in the array: nsu=urn:plant is
// found at position 2 and gives the same NodeId as ns=2. A URI that is not in the array, another
// server's index and malformed text all come back as nullopt.
TEST(TagAddress, NodeIdTextIsReadThroughTheNamespaceArray) {
    const struct {
        const char* text;
        std::optional<NodeId> node;
    } cases[] = {
        {"i=2258", NodeId{0, std::uint32_t{2258}}},
        {"  ns=2;s=T301.Level\t", t301_level},
        {"nsu=urn:plant;s=T301.Level", t301_level},
        {" nsu=urn:odd%3Bname%25;i=7 ", odd},  // the escaped URI as the nsu notation writes it
        {"nsu=http://opcfoundation.org/UA/;i=85", NodeId{0, std::uint32_t{85}}},
        {"nsu=urn:elsewhere;s=T301.Level", std::nullopt},
        {"nsu=urn:plant", std::nullopt},
        {"svr=0;nsu=urn:plant;s=T301.Level", t301_level},  // this server, written out
        {"svr=1;ns=2;s=X", std::nullopt},
        {"T301.Level", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(proto::parse_node_id(namespaces, c.text), c.node) << c.text;
}

// An entry field tells text that is no NodeId from a NodeId this server does not have.
TEST(TagAddress, AFailedNodeIdSaysWhetherTheTextReadAsANodeId) {
    // True means the text was well formed but leads to no node here: a URI the array lacks, an
    // index past its end as in ns=40, or a node of another server. A broken escape such as %zz
    // counts as unreadable text, although it stands inside a URI.
    const struct {
        const char* text;
        bool names_no_node;
    } cases[] = {
        {"T301.Level", false},
        {"ns=2;x", false},
        {"nsu=urn:plant", false},
        {"nsu=urn:bad%zz;i=1", false},
        {"nsu=urn:elsewhere;s=T301.Level", true},
        {"svr=1;ns=2;s=X", true},
        {"svr=0;ns=40;i=1", true},
    };
    for (const auto& c : cases) {
        const auto node = proto::resolve_node_id(namespaces, c.text);
        // Every row has to fail. The assertion stops the test before error() is read from a result
        // that holds a NodeId.
        ASSERT_FALSE(node) << c.text;
        EXPECT_EQ(proto::names_no_node(node.error()), c.names_no_node) << c.text;
    }
}

// address_text returns plain text and has no failure: when the address cannot be resolved through
// the connection it hands back what the tag stores. The lookup needs the namespace array but no
// session, as this snapshot is not connected.
TEST(TagAddress, TheAddressTextInEachNotation) {
    const live::Snapshot snapshot = tag_plant();
    // Index and Uri translate between a position and its URI, as in nsu=urn:plant to ns=2 and
    // back. Path needs a record of the node, either a monitored item or a cache entry; without a
    // path in that record the text falls back to the index form, as for ns=3;i=7.
    const struct {
        const char* what;
        project::ProjectTag tag;
        Notation notation;
        const char* text;
    } cases[] = {
        {"index", opc_tag("plant", "nsu=urn:plant;s=T301.Level"), Notation::Index, "ns=2;s=T301.Level"},
        {"uri from the index form", opc_tag("plant", "ns=2;s=T301.Level"), Notation::Uri, "nsu=urn:plant;s=T301.Level"},
        {"uri of namespace 0", opc_tag("plant", "i=2258"), Notation::Uri, "nsu=http://opcfoundation.org/UA/;i=2258"},
        {"uri escaped", opc_tag("plant", "ns=3;i=7"), Notation::Uri, "nsu=urn:odd%3Bname%25;i=7"},
        {"uri without one for the index", opc_tag("plant", "ns=9;s=Lost"), Notation::Uri, "ns=9;s=Lost"},
        {"path of the monitored item", opc_tag("plant", "nsu=urn:plant;s=P101.Flow"), Notation::Path, "/Objects/2:Pump P-101/2:Flow"},
        {"path of the cached node", opc_tag("plant", "ns=2;s=T301.Level"), Notation::Path, "/Objects/2:Tank T-301/2:Level"},
        {"an item without a path is the record", opc_tag("plant", "ns=3;i=7"), Notation::Path, "ns=3;i=7"},
        {"path unknown", opc_tag("plant", "ns=2;s=Loose"), Notation::Path, "ns=2;s=Loose"},
        {"node of no record", opc_tag("plant", "ns=2;s=Nowhere"), Notation::Path, "ns=2;s=Nowhere"},
        {"unknown connection keeps the text", opc_tag("elsewhere", "nsu=urn:plant;s=T301.Level"), Notation::Index,
         "nsu=urn:plant;s=T301.Level"},
        {"unknown URI keeps the text", opc_tag("plant", "nsu=urn:gone;s=X"), Notation::Index, "nsu=urn:gone;s=X"},
        {"not a NodeId keeps the text", opc_tag("plant", "Tank level"), Notation::Uri, "Tank level"},
    };
    for (const auto& c : cases) EXPECT_EQ(proto::address_text(snapshot, c.tag, c.notation), c.text) << c.what;

    // The tag names a connection that exists in the snapshot, so the empty text is due to the kind
    // of address and not to a failed lookup.
    const project::ProjectTag modbus{.id = "m", .label = "m", .connection = "plant", .eu = {}, .address = project::ModbusAddress{1, 40001}};
    EXPECT_EQ(proto::address_text(snapshot, modbus, Notation::Index), "");
}

// The suggested id is owner.name in lower case with each run of other characters turned into one
// underscore: Pump P-101 and Flow give pump_p_101.flow, and the two spaces in "Loose  Value" give
// a single underscore. For a cached node the owner is the step before the last in its path, so
// Tank T-301 / Level gives tank_t_301.level.
TEST(TagAddress, CandidatesAreTheItemsThenTheCachedVariablesEachAddressOnce) {
    const auto got = proto::address_candidates(tag_plant(), "plant");
    // The fourth field tells the user where the candidate comes from and shows the index form; the
    // last is the URI form that a tag stores. Monitored items keep their subscription order, while
    // cached nodes are sorted by path: A, Far, Tank T-301, Top.
    const std::vector<proto::AddressCandidate> expected{
        {"plant", "pump_p_101.flow", "m³/h", "Overview · ns=2;s=P101.Flow", "nsu=urn:plant;s=P101.Flow"},
        {"plant", "odd_one", "", "Overview · ns=3;i=7", "nsu=urn:odd%3Bname%25;i=7"},
        {"plant", "currenttime", "", "Second · i=2258", "nsu=http://opcfoundation.org/UA/;i=2258"},
        // The address space by browse path, the nodes without one first.
        {"plant", "loose_value", "", "Address space · ns=2;s=Loose", "nsu=urn:plant;s=Loose"},
        {"plant", "a.setpoint", "", "Address space · ns=2;s=A.Setpoint", "nsu=urn:plant;s=A.Setpoint"},
        {"plant", "far", "", "Address space · ns=4;s=Far", "nsu=urn:spare;s=Far"},
        {"plant", "tank_t_301.level", "", "Address space · ns=2;s=T301.Level", "nsu=urn:plant;s=T301.Level"},
        {"plant", "top", "", "Address space · ns=2;s=Top", "nsu=urn:plant;s=Top"},
    };
    // Compares the whole list, so a changed order, a second flow or an extra entry for the Object
    // fails here as well as a wrong text.
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(proto::address_candidates(tag_plant(), "elsewhere").empty());

    // candidate_tag uses the suggested id for both the id and the label, and carries the units and
    // the URI form over unchanged.
    const halvex::project::ProjectTag first = proto::candidate_tag(got.front());
    EXPECT_EQ(first.id, "pump_p_101.flow");
    EXPECT_EQ(first.label, "pump_p_101.flow");
    EXPECT_EQ(first.eu, "m³/h");
    EXPECT_EQ(first.address, project::TagAddress(project::OpcUaAddress{"nsu=urn:plant;s=P101.Flow"}));
}

// parse_address turns typed text into the form a tag stores. The index form depends on the
// connection's namespace array, so ns=2 becomes nsu=urn:plant, ns=7 fails because the array ends
// at 4, and i=2258 fails for a connection that is not in the snapshot. Text that already carries a
// URI needs none of that and is accepted for an unknown connection too.
TEST(TagAddress, ATypedAddressOrTheSentenceThatSaysWhatIsWrong) {
    const live::Snapshot snapshot = tag_plant();
    const struct {
        const char* text;
        const char* connection;
        // Holds either the stored text or the exact sentence shown to the user, so one comparison
        // covers the accepted and the refused rows.
        hvx_core::Result<std::string> result;
    } cases[] = {
        {"i=2258", "plant", "nsu=http://opcfoundation.org/UA/;i=2258"},
        {"  ns=2;s=T301.Level ", "plant", "nsu=urn:plant;s=T301.Level"},
        {"ns=3;i=7", "plant", "nsu=urn:odd%3Bname%25;i=7"},
        {"nsu=urn:plant;s=Tank", "plant", "nsu=urn:plant;s=Tank"},
        {" nsu=urn:unknown-here;s=Tank ", "plant", "nsu=urn:unknown-here;s=Tank"},  // as typed, trimmed
        {"nsu=urn:plant;s=Tank", "elsewhere", "nsu=urn:plant;s=Tank"},  // the URI is not checked
        {"nsu=;s=Tank", "plant", hvx_core::fail("“s=Tank” is not a NodeId identifier (i=, s=, g= or b=)")},
        {"nsu=urn:plant;x=1", "plant", hvx_core::fail("“x=1” is not a NodeId identifier (i=, s=, g= or b=)")},
        {"nsu=urn:plant;ns=2;s=Tank", "plant", hvx_core::fail("“ns=2;s=Tank” is not a NodeId identifier (i=, s=, g= or b=)")},
        {"nsu=urn:plant", "plant", hvx_core::fail("nsu=<namespace URI>;<identifier>, as in nsu=urn:example;s=Speed")},
        {"ns=7;s=Tag", "plant", hvx_core::fail("Plant A has not said the URI of namespace 7: write the node as nsu=<URI>;…")},
        {"Tank level", "plant", hvx_core::fail("“Tank level” is not a NodeId (ns=2;s=Intake.P101.Speed or nsu=…)")},
        {"i=2258", "elsewhere", hvx_core::fail("The server is not saved")},
    };
    for (const auto& c : cases) EXPECT_EQ(proto::parse_address(snapshot, c.connection, c.text), c.result) << c.text;
}

// Each text goes from the index form to the stored URI form and back, and must come out character
// for character. That also fixes the details of writing: i=2258 returns without an ns=0 prefix,
// and the Guid keeps its upper-case digits.
TEST(TagAddress, ATypedAddressReadsBackAsTheSameNode) {
    const live::Snapshot snapshot = tag_plant();
    for (const char* typed : {"ns=2;s=T301.Level", "ns=3;i=7", "i=2258", "ns=4;g=72962B91-FA75-4AE6-8D28-B404DC7DAF63"}) {
        const auto address = proto::parse_address(snapshot, "plant", typed);
        ASSERT_TRUE(address) << typed << ": " << address.error();
        EXPECT_EQ(proto::address_text(snapshot, opc_tag("plant", *address), Notation::Index), typed);
    }
}

// A null or array value has no scalar to type: the reading has no value (so a gateway check never
// compares a made-up false) and carries the text the items view shows.
TEST(TagReading, ANullOrArrayValueHasNoTypedValueNeverFalse) {
    // Fills in the value and its text but no status, so the quality expected below follows from
    // the value having no scalar and not from a bad status code.
    const auto shown_as = [](NodeId node, opc_core::Value value, std::string text) {
        auto row = std::make_shared<items::ItemRow>();
        row->node = std::move(node);
        row->value = std::move(value);
        row->value_text = std::move(text);
        return items::SnapshotItem{row};
    };
    const items::SnapshotItem null_item = shown_as(t301_level, opc_core::Value{}, "null");
    // An Int32 array with no elements and no dimensions. It has an element type but still no
    // single scalar, so it must be treated like the null value above.
    const items::SnapshotItem array_item = shown_as(
        flow, opc_core::Value{opc_core::VariantArray{opc_core::BuiltinType::Int32, std::vector<opc_core::Variant>{}, std::nullopt}},
        "Int32[0]");
    live::Snapshot snapshot = tag_plant();
    live::ConnSnapshot& row = snapshot.connections.front();
    // Without a session the reading would be the connection's state, and the items below would not
    // be looked at.
    row.is_connected = true;
    row.subscriptions = {tag_subscription("Overview", {null_item, array_item})};

    for (const auto& [node, shown] : {std::pair{"ns=2;s=T301.Level", "null"}, std::pair{"ns=2;s=P101.Flow", "Int32[0]"}}) {
        const auto reading = proto::read_tag(snapshot, opc_tag("plant", node), 0);
        ASSERT_TRUE(reading) << node;
        // An empty std::string is how a TagValue says there is no typed value. The comparison
        // covers the type held as well, so a boolean false would fail even though it is empty in
        // its own way.
        EXPECT_EQ(reading->value, halvex::TagValue(std::string())) << node << ": no typed value, not a boolean";
        EXPECT_EQ(reading->quality, halvex::Quality::Idle) << node;
        EXPECT_EQ(reading->value_text, std::optional<std::string>(shown)) << node;
    }
}

}  // namespace

namespace {

// Not in the cache that tag_plant() builds, so its AccessLevel is unknown until read_access()
// supplies one.
const NodeId setpoint{2, std::string("P101.Setpoint")};
// Ten seconds later than item_ms (1,767,000,000,000 against 1,766,999,990,000), so a reading's
// read_at shows whether it was dated by the clock or by the item.
constexpr std::int64_t now_ms = 1'767'000'000'000;
constexpr std::int64_t item_ms = 1'766'999'990'000;

// A monitored item as it looks after a value has come: value, text, status and the item's own
// time. The defaults give a Good status. The staleness flag belongs to the SnapshotItem and not to
// the shared row.
items::SnapshotItem valued(NodeId node, opc_core::Value value, std::uint32_t status = 0, std::string text = "shown",
                          bool stale = false) {
    auto row = std::make_shared<items::ItemRow>();
    row->node = std::move(node);
    row->value = std::move(value);
    row->value_text = std::move(text);
    row->status = status;
    row->time_ms = item_ms;
    return {row, 0, stale};
}

// Wraps a single Variant as a Value, in contrast to an empty Value, which is null, and a
// VariantArray.
opc_core::Value scalar_value(opc_core::Variant v) { return opc_core::Value{std::move(v)}; }

// "Plant A" with a session up and one data subscription whose first item monitors `item`'s node;
// the alarms row comes first, watching the same node for events.
live::Snapshot plant_with(items::SnapshotItem item) {
    live::Snapshot snapshot = tag_plant();
    live::ConnSnapshot& row = snapshot.connections.front();
    row.is_connected = true;
    row.state_text = "Connected";
    // The braces are evaluated left to right, so item->node is read here before the next element
    // moves item away; exchanging the two subscriptions would read a moved-from item. The event
    // row carries false and the text "events", so a reading wrongly taken from it would not match
    // the expected value.
    row.subscriptions = {tag_subscription("Alarms", {valued(item->node, scalar_value(opc_core::Variant{false}), 0, "events")}, 1),
                         tag_subscription("Overview", {std::move(item)})};
    return snapshot;
}

}  // namespace

// The status of an item that is not Good explains itself: the reasons a user can act on are
// spelled out, an unnamed code is its severity and the code without its info bits; the quality is
// the code's top two bits.
TEST(TagReading, TheStatusGivesTheQualityAndTheDetail) {
    // The top two bits choose the quality: 00 is Good, 01 Uncertain, 10 and 11 Bad. For a code
    // without a name the low 16 bits are cleared before it is printed, so 0x40FF1234 becomes
    // Uncertain_0x40FF0000. A Good code has no detail, even with info bits set.
    const struct {
        std::uint32_t status;
        std::optional<std::string> detail;
        halvex::Quality quality;
    } cases[] = {
        {0x0000'0000, std::nullopt, halvex::Quality::Good},
        {0x0000'0400, std::nullopt, halvex::Quality::Good},  // Good with info bits
        {0x803A'0000, "Bad_NotReadable: the node's AccessLevel lacks CurrentRead", halvex::Quality::Bad},
        {0x8034'0000, "Bad_NodeIdUnknown: the server has no such node", halvex::Quality::Bad},
        {0x8033'0000, "Bad_NodeIdInvalid: the server does not take this NodeId", halvex::Quality::Bad},
        {0x8031'0000, "Bad_NoCommunication: the server has lost the device", halvex::Quality::Bad},
        {0x8005'0000, "Bad_CommunicationError: the server has lost the device", halvex::Quality::Bad},
        {0x801F'0000, "Bad_UserAccessDenied: this session's user may not read it", halvex::Quality::Bad},
        {0x8035'0000, "Bad_AttributeIdInvalid: this node has no Value: it is not a Variable", halvex::Quality::Bad},
        {0x8002'0000, "Bad_InternalError", halvex::Quality::Bad},  // named, without a reason
        {0x40FF'1234, "Uncertain_0x40FF0000", halvex::Quality::Uncertain},
        {0xBFFF'00FF, "Bad_0xBFFF0000", halvex::Quality::Bad},
        {0xC001'0000, "Bad_0xC0010000", halvex::Quality::Bad},  // top bits 11 are Bad too
    };
    for (const auto& c : cases) {
        // The value, the text and the stale flag are the same for each row, so the status is the
        // one thing that can change the quality and the detail.
        const auto snapshot = plant_with(valued(setpoint, scalar_value(opc_core::Variant{2.5}), c.status, "2.5", true));
        const auto reading = proto::read_tag(snapshot, opc_tag("plant", "nsu=urn:plant;s=P101.Setpoint"), now_ms);
        ASSERT_TRUE(reading) << std::hex << c.status;
        EXPECT_EQ(reading->detail, c.detail) << std::hex << c.status;
        EXPECT_EQ(reading->quality, c.quality) << std::hex << c.status;
        EXPECT_EQ(reading->value, halvex::TagValue{2.5}) << "a value with any status is still read";
        EXPECT_EQ(reading->value_text, "2.5");
        EXPECT_EQ(reading->read_at, item_ms) << "the item's own time, not the clock's";
        EXPECT_TRUE(reading->stale) << "the item's flag is carried over";
        // 0B is the Variant's type number for Double, 11, and the eight bytes after it are 2.5 in
        // little-endian order: 0x4004000000000000 written from its lowest byte.
        EXPECT_EQ(reading->raw, "0B 00 00 00 00 00 00 04 40") << "the Variant's binary encoding";
    }
}

// Numbers pass through a double and saturate at the signed 64-bit range; floats stay floats; a
// null String is an empty text and a null ByteString no bytes; other scalars are their text.
TEST(TagReading, TheTypedValueOfEachKindOfScalar) {
    using opc_core::Variant;
    // The limits a 64-bit integer saturates at. The lowest, -2^63, is exact as a double and comes
    // back unchanged; UInt64 2^63 is one more than the highest and is held at 2^63 - 1 instead of
    // wrapping to a negative number.
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
    const opc_core::Guid guid{};
    // The integer kinds all become std::int64_t, so the expected values are spelled with that
    // type; a plain int literal would not say which alternative is meant. 2^53 + 1 has no exact
    // double and lands on the even neighbour, 9,007,199,254,740,992.
    const struct {
        const char* what;
        Variant value;
        halvex::TagValue typed;
    } cases[] = {
        {"Boolean", Variant{true}, true},
        {"SByte", Variant{std::int8_t{-5}}, std::int64_t{-5}},
        {"Byte", Variant{std::uint8_t{200}}, std::int64_t{200}},
        {"Int16", Variant{std::int16_t{-300}}, std::int64_t{-300}},
        {"UInt16", Variant{std::uint16_t{65535}}, std::int64_t{65535}},
        {"Int32", Variant{std::int32_t{42}}, std::int64_t{42}},
        {"UInt32", Variant{std::uint32_t{4'000'000'000}}, std::int64_t{4'000'000'000}},
        {"Int64 lowest", Variant{bottom}, bottom},
        {"Int64 2^53 + 1 through a double", Variant{std::int64_t{9'007'199'254'740'993}}, std::int64_t{9'007'199'254'740'992}},
        {"UInt64 past the signed range", Variant{std::numeric_limits<std::uint64_t>::max()}, top},
        {"UInt64 2^63", Variant{std::uint64_t{1} << 63}, top},
        {"Float", Variant{1.5f}, 1.5},
        {"Double", Variant{42.0}, 42.0},
        {"String", Variant{opc_core::NullableString{"open"}}, std::string("open")},
        {"null String", Variant{opc_core::NullableString{}}, std::string()},
        {"ByteString", Variant{opc_core::NullableByteString{std::vector<std::uint8_t>{1, 2}}}, std::vector<std::uint8_t>{1, 2}},
        {"null ByteString", Variant{opc_core::NullableByteString{}}, std::vector<std::uint8_t>{}},
        {"Guid", Variant{guid}, opc_ui::views::variant_text(Variant{guid})},
    };
    for (const auto& c : cases) {
        const auto snapshot = plant_with(valued(setpoint, scalar_value(c.value)));
        const auto reading = proto::read_tag(snapshot, opc_tag("plant", "ns=2;s=P101.Setpoint"), now_ms);
        ASSERT_TRUE(reading) << c.what;
        EXPECT_EQ(reading->value, c.typed) << c.what;
    }
    // The Guid row takes its expected text from variant_text itself, so it would also pass if both
    // sides gave the text of a boolean. This line rules that out.
    EXPECT_NE(opc_ui::views::variant_text(Variant{guid}), "false");
}

// Why a tag has no value: each reading without one is dated by the clock, says why and has the
// quality "no value"; another protocol's tag and an unknown connection have no reading at all.
TEST(TagReading, AReadingWithoutAValueSaysWhy) {
    const items::SnapshotItem level_item = valued(t301_level, scalar_value(opc_core::Variant{3.0}));
    // The item exists but has no value yet. Its status has the top bits 10 and would read as Bad
    // by the quality rule, so the case shows that a first value still to come is reported as
    // "Subscribing…" with quality Idle.
    const items::SnapshotItem waiting = valued(t301_level, opc_core::Value{}, 0x8032'0000, "");
    // The item and its value of 3.0 stay in the snapshot after the session goes down, so the case
    // shows that the connection's state is reported in place of the last value.
    live::Snapshot offline = plant_with(level_item);
    offline.connections.front().is_connected = false;
    offline.connections.front().state_text = "Not connected";
    const live::Snapshot monitored = plant_with(level_item);
    const live::Snapshot first_value_due = plant_with(waiting);
    // The alarms row watches the node for events only: no data item monitors it.
    live::Snapshot events_only = plant_with(level_item);
    // plant_with() puts Alarms first and Overview last, so removing the last subscription leaves
    // the event row as the one that names the node.
    events_only.connections.front().subscriptions.pop_back();

    const struct {
        const char* what;
        const live::Snapshot& snapshot;
        std::string address;
        std::string detail;
    } cases[] = {
        {"offline", offline, "ns=2;s=T301.Level", "Not connected"},
        {"a namespace the server lacks", monitored, "nsu=urn:x;s=A", "Plant A has no namespace urn:x"},
        {"no NodeId", monitored, " foo ", "foo is not a NodeId"},
        {"a node no subscription monitors", monitored, "ns=2;s=Elsewhere", "Subscribing\u2026"},
        {"watched for events only", events_only, "ns=2;s=T301.Level", "Subscribing\u2026"},
        {"the first value not come", first_value_due, "ns=2;s=T301.Level", "Subscribing\u2026"},
    };
    // All rows share one shape: an empty text as the value, quality Idle, the clock's time and
    // none of the optional parts. Only the detail tells them apart.
    for (const auto& c : cases) {
        const auto reading = proto::read_tag(c.snapshot, opc_tag("plant", c.address), now_ms);
        ASSERT_TRUE(reading) << c.what;
        EXPECT_EQ(reading->detail, c.detail) << c.what;
        EXPECT_EQ(reading->quality, halvex::Quality::Idle) << c.what;
        EXPECT_EQ(reading->read_at, now_ms) << c.what;
        EXPECT_EQ(reading->value, halvex::TagValue{std::string()}) << c.what;
        EXPECT_FALSE(reading->raw || reading->value_text || reading->stale) << c.what;
    }
    // The counterpart to the rows above: the same node with a session and a value reads as Good,
    // so their Idle comes from what each case changed.
    EXPECT_EQ(proto::read_tag(monitored, opc_tag("plant", "ns=2;s=T301.Level"), now_ms)->quality, halvex::Quality::Good);
    // A negative time is raised to 0. The snapshot is offline because only a reading without a
    // value takes its time from the clock.
    EXPECT_EQ(proto::read_tag(offline, opc_tag("plant", "ns=2;s=Elsewhere"), -5)->read_at, 0) << "a clock before 1970";

    // Both calls use the connected snapshot, so the refusals come from the kind of address and
    // from the connection id "lab", not from a missing session.
    project::ProjectTag modbus = opc_tag("plant", "");
    modbus.address = project::ModbusAddress{1, 2};
    EXPECT_FALSE(proto::read_tag(monitored, modbus, now_ms));
    EXPECT_FALSE(proto::read_tag(monitored, opc_tag("lab", "ns=2;s=T301.Level"), now_ms));
}

// The tag's node page while a session is up and the address names a node (its NodeId rewritten
// in the index form), else the server page; nothing for another protocol or connection.
TEST(TagSource, TheNodePageOrTheServerPage) {
    live::Snapshot up = tag_plant();
    up.connections.front().is_connected = true;
    const live::Snapshot down = tag_plant();
    // The tab key is built from the node's index text, so both ns=3;i=7 with spaces around it and
    // an nsu address must be rewritten to exactly this form; otherwise one node would have several
    // tabs.
    const auto node_page = [](const char* node) {
        return halvex::SourceView{proto::tab_key(opc_ui::state::ViewKey::Node{"plant", node}), std::nullopt};
    };
    // The fallback in two different situations: the session is down, or it is up but the address
    // leads to no node, as with urn:x or foo.
    const halvex::SourceView server_page{proto::tab_key(opc_ui::state::ViewKey::Server{"plant"}), std::nullopt};
    const struct {
        const live::Snapshot& snapshot;
        std::string address;
        std::optional<halvex::SourceView> view;
    } cases[] = {
        {up, "nsu=urn:plant;s=T301.Level", node_page("ns=2;s=T301.Level")},
        {up, " ns=3;i=7 ", node_page("ns=3;i=7")},
        {up, "nsu=http://opcfoundation.org/UA/;i=2258", node_page("i=2258")},
        {up, "nsu=urn:x;s=A", server_page},
        {up, "foo", server_page},
        {down, "nsu=urn:plant;s=T301.Level", server_page},
    };
    for (const auto& c : cases) {
        const auto view = proto::source_view(c.snapshot, opc_tag("plant", c.address));
        // Compares presence first, so that the optional values below are read only when both sides
        // have one.
        ASSERT_EQ(view.has_value(), c.view.has_value()) << c.address;
        if (!view) continue;
        EXPECT_EQ(view->tab, c.view->tab) << c.address;
        EXPECT_FALSE(view->part) << c.address;
    }
    // Tried with the session up, where an OPC UA address on the same connection would have a page.
    project::ProjectTag modbus = opc_tag("plant", "");
    modbus.address = project::ModbusAddress{1, 2};
    EXPECT_FALSE(proto::source_view(up, modbus));
    EXPECT_FALSE(proto::source_view(up, opc_tag("lab", "ns=2;s=T301.Level")));
}

namespace {

// `node`'s facts as its page last read them.
void read_access(live::ConnSnapshot& row, const NodeId& node, std::uint8_t access_level) {
    auto info = std::make_shared<opc_ui::nodes::ServerInfo>();
    opc_ui::nodes::NodeSummary summary;
    // The level counts only once this flag is set. A node without these facts is treated as not
    // read yet, and tag_write_target lets it through.
    summary.access_known = true;
    summary.access_level = access_level;
    info->nodes[node] = opc_ui::nodes::NodeView{node, opc_ui::nodes::EngineClass::Variable, opc_ui::nodes::RowsNotYet{}, summary, std::nullopt};
    // Replaces this row's pointer with a new ServerInfo and changes no shared one, so the
    // snapshots copied from the same start keep their own facts.
    row.live_share = info;
}

}  // namespace

// The checks run in order and the first that fails is the sentence shown: a read-only connection
// refuses before its address is looked at, and a node refuses only once its AccessLevel is read.
TEST(TagWrite, TheFirstCheckThatFailsSaysWhy) {
    // The starting point of the table: a session, a monitored setpoint and no known AccessLevel.
    // Each snapshot below is a copy with one fact changed, so a different outcome can be traced to
    // that fact.
    live::Snapshot up = plant_with(valued(setpoint, scalar_value(opc_core::Variant{2.5})));
    up.connections.front().name = "Plant A";
    live::Snapshot down = up;
    down.connections.front().is_connected = false;
    live::Snapshot read_only = up;
    read_only.connections.front().guard = live::Guard::ReadOnly;
    live::Snapshot live_plant = up;
    live_plant.connections.front().guard = live::Guard::LivePlant;
    live::Snapshot not_writable = up;
    // Bit 0 of the AccessLevel is CurrentRead and bit 1 is CurrentWrite: 0x01 can be read but not
    // written, while 0x03 below has both.
    read_access(not_writable.connections.front(), setpoint, 0x01);
    live::Snapshot writable = up;
    read_access(writable.connections.front(), setpoint, 0x03);

    project::ProjectTag modbus = opc_tag("plant", "");
    modbus.address = project::ModbusAddress{1, 2};
    project::ProjectTag far = opc_tag("lab", "ns=2;s=P101.Setpoint");
    // The rows follow the order of the checks: protocol, connection, session, guard, address,
    // access. Using "foo" for both the offline and the read-only connection proves the order,
    // since the same address gives "foo is not a NodeId" once those two checks pass.
    const struct {
        const char* what;
        const live::Snapshot& snapshot;
        project::ProjectTag tag;
        std::optional<std::string> refusal;
    } cases[] = {
        {"another protocol", up, modbus, "Not an OPC UA address"},
        {"an unknown connection", up, far, "lab is not an OPC UA connection"},
        {"no session", down, opc_tag("plant", "foo"), "Connect Plant A first"},
        {"read-only, before the address", read_only, opc_tag("plant", "foo"),
         "Plant A is read-only: writes are hidden for this connection"},
        {"no NodeId", up, opc_tag("plant", "foo"), "foo is not a NodeId"},
        {"a namespace the server lacks", up, opc_tag("plant", "nsu=urn:x;s=A"), "Plant A has no namespace urn:x"},
        {"AccessLevel without CurrentWrite", not_writable, opc_tag("plant", "ns=2;s=P101.Setpoint"),
         "t is not writable: its AccessLevel lacks CurrentWrite"},
        {"AccessLevel with CurrentWrite", writable, opc_tag("plant", "ns=2;s=P101.Setpoint"), std::nullopt},
        {"AccessLevel not read yet", up, opc_tag("plant", "nsu=urn:plant;s=P101.Setpoint"), std::nullopt},
        {"a live plant: the editor asks", live_plant, opc_tag("plant", "ns=2;s=P101.Setpoint"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto target = proto::tag_write_target(c.snapshot, c.tag, halvex::TagValue{2.5});
        if (c.refusal) {
            ASSERT_FALSE(target) << c.what;
            EXPECT_EQ(target.error(), *c.refusal) << c.what;
            continue;
        }
        ASSERT_TRUE(target) << c.what << ": " << target.error();
        EXPECT_EQ(target->connection, "plant") << c.what;
        // The index form and the URI form in the table must both resolve to this one NodeId, which
        // is the key the write editor is found by.
        EXPECT_EQ(target->node, setpoint) << c.what;
        // The item's value_text is the default "shown" of valued(), so this text is formed from
        // the value and not copied from the text in the row.
        EXPECT_EQ(target->start_text, "2.5") << c.what;
    }
}

// The write editor starts from the value the application hands in, in the editor's own text: the
// item's text while the value is what the item reads (a Float keeps its short form), the value's
// text otherwise; bytes and the empty text leave the editor its own start.
TEST(TagWrite, TheEditorStartsFromTheHandedValue) {
    using opc_core::Variant;
    // 1.2f widened to a double is about 1.2000000477. When the handed double equals the item's
    // Float widened the same way, the text is made from the Float and stays 1.2; any other number
    // is written from the handed value. A start of nullopt means there is nothing to prefill.
    const struct {
        const char* what;
        Variant item;
        halvex::TagValue handed;
        std::optional<std::string> start;
    } cases[] = {
        {"a Float as the item reads it", Variant{1.2f}, double(1.2f), "1.2"},
        {"another double", Variant{1.2f}, 0.5, "0.5"},
        {"an integer", Variant{std::int32_t{7}}, std::int64_t{-12}, "-12"},
        {"a boolean", Variant{false}, true, "true"},
        {"a text", Variant{opc_core::NullableString{"a"}}, std::string("open"), "open"},
        {"the empty text", Variant{opc_core::NullableString{"a"}}, std::string(), std::nullopt},
        {"bytes", Variant{opc_core::NullableByteString{}}, std::vector<std::uint8_t>{1}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto snapshot = plant_with(valued(setpoint, scalar_value(c.item)));
        EXPECT_EQ(proto::write_start_text(snapshot.connections.front(), setpoint, c.handed), c.start) << c.what;
    }
    // A node no subscription monitors: the value's own text.
    const auto snapshot = plant_with(valued(flow, scalar_value(Variant{1.0})));
    EXPECT_EQ(proto::write_start_text(snapshot.connections.front(), setpoint, halvex::TagValue{double(1.2f)}),
              opc_ui::views::plain_variant_text(Variant{double(1.2f)}));
}

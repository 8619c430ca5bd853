// Project tags on OPC UA nodes against a snapshot made here: NodeId text read through a session's
// namespaces, the address in each notation, the candidates a connection offers and the check of a
// typed address, each as a table of the cases a user meets.
#include <opc_ui/proto/tag_address.hpp>
#include <opc_ui/proto/tag_reading.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace live = opc_ui::live;
namespace proto = opc_ui::proto;
namespace project = halvex::project;
using opc_core::NodeId;
using proto::Notation;

// The position is the namespace index: 2 is urn:plant and 3 is a URI whose ";" and "%" must be
// escaped in nsu notation. There are five entries, so indexes from 5 up have no URI.
const std::vector<std::string> namespaces{"http://opcfoundation.org/UA/", "urn:local", "urn:plant", "urn:odd;name%",
                                          "urn:spare"};

// Each step gets namespace 2, whatever namespace the node itself is in, which is why expected
// paths read like /Objects/2:Tank T-301/2:Level.
std::vector<live::PathStep> path(std::initializer_list<const char*> names) {
    std::vector<live::PathStep> out;
    for (const char* name : names) out.push_back({std::string(name), 2});
    return out;
}

// A row made without steps has an empty path, and the address then falls back to the NodeId text.
live::SnapshotItem item(NodeId node, std::string name, std::optional<std::string> owner = std::nullopt,
                        std::string units = {}, std::vector<live::PathStep> steps = {}) {
    auto row = std::make_shared<live::ItemRow>();
    row->node = std::move(node);
    row->name = std::move(name);
    row->owner = std::move(owner);
    row->units = std::move(units);
    row->path = std::move(steps);
    return {row};
}

// A nonzero is_events marks the alarms row, whose items are not offered as tag candidates.
live::SubscriptionRow subscription(std::string name, std::vector<live::SnapshotItem> items, std::uint8_t is_events = 0) {
    live::SubscriptionRow sub;
    sub.name = std::move(name);
    sub.items = std::move(items);
    sub.is_events = is_events;
    return sub;
}

// The steps are optional here: nullopt is a cached node whose browse path is not known. Class 2 is
// a Variable and 1 an Object.
live::NodeSummary cached(std::string label, std::uint8_t node_class, std::optional<std::vector<live::PathStep>> steps) {
    live::NodeSummary s;
    s.label = std::move(label);
    s.node_class = node_class;
    s.path = std::move(steps);
    return s;
}

const NodeId level{2, std::string("T301.Level")};
const NodeId flow{2, std::string("P101.Flow")};
const NodeId odd{3, std::uint32_t{7}};
// Index 9 lies past the end of the namespace array, so no nsu address can be written for this
// node.
const NodeId unnamed_ns{9, std::string("Lost")};

// "Plant A": two data subscriptions and the alarms row, and a node cache with Variables, an Object
// and nodes already monitored.
live::Snapshot plant() {
    live::ConnSnapshot row;
    row.id = "plant";
    row.name = "Plant A";
    row.namespaces = std::make_shared<const std::vector<std::string>>(namespaces);
    // Flow is monitored twice, so that the tests can see the later row dropped. "Lost" has no
    // namespace URI, and "Odd one" has neither an owner nor a path.
    row.subscriptions = {
        subscription("Overview", {item(flow, "Flow", "Pump P-101", "m³/h", path({"Pump P-101", "Flow"})),
                                  item(unnamed_ns, "Lost"), item(odd, "Odd one")}),
        subscription("Alarms", {item(NodeId{2, std::string("Events")}, "Events")}, 1),
        subscription("Second", {item(flow, "Flow again"), item(NodeId{0, std::uint32_t{2258}}, "CurrentTime")}),
    };
    // Of these nodes, the candidates leave out the Object T301, Flow because it is already a
    // monitored item, and Lost.Cached because its namespace has no URI. The level node is cached
    // but not monitored, so its path can only come from here.
    auto index = std::make_shared<live::NodeIndex>();
    index->nodes.emplace(level, cached("Level", 2, path({"Tank T-301", "Level"})));
    index->nodes.emplace(NodeId{2, std::string("T301")}, cached("Tank T-301", 1, path({"Tank T-301"})));
    index->nodes.emplace(NodeId{2, std::string("A.Setpoint")}, cached("Setpoint", 2, path({"A", "Setpoint"})));
    // The two spaces in the label are deliberate input: the candidate's name must have a single
    // underscore, loose_value.
    index->nodes.emplace(NodeId{2, std::string("Loose")}, cached("Loose  Value", 2, std::nullopt));
    index->nodes.emplace(NodeId{2, std::string("Top")}, cached("Top", 2, path({"Top"})));
    index->nodes.emplace(flow, cached("Flow", 2, path({"Pump P-101", "Flow"})));
    index->nodes.emplace(NodeId{4, std::string("Far")}, cached("Far", 2, path({"Far"})));
    index->nodes.emplace(NodeId{9, std::string("Lost.Cached")}, cached("Lost", 2, std::nullopt));
    row.node_index = index;
    live::Snapshot snapshot;
    snapshot.connections.push_back(std::move(row));
    return snapshot;
}

project::ProjectTag tag(std::string connection, std::string node) {
    return {.id = "t", .label = "t", .connection = std::move(connection), .eu = {}, .address = project::OpcUaAddress{std::move(node)}};
}

// Blanks around the text are ignored, a missing ns means namespace 0, and an nsu URI is unescaped
// before it is looked up: urn:odd%3Bname%25 becomes urn:odd;name%, which is index 3. Another
// server's index, an unlisted URI or a missing identifier gives no node.
TEST(TagAddress, NodeIdTextIsReadThroughTheNamespaceArray) {
    const struct {
        const char* text;
        std::optional<NodeId> node;
    } cases[] = {
        {"i=2258", NodeId{0, std::uint32_t{2258}}},
        {"  ns=2;s=T301.Level\t", level},
        {"nsu=urn:plant;s=T301.Level", level},
        {" nsu=urn:odd%3Bname%25;i=7 ", odd},  // the escaped URI as the nsu notation writes it
        {"nsu=http://opcfoundation.org/UA/;i=85", NodeId{0, std::uint32_t{85}}},
        {"nsu=urn:elsewhere;s=T301.Level", std::nullopt},
        {"nsu=urn:plant", std::nullopt},
        {"svr=0;nsu=urn:plant;s=T301.Level", level},  // this server, written out
        {"svr=1;ns=2;s=X", std::nullopt},
        {"T301.Level", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(proto::parse_node_id(namespaces, c.text), c.node) << c.text;
}

// An entry field tells text that is no NodeId from a NodeId this server does not have.
TEST(TagAddress, AFailedNodeIdSaysWhetherTheTextReadAsANodeId) {
    // The flag is true when the text is well formed but points nowhere here: an unlisted URI,
    // another server, or index 40 with only five namespaces. It is false when the text cannot be
    // read at all, and a broken escape such as %zz counts as that.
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
        // The error may be read only from a failed result, so a case that unexpectedly succeeds
        // has to stop the test here.
        ASSERT_FALSE(node) << c.text;
        EXPECT_EQ(proto::names_no_node(node.error()), c.names_no_node) << c.text;
    }
}

TEST(TagAddress, TheAddressTextInEachNotation) {
    const live::Snapshot snapshot = plant();
    // Notation changes only how the node is written, and each one has a fallback. Uri keeps the
    // index form where the index has no URI; Path gives the index form where no path is known.
    // Where the connection or the node cannot be resolved at all, the tag's stored text comes back
    // unchanged.
    const struct {
        const char* what;
        project::ProjectTag tag;
        Notation notation;
        const char* text;
    } cases[] = {
        {"index", tag("plant", "nsu=urn:plant;s=T301.Level"), Notation::Index, "ns=2;s=T301.Level"},
        {"uri from the index form", tag("plant", "ns=2;s=T301.Level"), Notation::Uri, "nsu=urn:plant;s=T301.Level"},
        {"uri of namespace 0", tag("plant", "i=2258"), Notation::Uri, "nsu=http://opcfoundation.org/UA/;i=2258"},
        {"uri escaped", tag("plant", "ns=3;i=7"), Notation::Uri, "nsu=urn:odd%3Bname%25;i=7"},
        {"uri without one for the index", tag("plant", "ns=9;s=Lost"), Notation::Uri, "ns=9;s=Lost"},
        {"path of the monitored item", tag("plant", "nsu=urn:plant;s=P101.Flow"), Notation::Path, "/Objects/2:Pump P-101/2:Flow"},
        {"path of the cached node", tag("plant", "ns=2;s=T301.Level"), Notation::Path, "/Objects/2:Tank T-301/2:Level"},
        {"an item without a path is the record", tag("plant", "ns=3;i=7"), Notation::Path, "ns=3;i=7"},
        {"path unknown", tag("plant", "ns=2;s=Loose"), Notation::Path, "ns=2;s=Loose"},
        {"node of no record", tag("plant", "ns=2;s=Nowhere"), Notation::Path, "ns=2;s=Nowhere"},
        {"unknown connection keeps the text", tag("elsewhere", "nsu=urn:plant;s=T301.Level"), Notation::Index,
         "nsu=urn:plant;s=T301.Level"},
        {"unknown URI keeps the text", tag("plant", "nsu=urn:gone;s=X"), Notation::Index, "nsu=urn:gone;s=X"},
        {"not a NodeId keeps the text", tag("plant", "Tank level"), Notation::Uri, "Tank level"},
    };
    for (const auto& c : cases) EXPECT_EQ(proto::address_text(snapshot, c.tag, c.notation), c.text) << c.what;

    // A Modbus tag has no NodeId to write, so the text is empty even though its connection id
    // matches one in the snapshot.
    const project::ProjectTag modbus{.id = "m", .label = "m", .connection = "plant", .eu = {}, .address = project::ModbusAddress{1, 40001}};
    EXPECT_EQ(proto::address_text(snapshot, modbus, Notation::Index), "");
}

TEST(TagAddress, CandidatesAreTheItemsThenTheCachedVariablesEachAddressOnce) {
    // Monitored items come first, in subscription order, then the cached Variables by path: A,
    // Far, Tank T-301, Top. Names are lower-cased, other characters become underscores and levels
    // are joined by dots, so Level below "Tank T-301" is tank_t_301.level. "Flow again" is missing
    // because its address was already offered under Overview.
    const auto got = proto::address_candidates(plant(), "plant");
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
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(proto::address_candidates(plant(), "elsewhere").empty());

    // The candidate's name serves as both id and label. The stored address is the nsu form, not
    // the index form shown in the description, so it still names the node if the server's
    // namespace array changes its order.
    const halvex::project::ProjectTag first = proto::candidate_tag(got.front());
    EXPECT_EQ(first.id, "pump_p_101.flow");
    EXPECT_EQ(first.label, "pump_p_101.flow");
    EXPECT_EQ(first.eu, "m³/h");
    EXPECT_EQ(first.address, project::TagAddress(project::OpcUaAddress{"nsu=urn:plant;s=P101.Flow"}));
}

// Index forms are turned into nsu forms through the connection's namespaces, so they need a known
// connection and a listed index. Text that already carries a URI needs neither: it is checked for
// its form and kept, trimmed. That is why "elsewhere" accepts the nsu address but refuses i=2258.
TEST(TagAddress, ATypedAddressOrTheSentenceThatSaysWhatIsWrong) {
    const live::Snapshot snapshot = plant();
    const struct {
        const char* text;
        const char* connection;
        // A result holds either the address to store or the sentence for the user, so one
        // comparison checks the outcome and the exact wording.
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

// The trip goes from index form to the stored nsu form and back, e.g. ns=3;i=7 to
// nsu=urn:odd%3Bname%25;i=7 to ns=3;i=7. The comparison is by text, so inputs must be written
// exactly as the index notation prints them, the GUID in upper case included.
TEST(TagAddress, ATypedAddressReadsBackAsTheSameNode) {
    const live::Snapshot snapshot = plant();
    for (const char* typed : {"ns=2;s=T301.Level", "ns=3;i=7", "i=2258", "ns=4;g=72962B91-FA75-4AE6-8D28-B404DC7DAF63"}) {
        const auto address = proto::parse_address(snapshot, "plant", typed);
        // The streamed error is evaluated only when the assertion fails, so error() is not called
        // on a good result.
        ASSERT_TRUE(address) << typed << ": " << address.error();
        EXPECT_EQ(proto::address_text(snapshot, tag("plant", *address), Notation::Index), typed);
    }
}

// A null or array value has no scalar to type: the reading carries the text the items view shows,
// so a gateway check never compares a made-up false.
TEST(TagReading, ANullOrArrayValueReadsAsItsShownTextNeverAsFalse) {
    // Only the node, the value and its shown text are set; the text is given by hand, so the
    // reading can be compared with exactly that string.
    const auto shown_as = [](NodeId node, opc_core::Value value, std::string text) {
        auto row = std::make_shared<live::ItemRow>();
        row->node = std::move(node);
        row->value = std::move(value);
        row->value_text = std::move(text);
        return live::SnapshotItem{row};
    };
    const live::SnapshotItem null_item = shown_as(level, opc_core::Value{}, "null");
    // The array is empty but still has an element type, which makes it a different case from the
    // null value above.
    const live::SnapshotItem array_item = shown_as(
        flow, opc_core::Value{opc_core::VariantArray{opc_core::BuiltinType::Int32, std::vector<opc_core::Variant>{}, std::nullopt}},
        "Int32[0]");
    live::Snapshot snapshot = plant();
    live::ConnSnapshot& row = snapshot.connections.front();
    row.is_connected = true;
    // The rows of plant() carry no values, so its subscriptions are replaced by one whose two rows
    // do.
    row.subscriptions = {subscription("Overview", {null_item, array_item})};

    for (const auto& [node, shown] : {std::pair{"ns=2;s=T301.Level", "null"}, std::pair{"ns=2;s=P101.Flow", "Int32[0]"}}) {
        const auto reading = proto::read_tag(snapshot, tag("plant", node), 0);
        ASSERT_TRUE(reading) << node;
        // get_if gives null when the reading holds another type, a boolean for instance, so the
        // check both proves the type and guards the dereference below.
        const auto* text = std::get_if<std::string>(&reading->value);
        ASSERT_NE(text, nullptr) << node << ": the value is typed as its text, not as a boolean";
        EXPECT_EQ(*text, shown) << node;
        // Having no scalar is not a fault of the reading: the null and the empty array both keep
        // Good quality.
        EXPECT_EQ(reading->quality, halvex::Quality::Good) << node;
    }
}

}  // namespace

// The request services against node-opcua's server: browse with its pages, read, references,
// write with read-back, method arguments and calls, and history reads with their cursors, each
// answered by one outcome under its request id.
#include "peer_road.hpp"

#include <opc_core/codec/text/value.hpp>

namespace opc_engine_test {
namespace {

using namespace opc_engine;
using namespace opc_engine::engine;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

NodeId ns0(std::uint32_t id) { return NodeId{0, id}; }

constexpr std::uint32_t good = 0;
// OPC UA marks bad status codes by the top bit, as in this one and the next. The last test of the
// file checks that bit alone.
constexpr std::uint32_t node_unknown = 0x80340000;
constexpr std::uint32_t user_access_denied = 0x801F0000;
// 2024-01-01T00:00:00Z, where the peer's history starts, one value a second.
constexpr std::int64_t history_start = 133'485'408'000'000'000;
// OPC UA times count steps of 100 ns, so 10,000,000 of them make one second and 200 * second lies
// 200 seconds after the start.
constexpr std::int64_t second = 10'000'000;

// There is no SetUp here: a test first starts the server in the mode it needs, then calls
// connect(), and only then uses the helpers. read and write are built on ask, which turns a
// command into the outcome stored under its request id; expect and failure then unpack that
// outcome as a success or an error.
class ServicesPeer : public PeerRoad {
protected:
    // Hides the base function of the same name, hence the qualified call. It offers one special
    // mode; a test that needs another assigns server_ itself.
    void start_server(bool empty_browse_next = false) {
        server_ = PeerRoad::start_server(empty_browse_next ? "empty-browse-next" : "");
    }
    ConnectionProfile profile() const {
        ConnectionProfile p;
        p.endpoint_url = url();
        return p;
    }
    // Returns void because the ASSERT macros need that. It also sets ns_, so peer() gives usable
    // ids only after this has run.
    void connect() {
        engine_->send(Connect{conn_, profile()});
        ASSERT_TRUE(wait_state(conn_, ConnState::Connected));
        // The table may arrive after the Connected state, and a search in an empty one would find
        // nothing.
        ASSERT_TRUE(wait_for([&](const State& s) { return !s.connection(conn_)->namespace_uris.empty(); }));
        const auto uris = record(conn_).namespace_uris;
        const auto at = std::ranges::find(uris, "urn:halvex:peer:session");
        ASSERT_NE(at, uris.end());
        ns_ = static_cast<std::uint16_t>(at - uris.begin());
    }
    // Uses the ns_ of the moment of the call. Before connect() that is 0, which is the namespace
    // of the standard nodes and not the peer's.
    NodeId peer(std::string id) const { return NodeId{ns_, std::move(id)}; }

    // Sends the command built for a fresh request id and returns what is stored under it.
    template <class Build>
    shared::Outcome ask(Build build) {
        // The id is drawn before the command is built, because the command must carry it and the
        // wait below looks for exactly this one.
        const RequestId request = engine_->next_request_id();
        engine_->send(Command{build(request)});
        EXPECT_TRUE(wait_for([&](const State& s) { return s.results.contains(request); }, 60));
        auto entry = engine_->shared()->take_result(request);
        // A request that was never answered turns into an ordinary Failed outcome, so callers
        // report it like any other error and need no null check.
        if (!entry) return shared::Failed{{"no result", std::nullopt}};
        EXPECT_EQ(entry->conn, conn_);
        return entry->outcome;
    }
    // On the wrong outcome it records the failure and returns an empty T, so the caller goes on
    // with defaults. Callers that index into the result therefore assert its size first.
    template <class T>
    T expect(const shared::Outcome& outcome) {
        if (const auto* failed = std::get_if<shared::Failed>(&outcome)) ADD_FAILURE() << failed->error.text;
        const auto* got = std::get_if<T>(&outcome);
        EXPECT_TRUE(got) << "outcome " << outcome.index();
        return got ? *got : T{};
    }
    // The mirror of expect: here a success is what fails the test, and the printed index tells
    // which alternative came instead.
    static shared::EngineError failure(const shared::Outcome& outcome) {
        const auto* failed = std::get_if<shared::Failed>(&outcome);
        EXPECT_TRUE(failed) << "outcome " << outcome.index();
        return failed ? failed->error : shared::EngineError{};
    }
    // The lambda moves its captured arguments into the command, which is sound because ask calls
    // it exactly once. write does the same.
    shared::Values read(std::vector<NodeId> nodes, std::vector<std::uint8_t> attributes) {
        return expect<shared::Values>(
            ask([&](RequestId r) { return Read{conn_, r, std::move(nodes), std::move(attributes)}; }));
    }
    shared::Outcome write(NodeId node, Value value, std::optional<std::string> range = std::nullopt, bool back = true) {
        return ask([&](RequestId r) { return Write{conn_, r, std::move(node), std::move(value), std::move(range), back}; });
    }

    std::unique_ptr<ua_test::PeerProcess> server_;
    // The helpers address whatever connection this names, so a test can change it to move to a
    // second session.
    ConnId conn_{1};
    std::uint16_t ns_ = 0;
};

// The element type is stated apart from the elements, so the value is an Int32 array whatever the
// list holds.
Value int32s(std::vector<std::int32_t> values) {
    std::vector<Variant> elements(values.begin(), values.end());
    return Value{opc_core::VariantArray{opc_core::BuiltinType::Int32, std::move(elements), std::nullopt}};
}

TEST_F(ServicesPeer, AReadSentBeforeTheSessionWaitsAndKeepsItsOrder) {
    start_server();
    connect();  // for the namespace index
    // From here the helpers use a second connection that has no session yet. ns_ from the first
    // one stays valid because both talk to the same server.
    conn_ = ConnId{2};
    engine_->send(Connect{conn_, profile()});  // not waited for: the Read waits for the session
    // Results come node by node, and within a node in the order the attributes were given: 3 nodes
    // times 2 attributes make 6, and node 2 with attribute 0 lands at 2 * 2 + 0 = 4. Attribute 13
    // yields the value and 3 the browse name. The list is deliberately not in ascending order, so
    // sorted attributes would fail the loop below.
    const auto values = read({peer("Double.1"), peer("Nowhere"), peer("Double.2")}, {13, 3});
    ASSERT_EQ(values.values.size(), 6u);
    const std::vector<std::pair<NodeId, std::uint8_t>> order{{peer("Double.1"), 13}, {peer("Double.1"), 3},
                                                             {peer("Nowhere"), 13},  {peer("Nowhere"), 3},
                                                             {peer("Double.2"), 13}, {peer("Double.2"), 3}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(values.values[i].node, order[i].first) << i;
        EXPECT_EQ(values.values[i].attribute, order[i].second) << i;
    }
    EXPECT_EQ(values.values[0].value.value, Value{Variant{1.5}});
    EXPECT_TRUE(values.values[0].value.source_timestamp && values.values[0].value.server_timestamp);
    EXPECT_EQ(values.values[1].value.value, (Value{Variant{opc_core::QualifiedName{ns_, "Double1"}}}));
    EXPECT_EQ(values.values[2].value.status, node_unknown) << "one bad node does not fail the Read";
    EXPECT_EQ(values.values[4].value.value, Value{Variant{2.5}});
    EXPECT_TRUE(record(conn_).read_round_trip_ms);
}

TEST_F(ServicesPeer, ManyNodesAreReadInBatchesTheServerTakes) {
    start_server();
    connect();
    std::vector<NodeId> nodes;
    for (int i = 0; i < 100; ++i) nodes.push_back(peer("Double." + std::to_string(i)));
    // 300 items against a server that takes 200 per Read.
    const auto values = read(nodes, {13, 1, 4});
    // 100 nodes times 3 attributes exceed the limit of 200, so at least two requests are needed
    // and their results must be joined in order.
    ASSERT_EQ(values.values.size(), 300u);
    // Index 297 is 99 * 3, the first attribute of the last node; 298 is its second, the node id.
    // Both lie past the first 200 items, so they come from a later batch.
    EXPECT_EQ(values.values[297].value.value, Value{Variant{99.5}});
    EXPECT_EQ(values.values[298].value.value, Value{Variant{peer("Double.99")}});

    const auto before = record(conn_).read_round_trip_ms;
    ASSERT_TRUE(before);
    // 100 nodes times no attributes are 0 items. An outcome must still be stored under the request
    // id, or ask would wait until its time runs out.
    EXPECT_TRUE(read(nodes, {}).values.empty()) << "no items, no request";
    EXPECT_EQ(record(conn_).read_round_trip_ms, before) << "an empty Read takes no time";
}

TEST_F(ServicesPeer, BrowseFilesTwoThousandFiveHundredChildrenFromThreePages) {
    start_server();
    connect();
    const auto many = peer("Many");
    // The outcome names just the browsed node. The children are filed in the connection's
    // node_info, which the following lines examine.
    EXPECT_EQ(expect<shared::Browsed>(ask([&](RequestId r) { return Browse{conn_, r, many}; })).node, many);
    // A copy, so it still shows the state before the later browses and can be compared with the
    // second copy below.
    const auto map = record(conn_).node_info;
    ASSERT_TRUE(map.nodes.contains(many));
    const auto& folder = map.nodes.at(many);
    EXPECT_EQ(folder.browse_name.name, "Many") << "a node seen for the first time reads its own names";
    EXPECT_EQ(folder.node_class, engine::shared::NodeClass::Object);
    ASSERT_TRUE(folder.children_loaded);
    ASSERT_EQ(folder.children.size(), 2'500u);
    // The first and the last child together show that the pages were appended in the order they
    // came.
    EXPECT_EQ(folder.children.front(), peer("Child0"));
    EXPECT_EQ(folder.children.back(), peer("Child2499"));
    const auto& child = map.nodes.at(peer("Child1234"));
    EXPECT_EQ(child.display_name.text, "Child1234");
    EXPECT_EQ(child.node_class, engine::shared::NodeClass::Object);
    EXPECT_EQ(child.type_definition, ns0(58)) << "BaseObjectType";
    // The child is known from its parent's listing but was not browsed itself. The flag keeps that
    // apart from a node that was browsed and has no children.
    EXPECT_FALSE(child.children_loaded);

    // The parent of the folder: browsing it again keeps what the folder itself knows.
    const auto objects = ns0(85);
    // Objects lists the folder again as a child. Filing that entry must not wipe the 2,500
    // children the folder already has, on the first browse or on a repeated one.
    expect<shared::Browsed>(ask([&](RequestId r) { return Browse{conn_, r, objects}; }));
    expect<shared::Browsed>(ask([&](RequestId r) { return Browse{conn_, r, objects}; }));
    const auto again = record(conn_).node_info;
    EXPECT_EQ(again.nodes.at(many).children.size(), 2'500u);
    EXPECT_TRUE(again.nodes.at(many).children_loaded);
    EXPECT_EQ(again.nodes.at(peer("Calculator")).node_class, engine::shared::NodeClass::Object);
    // The change counter has to grow when nodes are filed, even though the folder's own entry
    // looks the same.
    EXPECT_GT(again.changes, map.changes);

    // A node that does not exist fails the whole Browse, unlike a Read, where the bad status stays
    // with the single item.
    const auto unknown = failure(ask([&](RequestId r) { return Browse{conn_, r, peer("Nowhere")}; }));
    EXPECT_EQ(unknown.text, "Browse failed for the node");
    EXPECT_EQ(unknown.status, node_unknown);
}

TEST_F(ServicesPeer, ABrowseNextAnswerWithoutAResultFailsTheBrowse) {
    // In this mode the first page arrives as usual and the answer to the following BrowseNext is
    // the one that holds no result.
    start_server(true);
    connect();
    const auto cut = failure(ask([&](RequestId r) { return Browse{conn_, r, peer("Many")}; }));
    EXPECT_EQ(cut.text, "BrowseNext returned no result");
    EXPECT_EQ(cut.status, 0x80090000u);
    const auto map = record(conn_).node_info;
    ASSERT_TRUE(map.nodes.contains(peer("Many"))) << "its own names were learnt before";
    // The children of the first page are not the full list, so the folder must not be marked as
    // loaded.
    EXPECT_FALSE(map.nodes.at(peer("Many")).children_loaded);
}

// A server that ends every finished result with a 0-length continuation point, not a null one:
// the peer answers a BrowseNext with such a point Bad_ContinuationPointInvalid, so each of these
// passes only when the empty point is taken as "no more".
TEST_F(ServicesPeer, AnEmptyContinuationPointEndsTheBrowse) {
    // Assigned directly because the fixture's own start_server has no switch for this mode.
    server_ = PeerRoad::start_server("empty-continuation-points");
    connect();
    const auto calculator = peer("Calculator");
    const auto many = peer("Many");
    // The two nodes meet the empty point in different places: the calculator already in the Browse
    // answer, the large folder not before its last BrowseNext.
    expect<shared::Browsed>(ask([&](RequestId r) { return Browse{conn_, r, calculator}; }));
    expect<shared::Browsed>(ask([&](RequestId r) { return Browse{conn_, r, many}; }));
    const auto map = record(conn_).node_info;
    EXPECT_EQ(map.nodes.at(calculator).children, std::vector{peer("Calculator.Add")}) << "one page";
    EXPECT_EQ(map.nodes.at(many).children.size(), 2'500u) << "three pages, the last one ending empty";

    // Reading references and method arguments also browse the node, so the empty point has to be
    // understood on those paths too.
    const auto refs = expect<shared::References>(ask([&](RequestId r) { return BrowseReferences{conn_, r, calculator}; }));
    EXPECT_FALSE(refs.rows.empty());
    const auto arguments = expect<shared::MethodArguments>(
        ask([&](RequestId r) { return ReadMethodArguments{conn_, r, peer("Calculator.Add")}; }));
    EXPECT_EQ(arguments.inputs.size(), 2u);
}

TEST_F(ServicesPeer, ReferencesOfANodeAreNamedByTheirTypesAndFileNothing) {
    start_server();
    connect();
    const auto calculator = peer("Calculator");
    const auto refs = expect<shared::References>(ask([&](RequestId r) { return BrowseReferences{conn_, r, calculator}; }));
    EXPECT_EQ(refs.node, calculator);
    // Returns the first row with this type and direction, or null. The pointer leads into
    // refs.rows and is good as long as refs is.
    auto row_of = [&](const char* type, bool forward) -> const shared::ReferenceRow* {
        for (const auto& row : refs.rows)
            if (row.reference_type == type && row.is_forward == forward) return &row;
        return nullptr;
    };
    // The direction is part of the search: seen from the calculator, the reference that Objects
    // holds to it is an inverse one, and its target is the parent.
    const auto* organized = row_of("Organizes", false);
    ASSERT_TRUE(organized) << "the inverse reference from Objects";
    EXPECT_EQ(organized->node, ns0(85));
    EXPECT_EQ(organized->reference_type_id, ns0(35));
    const auto* method = row_of("HasComponent", true);
    ASSERT_TRUE(method);
    EXPECT_EQ(method->node, peer("Calculator.Add"));
    EXPECT_EQ(method->node_class, engine::shared::NodeClass::Method);
    // Methods have no type definition in OPC UA, so the field must stay unset and not hold a null
    // id.
    EXPECT_FALSE(method->type_definition);
    ASSERT_TRUE(row_of("HasTypeDefinition", true));
    // No Browse was sent on this connection, so an entry here could only come from the reference
    // query, which has to leave the node map alone.
    EXPECT_TRUE(record(conn_).node_info.nodes.empty());
}

TEST_F(ServicesPeer, AWriteIsReadBackThroughItsIndexRange) {
    start_server();
    connect();
    const auto whole = expect<shared::Written>(write(peer("Scalar.Int32"), Value{Variant{std::int32_t{-7}}}));
    EXPECT_EQ(whole.status, good);
    ASSERT_TRUE(whole.read_back);
    EXPECT_EQ(whole.read_back->value, Value{Variant{std::int32_t{-7}}});
    EXPECT_TRUE(whole.read_back->source_timestamp);

    // Index ranges count from 0 and include both ends, so 2:3 covers two elements and needs an
    // array of two. The blanks around it have to be trimmed before the range is used.
    const auto part = expect<shared::Written>(write(peer("Array.Int32"), int32s({20, 30}), std::string(" 2:3 ")));
    EXPECT_EQ(part.status, good);
    ASSERT_TRUE(part.read_back);
    EXPECT_EQ(part.read_back->value, int32s({20, 30})) << "the read-back takes the same range";
    // A separate Read without a range shows the rest of the array: 0 to 9 with just the elements 2
    // and 3 replaced.
    const auto all = read({peer("Array.Int32")}, {13});
    EXPECT_EQ(all.values.at(0).value.value, int32s({0, 1, 20, 30, 4, 5, 6, 7, 8, 9}));

    const auto blank = expect<shared::Written>(write(peer("Array.Int32"), int32s({9, 9, 9, 9, 9, 9, 9, 9, 9, 9}), std::string("  ")));
    EXPECT_EQ(blank.read_back->value, int32s({9, 9, 9, 9, 9, 9, 9, 9, 9, 9})) << "a blank range writes the whole value";

    // With the last argument false the write succeeds and the optional stays empty, so a caller
    // must test it before use.
    const auto untyped = expect<shared::Written>(write(peer("Scalar.Int32"), Value{Variant{std::int32_t{5}}}, std::nullopt, false));
    EXPECT_FALSE(untyped.read_back);
}

TEST_F(ServicesPeer, ARefusedWriteStillReadsBackAndUnsendableValuesStayHome) {
    start_server();
    connect();
    // The server's NamespaceArray is read-only.
    const auto refused = expect<shared::Written>(write(ns0(2255), Value{Variant{std::int32_t{5}}}));
    EXPECT_EQ(refused.status, user_access_denied) << "the server's answer, not a failure";
    ASSERT_TRUE(refused.read_back);
    // The value may be missing or may not be an array; both end as a null pointer, which the next
    // line catches before it is followed.
    const auto* uris = refused.read_back->value ? refused.read_back->value->array() : nullptr;
    ASSERT_TRUE(uris) << "the node's current value";
    EXPECT_EQ(uris->values->at(0), Variant{opc_core::NullableString{"http://opcfoundation.org/UA/"}});

    // The error quotes abc without its blanks, so the text was trimmed before it was judged. The
    // outcome is Failed and not Written with a bad status, because the server was never asked.
    const auto range = failure(write(peer("Array.Int32"), int32s({1}), std::string(" abc ")));
    EXPECT_EQ(range.text, "`abc` is not a valid IndexRange");
    EXPECT_EQ(range.status, 0x80360000u);
    const auto object = failure(write(peer("Scalar.Int32"), Value{Variant{opc_core::Box<opc_core::DataValue>(opc_core::DataValue{})}}));
    EXPECT_EQ(object.text, "the engine cannot send a DataValue value");
    EXPECT_EQ(object.status, 0x803D0000u);
    // The array still holds the 0 to 9 it starts with. This relies on each test having its own
    // server, since the test above overwrites the same node.
    EXPECT_EQ(read({peer("Array.Int32")}, {13}).values.at(0).value.value, int32s({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}))
        << "nothing was sent";
}

TEST_F(ServicesPeer, AMethodTellsItsArgumentsAndIsCalledWithThem) {
    start_server();
    connect();
    const auto add = peer("Calculator.Add");
    const auto arguments = expect<shared::MethodArguments>(ask([&](RequestId r) { return ReadMethodArguments{conn_, r, add}; }));
    ASSERT_EQ(arguments.inputs.size(), 2u);
    EXPECT_EQ(arguments.inputs[0].name, "a");
    EXPECT_EQ(arguments.inputs[1].name, "b");
    EXPECT_EQ(arguments.inputs[0].data_type, ns0(11));
    EXPECT_EQ(arguments.inputs[0].value_rank, -1);
    ASSERT_EQ(arguments.outputs.size(), 1u);
    EXPECT_EQ(arguments.outputs[0].name, "sum");
    // An existing node without arguments gives two empty lists, while a node that does not exist
    // fails, so a caller can tell the two apart.
    const auto none = expect<shared::MethodArguments>(ask([&](RequestId r) { return ReadMethodArguments{conn_, r, peer("Calculator")}; }));
    EXPECT_TRUE(none.inputs.empty() && none.outputs.empty()) << "an object has no argument properties";
    const auto unknown = failure(ask([&](RequestId r) { return ReadMethodArguments{conn_, r, peer("Nowhere")}; }));
    EXPECT_EQ(unknown.text, "Browse failed for the node");
    EXPECT_EQ(unknown.status, node_unknown);

    // The object and the method are both named in the call. The peer adds the inputs: 1.5 + 2.25 =
    // 3.75.
    const auto called = expect<shared::Called>(ask([&](RequestId r) {
        return Call{conn_, r, peer("Calculator"), add, {Value{Variant{1.5}}, Value{Variant{2.25}}}};
    }));
    EXPECT_EQ(called.status, good);
    EXPECT_EQ(called.outputs, std::vector<Value>{Value{Variant{3.75}}});

    // The call reaches the server and is refused there, so it comes back as Called with a bad
    // status and no outputs.
    const auto missing = expect<shared::Called>(ask([&](RequestId r) {
        return Call{conn_, r, peer("Calculator"), add, {}};
    }));
    EXPECT_EQ(missing.status, 0x80760000u) << "Bad_ArgumentsMissing is the method's answer, not a failure";
    EXPECT_TRUE(missing.outputs.empty());

    // The first argument could be sent, yet the second one fails the whole call, with the same
    // status as the unsendable write above.
    const auto unsendable = failure(ask([&](RequestId r) {
        return Call{conn_, r, peer("Calculator"), add,
                    {Value{Variant{1.0}}, Value{Variant{opc_core::Box<opc_core::ExtensionObject>(opc_core::ExtensionObject{})}}}};
    }));
    EXPECT_EQ(unsendable.text, "the engine cannot send a ExtensionObject value");
    EXPECT_EQ(unsendable.status, 0x803D0000u);
}

TEST_F(ServicesPeer, HistoryIsPagedByItsCursorAndTheCursorCanBeGivenBack) {
    start_server();
    connect();
    const auto level = peer("History.Level");
    const opc_core::DateTime from{history_start};
    // The window is wider than the data: the pages below add up to 40 + 40 + 20 = 100 values, one
    // for each of the first 100 seconds.
    const opc_core::DateTime to{history_start + 200 * second};
    auto first = expect<shared::HistoryPage>(ask([&](RequestId r) {
        return HistoryReadRaw{conn_, r, level, from, to, 40, false};
    }));
    EXPECT_EQ(first.status, good);
    ASSERT_EQ(first.values.size(), 40u);
    EXPECT_EQ(first.values.front().value, Value{Variant{0.0}});
    EXPECT_EQ(first.values.front().source_timestamp, history_start);
    EXPECT_EQ(first.node, level);
    ASSERT_TRUE(first.cursor) << "the server has more";
    // The cursor carries the details of the request it continues, so HistoryReadNext needs nothing
    // but the cursor.
    EXPECT_TRUE(std::holds_alternative<RawDetails>(first.cursor->details));

    // Goes on where the first page stopped: that one held the values 0 to 39, so this one begins
    // with 40. The cursor of this page, not the first one, is used for the next step.
    auto second_page = expect<shared::HistoryPage>(ask([&](RequestId r) { return HistoryReadNext{conn_, r, *first.cursor}; }));
    ASSERT_EQ(second_page.values.size(), 40u);
    EXPECT_EQ(second_page.values.front().value, Value{Variant{40.0}});
    ASSERT_TRUE(second_page.cursor);
    auto last = expect<shared::HistoryPage>(ask([&](RequestId r) { return HistoryReadNext{conn_, r, *second_page.cursor}; }));
    EXPECT_EQ(last.values.size(), 20u);
    EXPECT_FALSE(last.cursor) << "the last page has no cursor";

    // Ten values of a hundred leave more to read, which is what makes the server hand out a cursor
    // that can be released unread.
    auto again = expect<shared::HistoryPage>(ask([&](RequestId r) {
        return HistoryReadRaw{conn_, r, level, from, to, 10, false};
    }));
    ASSERT_TRUE(again.cursor);
    EXPECT_EQ(expect<shared::HistoryReleased>(ask([&](RequestId r) { return HistoryRelease{conn_, r, *again.cursor}; })).status,
              good);
    // The test still holds its copy of the cursor after the release. The server's refusal arrives
    // in the status of an empty page, not as a Failed outcome.
    const auto stale = expect<shared::HistoryPage>(ask([&](RequestId r) { return HistoryReadNext{conn_, r, *again.cursor}; }));
    EXPECT_EQ(stale.status, 0x804A0000u) << "Bad_ContinuationPointInvalid once given back";
    EXPECT_TRUE(stale.values.empty());
}

TEST_F(ServicesPeer, ProcessedHistoryAsksForTheAggregate) {
    start_server();
    connect();
    const auto level = peer("History.Level");
    const opc_core::DateTime from{history_start};
    const opc_core::DateTime to{history_start + 100 * second};
    auto average = expect<shared::HistoryPage>(ask([&](RequestId r) {
        // The interval is in milliseconds: 100 seconds cut into steps of 10 give 10 averages, and
        // the first covers 0 to 9, so 45 / 10 = 4.5.
        return HistoryReadProcessed{conn_, r, level, from, to, 10'000, Aggregate::Average};
    }));
    ASSERT_EQ(average.values.size(), 10u);
    EXPECT_EQ(average.values.front().value, Value{Variant{4.5}}) << "the mean of 0 to 9";
    EXPECT_TRUE(std::holds_alternative<ProcessedDetails>(average.details));
    auto count = expect<shared::HistoryPage>(ask([&](RequestId r) {
        return HistoryReadProcessed{conn_, r, level, from, to, 50'000, Aggregate::Count};
    }));
    // Steps of 50 seconds cut the 100 seconds in two, each with 50 values.
    ASSERT_EQ(count.values.size(), 2u);
    const auto* counted = count.values.front().value ? count.values.front().value->scalar() : nullptr;
    ASSERT_TRUE(counted);
    // Compared as text, so the check holds for whichever number type the server uses for a count.
    EXPECT_EQ(opc_core::codec::text::number_text(*counted), "50");
    const auto none = expect<shared::HistoryPage>(ask([&](RequestId r) {
        return HistoryReadRaw{conn_, r, peer("Double.1"), from, to, 0, true};
    }));
    // Tests the top bit alone, so any bad status is accepted and the test does not depend on which
    // one the server picks.
    EXPECT_NE(none.status & 0x80000000u, 0u) << "a node without history answers with its status";
    EXPECT_TRUE(none.values.empty());
}

}  // namespace
}  // namespace opc_engine_test

// Our client sessions against node-opcua's server: values of every built-in type and arrays,
// writes and index ranges, reads batched by the server's limit, BrowseNext pages, path
// translation, a method call and history reads, raw and processed, with continuation points.
#include "session_peer.hpp"

#include <ua/wire/numeric_range.hpp>

#include <cmath>

namespace {

using namespace ua;
using namespace ua::client;
using Mode = wire::MessageSecurityMode;
using opc_core::NodeId;
using opc_core::Variant;

// The index of the script's namespace, from the session's namespace array.
std::uint16_t peer_namespace = 0;
// Reads peer_namespace at the moment of the call, so it gives a usable id only inside a
// with_session body, after the session's namespace array has been searched. An id built earlier
// would carry 0 or the index left by a previous test.
NodeId node(std::string name) { return NodeId{peer_namespace, std::move(name)}; }
// An empty range leaves index_range unset, which asks for the whole value; it is not sent as an
// empty range string.
wire::ReadValueId value_of(NodeId id, std::string range = {}) {
    wire::ReadValueId read;
    read.node_id = std::move(id);
    if (!range.empty()) read.index_range = std::move(range);
    return read;
}

// OPC UA time counts 100 ns ticks from the start of 1601. The Unix epoch lies 11,644,473,600
// seconds later, and times 10,000,000 ticks per second that gives this offset.
constexpr std::int64_t unix_epoch_ticks = 116'444'736'000'000'000;
// The Unix time is in milliseconds, so the factor 10,000 turns it into ticks. The LL suffix keeps
// the product in 64 bits.
constexpr std::int64_t history_start_ticks = unix_epoch_ticks + 1'704'067'200'000LL * 10'000;

// Gives each test its own server process and io_context, so values written by one test are not
// seen by the next.
class SessionServices : public ua_test::SessionPeer {
protected:
    // GTEST_SKIP in the base only returns from the base's SetUp. Without the check here, the
    // server would be started with an empty script folder.
    void SetUp() override {
        SessionPeer::SetUp();
        if (IsSkipped()) return;
        // This also fills port_, which url() needs before a channel or session can be opened.
        server_ = start_server();
    }

    // Runs `body` with an active anonymous session on the None endpoint.
    template <class F>
    void with_session(F body, int seconds = 60) {
        // The lambda is a coroutine that reaches its captures through the closure. run_for takes
        // the closure by value and drives io_ before it returns, so the closure and the references
        // to this frame stay valid while the coroutine runs.
        ua_test::run_for(io_, seconds, [&]() -> asio::awaitable<void> {
            // Must come before endpoint(), which only searches the list stored here, and it also
            // puts the server certificate in the trusted folder.
            co_await fetch_endpoints(io_);
            auto session = Session::create(io_.get_executor(), options(endpoint("None", Mode::None)));
            session->start();
            // Three notices are enough for either outcome: Connecting then Connected, or
            // Connecting, ConnectFailed and GaveUp. In the second case the last notice supplies
            // the text for the failure message below.
            auto seen = co_await notices_until(*session, NoticeKind::Connected, 3);
            EXPECT_TRUE(session->connected()) << (seen.empty() ? "" : seen.back().text);
            // Index 0 belongs to the OPC UA namespace itself, so it can double as "not found"
            // here. The assignment has to precede the body, because node() reads the variable.
            peer_namespace = session->encoding_context()->index_of("urn:halvex:peer:session").value_or(0);
            EXPECT_NE(peer_namespace, 0);
            // A UA_CO_ASSERT that fails in the body returns from the body's coroutine alone, so
            // the disconnect and the check for Ended below still run.
            if (session->connected()) co_await body(*session);
            co_await session->disconnect();
            // notices_until also returns when the notices run out or its limit is reached, so the
            // kind of the last one is checked as well as the list not being empty.
            auto rest = co_await notices_until(*session, NoticeKind::Ended);
            EXPECT_FALSE(rest.empty());
            EXPECT_TRUE(!rest.empty() && rest.back().kind == NoticeKind::Ended);
        });
    }

    asio::io_context io_;
    std::unique_ptr<ua_test::PeerProcess> server_;
};

TEST_F(SessionServices, ReadsEveryBuiltInTypeAndTheNamespaceArray) {
    using opc_core::NullableString;
    // The order matters: nodes are requested in this order and results are matched by position.
    // The table is built before with_session looks up the namespace, so ids inside the values have
    // index 1 written out instead of using peer_namespace.
    const std::vector<std::pair<std::string, Variant>> expected{
        {"Boolean", Variant{true}},
        {"SByte", Variant{std::int8_t{-5}}},
        {"Byte", Variant{std::uint8_t{200}}},
        {"Int16", Variant{std::int16_t{-1234}}},
        {"UInt16", Variant{std::uint16_t{54321}}},
        {"Int32", Variant{std::int32_t{-123456}}},
        {"UInt32", Variant{std::uint32_t{3'000'000'000u}}},
        {"Int64", Variant{std::int64_t{-2}}},
        {"UInt64", Variant{std::uint64_t{0x123456789ABCDEF0u}}},
        {"Float", Variant{1.5f}},
        {"Double", Variant{3.25}},
        {"String", Variant{NullableString{"h\xC3\xA9llo"}}},
        {"DateTime", Variant{opc_core::DateTime{unix_epoch_ticks + 1'714'979'289'123LL * 10'000}}},
        {"Guid", Variant{opc_core::Guid{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}}}},
        {"ByteString", Variant{opc_core::NullableByteString{opc_core::ByteString{1, 2, 3}}}},
        {"XmlElement", Variant{opc_core::XmlElement{"<a>b</a>"}}},
        {"NodeId", Variant{NodeId{1, "Target"}}},
        {"ExpandedNodeId", Variant{opc_core::ExpandedNodeId{NodeId{1, std::uint32_t{42}}, std::nullopt, 0}}},
        {"StatusCode", Variant{opc_core::StatusCode{0x803C0000}}},
        {"QualifiedName", Variant{opc_core::QualifiedName{1, "Q"}}},
        {"LocalizedText", Variant{opc_core::LocalizedText{"en", "Hi"}}},
    };
    with_session([&](Session& session) -> asio::awaitable<void> {
        std::vector<wire::ReadValueId> nodes;
        // The three extra nodes go after the scalars, so the array's result is at expected.size(),
        // the matrix's at expected.size() + 1 and the unknown node's at the back.
        for (const auto& [name, value] : expected) nodes.push_back(value_of(node("Scalar." + name)));
        nodes.push_back(value_of(node("Array.Int32")));
        nodes.push_back(value_of(node("Matrix.Double")));
        nodes.push_back(value_of(node("NoSuchNode")));
        // One unknown node does not fail the call: the read as a whole succeeds and the error
        // appears in that node's own status.
        auto values = co_await session.read(nodes);
        EXPECT_TRUE(values) << (values ? "" : values.error().text);
        if (!values) co_return;
        EXPECT_EQ(values->size(), nodes.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const auto& got = (*values)[i];
            // A missing status counts as Good, hence value_or(0) before the comparison.
            EXPECT_EQ(got.status.value_or(0), 0u) << expected[i].first;
            // Stops before the dereference below; an EXPECT would record the failure and carry on
            // into an empty optional or null pointer.
            UA_CO_ASSERT(got.value && got.value->scalar());
            EXPECT_EQ(*got.value->scalar(), expected[i].second) << expected[i].first;
        }
        const auto& array = (*values)[expected.size()];
        UA_CO_ASSERT(array.value && array.value->array());
        EXPECT_EQ(array.value->array()->values->size(), 10u);
        const auto& matrix = (*values)[expected.size() + 1];
        UA_CO_ASSERT(matrix.value && matrix.value->array());
        EXPECT_EQ(matrix.value->array()->dimensions, (std::vector<std::int32_t>{2, 3}));
        // The elements are stored flat with the last dimension varying fastest. In a 2 by 3
        // matrix, index 4 is 1 * 3 + 1, so this is row 1, column 1.
        EXPECT_EQ(matrix.value->array()->values->at(4), Variant{4.0});
        EXPECT_EQ(values->back().status.value_or(0), 0x80340000u);  // Bad_NodeIdUnknown

        // Checks the lookup of with_session in the other direction: the index found for the URI
        // must lead back to that URI.
        const auto context = session.encoding_context();
        UA_CO_ASSERT((context->namespaces.size()) >= (2u));
        EXPECT_EQ(context->namespaces[0], "http://opcfoundation.org/UA/");
        EXPECT_EQ(context->namespaces[peer_namespace], "urn:halvex:peer:session");
    });
}

// Sends a good write, a write of the wrong type and a ranged write in one request, to show that
// results come back by position and that a refused item does not stop the one after it.
TEST_F(SessionServices, WritesValuesAndIndexRangesWithTheServersStatusCodes) {
    with_session([&](Session& session) -> asio::awaitable<void> {
        auto write = [](NodeId id, Variant value, std::string range = {}) {
            wire::WriteValue w;
            w.node_id = std::move(id);
            w.value.value = opc_core::Value{std::move(value)};
            if (!range.empty()) w.index_range = std::move(range);
            return w;
        };
        // A write to an index range carries an array even when it replaces a single element, so 42
        // is wrapped in an Int32 array of length one to match the range "3".
        opc_core::VariantArray replacement{opc_core::BuiltinType::Int32, std::vector<Variant>{std::int32_t{42}}, std::nullopt};
        wire::WriteValue ranged;
        ranged.node_id = node("Array.Int32");
        ranged.index_range = "3";
        ranged.value.value = opc_core::Value{replacement};
        // Both scalar writes go to the same node, the valid one first. Reading 77 back later
        // therefore shows both that the first was stored and that the refused string did not
        // change it.
        std::vector<wire::WriteValue> writes{write(node("Scalar.Int32"), std::int32_t{77}),
                                             write(node("Scalar.Int32"), opc_core::NullableString{"text"}), ranged};
        auto results = co_await session.write(std::move(writes));
        EXPECT_TRUE(results) << (results ? "" : results.error().text);
        if (!results) co_return;
        EXPECT_EQ(*results, (std::vector<std::uint32_t>{0, 0x80740000u, 0}));  // Good, Bad_TypeMismatch, Good

        // The whole array and its slice are read in the same request, after the write, so the two
        // can be compared with each other.
        std::vector<wire::ReadValueId> nodes{value_of(node("Scalar.Int32")), value_of(node("Array.Int32")),
                                             value_of(node("Array.Int32"), "2:4")};
        auto values = co_await session.read(nodes);
        EXPECT_TRUE(values);
        if (!values) co_return;
        EXPECT_EQ(*(*values)[0].value->scalar(), Variant{std::int32_t{77}});
        // The server's slice equals ours of the whole array.
        auto range = ua::wire::parse_numeric_range("2:4");
        UA_CO_ASSERT(range);
        // Ranges are zero-based and include both ends: "2:4" takes elements 2, 3 and 4. Index 1 of
        // the slice is thus element 3 of the array, the one set to 42 above.
        auto ours = apply_numeric_range(*(*values)[1].value, *range);
        UA_CO_ASSERT(ours);
        EXPECT_EQ(*ours, *(*values)[2].value);
        EXPECT_EQ(ours->array()->values->at(1), Variant{std::int32_t{42}});
    });
}

TEST_F(SessionServices, ReadsBatchedByTheServersMaxNodesPerRead) {
    with_session([&](Session& session) -> asio::awaitable<void> {
        // The batch sizes below follow from this limit, so a server announcing another one fails
        // here first, with a clearer message.
        EXPECT_EQ(session.max_nodes_per_read(), 200u);
        // Repeating one node is enough, since every entry gets its own result and duplicates are
        // not merged. 450 entries split into 200, 200 and 50.
        std::vector<wire::ReadValueId> nodes(450, value_of(node("Scalar.Double")));
        // sent_ records from the session's first chunk, so read requests sent before this point
        // must be left out. The count is also the index of the first request of the read below.
        const auto before = sent_.messages<wire::ReadRequest>().size();
        auto values = co_await session.read(nodes);
        EXPECT_TRUE(values) << (values ? "" : values.error().text);  // node-opcua refuses more than 200 at once
        if (!values) co_return;
        EXPECT_EQ(values->size(), 450u);
        EXPECT_EQ(*values->back().value->scalar(), Variant{3.25});
        // messages() decodes each chunk as a complete message, so this count relies on a request
        // for 200 nodes fitting into one chunk.
        const auto reads = sent_.messages<wire::ReadRequest>();
        UA_CO_ASSERT((reads.size() - before) == (3u));
        EXPECT_EQ(reads[before].nodes_to_read.size(), 200u);
        EXPECT_EQ(reads.back().nodes_to_read.size(), 50u);
    });
}

// With 2500 children and at most 1000 references per answer, Browse brings 1000, the first
// BrowseNext 1000 and the second 500, hence the two BrowseNext requests expected at the end.
TEST_F(SessionServices, BrowseFollowsBrowseNextPagesInServerOrder) {
    with_session([&](Session& session) -> asio::awaitable<void> {
        wire::BrowseDescription many;
        many.node_id = node("Many");
        many.reference_type_id = NodeId{0, std::uint32_t{33}};
        auto children = co_await session.browse_all(many, 1000);
        EXPECT_TRUE(children) << (children ? "" : children.error().text);
        if (!children) co_return;
        UA_CO_ASSERT((children->size()) == (2500u));
        // The step of 499 samples all three pages: 0, 499 and 998 in the first, 1497 and 1996 in
        // the second, 2495 in the third. Pages joined in the wrong order would show as a name that
        // does not match its index.
        for (std::size_t i = 0; i < children->size(); i += 499)
            EXPECT_EQ((*children)[i].browse_name.name, fmt::format("Child{:04}", i));
        EXPECT_EQ(sent_.messages<wire::BrowseNextRequest>().size(), 2u);
    }, 90);
}

TEST_F(SessionServices, TranslatesAPathAndCallsTheMethodFound) {
    with_session([&](Session& session) -> asio::awaitable<void> {
        wire::BrowsePath path;
        path.starting_node = NodeId{0, std::uint32_t{85}};
        // Each element follows forward references of the given type or its subtypes to a child
        // with this browse name. The names are qualified with the peer's namespace, so the path
        // can only be built once that index is known.
        for (const char* name : {"Calculator", "Add"})
            path.relative_path.elements.push_back({NodeId{0, std::uint32_t{33}}, false, true, {peer_namespace, name}});
        std::vector<wire::BrowsePath> paths{path};
        auto found = co_await session.translate(std::move(paths));
        EXPECT_TRUE(found);
        if (!found) co_return;
        EXPECT_EQ(found->front().status_code, 0u);
        // Exactly one target is required, which also makes the access to targets[0] valid.
        UA_CO_ASSERT((found->front().targets.size()) == (1u));
        EXPECT_EQ(found->front().targets[0].target_id.node_id, node("Calculator.Add"));

        using Inputs = std::vector<opc_core::Value>;
        // The first call must return 2.5 + 4.0 = 6.5. The second differs only in its first
        // argument, a string where a number is expected, so its failure can be tied to that
        // argument.
        wire::CallMethodRequest add{node("Calculator"), node("Calculator.Add"), Inputs{Variant{2.5}, Variant{4.0}}};
        wire::CallMethodRequest wrong{node("Calculator"), node("Calculator.Add"),
                                      Inputs{Variant{opc_core::NullableString{"x"}}, Variant{4.0}}};
        std::vector<wire::CallMethodRequest> calls{add, wrong};
        auto results = co_await session.call(std::move(calls));
        EXPECT_TRUE(results) << (results ? "" : results.error().text);
        if (!results) co_return;
        EXPECT_EQ((*results)[0].status_code, 0u);
        UA_CO_ASSERT(((*results)[0].output_arguments.size()) == (1u));
        EXPECT_EQ(*(*results)[0].output_arguments[0].scalar(), Variant{6.5});
        // The top bit is set in every Bad status code. Testing only that bit accepts whichever Bad
        // code the server picks for the mismatch.
        EXPECT_NE((*results)[1].status_code & 0x80000000u, 0u);
        UA_CO_ASSERT(((*results)[1].input_argument_results.size()) == (2u));
        // There is one result per input argument, in order; index 0 is the string.
        EXPECT_NE((*results)[1].input_argument_results[0] & 0x80000000u, 0u);
    });
}

TEST_F(SessionServices, HistoryReadsRawPagesAndReleasesAContinuationPoint) {
    with_session([&](Session& session) -> asio::awaitable<void> {
        wire::ReadRawModifiedDetails raw;
        raw.start_time = {history_start_ticks};
        // The span is 200 seconds in ticks, longer than the stored history, so the read ends
        // because the 100 values run out and not because of the end time.
        raw.end_time = {history_start_ticks + 200LL * 10'000'000};
        raw.num_values_per_node = 30;
        std::vector<double> values;
        std::vector<std::size_t> pages;
        opc_core::ByteString point;
        // An empty point asks for the first page, and each answer's point is handed back to get
        // the next one. An empty point in the answer means the last page; the cap of 10 pages ends
        // the loop should points keep coming.
        do {
            auto page = co_await session.history_page(raw, node("History.Level"), point);
            EXPECT_TRUE(page) << (page ? "" : page.error().text);
            if (!page) co_return;
            // Only the Bad bit is tested, because a successful page may carry a Good code other
            // than 0.
            EXPECT_EQ(page->status & 0x80000000u, 0u);
            pages.push_back(page->values.size());
            for (const auto& v : page->values) values.push_back(std::get<double>(*v.value->scalar()));
            point = page->continuation_point;
        } while (!point.empty() && pages.size() < 10);
        // 100 values at 30 per page give three full pages and a rest of 10.
        EXPECT_EQ(pages, (std::vector<std::size_t>{30, 30, 30, 10}));
        UA_CO_ASSERT((values.size()) == (100u));
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], static_cast<double>(i));

        // Starts over to obtain a point that is still open; the loop above ran until none was
        // left.
        auto first = co_await session.history_page(raw, node("History.Level"));
        EXPECT_TRUE(first && !first->continuation_point.empty());
        if (!first) co_return;
        // The last argument releases the point instead of fetching the next page.
        auto released = co_await session.history_page(raw, node("History.Level"), first->continuation_point, true);
        EXPECT_TRUE(released);
        EXPECT_TRUE(released && (released->status & 0x80000000u) == 0);
        // Using the released point again must be refused. The call itself still succeeds, and the
        // refusal is in the page's status.
        auto again = co_await session.history_page(raw, node("History.Level"), first->continuation_point);
        EXPECT_TRUE(again);
        EXPECT_TRUE(again && again->status == 0x804A0000u);  // Bad_ContinuationPointInvalid
    });
}

TEST_F(SessionServices, HistoryReadsProcessedAverages) {
    with_session([&](Session& session) -> asio::awaitable<void> {
        wire::ReadProcessedDetails processed;
        processed.start_time = {history_start_ticks};
        // 100 seconds in ticks, while processing_interval is in milliseconds: 100 s divided by 10
        // s gives the 10 averages expected below.
        processed.end_time = {history_start_ticks + 100LL * 10'000'000};
        processed.processing_interval = 10'000;
        processed.aggregate_type = {NodeId{0, std::uint32_t{2342}}};  // Average
        auto page = co_await session.history_page(processed, node("History.Level"));
        EXPECT_TRUE(page) << (page ? "" : page.error().text);
        if (!page) co_return;
        EXPECT_EQ(page->status & 0x80000000u, 0u);
        UA_CO_ASSERT((page->values.size()) == (10u));
        for (std::size_t i = 0; i < page->values.size(); ++i) {
            UA_CO_ASSERT(page->values[i].value && page->values[i].value->scalar());
            // Interval i holds the values 10i to 10i + 9, whose mean is 10i + 4.5. For i = 2 these
            // are 20 to 29, with the mean 24.5.
            EXPECT_DOUBLE_EQ(std::get<double>(*page->values[i].value->scalar()), 10.0 * static_cast<double>(i) + 4.5);
        }
    });
}

}  // namespace

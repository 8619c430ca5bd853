// Write-target facts: what a node's attribute read gives the write editor, and the way of one
// request over the frames: the read and, when the engine has not browsed the node yet, a Browse;
// then the EURange property's read when the cache shows one.
#include "ops_fixture.hpp"

#include <opc_ui/operations/write_state.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using opc_ui::operations::EngineeringRange;
using opc_ui::operations::node_facts;
using opc_ui::operations::NodeFacts;
using opc_ui::operations::NodeKey;
using opc_ui::operations::write_target_attributes;
using opc_ui::operations::WriteTargetFacts;
namespace shared = opc_engine::engine::shared;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;
using opc_engine::RequestId;
using Facts = WriteTargetFacts;

// The node is the same i=7 for every result, also where the test asks about another node: the
// facts are picked by attribute id. A value of nullopt stands for a result that came without one.
shared::ReadValue write_result(std::uint8_t attribute, std::optional<Value> value, std::optional<std::uint32_t> status = {}) {
    opc_core::DataValue read;
    read.value = std::move(value);
    read.status = status;
    return shared::ReadValue{NodeId{2, std::uint32_t{7}}, attribute, std::move(read)};
}

Value write_scalar(Variant v) { return Value{std::move(v)}; }

// Feeds results straight to node_facts, without the engine. An attribute that cannot be used does
// not fail the facts; its field keeps the default, which is no data type, rank -1 and both levels
// 0.
TEST(OpsWriteTargets, TheFactsTakeOnlyUsableAttributesOfTheirTypes) {
    const NodeId dbl{0, std::uint32_t{11}};
    struct Case {
        const char* what;
        std::vector<shared::ReadValue> results;
        NodeFacts facts;
    };
    // DataType, ValueRank, AccessLevel and UserAccessLevel, in the order the read asks for them.
    // The rows below are written with these numbers, so they are checked first.
    const std::vector<std::uint8_t> ids = write_target_attributes();
    ASSERT_EQ(ids, (std::vector<std::uint8_t>{14, 15, 17, 18}));
    // An integer of another width is taken when its value fits the field: a UInt32 of 255 is a
    // level, while an Int32 of 300 leaves 0 and is not cut down to 44. The top two bits of a
    // status decide whether a result counts, so 0x00000400 is still Good, and 0x40000000
    // (Uncertain) and 0x803B0000 (Bad) drop the value.
    const Case cases[] = {
        {"all four usable", {write_result(14, write_scalar(dbl)), write_result(15, write_scalar(std::int32_t{-2})), write_result(17, write_scalar(std::uint8_t{3})),
                             write_result(18, write_scalar(std::uint8_t{1}))},
         {dbl, -2, 3, 1}},
        {"nothing answered", {}, {std::nullopt, -1, 0, 0}},
        {"a rank as a UInt32 past Int32", {write_result(15, write_scalar(std::uint32_t{4294967295u}))}, {std::nullopt, -1, 0, 0}},
        {"a rank as a small UInt32 and levels as Int32 and UInt32",
         {write_result(15, write_scalar(std::uint32_t{1})), write_result(17, write_scalar(std::int32_t{3})), write_result(18, write_scalar(std::uint32_t{255}))},
         {std::nullopt, 1, 3, 255}},
        {"a rank as a Byte", {write_result(15, write_scalar(std::uint8_t{2}))}, {std::nullopt, 2, 0, 0}},
        {"a rank as a String", {write_result(15, write_scalar(opc_core::NullableString{"-1"}))}, {std::nullopt, -1, 0, 0}},
        {"levels out of a byte", {write_result(17, write_scalar(std::int32_t{300})), write_result(18, write_scalar(std::int32_t{-1}))},
         {std::nullopt, -1, 0, 0}},
        {"an Uncertain data type", {write_result(14, write_scalar(dbl), 0x40000000u)}, {std::nullopt, -1, 0, 0}},
        {"a Good status with info bits", {write_result(14, write_scalar(dbl), 0x00000400u)}, {dbl, -1, 0, 0}},
        {"a Bad access level", {write_result(17, write_scalar(std::uint8_t{3}), 0x803B0000u)}, {std::nullopt, -1, 0, 0}},
        {"a data type that is no NodeId", {write_result(14, write_scalar(std::uint32_t{11}))}, {std::nullopt, -1, 0, 0}},
        {"an array is no scalar",
         {write_result(17, Value{opc_core::VariantArray{opc_core::BuiltinType::Byte, std::vector<Variant>{Variant{std::uint8_t{3}}},
                                                  std::nullopt}})},
         {std::nullopt, -1, 0, 0}},
        {"no value", {write_result(14, std::nullopt)}, {std::nullopt, -1, 0, 0}},
        {"the first result of an attribute counts", {write_result(15, write_scalar(std::int32_t{1})), write_result(15, write_scalar(std::int32_t{2}))},
         {std::nullopt, 1, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(node_facts(c.results), c.facts) << c.what;
}

// A Range as the server encodes it: low and high as little-endian doubles, then `extra` bytes.
Value range_value(double low, double high, std::size_t size = 16) {
    // At least 16 bytes while the two doubles are written, whatever size is asked for, so that put
    // stays inside the buffer; the resize below then gives the body its real length.
    opc_core::ByteString body(std::max<std::size_t>(size, 16));
    const auto put = [&](std::size_t at, double d) {
        const auto bits = std::bit_cast<std::uint64_t>(d);
        // Shifting takes the lowest byte first, which gives little-endian bytes whatever the byte
        // order of the machine that runs the test.
        for (int i = 0; i < 8; ++i) body[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    };
    put(0, low);
    put(8, high);
    // Size 15 cuts off the last byte of high, and size 24 adds eight zero bytes after it.
    body.resize(size);
    opc_core::ExtensionObject object{NodeId{0, std::uint32_t{886}}, opc_core::ExtensionObject::Binary{body}};
    return Value{Variant{opc_core::Box<opc_core::ExtensionObject>{std::move(object)}}};
}

// The stopped engine with one connection "plc", whose engine record's node cache the test fills.
struct TargetRun : opc_ui_test::StoppedEngine {
    // Members are initialised in the order they are declared: conn is there when the constructor's
    // body fills the record, and node has to stay above key, which copies it.
    opc_engine::ConnId conn = connect("plc");
    NodeId node{2, std::string("Dosing.Setpoint")};
    NodeId range_node{2, std::string("Dosing.Setpoint.EURange")};
    NodeKey key{"plc", node};

    // The browsed flag decides whether a request also sends a Browse, and with_range whether the
    // node has a EURange child to read afterwards.
    explicit TargetRun(bool browsed = false, bool with_range = false) {
        live.shared->write([&](shared::State& s, std::uint64_t) {
            shared::ConnRecord record;
            record.conn = conn;
            shared::NodeInfo info;
            info.node = node;
            info.children_loaded = browsed;
            const NodeId units{2, std::string("Dosing.Setpoint.EngineeringUnits")};
            // The EngineeringUnits child is there in every run, so a EURange has to be told from
            // the node's other properties; the first child is the wrong one.
            info.children = {units};
            if (with_range) info.children.push_back(range_node);
            record.node_info.nodes[node] = info;
            record.node_info.nodes[units] = shared::NodeInfo{units, {0, "EngineeringUnits"}, {}, shared::NodeClass::Variable, {}, {}, false};
            // The property's record is in the cache even without with_range, but then it is not
            // among the node's children, and the facts complete without reading it.
            record.node_info.nodes[range_node] = shared::NodeInfo{range_node, {0, "EURange"}, {}, shared::NodeClass::Variable, {}, {}, false};
            s.connections.push_back(std::move(record));
        });
    }
    // Queues the key, runs one pass and returns the entry that pass made. std::get throws when the
    // entry is not pending, so this is for keys with a live session. The result refers into the
    // map; a test that runs further passes keeps a copy.
    const Facts::Pending& ask() {
        ops.write_target_requests.push_back(key);
        pass();
        return std::get<Facts::Pending>(ops.write_targets.at(key).state);
    }
    const Facts& facts() const { return ops.write_targets.at(key); }
    // Answers with an access level of 3 and nothing else, which is why the tests expect facts that
    // have their defaults in the other fields.
    void answer_read(RequestId id) { answer(id, shared::Values{{write_result(17, write_scalar(std::uint8_t{3}))}}); }
};

TEST(OpsWriteTargets, ARequestReadsAndBrowsesOnlyWhatTheEngineDoesNotKnow) {
    TargetRun fresh;
    // Request ids are handed out one after another, so the id peeked before the pass tells which
    // ids its commands get, and how far the counter moved tells how many were sent.
    const RequestId first = fresh.peek_next_request();
    const Facts::Pending pending = fresh.ask();
    EXPECT_EQ(pending, (Facts::Pending{first, RequestId{first.value + 1}})) << "read, then browse";

    TargetRun browsed(true);
    const RequestId only = browsed.peek_next_request();
    EXPECT_EQ(browsed.ask(), (Facts::Pending{only, std::nullopt}));
    EXPECT_EQ(browsed.peek_next_request().value, only.value + 1) << "one request, not two";

    TargetRun nobody;
    // The run's connection is "plc", so this key names a profile that has no session.
    nobody.key.profile = "other";
    const RequestId next = nobody.peek_next_request();
    nobody.ops.write_target_requests.push_back(nobody.key);
    nobody.pass();
    EXPECT_EQ(nobody.facts(), Facts{Facts::Failed{"There is no live session for this server"}});
    EXPECT_EQ(nobody.peek_next_request(), next) << "nothing sent";
    // The request is used up by its failure; it does not wait in the queue for a session to
    // appear.
    EXPECT_TRUE(nobody.ops.write_target_requests.empty());
}

// The node is not browsed in these runs, so two answers are outstanding and the facts end when
// both are in, or when the session goes.
TEST(OpsWriteTargets, PendingFactsEndByTheirAnswers) {
    NodeFacts level_only;
    level_only.access_level = 3;
    struct Case {
        const char* what;
        std::function<void(TargetRun&, const Facts::Pending&)> answers;
        Facts facts;
    };
    const Case cases[] = {
        {"the read without the browse", [](TargetRun& r, const Facts::Pending& p) { r.answer_read(p.read); },
         Facts{Facts::Pending{}}},
        {"both, and no EURange", [](TargetRun& r, const Facts::Pending& p) {
             r.answer_read(p.read);
             // A refused Browse costs just the range: the attributes were read, so the facts
             // complete without one.
             r.answer(*p.browse, shared::Failed{{"browse refused", std::nullopt}});
         }, Facts{Facts::Complete{level_only, std::nullopt}}},
        {"an engine error", [](TargetRun& r, const Facts::Pending& p) {
             r.answer(p.read, shared::Failed{{"no answer", 0x800A0000u}});
             r.answer(*p.browse, shared::Browsed{});
         }, Facts{Facts::Failed{"Bad_Timeout (0x800A0000): no answer"}}},
        {"another kind", [](TargetRun& r, const Facts::Pending& p) {
             r.answer(p.read, shared::Written{});
             r.answer(*p.browse, shared::Browsed{});
         }, Facts{Facts::Failed{"unexpected answer"}}},
        {"the session gone", [](TargetRun& r, const Facts::Pending& p) {
             r.answer_read(p.read);
             // The read's answer is already in when the session goes, but with the Browse still
             // open the entry fails and the level that was read is not kept.
             r.disconnect("plc");
         }, Facts{Facts::Failed{"The session is gone"}}},
    };
    for (const Case& c : cases) {
        TargetRun r;
        const Facts::Pending pending = r.ask();
        c.answers(r, pending);
        r.pass();
        // The ids of a pending entry are known only once the request is sent, so the row's empty
        // Pending is a marker, and the entry is compared with the one ask() returned: nothing in
        // it may have changed.
        if (std::holds_alternative<Facts::Pending>(c.facts.state))
            EXPECT_EQ(r.facts(), Facts{pending}) << c.what;
        else
            EXPECT_EQ(r.facts(), c.facts) << c.what;
    }
}

// The range is an extra: whatever comes back for it, a refusal included, the facts complete, and
// an unusable answer just leaves them without a range.
TEST(OpsWriteTargets, TheEURangeIsReadWhenTheCacheShowsOne) {
    NodeFacts level_only;
    level_only.access_level = 3;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        shared::Outcome answer;
        std::optional<EngineeringRange> range;
    };
    // A body needs its 16 bytes and two finite numbers; bytes after them are ignored. The order of
    // the two is not checked, so 5 and -5 stay a range with low above high.
    const Case cases[] = {
        {"a Range", shared::Values{{write_result(13, range_value(0.2, 2.0))}}, EngineeringRange{0.2, 2.0}},
        {"low above high, and bytes after the two", shared::Values{{write_result(13, range_value(5, -5, 24))}},
         EngineeringRange{5, -5}},
        {"a body of 15 bytes", shared::Values{{write_result(13, range_value(0, 1, 15))}}, std::nullopt},
        {"a NaN low", shared::Values{{write_result(13, range_value(nan, 1))}}, std::nullopt},
        {"an infinite high", shared::Values{{write_result(13, range_value(0, std::numeric_limits<double>::infinity()))}},
         std::nullopt},
        {"no value", shared::Values{{write_result(13, std::nullopt)}}, std::nullopt},
        {"no results", shared::Values{}, std::nullopt},
        {"a Double", shared::Values{{write_result(13, write_scalar(1.0))}}, std::nullopt},
        {"an engine error", shared::Failed{{"refused", 0x801F0000u}}, std::nullopt},
    };
    for (const Case& c : cases) {
        TargetRun r(true, true);
        const Facts::Pending pending = r.ask();
        r.answer_read(pending.read);
        // Peeked before the pass because that pass takes the attribute answer and sends the
        // range's read, which gets this id.
        const RequestId range_read = r.peek_next_request();
        r.pass();
        ASSERT_EQ(r.facts(), Facts{(Facts::AwaitingRange{level_only, range_read})}) << c.what;
        // A pass without an answer must leave the entry alone. A second read would show as another
        // id in it.
        r.pass();
        EXPECT_EQ(r.facts(), Facts{(Facts::AwaitingRange{level_only, range_read})}) << c.what << ": waits";
        r.answer(range_read, c.answer);
        r.pass();
        EXPECT_EQ(r.facts(), Facts{(Facts::Complete{level_only, c.range})}) << c.what;
    }
}

TEST(OpsWriteTargets, ANewRequestForAKeyReplacesItsEntry) {
    TargetRun r(true);
    // One pass sends both, with consecutive ids, and the entry keeps the later one.
    r.ops.write_target_requests = {r.key, r.key};
    const RequestId first = r.peek_next_request();
    r.pass();
    const RequestId second{first.value + 1};
    EXPECT_EQ(r.facts(), Facts{(Facts::Pending{second, std::nullopt})}) << "both sent, the second kept";
    r.answer(first, shared::Failed{{"late", std::nullopt}});
    r.pass();
    EXPECT_EQ(r.facts(), Facts{(Facts::Pending{second, std::nullopt})}) << "the first's answer is nobody's";
    // The node is browsed and has no EURange child, so this one answer completes the entry in a
    // single pass.
    r.answer_read(second);
    r.pass();
    EXPECT_TRUE(std::holds_alternative<Facts::Complete>(r.facts().state));

    // An ended entry is not looked at again until it is asked for anew.
    r.disconnect("plc");
    // While pending, this entry would have failed with the session; a complete one keeps its facts
    // when the connection goes.
    r.pass();
    EXPECT_TRUE(std::holds_alternative<Facts::Complete>(r.facts().state));
}

}  // namespace

// The command vocabulary: kind numbers, which kinds carry a request, and the debug text that log
// lines and refusals print.
#include <opc_engine/engine/debug_text.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using namespace opc_engine;
using namespace opc_engine::engine;
using testing::HasSubstr;
using testing::Not;

// A node id with a string identifier; the numeric and opaque kinds are built in place where they
// are needed.
opc_core::NodeId string_node(std::uint16_t ns, std::string id) { return opc_core::NodeId{ns, std::move(id)}; }

// Builds alternatives 0, 1, 2 and so on, each default-constructed, so the position in the vector
// is the kind number. Every alternative in the sequence must therefore be default-constructible.
template <std::size_t... I>
std::vector<Command> one_of_each(std::index_sequence<I...>) {
    return {Command{std::in_place_index<I>}...};
}

TEST(Command, KindsAndTheRequestCarryingOnes) {
    // 34 kinds, numbered 0 to 33. The number is written by hand: a kind added at the end is not
    // covered until it is raised.
    const auto all = one_of_each(std::make_index_sequence<34>{});
    std::set<std::size_t> with_request;
    for (const auto& c : all) {
        // The commands are default-constructed, so it is the kind that decides whether there is a
        // request, not the value of its id.
        if (c.request()) with_request.insert(c.kind());
        EXPECT_THAT(debug_text(c), testing::StartsWith(std::string(c.kind_name())));
    }
    EXPECT_EQ(with_request, (std::set<std::size_t>{4, 5, 6, 14, 15, 16, 17, 18, 19, 20, 21, 27, 28, 29}));
    // Names at the start, in the middle and at the end pin the numbering: a kind inserted in
    // between shifts a later one and fails here.
    EXPECT_EQ(all[0].kind_name(), "Connect");
    EXPECT_EQ(all[21].kind_name(), "GetEndpoints");
    EXPECT_EQ(all[33].kind_name(), "StopRecording");
    // Request and connection are independent: kind 21 is in the set above and still has no
    // connection.
    EXPECT_FALSE(all[21].conn()) << "GetEndpoints names no connection";
    EXPECT_TRUE(all[3].conn());
}

TEST(DebugText, RecordsWrappersListsAndOptionals) {
    // Shows the basic forms: ids print as a wrapper with their type name, an empty optional as
    // None, and a whole double keeps its ".0", so 250.0 is not mistaken for an integer.
    const Command add = AddItems{ConnId{2}, SubId{5}, {ItemRequest{ItemHandle{9}, string_node(2, "Pump"), std::nullopt, 250.0, 1}}};
    EXPECT_EQ(debug_text(add),
              "AddItems { conn: ConnId(2), sub: SubId(5), items: [ItemRequest { handle: ItemHandle(9), node: NodeId { "
              "namespace: 2, identifier: String(\"Pump\") }, display_name: None, sampling_ms: 250.0, queue_size: 1 }] }");
    EXPECT_EQ(debug_text(Command{SetSimFault{Fault::ExpiredCertificate, true}}),
              "SetSimFault { fault: ExpiredCertificate, enabled: true }");
    // A command without fields prints as its bare name, without braces.
    EXPECT_EQ(debug_text(Command{RenewOwnCertificate{}}), "RenewOwnCertificate");
    // One optional is set and the other empty: Some(0.5) beside None.
    EXPECT_EQ(debug_text(Command{ModifyItems{ConnId{1}, SubId{1}, {ItemChange{ItemHandle{3}, 0.5, std::nullopt}}}}),
              "ModifyItems { conn: ConnId(1), sub: SubId(1), items: [ItemChange { handle: ItemHandle(3), sampling_ms: "
              "Some(0.5), queue_size: None }] }");
}

TEST(DebugText, ValuesAndTexts) {
    // The text holds quotes and a line break on purpose. Both come out escaped, so a log entry
    // stays on one line and the end of the string is clear.
    Write w{ConnId{1}, RequestId{7}, opc_core::NodeId{0, std::uint32_t{2259}},
            opc_core::Value{opc_core::Variant{opc_core::NullableString{"a \"b\"\n"}}}, std::string("0:1"), true};
    EXPECT_EQ(debug_text(Command{w}),
              "Write { conn: ConnId(1), request: RequestId(7), node: NodeId { namespace: 0, identifier: Numeric(2259) }, "
              "value: Scalar(String(Some(\"a \\\"b\\\"\\n\"))), index_range: Some(\"0:1\"), read_back: true }");
    // Doubles switch to exponent form when large: 500.0 stays plain, 1e20 does not print its
    // zeros.
    opc_core::VariantArray array{opc_core::BuiltinType::Double, std::vector<opc_core::Variant>{500.0, 1e20}, std::nullopt};
    EXPECT_EQ(opc_core::debug_text(opc_core::Value{array}),
              "Array(VariantArray { element_type: Double, values: Some([Double(500.0), Double(1e20)]), dimensions: None })");
    // An empty Value is Null, without the Scalar wrapper that a single value gets.
    EXPECT_EQ(opc_core::debug_text(opc_core::Value{}), "Null");
    EXPECT_EQ(opc_core::debug_text(opc_core::Value{opc_core::Variant{std::uint8_t{7}}}), "Scalar(Byte(7))");
    // Bytes print as decimal lists, in the opaque identifier as well as in the event id: 0xAB is
    // 171.
    EXPECT_EQ(debug_text(Command{Acknowledge{ConnId{1}, RequestId{2}, opc_core::NodeId{3, opc_core::ByteString{1, 255}}, {0xAB}, "ok"}}),
              "Acknowledge { conn: ConnId(1), request: RequestId(2), condition: NodeId { namespace: 3, identifier: "
              "Opaque([1, 255]) }, event_id: [171], comment: \"ok\" }");
}

TEST(DebugText, ThePrettyForm) {
    // The second argument selects the pretty form: one entry per line, four spaces per level and a
    // comma after the last one. Wrappers such as ConnId are broken up too.
    EXPECT_EQ(debug_text(Command{Disconnect{ConnId{3}}}, true), "Disconnect {\n    conn: ConnId(\n        3,\n    ),\n}");
    // An empty list stays "[]" on its line even in the pretty form.
    EXPECT_EQ(debug_text(Command{RemoveItems{ConnId{1}, SubId{2}, {}}}, true),
              "RemoveItems {\n    conn: ConnId(\n        1,\n    ),\n    sub: SubId(\n        2,\n    ),\n    items: [],\n}");
}

// Covers both commands that carry a profile, both print forms and both identities with a secret. A
// new secret field needs its own case here.
TEST(DebugText, SecretsNeverPrint) {
    ConnectionProfile profile;
    profile.name = "Line 3";
    profile.identity.value = UserIdentity::UserName{"operator", "hunter2-secret"};
    const std::string compact = debug_text(Command{Connect{ConnId{1}, profile}});
    const std::string pretty = debug_text(Command{TestConnect{ConnId{1}, profile}}, true);
    for (const auto& text : {compact, pretty}) {
        EXPECT_THAT(text, Not(HasSubstr("hunter2")));
        // The password is replaced by a fixed mask, so not even its length shows. The user name
        // stays readable for the log.
        EXPECT_THAT(text, HasSubstr("\"*****\""));
        EXPECT_THAT(text, HasSubstr("\"operator\""));
    }
    profile.identity.value = UserIdentity::Certificate{"/c.der", "/k.pem", "key-passphrase"};
    // Checks the profile printed on its own, not inside a command, so masking cannot depend on the
    // wrapper.
    EXPECT_THAT(debug_text(profile), Not(HasSubstr("key-passphrase")));
    EXPECT_THAT(debug_text(profile), HasSubstr("passphrase: \"*****\""));
}

TEST(DebugText, ASimulatorControlShowsOnlyTheDefinedFaultBits) {
    auto control = std::make_shared<SimControl>();
    control->url = "opc.tcp://127.0.0.1:4841/halvex";
    // The low byte 0x85 has bits 0, 2 and 7 set. Bits 0 and 2 remain and give 5; bit 7 and the
    // whole high byte are dropped from the text.
    control->faults.faults = 0xFF85;
    // The command holds a shared pointer; the text shows what it points to, not an address.
    EXPECT_EQ(debug_text(Command{AttachSimulator{control}}),
              "AttachSimulator { control: SimControl { url: \"opc.tcp://127.0.0.1:4841/halvex\", faults: FaultSet(5) } }");
}

}  // namespace

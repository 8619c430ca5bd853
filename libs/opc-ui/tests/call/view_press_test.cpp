// A press on Call in the call view, against the real plug-in whose engine records its commands:
// typed inputs parse into the call that goes, an invalid input or a running call ignores the press,
// a guarded connection asks first, and a call left by a view whose snapshot is stale is still
// refused at the send by the connection's own guard.
#include "ops_method_run.hpp"

#include <opc_ui/call/view.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui_test::MethodRun;
namespace engine = opc_engine::engine;
namespace operations = opc_ui::operations;
namespace call = opc_ui::call;
using Pressed = call::Pressed;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

const NodeId press_pump{2, std::string("Pump")};
// Standard data types have fixed numbers in namespace 0, which is why a type without an editor is
// reported as i=13.
const NodeId int32_type{0, std::uint32_t{6}};
const NodeId date_time_type{0, std::uint32_t{13}};

// Rank -1 is a scalar and rank 1 a one-dimensional array. The type text is derived from the same
// type and rank as the argument, so the two cannot disagree.
operations::InputRow input(std::string name, const NodeId& type, std::int32_t rank = -1) {
    operations::Argument a;
    a.name = std::move(name);
    a.data_type = type;
    a.value_rank = rank;
    return {a, opc_ui::value_entry::node_type_text(type, rank)};
}

// What the view's snapshot says of the connection; deliberately unguarded, as a stale one may be.
opc_ui::live::ConnSnapshot seen_as_open(const char* id) {
    // press_call decides by the snapshot it is handed. A test that wants a guard at the press sets
    // it on the returned copy, which leaves the connection inside the run as it was.
    opc_ui::live::ConnSnapshot conn;
    conn.id = id;
    conn.name = "Plant PLC";
    conn.confirm_writes = false;
    conn.guard = opc_ui::live::Guard::None;
    return conn;
}

// The method `key` read with the given inputs and typed texts.
void read_method(MethodRun& run, const operations::NodeKey& key, std::vector<operations::InputRow> inputs,
                 std::vector<std::string> texts, bool user_executable = true) {
    // Puts the result of a finished read straight into the operations state, so no read has to go
    // through the engine. Facts already stored under the key are replaced. The form is created on
    // first use, and the tests rely on that when they look it up with at().
    operations::MethodComplete facts;
    facts.executable = true;
    facts.user_executable = user_executable;
    facts.inputs = std::move(inputs);
    run.ops().method_facts.insert_or_assign(key, facts);
    run.ops().call_forms[key].input_texts = std::move(texts);
}

TEST(CallViewPress, TypedInputsBecomeTheCallThatGoes) {
    MethodRun run;
    const operations::NodeKey key{"plant", opc_ui_test::method("Pump.Start")};
    // "1200" becomes one Int32; "1, 2" is split at the comma, and the space after it does no harm.
    read_method(run, key, {input("speed", int32_type), input("steps", int32_type, 1)}, {"1200", "1, 2"});
    EXPECT_EQ(call::press_call(run.ops(), key, press_pump, seen_as_open("plant"), "Start"), Pressed::Recorded);
    const operations::CallForm& form = run.ops().call_forms.at(key);
    EXPECT_TRUE(form.busy);
    EXPECT_EQ(form.label, "Start");
    // No tick has run since the first press, so that call is recorded but not yet sent, and busy
    // alone turns the second press away. The single command counted below confirms that nothing
    // was added.
    EXPECT_EQ(call::press_call(run.ops(), key, press_pump, seen_as_open("plant"), "Start"), Pressed::Ignored)
        << "a second press while the first call runs";
    run.tick();
    const auto sent = run.commands_of<engine::Call>(1);
    ASSERT_EQ(sent.size(), 1U);
    const auto& command = std::get<engine::Call>(sent[0]);
    EXPECT_EQ(command.object, press_pump);
    EXPECT_EQ(command.method, key.node);
    // Value comparison includes the type, so the elements are written as explicit Int32 and the
    // array names its element type as well.
    const std::vector<Value> expected{
        Value{Variant{std::int32_t{1200}}},
        Value{opc_core::VariantArray{opc_core::BuiltinType::Int32,
                                     std::vector<Variant>{Variant{std::int32_t{1}}, Variant{std::int32_t{2}}},
                                     std::nullopt}}};
    EXPECT_EQ(command.inputs, expected);
}

TEST(CallViewPress, PressesThatCannotCall) {
    // first_error is compared with the first input's parse result; every case has exactly one
    // input.
    struct Case {
        const char* name;
        std::vector<operations::InputRow> inputs;
        std::vector<std::string> texts;
        bool user_executable;
        std::string first_error;  // empty when every input parses
    };
    // The first two cases fail in parsing. The third parses, since "5" is a good Int32, and is
    // stopped only by user_executable, so its error is empty.
    const Case cases[] = {
        {"an array element that is not a whole number", {input("steps", int32_type, 1)}, {"1,2,x"}, true,
         "Element 2: Int32 takes a whole number"},
        {"a DateTime input", {input("when", date_time_type)}, {""}, true, "DataType i=13 is not edited here yet"},
        {"not executable for this user", {input("speed", int32_type)}, {"5"}, false, ""},
    };
    MethodRun run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes part of the method id, so each case gets its own facts and form
        // although they share one run.
        const operations::NodeKey key{"plant", opc_ui_test::method(c.name)};
        read_method(run, key, c.inputs, c.texts, c.user_executable);
        const auto& facts = std::get<operations::MethodComplete>(run.ops().method_facts.at(key));
        // press_call only answers Ignored, without a reason; parsing separately shows whether an
        // input or the missing permission was the cause.
        const auto parsed = call::parse_inputs(facts, run.ops().call_forms.at(key));
        // One result per input, valid or not. This has to hold before the first one is read.
        ASSERT_EQ(parsed.size(), c.inputs.size());
        // error() may be read only when there is no value, hence the check in front of it.
        EXPECT_EQ(parsed[0].has_value() ? std::string() : parsed[0].error(), c.first_error);
        EXPECT_EQ(call::press_call(run.ops(), key, press_pump, seen_as_open("plant"), "Start"), Pressed::Ignored);
        EXPECT_FALSE(run.ops().call_forms.at(key).busy);
        // Recording a call sets both busy and pending_call, so both must be untouched after an
        // ignored press.
        EXPECT_FALSE(run.ops().call_forms.at(key).pending_call);
    }
}

TEST(CallViewPress, AGuardedConnectionAsksFirst) {
    MethodRun run;
    const operations::NodeKey key{"line", opc_ui_test::method("Pump.Start")};
    // Without inputs nothing can fail to parse, so the guard alone decides the answer.
    read_method(run, key, {}, {});
    auto line = seen_as_open("line");
    line.guard = opc_ui::live::Guard::LivePlant;
    EXPECT_EQ(call::press_call(run.ops(), key, press_pump, line, "Start"), Pressed::AskedToConfirm);
    ASSERT_TRUE(run.ops().call_dialog);
    EXPECT_TRUE(run.ops().call_dialog->open);
    // The dialog carries the connection and method it asks about, which together form the key of
    // the call form it belongs to.
    EXPECT_EQ(run.ops().call_dialog->connection, "line");
    EXPECT_EQ(run.ops().call_dialog->method, key.node);
    EXPECT_FALSE(run.ops().call_forms.at(key).pending_call) << "nothing is left to send before the answer";

    // Here the guard stays None and confirm_writes is the only reason to ask. Only the return
    // value is checked, because call_dialog is already filled by the first half of the test.
    const operations::NodeKey plain{"plant", opc_ui_test::method("Confirming")};
    read_method(run, plain, {}, {});
    auto confirming = seen_as_open("plant");
    confirming.confirm_writes = true;
    EXPECT_EQ(call::press_call(run.ops(), plain, press_pump, confirming, "Start"), Pressed::AskedToConfirm);
}

// The guard is checked twice, at the press against the snapshot and at the send against the
// connection. An open snapshot gets each call past the first check, so the refusal can only come
// from the second.
TEST(CallViewPress, AStaleViewCannotCallPastTheConnectionsGuard) {
    struct Case {
        const char* connection;
        std::string refusal;
    };
    // The two connections refuse for different reasons: "locked" takes no calls at all, while
    // "line" misses the user's confirmation.
    const Case cases[] = {
        {"locked", std::string(opc_ui::value_entry::read_only_refusal)},
        {"line", std::string(opc_ui::value_entry::unconfirmed_refusal)},
    };
    MethodRun run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        const operations::NodeKey key{c.connection, opc_ui_test::method("Pump.Start")};
        read_method(run, key, {input("speed", int32_type)}, {"5"});
        // Must be Recorded for the rest to mean anything: had the press asked or been ignored, no
        // call would be waiting for the send to refuse.
        ASSERT_EQ(call::press_call(run.ops(), key, press_pump, seen_as_open(c.connection), "Start"), Pressed::Recorded);
        // Taken after the press and before the frames, so only commands issued while the send is
        // attempted are counted.
        const std::size_t mark = run.recorder->count();
        (void)run.frames();
        const operations::CallForm& form = run.ops().call_forms.at(key);
        ASSERT_TRUE(form.outcome);
        // The refusal arrives as the form's outcome, in the same place as a server's answer, and
        // busy is cleared so that the user can press again.
        EXPECT_EQ(form.outcome->message, c.refusal);
        EXPECT_FALSE(form.busy);
        // The message alone would not prove that the call was held back; the empty list shows that
        // no command went out for this connection.
        EXPECT_EQ(run.sent_since(mark, c.connection), std::vector<std::string>{});
    }
}

}  // namespace

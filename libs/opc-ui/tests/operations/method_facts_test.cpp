// Method facts against the real plug-in, its engine's connections recording what they get: the
// two requests a method's facts start with, the facts built from the answers (descriptions,
// executable flags, arguments and their editors, wrong kinds, failures), the call form they open
// and how a request again keeps what the user typed, and the ends without an answer.
#include "ops_method_run.hpp"

#include <opc_ui/operations/requests.hpp>
#include <opc_ui/call/panel.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using opc_ui_test::MethodRun;
namespace engine = opc_ui_test::engine;
using opc_ui_test::method;
namespace shared = opc_ui_test::shared;
namespace operations = opc_ui::operations;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;
using EditKind = opc_core::BuiltinType;
using opc_ui::value_entry::Editable;

// The status sits inside the DataValue beside the value, so one result can carry a usable value
// and a Bad status at once. The row bad_status_keeps_the_boolean relies on that.
shared::ReadValue result(const NodeId& node, std::uint8_t attribute, Value v, std::optional<std::uint32_t> status = {}) {
    shared::ReadValue out;
    out.node = node;
    out.attribute = attribute;
    out.value.value = std::move(v);
    out.value.status = status;
    return out;
}

// A missing text and an empty one are different inputs: nullopt makes a LocalizedText that has a
// locale but no text, and the facts then have no description, while "" comes through as a
// description that is empty.
Value facts_localized(std::optional<std::string> text) {
    return Value{Variant{opc_core::LocalizedText{std::string("en"), std::move(text)}}};
}
Value boolean(bool b) { return Value{Variant{b}}; }

// Answers for attributes 5, 21 and 22 (Description, Executable, UserExecutable), the same three
// and in the same order as the plug-in's read asks for them. Just the Executable result can be
// given a status.
shared::Values description_read(const NodeId& node, Value description, Value executable, Value user_executable,
                                std::optional<std::uint32_t> executable_status = {}) {
    return shared::Values{{result(node, 5, std::move(description)), result(node, 21, std::move(executable), executable_status),
                           result(node, 22, std::move(user_executable))}};
}

// Rank -1 is a scalar, as in OPC UA's ValueRank, and 1 is an array of one dimension. The rank
// matters for the editor: an Int32 of rank 1 gets an array editor.
operations::Argument facts_argument(std::string name, NodeId type, std::int32_t rank = -1) {
    return operations::Argument{std::move(name), std::move(type), rank, {}, "the " + name};
}
// Namespace 0 holds OPC UA's own types. The numbers used below are 1 for Boolean, 6 for Int32, 11
// for Double and 12 for String.
NodeId facts_ns0(std::uint32_t id) { return NodeId{0, id}; }

// One row: the two answers a method's facts wait for and what must come of them. A null failure
// means the row completes, and then the description and the two flags are compared; with a failure
// text they are ignored.
struct FactsCase {
    const char* name;
    shared::Outcome read;
    shared::Outcome arguments;
    // when it completes
    std::optional<std::string> description;
    bool executable = false;
    bool user_executable = false;
    const char* failure = nullptr;  // when it fails
};

// The results name this node although each row asks for a method named after the row. The facts
// still come out, so an answer finds its entry by its request id and not by the node in its
// results.
const NodeId any{2, std::string("Any")};
// A successful answer for a method without inputs or outputs, which is not a failure: the facts
// complete and the call form has no texts.
const shared::MethodArguments no_arguments{};

// Unusable content and a failed request end differently. A wrong kind of value, or no results at
// all, still completes, with false flags and no description. A Failed outcome or an answer of
// another kind fails the whole method, whichever of the two requests it belongs to. A failure with
// a status reads "name (code): text", as in "Bad_NodeIdUnknown (0x80340000): the server refused";
// without one it is the bare text.
std::vector<FactsCase> facts_cases() {
    return {
        {"localized_description_and_flags", description_read(any, facts_localized("Starts the pump"), boolean(true), boolean(false)),
         no_arguments, "Starts the pump", true, false},
        {"empty_text_is_a_description", description_read(any, facts_localized(""), boolean(true), boolean(true)), no_arguments,
         "", true, true},
        {"no_text_is_none", description_read(any, facts_localized(std::nullopt), boolean(false), boolean(true)), no_arguments,
         std::nullopt, false, true},
        {"string_description", description_read(any, Value{Variant{opc_core::NullableString("Stops")}}, boolean(true), boolean(true)),
         no_arguments, "Stops", true, true},
        {"bad_status_keeps_the_boolean", description_read(any, facts_localized("x"), boolean(true), boolean(true), 0x80340000u),
         no_arguments, "x", true, true},
        {"wrong_kinds_are_false_and_none",
         description_read(any, Value{Variant{std::int32_t{5}}}, Value{Variant{std::int32_t{1}}},
                          Value{Variant{opc_core::NullableString("true")}}),
         no_arguments, std::nullopt, false, false},
        {"no_results_at_all", shared::Values{}, no_arguments, std::nullopt, false, false},
        {"read_refused_with_status", shared::Failed{{"the server refused", 0x80340000u}}, no_arguments, std::nullopt, false,
         false, "Bad_NodeIdUnknown (0x80340000): the server refused"},
        {"read_failed_without_status", shared::Failed{{"The request timed out", std::nullopt}}, no_arguments, std::nullopt,
         false, false, "The request timed out"},
        {"read_answered_other_kind", shared::Browsed{any}, no_arguments, std::nullopt, false, false, "unexpected answer"},
        {"arguments_failed", description_read(any, facts_localized("x"), boolean(true), boolean(true)),
         shared::Failed{{"no InputArguments", std::nullopt}}, std::nullopt, false, false, "no InputArguments"},
        {"arguments_answered_other_kind", description_read(any, facts_localized("x"), boolean(true), boolean(true)),
         shared::Values{}, std::nullopt, false, false, "unexpected answer"},
        {"both_fail_the_read_is_shown", shared::Failed{{"read failed", std::nullopt}},
         shared::Failed{{"arguments failed", std::nullopt}}, std::nullopt, false, false, "read failed"},
    };
}

// All rows share one run, and each row's key is made from its name, so the rows need different
// names to keep their entries and call forms apart. An ASSERT that fails in the loop ends the
// test, and the rows after it do not run.
TEST(MethodFacts, TheAnswersBecomeFactsOrOneFailure) {
    MethodRun run;
    for (const FactsCase& c : facts_cases()) {
        SCOPED_TRACE(c.name);
        const operations::NodeKey key{"plant", method(c.name)};
        run.ops().method_requests.push_back(key);
        run.tick();
        // This points into the map's entry, so it is used just for the two request ids before the
        // next tick, which puts the finished facts in the entry's place.
        const auto* pending = std::get_if<operations::MethodPending>(&run.ops().method_facts.at(key));
        ASSERT_NE(pending, nullptr);
        run.answer(pending->read, c.read);
        run.answer(pending->arguments, c.arguments);
        // Both answers are there when this tick runs, so a row where both fail shows which one
        // wins: the read's text, not the arguments'.
        run.tick();
        const operations::MethodFacts& facts = run.ops().method_facts.at(key);
        if (c.failure) {
            const auto* failed = std::get_if<operations::MethodFailed>(&facts);
            ASSERT_NE(failed, nullptr);
            EXPECT_EQ(failed->text, c.failure);
            EXPECT_FALSE(run.ops().call_forms.contains(key)) << "a failed method opens no form";
            continue;
        }
        const auto* done = std::get_if<operations::MethodComplete>(&facts);
        ASSERT_NE(done, nullptr);
        // The optionals are compared, not their texts, so a description that is missing and one
        // that is empty do not pass for each other.
        EXPECT_EQ(done->description, c.description);
        EXPECT_EQ(done->executable, c.executable);
        EXPECT_EQ(done->user_executable, c.user_executable);
        ASSERT_TRUE(run.ops().call_forms.contains(key)) << "a complete method has its form";
        // Holds for each completing row because they all answer with no_arguments; a row with
        // inputs would have one text per input here.
        EXPECT_TRUE(run.ops().call_forms.at(key).input_texts.empty());
    }
}

// Follows one request from the queue to the commands and back. The ids in the pending entry must
// be those on the commands sent, since the answers are matched by them.
TEST(MethodFacts, ItSendsOneAttributeReadAndOneArgumentsRequest) {
    MethodRun run;
    const operations::NodeKey key{"plant", method("Pump.Start")};
    run.ops().method_requests.push_back(key);
    run.tick();
    // The tick takes the request off the queue; left there, it would be sent again on the next
    // frame.
    EXPECT_TRUE(run.ops().method_requests.empty());
    const auto& pending = std::get<operations::MethodPending>(run.ops().method_facts.at(key));
    const auto sent = run.commands_of<engine::Read, engine::ReadMethodArguments>(2);
    ASSERT_EQ(sent.size(), 2u);
    const auto& read = std::get<engine::Read>(sent[0]);
    EXPECT_EQ(read.request, pending.read);
    EXPECT_EQ(read.nodes, std::vector<NodeId>{key.node});
    EXPECT_EQ(read.attributes, (std::vector<std::uint8_t>{5, 21, 22}));
    const auto& arguments = std::get<engine::ReadMethodArguments>(sent[1]);
    EXPECT_EQ(arguments.request, pending.arguments);
    EXPECT_EQ(arguments.method, key.node);
    EXPECT_EQ(arguments.conn, run.conn("plant"));
    // Two answers under one id could not be told apart.
    EXPECT_NE(pending.read, pending.arguments);

    // The read alone is not enough: the entry waits for both answers, and then completes.
    run.answer(pending.read, description_read(key.node, facts_localized("Starts"), boolean(true), boolean(true)));
    run.tick();
    ASSERT_TRUE(std::holds_alternative<operations::MethodPending>(run.ops().method_facts.at(key)));
    // The first answer is kept in the pending entry until the second comes, so the arguments alone
    // are enough to finish it.
    EXPECT_TRUE(std::get<operations::MethodPending>(run.ops().method_facts.at(key)).description_part);
    run.answer(std::get<operations::MethodPending>(run.ops().method_facts.at(key)).arguments, no_arguments);
    run.tick();
    EXPECT_TRUE(std::holds_alternative<operations::MethodComplete>(run.ops().method_facts.at(key)));
}

// Covers the way from an argument's type and rank to its editor, and from the editor to the text
// the call form starts with.
TEST(MethodFacts, InputsGetTheirEditorsAndTheFormItsDefaults) {
    MethodRun run;
    const operations::NodeKey key{"plant", method("Dose")};
    run.ops().method_requests.push_back(key);
    run.tick();
    // A copy, not a reference: the entry stops being a MethodPending when the answers are taken
    // in.
    const auto pending = std::get<operations::MethodPending>(run.ops().method_facts.at(key));
    shared::MethodArguments arguments;
    // One input for each way an editor is chosen: three scalars of different types, an array by
    // its rank, and a type outside namespace 0 that has no editor.
    arguments.inputs = {facts_argument("open", facts_ns0(1)), facts_argument("litres", facts_ns0(11)), facts_argument("note", facts_ns0(12)),
                        facts_argument("steps", facts_ns0(6), 1), facts_argument("recipe", NodeId{2, std::uint32_t{3002}})};
    arguments.outputs = {facts_argument("dosed", facts_ns0(11))};
    run.answer(pending.read, description_read(key.node, facts_localized("Doses"), boolean(true), boolean(true)));
    run.answer(pending.arguments, arguments);
    run.tick();

    const auto& done = std::get<operations::MethodComplete>(run.ops().method_facts.at(key));
    ASSERT_EQ(done.inputs.size(), 5u);
    // A kind is either an Editable, whose flag says whether it is an array, or a text that says
    // why there is no editor. An input without an editor does not fail the method; it keeps its
    // place in the list.
    const std::vector<opc_ui::value_entry::EditorKind> kinds{
        Editable{EditKind::Boolean, false}, Editable{EditKind::Double, false}, Editable{EditKind::String, false},
        Editable{EditKind::Int32, true}, std::string("DataType ns=2;i=3002 is not edited here yet")};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(done.inputs[i].argument, arguments.inputs[i]) << i;
        EXPECT_EQ(done.inputs[i].kind, kinds[i]) << i;
    }
    EXPECT_EQ(done.outputs, arguments.outputs);
    const operations::CallForm& form = run.ops().call_forms.at(key);
    // The default follows the kind of editor: "false" for a Boolean and "0" for a Double, but
    // empty for a String, for the array (although its elements are Int32) and for the input
    // without an editor.
    EXPECT_EQ(form.input_texts, (std::vector<std::string>{"false", "0", "", "", ""}));
    EXPECT_TRUE(form.label.empty());
    EXPECT_FALSE(form.outcome || form.pending_call || form.in_flight || form.busy);

    // Asked again with the same number of inputs, the form keeps what the user typed; with
    // another number every text starts again from its default.
    run.ops().call_forms.at(key).input_texts = {"true", "2.5", "batch 7", "1,2", "x"};
    // Runs a whole request again for the same key while its form stays in place, and returns a
    // copy of the texts the form has afterwards.
    const auto again = [&](const shared::MethodArguments& answer) {
        run.ops().method_requests.push_back(key);
        run.tick();
        const auto p = std::get<operations::MethodPending>(run.ops().method_facts.at(key));
        run.answer(p.read, description_read(key.node, facts_localized("Doses"), boolean(true), boolean(true)));
        run.answer(p.arguments, answer);
        run.tick();
        return run.ops().call_forms.at(key).input_texts;
    };
    EXPECT_EQ(again(arguments), (std::vector<std::string>{"true", "2.5", "batch 7", "1,2", "x"}));
    // Without "recipe" there are four inputs against five texts. The first four arguments are
    // unchanged, yet their typed texts go too: the texts are kept or reset together, not matched
    // input by input.
    arguments.inputs.pop_back();
    EXPECT_EQ(again(arguments), (std::vector<std::string>{"false", "0", "", ""}));
}

TEST(MethodFacts, ASecondRequestReplacesTheFirstAndOnlyItsAnswersCount) {
    MethodRun run;
    const operations::NodeKey key{"plant", method("Pump.Start")};
    // The same key twice in one frame: duplicates in the queue are not merged, each goes out with
    // its own id, and the entry holds the id of the later one.
    run.ops().method_requests = {key, key};
    run.tick();
    const auto second = std::get<operations::MethodPending>(run.ops().method_facts.at(key));
    const auto sent = run.commands_of<engine::Read>(2);
    ASSERT_EQ(sent.size(), 2u) << "both requests are sent";
    const opc_engine::RequestId first_read = std::get<engine::Read>(sent[0]).request;
    EXPECT_NE(first_read, second.read);
    // A failure makes the check sharp: had this answer been matched by key instead of by id, the
    // entry would now be MethodFailed.
    run.answer(first_read, shared::Failed{{"stale", std::nullopt}});
    run.tick();
    EXPECT_TRUE(std::holds_alternative<operations::MethodPending>(run.ops().method_facts.at(key)))
        << "the first request's answer is nobody's";
}

TEST(MethodFacts, WithoutASessionOrOnceItIsGoneTheFactsFail) {
    MethodRun run;
    const operations::NodeKey idle{"idle", method("Pump.Start")};
    const operations::NodeKey plant{"plant", method("Pump.Start")};
    // Both are taken in one tick, so the key without a session fails at once and does not stop the
    // one behind it from being sent.
    run.ops().method_requests = {idle, plant};
    run.tick();
    ASSERT_TRUE(std::holds_alternative<operations::MethodFailed>(run.ops().method_facts.at(idle)));
    EXPECT_EQ(std::get<operations::MethodFailed>(run.ops().method_facts.at(idle)).text, operations::failure::no_session);
    ASSERT_TRUE(std::holds_alternative<operations::MethodPending>(run.ops().method_facts.at(plant)));

    // Takes the connection away while its two requests are still unanswered. No answer comes for
    // them, so the entry has to end by the missing session, with a text other than the one for a
    // session that was not there to begin with.
    std::erase_if(opc_ui_test::PluginProbe::live(*run.plugin).live_entries, [](const auto& e) { return e.id == "plant"; });
    run.tick();
    ASSERT_TRUE(std::holds_alternative<operations::MethodFailed>(run.ops().method_facts.at(plant)));
    EXPECT_EQ(std::get<operations::MethodFailed>(run.ops().method_facts.at(plant)).text, operations::failure::session_gone);
}

// Facts that ended, failed or complete, are read again once the connection has a new session or
// its page reads the node again: the method's page asks, and the read goes out.
TEST(MethodFacts, ANewSessionOrAReadOfTheNodeAgainAsksAgain) {
    // The old connection is first marked Failed in the shared state, then the same profile
    // connects again, so the profile's name stays the same while its session is a new one.
    const auto reconnect = [](MethodRun& run) {
        const opc_engine::ConnId c = run.conn("plant");
        opc_ui_test::PluginProbe::live(*run.plugin).shared->write([&](shared::State& s, std::uint64_t) { s.connection(c)->state = shared::ConnState::Failed; });
        run.connect("plant");
    };
    // The node goes in as text and must name the same node as method("Pump.Start"), or the facts
    // under that key would not be asked for again. The tick lets the plug-in take the action
    // before the page is drawn next.
    const auto read_again = [](MethodRun& run) {
        opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::ReadNodeDetails{true, "plant", "ns=2;s=Pump.Start"});
        run.tick();
    };
    const shared::Failed lost{{"the connection to the server was lost", std::nullopt}};
    struct Case {
        const char* name;
        shared::Outcome read;
        std::function<void(MethodRun&)> again;
    };
    const Case cases[] = {
        {"failed_then_reconnected", lost, reconnect},
        {"complete_then_reconnected", description_read(method("Pump.Start"), facts_localized("Starts"), boolean(true), boolean(false)),
         reconnect},
        {"failed_then_read_again", lost, read_again},
    };
    // Each case gets a run of its own, so a reconnect or an ended entry from one case cannot
    // change the counts of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MethodRun run;
        const operations::NodeKey key{"plant", method("Pump.Start")};
        // One frame of the method's page: how many times it had the method's attributes read.
        const auto asks = [&] {
            // Marked before the page asks, so that just this frame's commands are counted and not
            // the reads of earlier frames.
            const std::size_t mark = run.recorder->count();
            (void)opc_ui::call::method_args(run.ops(), key);
            run.tick();
            const opc_ui_test::Texts sent = run.sent_since(mark, "plant");
            // The whole text is compared, node and attributes, so other reads on the connection,
            // such as one for the node's details, do not count.
            return std::count(sent.begin(), sent.end(), "Read ns=2;s=Pump.Start @5 @21 @22");
        };
        ASSERT_EQ(asks(), 1);
        const auto first = std::get<operations::MethodPending>(run.ops().method_facts.at(key));
        run.answer(first.read, c.read);
        run.answer(first.arguments, no_arguments);
        run.tick();
        ASSERT_FALSE(std::holds_alternative<operations::MethodPending>(run.ops().method_facts.at(key)));
        // The page calls method_args on each frame. If ended facts were asked for again here, a
        // method that fails would send a new read every frame.
        EXPECT_EQ(asks(), 0) << "facts that ended are not asked again by themselves";

        c.again(run);
        EXPECT_EQ(asks(), 1) << "asked again";
        EXPECT_TRUE(std::holds_alternative<operations::MethodPending>(run.ops().method_facts.at(key)));
    }
}

}  // namespace

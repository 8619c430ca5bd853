// What the operations keep for calling a method: its facts (description, whether it may run, its
// arguments), the call form the call view edits and sends from, and the open call dialog.
#pragma once

#include <opc_ui/operations/write_state.hpp>
#include <opc_ui/value_entry/write_guard.hpp>
#include <opc_ui/value_entry/entry.hpp>

#include <opc_engine/engine/service_results.hpp>
#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace opc_ui::operations {

// An OPC UA Argument as the engine reads it from a method's InputArguments or OutputArguments.
using Argument = opc_engine::engine::shared::MethodArgument;

// One input argument with the editor its type calls for, or the sentence why it has none.
struct InputRow {
    Argument argument;
    value_entry::EditorKind kind;
    friend bool operator==(const InputRow&, const InputRow&) = default;
};

// What the attribute read tells of a method.
struct MethodDescription {
    std::optional<std::string> description;
    bool executable = false;
    bool user_executable = false;
    friend bool operator==(const MethodDescription&, const MethodDescription&) = default;
};

struct ArgumentLists {
    std::vector<Argument> inputs;
    std::vector<Argument> outputs;
    friend bool operator==(const ArgumentLists&, const ArgumentLists&) = default;
};

// The attribute read and the arguments request are both out; what has arrived so far.
struct MethodPending {
    opc_engine::RequestId read;
    opc_engine::RequestId arguments;
    std::optional<MethodDescription> description_part;
    std::optional<ArgumentLists> argument_lists;
};

struct MethodComplete {
    std::optional<std::string> description;
    bool executable = false;
    bool user_executable = false;
    std::vector<InputRow> inputs;  // one per input argument, in order
    std::vector<Argument> outputs;
};

struct MethodFailed {
    std::string text;
};

using MethodFacts = std::variant<MethodPending, MethodComplete, MethodFailed>;

// The call the user asked for and that is not sent yet. `consent` says whether the user answered
// a live plant's question for this call; the send asks the connection's guard once more with it.
struct PendingCall {
    opc_core::NodeId object;
    std::vector<opc_core::Value> inputs;  // one per input argument, in order
    value_entry::Consent consent = value_entry::Consent::NotAsked;
};

// How long a sent call may wait for its answer. The engine answers every request within its own
// request timeout (at most ten minutes), so a call still unanswered after this never reached it,
// for instance because the engine stopped between the send and the command's arrival.
inline constexpr std::chrono::minutes call_answer_limit{11};

struct CallInFlight {
    opc_engine::RequestId request;
    std::chrono::steady_clock::time_point sent_at;
};

// How the last call ended.
struct CallOutcome {
    std::vector<opc_core::StatusCode> input_results;  // empty when the server did not answer
    std::vector<opc_core::Value> outputs;
    std::optional<std::string> message;  // present when the call got no answer from the server
    std::optional<opc_core::StatusCode> status;
    std::uint64_t elapsed_ms = 0;  // from sending to the answer; 0 when nothing was sent
    friend bool operator==(const CallOutcome&, const CallOutcome&) = default;
};

struct CallForm {
    std::vector<std::string> input_texts;  // one per input row, as typed
    std::string label;                     // the method's name as the views show it
    std::string connection_name;
    std::optional<CallOutcome> outcome;
    std::optional<PendingCall> pending_call;
    std::optional<CallInFlight> in_flight;
    bool busy = false;  // set by the view when it leaves a call, cleared when the call ends
};

// What the user typed stays while there is one text per input of `facts`; otherwise every text
// starts again from its input's default.
void fit_input_texts(CallForm& form, const MethodComplete& facts);

// One input argument as the call dialog lists it: "{name} = {value}" and the type after it.
struct CallInputLine {
    std::string name;
    std::string value;
    std::string type;
    friend bool operator==(const CallInputLine&, const CallInputLine&) = default;
};

// The open method-call dialog: the call it confirmed is left in the method's form. The object,
// the names and the inputs are those of the press that opened it.
struct CallDialogState {
    bool open = false;
    std::string connection;  // the profile id
    opc_core::NodeId method;
    WritePhase phase = WritePhase::Editing;
    opc_core::NodeId object{};
    std::string object_name{};
    std::string method_name{};
    std::string connection_name{};
    bool live_plant = false;  // the connection's guard when the call was pressed
    std::vector<CallInputLine> input_lines{};
    std::vector<opc_core::Value> inputs{};  // one per input argument, in order
    TypedName typed_name{};  // the live-plant question
};

}  // namespace opc_ui::operations

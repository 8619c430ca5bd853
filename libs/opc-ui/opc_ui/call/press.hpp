// What the call view decides from the typed inputs: each input's parse, and what a press on Call
// does. A press never sends: it leaves the call in the method's form (or asks the confirmation
// dialog first), and the operation pass sends it after asking the connection's guard once more.
//
// The bytes the call view previews: one CallMethodRequest as the Call service's MethodsToCall array
// of length 1 carries it, so the user sees what would go on the wire before calling.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/method_state.hpp>
#include <opc_ui/operations/state.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::call {

using ParsedInput = std::expected<opc_core::Value, std::string>;

// One parse per input row, in order, from the form's texts (a missing text parses as empty).
std::vector<ParsedInput> parse_inputs(const operations::MethodComplete& facts, const operations::CallForm& form);

bool all_valid(std::span<const ParsedInput> parsed);

// The values of the parsed inputs; empty unless every input is valid.
std::vector<opc_core::Value> input_values(std::span<const ParsedInput> parsed);

// Whether Call is enabled: valid inputs, executable for the server and the user, no call running.
bool can_call(const operations::MethodComplete& facts, std::span<const ParsedInput> parsed, const operations::CallForm& form);

// Leaves a call in the method's form and marks it running.
void record_call(operations::CallForm& form, const opc_core::NodeId& object, std::vector<opc_core::Value> inputs,
                 std::string_view method_label, std::string_view connection_name);

enum class Pressed : std::uint8_t { Ignored, AskedToConfirm, Recorded };

// A press on Call for the method `key` of the object `object`: ignored unless Call is enabled;
// on a live plant or a connection that confirms its changes the dialog is opened instead, with the
// inputs as they parse now; else the call is recorded at once.
Pressed press_call(operations::OperationState& state, const operations::NodeKey& key, const opc_core::NodeId& object,
                   const live::ConnSnapshot& conn, std::string_view method_label, std::string_view object_label = {});

// 01 00 00 00, then the binary CallMethodRequest of the object, the method and the inputs (each
// wrapped in a Variant); the four bytes alone when the request cannot be encoded.
std::vector<std::uint8_t> request_bytes(const opc_core::NodeId& object, const opc_core::NodeId& method,
                                        std::span<const opc_core::Value> inputs);

}  // namespace opc_ui::call

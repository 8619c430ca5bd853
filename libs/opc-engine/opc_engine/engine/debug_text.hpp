// The debug text of commands and of the types they carry, in the one printed form that log lines
// and refusal messages show: records as `Name { field: value, ... }`, wrappers as `Name(value)`,
// lists in brackets, optionals as Some(x) or None, texts quoted. The pretty form puts every field,
// element and payload on a line of its own, indented by four spaces per level.
//
// Secrets never print: a profile's password and key passphrase show as "*****".
//
// A value on its own prints with the model's own debug text, `opc_core::debug_text`.
#pragma once

#include <opc_engine/engine/command.hpp>

#include <string>

namespace opc_engine::engine {

std::string debug_text(const Command& command, bool pretty = false);
std::string debug_text(const ConnectionProfile& profile, bool pretty = false);
std::string debug_text(const SimControl& control, bool pretty = false);

}  // namespace opc_engine::engine

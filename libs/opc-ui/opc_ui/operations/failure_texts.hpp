// The sentences with which an operation is refused, or a pending one ends without its answer.
#pragma once

#include <string_view>

namespace opc_ui::operations::failure {

inline constexpr std::string_view no_session = "There is no live session for this server";
inline constexpr std::string_view session_gone = "The session is gone";
inline constexpr std::string_view no_session_to_write = "There is no live session to write to.";
inline constexpr std::string_view no_session_to_call = "There is no live session to call on.";
inline constexpr std::string_view unexpected_answer = "unexpected answer";
inline constexpr std::string_view something_else = "The engine answered something else.";

}  // namespace opc_ui::operations::failure

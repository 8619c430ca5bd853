// How long a write may wait for its answer. The engine gives each service call up to the
// connection's request timeout, and a write with read-back makes two; an answer that has not come
// well after both could have is never coming (the engine stopped, or dropped the command).
#pragma once

#include <opc_ui/live/live_link.hpp>

#include <chrono>
#include <string_view>

namespace opc_ui::operations {

// Twice the request timeout of the saved connection `profile` (the default one when it is not
// saved, as the bench simulator is not) and five seconds more.
std::chrono::milliseconds write_answer_limit(const live::LiveLink& live, std::string_view profile);

}  // namespace opc_ui::operations

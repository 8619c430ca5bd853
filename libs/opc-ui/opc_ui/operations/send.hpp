// How the operation pass sends its commands. Every command gets a fresh request id from the engine
// handle; a change (a write, a method call) asks the connection's write guard once more at the
// moment it goes, so that no view gets a change past a read-only or live-plant connection by
// skipping the question.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/value_entry/write_guard.hpp>
#include <opc_ui/operations/failure_texts.hpp>

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/engine.hpp>
#include <opc_engine/ids.hpp>

#include <hvx_core/result.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::operations {

// Sends the command that `build` makes from a fresh request id, and returns the id. An engine that
// has stopped drops the command; the id comes back all the same and is simply never answered.
template <class Build>
opc_engine::RequestId send_request(const opc_engine::engine::EngineHandle& engine, Build&& build) {
    const opc_engine::RequestId request = engine.next_request_id();
    engine.send(opc_engine::engine::Command{build(request)});
    return request;
}

// The sentence with which the write guard of `profile` refuses a change, none when it may go.
// `consent` tells whether the user answered the live-plant question for this very change.
std::optional<std::string> guard_refusal(const live::LiveLink& live, std::string_view profile, value_entry::Consent consent);

// A change for `profile`: refused by its guard (with the guard's sentence) or, without an engine,
// with "There is no live session for this server"; else sent as `send_request` does.
template <class Build>
hvx_core::Result<opc_engine::RequestId> send_change(const live::LiveLink& live, std::string_view profile,
                                                    value_entry::Consent consent, Build&& build) {
    if (auto refusal = guard_refusal(live, profile, consent)) return hvx_core::fail(std::move(*refusal));
    if (!live.engine) return hvx_core::fail(std::string(failure::no_session));
    return send_request(*live.engine, std::forward<Build>(build));
}

}  // namespace opc_ui::operations

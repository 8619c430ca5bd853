// How the operation pass talks to the engine: it reaches a connection, sends its commands and reads
// the engine's answer to each of its requests. The write, facts and method phases all go through
// here, so that "available", "sent" and "answered" mean the same to each of them.
//
// Every command gets a fresh request id from the engine handle; a change (a write, a method call)
// asks the connection's write guard once more at the moment it goes, so that no view gets a change
// past a read-only or live-plant connection by skipping the question. A write waits for its answer
// at most twice the connection's request timeout: the engine gives each service call up to that
// timeout, and a write with read-back makes two; an answer that has not come well after both could
// have is never coming (the engine stopped, or dropped the command).
#pragma once

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/value_entry/write_guard.hpp>

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

#include <hvx_core/result.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The sentences with which an operation is refused, or a pending one ends without its answer.
namespace opc_ui::operations::failure {

inline constexpr std::string_view no_session = "There is no live session for this server";
inline constexpr std::string_view session_gone = "The session is gone";
inline constexpr std::string_view no_session_to_write = "There is no live session to write to.";
inline constexpr std::string_view no_session_to_call = "There is no live session to call on.";
inline constexpr std::string_view unexpected_answer = "unexpected answer";
inline constexpr std::string_view something_else = "The engine answered something else.";

}  // namespace opc_ui::operations::failure

namespace opc_ui::operations {

// The engine connection through which the requests of `profile` go: present only while an engine
// runs and the live state holds a connection of that profile id.
std::optional<opc_engine::ConnId> available_conn(const live::EngineView& live, std::string_view profile);

// Nothing is stored under the request id yet.
struct NotYet {};
// The answer is of another kind than the request asked for.
struct OtherKind {};
// The engine refused the request, or the server did not answer it.
struct EngineFailed {
    opc_engine::engine::shared::EngineError error;
    // "Bad_Timeout (0x800A0000): message" with a status code, else the message alone.
    std::string text() const;
};

// Whether the server may have carried out a request that failed with `error`: the connection or
// its channel closed, or the answer did not come in time, after the request may have gone out. A
// request refused by the engine, or one that found no session to go out on, was not carried out.
bool answer_lost(const opc_engine::engine::shared::EngineError& error);

template <class Result>
using Answer = std::variant<NotYet, EngineFailed, OtherKind, Result>;

// The stored outcome judged against the kind `Result` that the request asked for.
template <class Result>
Answer<Result> judge_outcome(const opc_engine::engine::shared::Outcome& outcome) {
    if (const auto* failed = std::get_if<opc_engine::engine::shared::Failed>(&outcome)) return EngineFailed{failed->error};
    if (const auto* result = std::get_if<Result>(&outcome)) return *result;
    return OtherKind{};
}

// The answer under `request`, copied under the read lock; the store is left as it is, so a request
// that goes on waiting finds the same answer next frame.
template <class Result>
Answer<Result> look_up_answer(const live::EngineView& live, opc_engine::RequestId request) {
    if (!live.shared) return NotYet{};
    return live.shared->read([&](const opc_engine::engine::shared::State& state) -> Answer<Result> {
        const auto found = state.results.find(request);
        if (found == state.results.end()) return NotYet{};
        return judge_outcome<Result>(found->second.outcome);
    });
}

// Whether anything is stored under `request`, whatever its kind.
bool has_answer(const live::EngineView& live, opc_engine::RequestId request);

// Tells the store that the answer under `request` has been used, so that it may make room for newer
// ones. Call it after the lock of the look-up is let go, once the request has moved on.
void mark_taken(const live::EngineView& live, opc_engine::RequestId request);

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
std::optional<std::string> guard_refusal(const live::EngineView& live, std::string_view profile, value_entry::Consent consent);

// A change for `profile`: refused by its guard (with the guard's sentence) or, without an engine,
// with "There is no live session for this server"; else sent as `send_request` does.
template <class Build>
hvx_core::Result<opc_engine::RequestId> send_change(const live::EngineView& live, std::string_view profile,
                                                    value_entry::Consent consent, Build&& build) {
    if (auto refusal = guard_refusal(live, profile, consent)) return hvx_core::fail(std::move(*refusal));
    if (!live.engine) return hvx_core::fail(std::string(failure::no_session));
    return send_request(*live.engine, std::forward<Build>(build));
}

// Twice the request timeout of the saved connection `profile` (the default one when it is not
// saved, as the bench simulator is not) and five seconds more.
std::chrono::milliseconds write_answer_limit(const live::EngineView& live, std::string_view profile);

}  // namespace opc_ui::operations

// How the operation pass reaches a connection and reads the engine's answer to one of its requests.
// The write, facts and method phases all go through here, so that "available" and "answered" mean
// the same to each of them.
#pragma once

#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace opc_ui::operations {

// The engine connection through which the requests of `profile` go: present only while an engine
// runs and the live state holds a connection of that profile id.
std::optional<opc_engine::ConnId> available_conn(const live::LiveLink& live, std::string_view profile);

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
Answer<Result> look_up_answer(const live::LiveLink& live, opc_engine::RequestId request) {
    if (!live.shared) return NotYet{};
    return live.shared->read([&](const opc_engine::engine::shared::State& state) -> Answer<Result> {
        const auto found = state.results.find(request);
        if (found == state.results.end()) return NotYet{};
        return judge_outcome<Result>(found->second.outcome);
    });
}

// Whether anything is stored under `request`, whatever its kind.
bool has_answer(const live::LiveLink& live, opc_engine::RequestId request);

// Tells the store that the answer under `request` has been used, so that it may make room for newer
// ones. Call it after the lock of the look-up is let go, once the request has moved on.
void mark_taken(const live::LiveLink& live, opc_engine::RequestId request);

}  // namespace opc_ui::operations

/*
 * Answers what an operation needs to know around an engine request: which connection serves a
 * profile, whether the result has arrived, and whether an error leaves the outcome open.
 * has_answer only looks, under the shared state's read, while mark_taken takes the result, so it
 * belongs after the last look.
 */
#include <opc_ui/ops/answer.hpp>

#include <opc_ui/live/failure.hpp>

namespace opc_ui::ops {

namespace shared = opc_engine::engine::shared;

// With these codes the request may have reached the server although no answer came back. An error
// without a status is not counted among them.
bool answer_lost(const shared::EngineError& error) {
    if (!error.status) return false;
    switch (*error.status) {
    case 0x80050000u:  // Bad_CommunicationError
    case 0x800A0000u:  // Bad_Timeout
    case 0x80850000u:  // Bad_RequestTimeout
    case 0x80860000u:  // Bad_SecureChannelClosed
    case 0x80AE0000u:  // Bad_ConnectionClosed
        return true;
    default:
        return false;
    }
}

std::optional<opc_engine::ConnId> available_conn(const live::LiveLink& live, std::string_view profile) {
    if (!live.engine || !live.shared) return std::nullopt;
    const live::LiveEntry* entry = live.entry(profile);
    if (!entry) return std::nullopt;
    return entry->conn;
}

std::string EngineFailed::text() const { return live::engine_error_text(error); }

bool has_answer(const live::LiveLink& live, opc_engine::RequestId request) {
    if (!live.shared) return false;
    return live.shared->read([&](const shared::State& state) { return state.results.contains(request); });
}

void mark_taken(const live::LiveLink& live, opc_engine::RequestId request) {
    if (live.shared) (void)live.shared->take_result(request);
}

}  // namespace opc_ui::ops

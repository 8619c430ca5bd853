/*
 * Answers what the phases ask around a request: which connection can carry it, whether the guard
 * lets a change go, whether an answer is stored, and whether a failure leaves it open if the
 * server acted. Nothing is kept between calls; the state is in the engine view, whose engine and
 * shared store may be null. A phase looks an answer up first and marks it taken afterwards.
 */
#include <opc_ui/operations/requests.hpp>

#include <opc_ui/live/connect.hpp>
#include <opc_ui/live/engine_view.hpp>

#include <ua/wire/error.hpp>

#include <algorithm>
#include <cstdint>

namespace opc_ui::operations {

namespace shared = opc_engine::engine::shared;

bool answer_lost(const shared::EngineError& error) {
    // The call phase dereferences the status once this function returns true, so an error without
    // one has to give false.
    if (!error.status) return false;
    switch (*error.status) {
    case ua::status::Bad_CommunicationError:
    case ua::status::Bad_Timeout:
    case ua::status::Bad_RequestTimeout:
    case ua::status::Bad_SecureChannelClosed:
    case ua::status::Bad_ConnectionClosed:
        return true;
    default:
        return false;
    }
}

std::optional<opc_engine::ConnId> available_conn(const live::EngineView& live, std::string_view profile) {
    if (!live.engine || !live.shared) return std::nullopt;
    const live::LiveEntry* entry = live.entry(profile);
    if (!entry) return std::nullopt;
    return entry->conn;
}

std::string EngineFailed::text() const { return live::engine_error_text(error); }

bool has_answer(const live::EngineView& live, opc_engine::RequestId request) {
    if (!live.shared) return false;
    return live.shared->read([&](const shared::State& state) { return state.results.contains(request); });
}

void mark_taken(const live::EngineView& live, opc_engine::RequestId request) {
    if (live.shared) (void)live.shared->take_result(request);
}

std::optional<std::string> guard_refusal(const live::EngineView& live, std::string_view profile, value_entry::Consent consent) {
    value_entry::GuardDecision decision = value_entry::write_guard(value_entry::connection_guard(live, profile), consent);
    if (decision.answer == value_entry::GuardAnswer::Allowed) return std::nullopt;
    return std::move(decision.refusal);
}

std::chrono::milliseconds write_answer_limit(const live::EngineView& live, std::string_view profile) {
    const auto& profiles = live.store.profiles;
    const auto saved = std::ranges::find(profiles, profile, &store::Profile::id);
    const std::uint32_t timeout_ms = saved == profiles.end() ? store::Advanced{}.request_timeout_ms : saved->advanced.request_timeout_ms;
    // A timeout of 10000 ms gives 25000 ms. Widening to 64 bits before doubling keeps a large
    // 32-bit timeout from wrapping to a short limit.
    return std::chrono::milliseconds(2 * std::int64_t{timeout_ms} + 5'000);
}

}  // namespace opc_ui::operations

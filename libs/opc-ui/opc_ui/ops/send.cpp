/*
 * Turns the write guard's decision for a profile into an optional refusal text; an empty result
 * means the write may proceed.
 */
#include <opc_ui/ops/send.hpp>

namespace opc_ui::ops {

std::optional<std::string> guard_refusal(const live::LiveLink& live, std::string_view profile, live::Consent consent) {
    live::GuardDecision decision = live::write_guard(live::connection_guard(live, profile), consent);
    if (decision.answer == live::GuardAnswer::Allowed) return std::nullopt;
    return std::move(decision.refusal);
}

}  // namespace opc_ui::ops

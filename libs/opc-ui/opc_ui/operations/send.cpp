/*
 * Puts the connection's guard and the user's consent to the write guard; any answer other than
 * Allowed comes back as its refusal sentence, Allowed as nullopt.
 */
#include <opc_ui/operations/send.hpp>

namespace opc_ui::operations {

std::optional<std::string> guard_refusal(const live::LiveLink& live, std::string_view profile, value_entry::Consent consent) {
    value_entry::GuardDecision decision = value_entry::write_guard(value_entry::connection_guard(live, profile), consent);
    if (decision.answer == value_entry::GuardAnswer::Allowed) return std::nullopt;
    return std::move(decision.refusal);
}

}  // namespace opc_ui::operations

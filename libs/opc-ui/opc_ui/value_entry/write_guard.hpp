// Whether a change may go to a connection's server. A read-only connection refuses every change; a
// live plant asks the user first; the rest go at once. The dispatcher asks before it opens a
// question, and every place that sends a change asks again, so no caller gets past a guard.
#pragma once

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/store/profile.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace opc_ui::value_entry {

enum class GuardAnswer : std::uint8_t { Allowed, Ask, Refused };

// Whether the user has answered the live-plant question for this change.
enum class Consent : std::uint8_t { NotAsked, Confirmed };

struct GuardDecision {
    GuardAnswer answer = GuardAnswer::Allowed;
    std::string refusal;  // the sentence a refusal's toast shows; empty when allowed
    friend bool operator==(const GuardDecision&, const GuardDecision&) = default;
};

inline constexpr std::string_view read_only_refusal = "This connection is read-only.";
inline constexpr std::string_view unconfirmed_refusal = "This connection is a live plant: confirm the change first.";

// A saved profile's guard: read-only over live plant.
live::Guard profile_guard(const store::Profile& profile);

// The guard in force for `id`: its live entry's session override, else its saved profile's, else
// none (the bench simulator without an override, an id saved nowhere).
live::Guard connection_guard(const live::EngineView& live, std::string_view id);

// Read-only refuses whatever the consent; a live plant asks until the user confirmed.
GuardDecision write_guard(live::Guard guard, Consent consent);

}  // namespace opc_ui::value_entry

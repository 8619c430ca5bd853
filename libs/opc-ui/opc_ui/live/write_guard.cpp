/*
 * Decides whether a write may go ahead. connection_guard finds the guard in force, and write_guard
 * weighs it against the user's consent.
 */
#include <opc_ui/live/write_guard.hpp>

#include <algorithm>

namespace opc_ui::live {

Guard profile_guard(const Profile& profile) {
    // Read-only is tested first, so a profile with both flags set is read-only and cannot be
    // opened by confirming.
    if (profile.safety.read_only) return Guard::ReadOnly;
    return profile.safety.live_plant ? Guard::LivePlant : Guard::None;
}

Guard connection_guard(const LiveLink& live, std::string_view id) {
    // The live entry's override beats the saved profile. The sentinel must be ruled out before the
    // cast, as it is not a guard.
    if (const LiveEntry* entry = live.entry(id); entry && entry->guard != no_guard_override)
        return static_cast<Guard>(entry->guard);
    const auto& profiles = live.store.profiles;
    const auto saved = std::find_if(profiles.begin(), profiles.end(), [&](const Profile& p) { return p.id == id; });
    return saved == profiles.end() ? Guard::None : profile_guard(*saved);
}

GuardDecision write_guard(Guard guard, Consent consent) {
    switch (guard) {
    // Consent is not looked at here: even a confirmed write is refused.
    case Guard::ReadOnly: return {GuardAnswer::Refused, std::string(read_only_refusal)};
    case Guard::LivePlant:
        if (consent == Consent::Confirmed) return {};
        return {GuardAnswer::Ask, std::string(unconfirmed_refusal)};
    case Guard::None: break;
    }
    return {};
}

}  // namespace opc_ui::live

/*
 * Works out which guard applies to a connection and turns it, with the user's consent, into an
 * answer. It keeps no state, so callers can ask again before each send.
 */
#include <opc_ui/value_entry/write_guard.hpp>

#include <algorithm>

namespace opc_ui::value_entry {

live::Guard profile_guard(const store::Profile& profile) {
    if (profile.safety.read_only) return live::Guard::ReadOnly;
    return profile.safety.live_plant ? live::Guard::LivePlant : live::Guard::None;
}

live::Guard connection_guard(const live::LiveLink& live, std::string_view id) {
    // The sentinel is ruled out before the cast; an entry without an override falls through to the
    // saved profile.
    if (const live::LiveEntry* entry = live.entry(id); entry && entry->guard != live::no_guard_override)
        return static_cast<live::Guard>(entry->guard);
    const auto& profiles = live.store.profiles;
    const auto saved = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& p) { return p.id == id; });
    return saved == profiles.end() ? live::Guard::None : profile_guard(*saved);
}

GuardDecision write_guard(live::Guard guard, Consent consent) {
    switch (guard) {
    case live::Guard::ReadOnly: return {GuardAnswer::Refused, std::string(read_only_refusal)};
    case live::Guard::LivePlant:
        // Consent matters only here: LivePlant with NotAsked gives Ask, with Confirmed the default
        // Allowed.
        if (consent == Consent::Confirmed) return {};
        return {GuardAnswer::Ask, std::string(unconfirmed_refusal)};
    case live::Guard::None: break;
    }
    return {};
}

}  // namespace opc_ui::value_entry

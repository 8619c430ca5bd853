#include <opc_ui/value_entry/write_guard.hpp>

#include <tessel_ui/key_press.hpp>
#include <tessel_ui/widgets/confirm_field.hpp>

#include <algorithm>

namespace opc_ui::value_entry {

live::Guard profile_guard(const Profile& profile) {
    if (profile.safety.read_only) return live::Guard::ReadOnly;
    return profile.safety.live_plant ? live::Guard::LivePlant : live::Guard::None;
}

live::Guard connection_guard(const live::LiveLink& live, std::string_view id) {
    if (const live::LiveEntry* entry = live.entry(id); entry && entry->guard != live::no_guard_override)
        return static_cast<live::Guard>(entry->guard);
    const auto& profiles = live.store.profiles;
    const auto saved = std::find_if(profiles.begin(), profiles.end(), [&](const Profile& p) { return p.id == id; });
    return saved == profiles.end() ? live::Guard::None : profile_guard(*saved);
}

GuardDecision write_guard(live::Guard guard, Consent consent) {
    switch (guard) {
    case live::Guard::ReadOnly: return {GuardAnswer::Refused, std::string(read_only_refusal)};
    case live::Guard::LivePlant:
        if (consent == Consent::Confirmed) return {};
        return {GuardAnswer::Ask, std::string(unconfirmed_refusal)};
    case live::Guard::None: break;
    }
    return {};
}

TypedNameAnswer typed_name_field(tessel_ui::Ui& ui, const dialogs::ConnectionBadge& badge, std::string_view expected,
                                 std::string& typed, bool& take_focus, bool& was_focused) {
    const auto [matches, field] = tessel_ui::widgets::confirm_field(ui, dialogs::connection_colour(badge.color), badge.initials,
                                                                    badge.name, "is a live plant", expected, typed,
                                                                    take_focus);
    if (field.has_focus) take_focus = false;
    const tessel_ui::KeyEvents& keys = ui.ctx().keys();
    const bool enter = tessel_ui::went_down(keys, tessel_ui::Key::Enter) || tessel_ui::went_down(keys, tessel_ui::Key::KeypadEnter);
    const bool entered = matches && enter && (field.has_focus || was_focused);
    was_focused = field.has_focus;
    return {matches, entered};
}

}  // namespace opc_ui::value_entry

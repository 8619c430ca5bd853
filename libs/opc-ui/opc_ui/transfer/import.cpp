/*
 * Turns the profiles read from an export file into preview rows, then places the selected ones in
 * the store. `import_action` gathers the selection and either calls `apply_import` at once or,
 * when a replace depends on a password state the cache has not seen, parks profiles and choices in
 * `dialog.job` while the secret worker looks. `apply_import` runs `place` for each profile, saves
 * once, and restores sites and profiles when the save fails. The look-up has to come before the
 * apply, because `place` reads password states from the cache and never from the secret store.
 */
#include <opc_ui/transfer/dialog.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/transfer/entry.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace opc_ui::transfer {
namespace {

using secrets::SecretKind;
using secrets::SecretState;

// The pointer leads into `store.profiles`, so it must not be used after that vector grows or is
// assigned; `place` is done with it before its `push_back`. Null when no profile has the id.
const store::Profile* saved_with_id(const store::Store& store, std::string_view id) {
    const auto found =
        std::find_if(store.profiles.begin(), store.profiles.end(), [&](const store::Profile& p) { return p.id == id; });
    return found == store.profiles.end() ? nullptr : &*found;
}

bool uses_user_name(const store::Profile& profile) { return std::holds_alternative<store::UserName>(profile.login); }

// The bench simulator's id, or a connection of another protocol in the explorer: an import that
// took it would hide one of the two.
bool held_elsewhere(const store::Store& store, std::string_view id) {
    return id == store::bench_id || std::find(store.connection_ids.begin(), store.connection_ids.end(), id) != store.connection_ids.end();
}

// An id without an entry counts as Rename, so a saved profile is never overwritten without an
// explicit Replace.
ConflictChoice choice_for(const Choices& choices, const std::string& id) {
    const auto found = choices.find(id);
    return found == choices.end() ? ConflictChoice::Rename : found->second;
}

// Unchecked gives false just as Absent does: an unknown state makes the profile ask for its
// password rather than claim one.
bool password_known_saved(secrets::SecretService& secrets, std::string_view id) {
    return secrets::cached_state(secrets, id, SecretKind::Password) == SecretState::Present;
}

// Puts one profile into the store as the user chose, without the local file paths and trust of the
// computer it comes from; the id whose saved secrets must go when the replace points it elsewhere.
std::optional<std::string> place(store::Store& store, secrets::SecretService& secrets, store::Profile profile,
                                 const Choices& choices) {
    opc_ui::transfer::clear_local_state(profile);
    std::optional<std::string> dropped;
    // A user-name login starts out marked as lacking its password. The one branch that can clear
    // the mark is the replace below that keeps server and login.
    profile.password_missing = uses_user_name(profile);
    // The look-up also sees profiles placed earlier in the same import. If a file holds id "a"
    // twice and the store has none, the first takes "a" and the second lands here, renamed or
    // replacing the first by its choice.
    if (const store::Profile* saved = saved_with_id(store, profile.id)) {
        if (choice_for(choices, profile.id) == ConflictChoice::Rename) {
            profile.id = store::unique_profile_id(store, profile.name);
        } else if (points_elsewhere(*saved, profile)) {
            // The id is handed back instead of being cleaned up here, because the save that
            // follows may still fail.
            dropped = profile.id;
        } else if (profile.password_missing) {
            // Server and login are unchanged, so a password saved under this id still fits.
            // Present in the cache clears the mark; `ids_to_check` names the ids that must be
            // looked up first for this to be accurate.
            profile.password_missing = !password_known_saved(secrets, profile.id);
        }
    } else if (held_elsewhere(store, profile.id)) {
        // No choice is consulted here: the id's holder is not in `store.profiles`, so there is
        // nothing a Replace could overwrite.
        profile.id = store::unique_profile_id(store, profile.name);
    }
    profile.site = store::site_or_unsorted(profile.site);
    store::intern_site(store, profile.site);
    // Searched again because the id may have changed above. A match is overwritten where it stands
    // and keeps its position in the list; otherwise the profile goes to the end.
    const auto same = std::find_if(store.profiles.begin(), store.profiles.end(),
                                   [&](const store::Profile& p) { return p.id == profile.id; });
    if (same != store.profiles.end()) *same = std::move(profile);
    else store.profiles.push_back(std::move(profile));
    return dropped;
}

// Neither the old server's password nor its key's passphrase may be offered to the new one: both
// entries go, and the dialogs take them as absent from now on.
void drop_secrets(const std::shared_ptr<secrets::SecretService>& service, std::string id) {
    // The cache changes right away on the calling thread, while the stored entries go later, when
    // the worker runs the submitted job.
    for (const auto kind : {SecretKind::Password, SecretKind::KeyPassphrase})
        secrets::set_cached_state(*service, id, kind, SecretState::Absent);
    secrets::submit(service, store::remove_profile_secrets(std::move(id), "a connection replaced by another server"));
}

}  // namespace

// Name and site are not compared: replacing a profile with one that differs just in its name keeps
// the saved password.
bool points_elsewhere(const store::Profile& saved, const store::Profile& imported) {
    return saved.url != imported.url || saved.advertised_endpoint_url != imported.advertised_endpoint_url ||
           saved.policy != imported.policy || saved.mode != imported.mode || saved.login != imported.login;
}

std::vector<PreviewRow> build_preview(std::vector<store::Profile> profiles, const store::Store* store) {
    std::vector<PreviewRow> rows;
    rows.reserve(profiles.size());
    for (store::Profile& profile : profiles) {
        const store::Profile* saved = store ? saved_with_id(*store, profile.id) : nullptr;
        // Worked out before the next line moves the profile into its row.
        const bool elsewhere = saved && points_elsewhere(*saved, profile);
        rows.push_back(PreviewRow{std::move(profile), true, saved != nullptr, ConflictChoice::Rename, elsewhere});
    }
    return rows;
}

Choices choices_of(const std::vector<PreviewRow>& rows) {
    Choices choices;
    for (const PreviewRow& row : rows) choices[row.profile.id] = row.choice;
    return choices;
}

std::vector<std::string> ids_to_check(const std::vector<store::Profile>& profiles, const Choices& choices,
                                      const store::Store& store, secrets::SecretService& secrets) {
    std::vector<std::string> ids;
    for (const store::Profile& profile : profiles) {
        const store::Profile* saved = saved_with_id(store, profile.id);
        // These conditions mirror the branch of `place` that reads the password state: Replace, a
        // user-name login, a saved profile, same server and login. Change one and the other must
        // follow, or `place` meets an Unchecked state and marks the password missing.
        if (choice_for(choices, profile.id) != ConflictChoice::Replace || !uses_user_name(profile) || !saved ||
            points_elsewhere(*saved, profile))
            continue;
        if (secrets::cached_state(secrets, profile.id, SecretKind::Password) == SecretState::Unchecked)
            ids.push_back(profile.id);
    }
    return ids;
}

secrets::SecretJob password_check_job(hvx_core::OneshotSender<bool> reply, std::vector<std::string> ids,
                                      std::function<void()> wake) {
    return [reply = std::move(reply), ids = std::move(ids), wake = std::move(wake)](
               secrets::SecretService& service) mutable {
        // A read records Present or Absent in the cache; a store error leaves the id unknown,
        // which the apply counts as no password.
        for (const std::string& id : ids) (void)secrets::read_secret(service, id, SecretKind::Password);
        (void)std::move(reply).send(true);
        // Woken after the send, so the frame this causes finds the answer waiting.
        if (wake) wake();
    };
}

bool apply_import(TransferDialog& dialog, ImportContext& context, std::vector<store::Profile> profiles,
                  const Choices& choices) {
    if (!context.store) {
        dialog.status = std::string(fixture_notice);
        return false;
    }
    store::Store& store = *context.store;
    // Both lists are copied before the first `place`, which works on sites as well as profiles, so
    // a refused save can undo the whole import.
    const std::vector<std::string> sites_before = store.sites;
    const std::vector<store::Profile> profiles_before = store.profiles;
    std::vector<std::string> dropped;
    const std::size_t count = profiles.size();
    for (store::Profile& profile : profiles)
        if (auto id = place(store, *context.secrets, std::move(profile), choices)) dropped.push_back(std::move(*id));
    if (const auto saved = store::save_workspace(store); !saved) {
        // Half an import that cannot be saved would be lost at exit without a word: put it back.
        store.sites = sites_before;
        store.profiles = profiles_before;
        dialog.status = fmt::format("Could not save: {}", saved.error());
        return false;
    }
    // Until the save succeeds, the saved connections still point at their old servers and need
    // these secrets.
    for (std::string& id : dropped) drop_secrets(context.secrets, std::move(id));
    action::toast(context.toasts, "Connections imported",
                  fmt::format("{} added · each asks for its password on first connect", count),
                  tessel_ui::icons::check_circle_2);
    return true;
}

bool import_action(TransferDialog& dialog, ImportContext& context) {
    Choices choices = choices_of(dialog.preview);
    std::vector<store::Profile> profiles;
    // Rows are copied, not moved, so the preview stays intact when the apply fails and the dialog
    // remains open.
    for (const PreviewRow& row : dialog.preview)
        if (row.selected) profiles.push_back(row.profile);
    // Has to precede the look-up, which dereferences the store; without one, `apply_import` just
    // shows the fixture notice.
    if (!context.store) return apply_import(dialog, context, std::move(profiles), choices);
    std::vector<std::string> ids = ids_to_check(profiles, choices, *context.store, *context.secrets);
    if (ids.empty()) return apply_import(dialog, context, std::move(profiles), choices);
    auto [reply, rx] = hvx_core::oneshot<bool>();
    secrets::submit(context.secrets, password_check_job(std::move(reply), std::move(ids), context.wake));
    // Profiles and choices travel with the job, so later edits to the preview do not alter what
    // gets applied. The false below keeps the dialog open until `passwords_checked` finishes the
    // import.
    dialog.job = job::CheckingPasswords{std::move(rx), std::move(profiles), std::move(choices)};
    return false;
}

}  // namespace opc_ui::transfer

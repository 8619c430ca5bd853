// Saving the connection dialog's form: the profile it describes, the SSH secrets it stores or
// removes, and the save that writes both and hands the profile to the engine. The typed secrets go
// to the secret store only; the profile and "connections.json" never hold them.
#pragma once

#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/store/connection_store.hpp>

#include <mb_engine/profile.hpp>

#include <hvx_core/secret_store.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mb_ui::connection_dialog {

using SiteList = std::vector<std::pair<std::string, std::string>>;  // (id, name)

// The trimmed text as a whole number 0 to 65535, else `fallback`.
std::uint16_t port_or(std::string_view text, std::uint16_t fallback);
// The largest read as stored: 64 when the text is no number, 1 for 0, at most 125.
std::uint16_t max_per_read_of(std::string_view text);
// The form's baud rate and framing, or 19200 8E1 when they do not read as a line.
mb_core::LineSettings line_of(const ConnectionForm& form);
// The site key a site text stands for: "bench" when empty; a listed site's key when the text is
// its name (ASCII case ignored) or its key; else the trimmed text.
std::string site_key(std::string_view text, const SiteList& sites);
mb_engine::SshProfile ssh_profile(const SshSection& ssh);
// "#RRGGBB" of the form's colour.
std::string colour_text(std::uint32_t colour);

// The profile of the form under `id`. An edited connection keeps its devices (and a simulator its
// transport); a new one gets at most the one device of the unit text.
mb_engine::ConnectionProfile profile_from_form(const ConnectionForm& form, std::string id, const SiteList& sites,
                                               const std::map<std::string, store::MapEntry>& maps);

// What saving the form does with the secrets, in order. A new connection also clears entries a
// deleted connection may have left under the same id, so it never signs in with someone else's.
std::vector<SecretOp> secret_ops(const ConnectionForm& form);
// Runs the operations for `id`; the first failed save stops them and returns its text. Failed
// removals are only logged.
std::optional<std::string> apply_secret_ops(hvx_core::SecretStore& store, const std::string& id,
                                            const std::vector<SecretOp>& ops, const SshSection& ssh);

// The toast's line: "{name} · RTU · 19200 8E1", "{name} · TCP · host:502 via bastion", ….
std::string save_summary(const mb_engine::ConnectionProfile& profile);

// The "Save" and "Save and connect" buttons. A typed SSH secret is stored on the secrets worker
// first, then the connection goes to the store, whose list is written after the frame: the dialog
// waits in `saving` meanwhile and the save ends in `finish_save` on a later frame. False until then
// (the dialog stays open).
bool save(NewConnDialog& dialog, plugin::ViewCtx& view, bool connect);
// Takes the answer of a waiting save without blocking: hands the connection to the store when the
// secret was stored, else shows the store's error; once the list's write ended, shows its error or
// gives true (the connection was saved and the dialog closes).
bool finish_save(NewConnDialog& dialog, plugin::ViewCtx& view);

}  // namespace mb_ui::connection_dialog

// MQTT connections moved between machines in the application's transfer file: each saved profile
// (never the bench simulator's) as a compact JSON object without its id, and the reading of such an
// object back. Passwords never travel: the profile holds none, and a "password" key in an imported
// object is dropped before it is read.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <hvx_core/result.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace mqtt_ui::transfer {

// The profile's transfer object: the store's keys without "id", "sim" false, every object's keys in
// ascending byte order, no blanks between tokens.
std::string transfer_object(const store::Profile& profile);

// Reads one transfer object: a Profile with an empty id, or the text that says why it is refused.
// A "tls" object without "verify" reads as verification on.
hvx_core::Result<store::Profile> read_transfer_object(std::string_view text);

// Clears what only the computer the profile comes from may decide: a certificate identity's file
// paths (which local files a connect reads and sends to the broker). The identity stays a
// certificate one, so the connection's dialog asks for the files.
void clear_local_files(store::Profile& profile);

// What the import preview tells the user about an accepted profile: that Connect asks for the
// password of a user-name identity, that a certificate identity's files must be chosen here, and
// that the broker's certificate would not be checked.
std::optional<std::string> import_note(const store::Profile& profile);

}  // namespace mqtt_ui::transfer

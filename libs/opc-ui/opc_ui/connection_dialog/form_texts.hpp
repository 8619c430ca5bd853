// Small pure text rules the steps of the connection dialog share: the comma list of the locale
// field, whole numbers as the number fields take them, the policy that protects a password, and the
// host-and-port part of an address. (An endpoint row is a plain value: copying it copies it whole.)
#pragma once

#include <opc_ui/connection_dialog/form.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::connection_dialog {

// Cut at every ",", each piece trimmed of white space, empty pieces dropped; inner spaces stay.
std::vector<std::string> split_list(std::string_view text);

// The trimmed text as an unsigned 32-bit decimal number: an optional single "+", then digits only.
// None for an empty text, a sign alone, a "-", any other character, or a value past 4294967295.
std::optional<std::uint32_t> whole_number(std::string_view text);

// The policy that protects a user-name password: the selected endpoint row's first user-name token
// policy's own name, else that row's policy; the form's `policy` as it stands when no row is
// selected, the index is past the rows, or the row has no user-name token policy.
std::string password_policy(const Form& form);

// Whether a user-name login would send its password readable: the policy protecting it is "None"
// and the channel does not encrypt (any mode but SignAndEncrypt). False for other logins.
bool password_in_clear(const Form& form);

// The trimmed address without its exact lower-case "opc.tcp://", up to its first "/".
std::string authority(std::string_view url);

}  // namespace opc_ui::connection_dialog

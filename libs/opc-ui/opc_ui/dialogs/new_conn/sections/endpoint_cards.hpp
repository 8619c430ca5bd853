// What the Endpoint section says of each endpoint a server listed: one choice card per row, whose
// tag and description tell what the row's security policy means (an insecure or deprecated policy
// gets a warning tag, the others the server's security level) and which identities it accepts.
#pragma once

#include <opc_ui/dialogs/form_ui.hpp>
#include <opc_ui/dialogs/new_conn/form.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::dialogs::new_conn::sections {

// A policy as the cards explain it: a warning tag ("insecure", "deprecated") or none, in which case
// the card shows the row's security level; and one sentence on what the policy does.
struct PolicyMeaning {
    std::optional<std::string_view> warning_tag;
    std::string_view description;
};

// By the exact, case-sensitive policy name; a name this table does not know is described as such.
PolicyMeaning policy_meaning(std::string_view policy);

// "Anonymous", "UserName", "Certificate", "IssuedToken"; another kind in decimal.
std::string token_kind_name(std::uint8_t kind);

// "<policy> · <mode>" in monospace, the tag, and the description followed by " Tokens: " and the
// row's token kinds joined with ", ", then ".".
ui::Choice endpoint_card(const EndpointRow& row);
std::vector<ui::Choice> endpoint_cards(std::span<const EndpointRow> rows);

}  // namespace opc_ui::dialogs::new_conn::sections

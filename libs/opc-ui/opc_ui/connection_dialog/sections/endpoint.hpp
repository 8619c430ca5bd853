// What the Endpoint section says of each endpoint a server listed: one choice card per row, whose
// tag and description tell what the row's security policy means (an insecure or deprecated policy
// gets a warning tag, the others the server's security level) and which identities it accepts; and
// the summary line over the cards.
#pragma once

#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/connection_dialog/form.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::connection_dialog::sections {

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
dialogs::ui::Choice endpoint_card(const EndpointRow& row);
std::vector<dialogs::ui::Choice> endpoint_cards(std::span<const EndpointRow> rows);

// The line under the endpoint address once endpoints were fetched: how many endpoints the server
// listed, then the server's two texts.

// "1 endpoint", "0 endpoints", "3 endpoints".
std::string endpoint_count_text(std::size_t count);

// The count (12 point "inter-medium", strong text), 8 points, then "{second} · {first}" (12 point,
// muted), on one row.
void server_summary(tessel_ui::Ui& ui, std::span<const EndpointRow> rows, std::string_view first,
                    std::string_view second);

}  // namespace opc_ui::connection_dialog::sections

/*
 * Turns listed endpoints into choice cards and draws the summary line above them. `endpoint_cards`
 * calls `endpoint_card` for each row, which looks up the policy's meaning and joins the names of
 * the accepted tokens. The lookups have a fallback for unknown values, so a row is never left out.
 * Nothing is kept between calls.
 */
#include <opc_ui/connection_dialog/sections/endpoint_cards.hpp>

#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/theme.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace opc_ui::connection_dialog::sections {
namespace {

// The name is the search key and must match the server's policy name letter for letter: "basic256"
// would not find `Basic256`.
struct KnownPolicy {
    std::string_view name;
    PolicyMeaning meaning;
};

constexpr std::string_view insecure = "insecure";
constexpr std::string_view deprecated = "deprecated";

// Adding a policy means changing the array's size as well as its entries; the names must stay
// unique, since the search stops at the first match.
constexpr std::array<KnownPolicy, 6> known_policies{{
    {"None", {insecure, "No signing, no encryption. Anyone on the network can read and change the traffic."}},
    {"Basic256", {deprecated, "Deprecated since 1.04: SHA-1 signatures."}},
    {"Basic128Rsa15",
     {deprecated, "Deprecated since 1.04: SHA-1 and PKCS#1 v1.5. Only for old devices that offer nothing else."}},
    {"Basic256Sha256", {std::nullopt, "AES-256-CBC, HMAC-SHA256, RSA-OAEP keys. The common baseline."}},
    {"Aes256_Sha256_RsaPss", {std::nullopt, "AES-256-CBC, HMAC-SHA256, RSA-PSS signatures. The strongest RSA policy."}},
    {"Aes128_Sha256_RsaOaep", {std::nullopt, "AES-128-CBC, HMAC-SHA256, RSA-OAEP."}},
}};

constexpr std::array<std::string_view, 4> token_kind_names = {"Anonymous", "UserName", "Certificate", "IssuedToken"};

std::string token_names(std::span<const TokenPolicy> tokens) {
    std::string out;
    for (const TokenPolicy& token : tokens) {
        if (!out.empty()) out += ", ";
        // Goes through `token_kind_name`, so an unknown kind still appears in the list: kinds 1
        // and 9 give "UserName, 9".
        out += token_kind_name(token.kind);
    }
    return out;
}

}  // namespace

PolicyMeaning policy_meaning(std::string_view policy) {
    const auto known = std::ranges::find(known_policies, policy, &KnownPolicy::name);
    if (known != known_policies.end()) return known->meaning;
    return {std::nullopt, "A policy this version of Halvex does not describe."};
}

std::string token_kind_name(std::uint8_t kind) {
    // The bound check guards the array access, as the kind can be any byte value.
    if (kind < token_kind_names.size()) return std::string(token_kind_names[kind]);
    return fmt::format("{}", kind);
}

dialogs::ui::Choice endpoint_card(const EndpointRow& row) {
    // The meaning feeds three parts of the card: the description, the note and the flag that
    // colours the note as a warning. The last two both follow from the tag, so they cannot
    // disagree.
    const PolicyMeaning meaning = policy_meaning(row.policy);
    return {.description = fmt::format("{} Tokens: {}.", meaning.description, token_names(row.tokens)),
            .note = meaning.warning_tag ? std::string(*meaning.warning_tag) : fmt::format("level {}", row.level),
            .note_warning = meaning.warning_tag.has_value(),
            .title = fmt::format("{} · {}", row.policy, mode_display_name(row.mode)),
            .title_monospace = true,
            .enabled = true};
}

std::vector<dialogs::ui::Choice> endpoint_cards(std::span<const EndpointRow> rows) {
    std::vector<dialogs::ui::Choice> cards;
    cards.reserve(rows.size());
    for (const EndpointRow& row : rows) cards.push_back(endpoint_card(row));
    return cards;
}

std::string endpoint_count_text(std::size_t count) {
    // Only exactly one is singular; zero takes the plural.
    return fmt::format("{} {}", count, count == 1 ? "endpoint" : "endpoints");
}

void server_summary(tessel_ui::Ui& ui, std::span<const EndpointRow> rows, std::string_view first,
                    std::string_view second) {
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({8, 0});
        dialogs::ui::line_text(row, endpoint_count_text(rows.size()), tessel_ui::theme::medium(12), c.text);
        dialogs::ui::line_text(row, fmt::format("{} · {}", second, first), tessel_ui::FontId::proportional(12), c.text_muted);
    }, tessel_ui::CrossAlign::Start);
}

}  // namespace opc_ui::connection_dialog::sections

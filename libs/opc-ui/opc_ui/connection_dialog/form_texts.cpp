/*
 * Reads values out of the text typed into the dialog's fields and works out which policy covers a
 * typed password. The text functions narrow a view of the caller's text by trimming and cutting,
 * and copy only what they return. The two password questions rest on one lookup of the selected
 * endpoint row, and password_in_clear builds on password_policy.
 */
#include <opc_ui/connection_dialog/form_texts.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <charconv>

namespace opc_ui::connection_dialog {

namespace {

constexpr std::string_view scheme = "opc.tcp://";

// The pointer leads into the form's own endpoint rows, so it holds only while they are left
// unchanged. Null stands for no endpoints, no selection or an index past the rows.
const EndpointRow* selected_row(const Form& form) {
    if (!form.endpoints || !form.selected_endpoint) return nullptr;
    const auto& rows = form.endpoints->rows;
    return *form.selected_endpoint < rows.size() ? &rows[*form.selected_endpoint] : nullptr;
}

}  // namespace

std::vector<std::string> split_list(std::string_view text) {
    std::vector<std::string> out;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view piece = hvx_core::unicode::trim(text.substr(0, comma));
        if (!piece.empty()) out.emplace_back(piece);
        // The last piece has no comma after it and is added before this return: "a, ,b" gives "a"
        // and "b".
        if (comma == std::string_view::npos) return out;
        text.remove_prefix(comma + 1);
    }
}

std::optional<std::uint32_t> whole_number(std::string_view text) {
    text = hvx_core::unicode::trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    // Only one "+" was removed, so "++5" still holds a sign here and is refused.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still be too large: 4294967296 passes the check above and fails here with
    // an out-of-range error.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string password_policy(const Form& form) {
    const EndpointRow* row = selected_row(form);
    if (!row) return form.policy;
    const auto token = std::find_if(row->tokens.begin(), row->tokens.end(),
                                    [](const TokenPolicy& t) { return t.kind == user_name_token; });
    if (token == row->tokens.end()) return form.policy;
    return token->policy ? *token->policy : row->policy;
}

bool password_in_clear(const Form& form) {
    // Sign protects a message from change but leaves it readable, so it counts as clear just as
    // None does.
    return form.login_kind == LoginKind::UserName && password_policy(form) == "None" &&
           form.mode != SecurityMode::SignAndEncrypt;
}

std::string authority(std::string_view url) {
    url = hvx_core::unicode::trim(url);
    if (url.starts_with(scheme)) url.remove_prefix(scheme.size());
    return std::string(url.substr(0, url.find('/')));
}

}  // namespace opc_ui::connection_dialog

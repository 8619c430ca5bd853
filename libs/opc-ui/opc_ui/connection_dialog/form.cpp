/*
 * Turns a saved profile into the editable texts of the dialog and back, and answers small
 * questions about the form. from_profile keeps the whole profile in `editing`; to_profile starts
 * from that copy and overwrites what the form holds, so the rest survives an edit. Durations lose
 * their remainder when shown, and duration_ms uses the saved value to restore it. Number texts
 * that cannot be read become defaults without an error, so telling the user about them has to
 * happen in validation before the conversion.
 */
#include <opc_ui/connection_dialog/form.hpp>

#include <opc_ui/store/store.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <variant>

namespace opc_ui::connection_dialog {

// The result views the static palette, not the argument, so it stays valid after `color` is gone.
// "#3574f0" gives "#3574F0"; "red" gives "#6E7380".
std::string_view palette_color(std::string_view color) {
    const auto it = std::find_if(palette.begin(), palette.end(),
                                 [&](std::string_view p) { return hvx_core::ascii::iequal(p, color); });
    return it == palette.end() ? palette.back() : *it;
}

// Division drops the remainder: 150000 ms shows as "2" and 59999 ms as "0".
std::string minutes_text(std::uint32_t ms) { return fmt::format("{}", ms / 60'000); }
std::string seconds_text(std::uint32_t ms) { return fmt::format("{}", ms / 1'000); }

Form Form::from_profile(const store::Profile& p, SecretState password, SecretState key_passphrase) {
    const store::Advanced& a = p.advanced;
    Form f;
    f.name = p.name;
    f.site = p.site;
    f.color = std::string(palette_color(p.color));
    f.url = p.url;
    f.keep_typed_host = p.keep_typed_host;
    f.advertised_endpoint_url = p.advertised_endpoint_url;
    f.policy = p.policy;
    f.mode = p.mode;
    // Fills only the fields of the profile's own login kind; those of the other kinds keep the
    // empty text of a fresh form.
    std::visit(hvx_core::overloaded{
                   [&](const store::Anonymous&) { f.login_kind = LoginKind::Anonymous; },
                   [&](const store::UserName& u) {
                       f.login_kind = LoginKind::UserName;
                       f.user = u.user;
                   },
                   [&](const store::Certificate& c) {
                       f.login_kind = LoginKind::Certificate;
                       f.cert_path = c.cert_path;
                       f.key_path = c.key_path;
                   },
               },
               p.login);
    // Only whether a secret is saved goes in; the password and passphrase texts stay empty.
    f.password_state = password;
    f.key_passphrase_state = key_passphrase;
    f.safety = p.safety;
    f.session_timeout_min = minutes_text(a.session_timeout_ms);
    f.request_timeout_s = seconds_text(a.request_timeout_ms);
    f.publishing_ms = fmt::format("{}", a.publishing_ms);
    f.keep_alive_count = fmt::format("{}", a.keep_alive_count);
    f.lifetime_count = fmt::format("{}", a.lifetime_count);
    f.max_message_mb = fmt::format("{}", a.max_message_mb);
    f.reconnect_first_s = seconds_text(a.reconnect_initial_ms);
    f.reconnect_longest_s = seconds_text(a.reconnect_max_ms);
    f.channel_lifetime_min = minutes_text(a.channel_lifetime_ms);
    // split_list undoes this join: it cuts at the comma and trims the space after it.
    f.locales = fmt::format("{}", fmt::join(p.locale_ids, ", "));
    f.editing = p;
    return f;
}

Form Form::new_connection(std::optional<std::string> site) {
    // Going through a default profile fills the number fields with the profile defaults rather
    // than leaving them blank.
    Form f = from_profile(store::Profile{}, SecretState::Absent, SecretState::Absent);
    f.name.clear();
    f.site = site ? std::move(*site) : std::string(store::unsorted_site);
    // from_profile has just stored the default profile here. Left in place, the form would pass
    // for an edit of a saved connection, in editing_id for one.
    f.editing.reset();
    return f;
}

namespace {

constexpr std::string_view scheme = "opc.tcp://";

// The pointer goes into form.endpoints and is valid only while those rows are unchanged. An index
// past the rows counts as no selection.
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
        // Without a comma, `comma` is npos and substr takes the whole rest. "en, ,de" gives "en"
        // and "de", the blank middle piece being dropped.
        const std::string_view piece = hvx_core::unicode::trim(text.substr(0, comma));
        if (!piece.empty()) out.emplace_back(piece);
        if (comma == std::string_view::npos) return out;
        // After a trailing comma the text is empty; the next round finds no comma, adds nothing
        // and returns.
        text.remove_prefix(comma + 1);
    }
}

std::optional<std::uint32_t> whole_number(std::string_view text) {
    text = hvx_core::unicode::trim(text);
    // from_chars accepts no "+", so one is taken off here; a second one fails the digit check
    // below.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: "4294967296" gives a range error and so none, while "007"
    // is 7.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string password_policy(const Form& form) {
    const EndpointRow* row = selected_row(form);
    if (!row) return form.policy;
    const auto token = std::find_if(row->tokens.begin(), row->tokens.end(),
                                    [](const TokenPolicy& t) { return t.kind == user_name_token; });
    if (token == row->tokens.end()) return form.policy;
    // The token's own policy goes before the row's: a "Basic256Sha256" row whose user-name token
    // says "None" yields "None".
    return token->policy ? *token->policy : row->policy;
}

bool password_in_clear(const Form& form) {
    // The mode is the form's own, while the policy may come from the selected row.
    return form.login_kind == LoginKind::UserName && password_policy(form) == "None" &&
           form.mode != store::SecurityMode::SignAndEncrypt;
}

std::string authority(std::string_view url) {
    url = hvx_core::unicode::trim(url);
    if (url.starts_with(scheme)) url.remove_prefix(scheme.size());
    return std::string(url.substr(0, url.find('/')));
}

// The form turned back into a profile, for a save and for a test. What the form does not show comes
// from the profile being edited, or from a new profile's defaults.
namespace {

constexpr std::uint32_t minute_ms = 60'000;
constexpr std::uint32_t second_ms = 1'000;

// Only unreadable text takes the fallback; "0" is a number and stays 0.
std::uint32_t number_or(const std::string& text, std::uint32_t fallback) {
    return whole_number(text).value_or(fallback);
}

// A duration typed in minutes or seconds. The field shows the saved milliseconds divided down, so
// an untouched field (its number still the division of the saved value) keeps the saved value
// exactly: 90000 ms shows as "1" minute and stays 90000 ms, not 60000.
std::uint32_t duration_ms(const std::string& text, std::uint32_t unit, std::uint32_t saved, std::uint32_t fallback) {
    const auto value = whole_number(text);
    if (!value) return fallback;
    // The comparison sees only the number, so typing the same whole number again also keeps the
    // saved remainder.
    if (*value == saved / unit) return saved;
    constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    // The check comes before the multiplication, which would wrap around. In minutes the limit is
    // 71582, giving 4294920000 ms; 71583 gives 4294967295.
    return *value > most / unit ? most : *value * unit;
}

std::string trimmed(const std::string& text) { return std::string(hvx_core::unicode::trim(text)); }

// Takes only the fields of the chosen kind. Text typed for another kind stays in the form but does
// not reach the profile, and neither do the typed secrets.
store::Login login_of(const Form& f) {
    switch (f.login_kind) {
    case LoginKind::UserName: return store::UserName{trimmed(f.user)};
    case LoginKind::Certificate: return store::Certificate{trimmed(f.cert_path), trimmed(f.key_path)};
    case LoginKind::Anonymous: break;
    }
    return store::Anonymous{};
}

// `saved` serves the durations alone, since the other numbers are shown without loss. Unreadable
// text falls back to the defaults, not to the saved value.
store::Advanced advanced_of(const Form& f, const store::Advanced& saved) {
    const store::Advanced defaults;
    // Starts from defaults rather than from `saved`, so a field added to store::Advanced must also
    // be set here, or saving an edit would reset it.
    store::Advanced a;
    a.session_timeout_ms =
        duration_ms(f.session_timeout_min, minute_ms, saved.session_timeout_ms, defaults.session_timeout_ms);
    a.request_timeout_ms =
        duration_ms(f.request_timeout_s, second_ms, saved.request_timeout_ms, defaults.request_timeout_ms);
    a.publishing_ms = number_or(f.publishing_ms, defaults.publishing_ms);
    a.keep_alive_count = number_or(f.keep_alive_count, defaults.keep_alive_count);
    a.lifetime_count = number_or(f.lifetime_count, defaults.lifetime_count);
    a.max_message_mb = number_or(f.max_message_mb, defaults.max_message_mb);
    a.channel_lifetime_ms =
        duration_ms(f.channel_lifetime_min, minute_ms, saved.channel_lifetime_ms, defaults.channel_lifetime_ms);
    a.reconnect_initial_ms =
        duration_ms(f.reconnect_first_s, second_ms, saved.reconnect_initial_ms, defaults.reconnect_initial_ms);
    a.reconnect_max_ms =
        duration_ms(f.reconnect_longest_s, second_ms, saved.reconnect_max_ms, defaults.reconnect_max_ms);
    return a;
}

}  // namespace

store::Profile Form::to_profile(std::string id) const {
    store::Profile p = editing ? *editing : store::Profile{};
    const bool base_misses_password = p.password_missing;
    p.id = std::move(id);
    p.name = trimmed(name);
    p.site = store::site_or_unsorted(trimmed(site));
    // Stored in lower case; palette_color ignores case, so from_profile finds the same palette
    // entry again.
    p.color = hvx_core::ascii::lower(palette_color(color));
    p.url = trimmed(url);
    p.keep_typed_host = keep_typed_host;
    p.advertised_endpoint_url = advertised_endpoint_url;
    p.policy = policy;
    p.mode = mode;
    p.login = login_of(*this);
    p.safety = safety;
    // p.advanced still holds the base profile's values when it is passed in, which duration_ms
    // needs to recognise untouched fields.
    p.advanced = advanced_of(*this, p.advanced);
    p.locale_ids = split_list(locales);
    // The mark lasts only while no password is typed. The text is not trimmed here, so a single
    // space already counts as a password.
    p.password_missing = base_misses_password && password.empty();
    return p;
}

}  // namespace opc_ui::connection_dialog

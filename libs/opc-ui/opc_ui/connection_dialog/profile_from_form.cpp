// The form turned back into a profile, for a save and for a test. What the form does not show comes
// from the profile being edited, or from a new profile's defaults.
#include <opc_ui/connection_dialog/form.hpp>

#include <opc_ui/connection_dialog/form_texts.hpp>
#include <opc_ui/store/store.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>

#include <limits>

namespace opc_ui::connection_dialog {

namespace {

constexpr std::uint32_t minute_ms = 60'000;
constexpr std::uint32_t second_ms = 1'000;

std::uint32_t number_or(const std::string& text, std::uint32_t fallback) {
    return whole_number(text).value_or(fallback);
}

// A duration typed in minutes or seconds. The field shows the saved milliseconds divided down, so
// an untouched field (its number still the division of the saved value) keeps the saved value
// exactly: 90000 ms shows as "1" minute and stays 90000 ms, not 60000.
std::uint32_t duration_ms(const std::string& text, std::uint32_t unit, std::uint32_t saved, std::uint32_t fallback) {
    const auto value = whole_number(text);
    if (!value) return fallback;
    if (*value == saved / unit) return saved;
    constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    return *value > most / unit ? most : *value * unit;
}

std::string trimmed(const std::string& text) { return std::string(hvx_core::unicode::trim(text)); }

Login login_of(const Form& f) {
    switch (f.login_kind) {
    case LoginKind::UserName: return UserName{trimmed(f.user)};
    case LoginKind::Certificate: return Certificate{trimmed(f.cert_path), trimmed(f.key_path)};
    case LoginKind::Anonymous: break;
    }
    return Anonymous{};
}

Advanced advanced_of(const Form& f, const Advanced& saved) {
    const Advanced defaults;
    Advanced a;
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

Profile Form::to_profile(std::string id) const {
    Profile p = editing ? *editing : Profile{};
    const bool base_misses_password = p.password_missing;
    p.id = std::move(id);
    p.name = trimmed(name);
    p.site = store::site_or_unsorted(trimmed(site));
    p.color = hvx_core::ascii::lower(palette_color(color));
    p.url = trimmed(url);
    p.keep_typed_host = keep_typed_host;
    p.advertised_endpoint_url = advertised_endpoint_url;
    p.policy = policy;
    p.mode = mode;
    p.login = login_of(*this);
    p.safety = safety;
    p.advanced = advanced_of(*this, p.advanced);
    p.locale_ids = split_list(locales);
    p.password_missing = base_misses_password && password.empty();
    return p;
}

}  // namespace opc_ui::connection_dialog

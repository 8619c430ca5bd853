#include <opc_ui/connection_dialog/form.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <variant>

namespace opc_ui::connection_dialog {

std::string_view palette_color(std::string_view color) {
    const auto it = std::find_if(palette.begin(), palette.end(),
                                 [&](std::string_view p) { return hvx_core::ascii::iequal(p, color); });
    return it == palette.end() ? palette.back() : *it;
}

std::string minutes_text(std::uint32_t ms) { return fmt::format("{}", ms / 60'000); }
std::string seconds_text(std::uint32_t ms) { return fmt::format("{}", ms / 1'000); }

Form Form::from_profile(const Profile& p, SecretState password, SecretState key_passphrase) {
    const Advanced& a = p.advanced;
    Form f;
    f.name = p.name;
    f.site = p.site;
    f.color = std::string(palette_color(p.color));
    f.url = p.url;
    f.keep_typed_host = p.keep_typed_host;
    f.advertised_endpoint_url = p.advertised_endpoint_url;
    f.policy = p.policy;
    f.mode = p.mode;
    std::visit(hvx_core::overloaded{
                   [&](const Anonymous&) { f.login_kind = LoginKind::Anonymous; },
                   [&](const UserName& u) {
                       f.login_kind = LoginKind::UserName;
                       f.user = u.user;
                   },
                   [&](const Certificate& c) {
                       f.login_kind = LoginKind::Certificate;
                       f.cert_path = c.cert_path;
                       f.key_path = c.key_path;
                   },
               },
               p.login);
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
    f.locales = fmt::format("{}", fmt::join(p.locale_ids, ", "));
    f.editing = p;
    return f;
}

Form Form::new_connection(std::optional<std::string> site) {
    Form f = from_profile(Profile{}, SecretState::Absent, SecretState::Absent);
    f.name.clear();
    f.site = site ? std::move(*site) : std::string(unsorted_site);
    f.editing.reset();
    return f;
}

}  // namespace opc_ui::connection_dialog

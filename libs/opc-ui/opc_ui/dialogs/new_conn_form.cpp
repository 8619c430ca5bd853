/*
 * Fills the connection dialog's form from a saved profile. Numbers become texts in the units the
 * fields show, the stored colour is first matched to the palette, and the login variant is spread
 * over the user and certificate fields. The whole profile is copied into the form last. For
 * secrets only the two states passed in are taken, so the password and passphrase texts start out
 * empty.
 */
#include <opc_ui/dialogs/new_conn_form.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace opc_ui::dialogs::new_conn {

// The result is the palette's own spelling, so "#3574f0" comes back as "#3574F0". It views the
// constant palette and not `color`, so it stays valid after the argument is gone.
std::string_view palette_color(std::string_view color) {
    const auto it = std::find_if(palette.begin(), palette.end(),
                                 [&](std::string_view p) { return hvx_core::ascii::iequal(p, color); });
    return it == palette.end() ? palette.back() : *it;
}

Form Form::from_profile(const Profile& p, SecretState password, SecretState key_passphrase) {
    const Advanced& a = p.advanced;
    Form f;
    f.name = p.name;
    f.site = p.site;
    f.color = std::string(palette_color(p.color));
    f.address = p.url;
    f.keep_typed_host = p.keep_typed_host;
    f.policy = p.policy;
    f.mode = p.mode;
    f.advertised_endpoint = p.advertised_endpoint_url;
    // The variant's index is used directly as the number, so the order of the login alternatives
    // has to match the numbering of login_kind.
    f.login_kind = static_cast<std::uint8_t>(p.login.index());
    std::visit(hvx_core::overloaded{
                   [](const Anonymous&) {},
                   [&](const UserName& u) { f.user = u.user; },
                   [&](const Certificate& c) {
                       f.cert_path = c.cert_path;
                       f.key_path = c.key_path;
                   },
               },
               p.login);
    f.password_state = password;
    f.key_passphrase_state = key_passphrase;
    f.guards = p.safety;
    // Stored milliseconds are divided down to the field's unit: 3'600'000 ms is shown as "60"
    // minutes.
    f.session_timeout_min = fmt::format("{}", a.session_timeout_ms / 60'000);
    f.request_timeout_s = fmt::format("{}", a.request_timeout_ms / 1'000);
    f.publishing_ms = fmt::format("{}", a.publishing_ms);
    f.keep_alive_count = fmt::format("{}", a.keep_alive_count);
    f.lifetime_count = fmt::format("{}", a.lifetime_count);
    f.max_message_mb = fmt::format("{}", a.max_message_mb);
    f.reconnect_initial_s = fmt::format("{}", a.reconnect_initial_ms / 1'000);
    f.reconnect_max_s = fmt::format("{}", a.reconnect_max_ms / 1'000);
    f.channel_lifetime_min = fmt::format("{}", a.channel_lifetime_ms / 60'000);
    f.locale_ids = fmt::format("{}", fmt::join(p.locale_ids, ", "));
    f.editing = p;
    return f;
}

}  // namespace opc_ui::dialogs::new_conn

// The writer of OPC UA profiles: all sixteen keys in declaration order, absent optional texts as
// null, so that a file always shows the whole record and reads back to the same profile.
#include <opc_ui/store/profile.hpp>

#include <hvx_core/overloaded.hpp>

#include <nlohmann/json.hpp>

namespace opc_ui::store {
namespace {

using Json = nlohmann::ordered_json;

Json optional(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

Json login_json(const Login& login) {
    return std::visit(hvx_core::overloaded{
                          [](const Anonymous&) { return Json{{"kind", "Anonymous"}}; },
                          [](const UserName& u) { return Json{{"kind", "UserName"}, {"user", u.user}}; },
                          [](const Certificate& c) {
                              return Json{{"kind", "Certificate"}, {"cert_path", c.cert_path}, {"key_path", c.key_path}};
                          },
                      },
                      login);
}

}  // namespace

std::string_view mode_text(SecurityMode mode) {
    switch (mode) {
        case SecurityMode::None: return "None";
        case SecurityMode::Sign: return "Sign";
        case SecurityMode::SignAndEncrypt: break;
    }
    return "SignAndEncrypt";  // any other byte as well
}

std::string login_summary(const Login& login) {
    return std::visit(hvx_core::overloaded{
                          [](const Anonymous&) { return std::string("Anonymous"); },
                          [](const UserName& u) { return "User " + u.user; },
                          [](const Certificate& c) { return "X.509 " + c.cert_path; },
                      },
                      login);
}

Json profile_json(const Profile& p) {
    const Safety& s = p.safety;
    const Advanced& a = p.advanced;
    Json out = Json::object();
    out["id"] = p.id;
    out["name"] = p.name;
    out["site"] = p.site;
    out["color"] = p.color;
    out["url"] = p.url;
    out["keep_typed_host"] = p.keep_typed_host;
    out["advertised_endpoint_url"] = optional(p.advertised_endpoint_url);
    out["policy"] = p.policy;
    out["mode"] = std::string(mode_text(p.mode));
    out["login"] = login_json(p.login);
    out["safety"] = Json{{"live_plant", s.live_plant}, {"read_only", s.read_only},
                         {"confirm_writes", s.confirm_writes}, {"read_back", s.read_back}};
    out["advanced"] = Json{{"session_timeout_ms", a.session_timeout_ms},
                           {"request_timeout_ms", a.request_timeout_ms},
                           {"publishing_ms", a.publishing_ms},
                           {"keep_alive_count", a.keep_alive_count},
                           {"lifetime_count", a.lifetime_count},
                           {"max_message_mb", a.max_message_mb},
                           {"channel_lifetime_ms", a.channel_lifetime_ms},
                           {"reconnect_initial_ms", a.reconnect_initial_ms},
                           {"reconnect_max_ms", a.reconnect_max_ms}};
    out["locale_ids"] = p.locale_ids;
    out["password_missing"] = p.password_missing;
    out["last_trusted_thumbprint"] = optional(p.last_trusted_thumbprint);
    out["last_trusted_on"] = optional(p.last_trusted_on);
    return out;
}

Json profiles_json(const std::vector<Profile>& profiles) {
    Json list = Json::array();
    for (const Profile& p : profiles) list.push_back(profile_json(p));
    return list;
}

std::string json_text(const Json& value) {
    // Bytes that are not UTF-8 become U+FFFD so that the file stays readable by the strict reader.
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace opc_ui::store

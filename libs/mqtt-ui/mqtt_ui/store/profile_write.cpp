// The writer of MQTT profiles: every key in record order, absent optional values as null, so that a
// file always shows the whole record and reads back to the same profile.
#include <mqtt_ui/store/profile.hpp>

#include <hvx_core/overloaded.hpp>

#include <nlohmann/json.hpp>

namespace mqtt_ui::store {
namespace {

using Json = nlohmann::ordered_json;

// Gives an absent value as an explicit null instead of leaving its key out. Only absence becomes
// null: an optional that holds 0 or an empty string is written as that value. Both branches are
// spelled as Json because the two sides of ?: need a common type.
template <class T>
Json optional(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The visitor needs a lambda for each alternative of Identity; adding an alternative without one
// here does not compile. The "kind" string tells which of the other keys to expect.
Json identity_json(const Identity& identity) {
    return std::visit(hvx_core::overloaded{
                          [](const Anonymous&) { return Json{{"kind", "anonymous"}}; },
                          [](const Username& u) { return Json{{"kind", "username"}, {"user", u.user}}; },
                          [](const Certificate& c) {
                              return Json{{"kind", "certificate"}, {"cert", c.cert}, {"key", c.key}};
                          },
                      },
                      identity);
}

// Absent TLS settings become a single null, not an object whose members are null. The returned
// nullptr converts to JSON null.
Json tls_json(const std::optional<Tls>& tls) {
    if (!tls) return nullptr;
    return Json{{"verify", tls->verify}, {"ca", tls->ca}, {"sni", tls->sni}, {"min", tls->min}};
}

// Two levels of absence: no will at all gives null, while a will without a delay or expiry keeps
// its object and has null only under those keys.
Json will_json(const std::optional<Will>& will) {
    if (!will) return nullptr;
    return Json{{"topic", will->topic}, {"payload", will->payload}, {"qos", will->qos},
                {"retain", will->retain}, {"delay_s", optional(will->delay_s)}, {"expiry_s", optional(will->expiry_s)}};
}

}  // namespace

// The ordered JSON type keeps keys in the order of insertion, so the order of the assignments
// below is the order in the file.
Json profile_json(const Profile& p) {
    // Explicitly an array: a default-constructed value would be null, and a profile without
    // subscriptions would then be written as null instead of [].
    Json subs = Json::array();
    for (const Sub& s : p.subs)
        subs.push_back(Json{{"id", s.id}, {"filter", s.filter}, {"qos", s.qos}, {"nl", s.nl},
                            {"rap", s.rap}, {"rh", s.rh}, {"note", s.note}});
    Json out = Json::object();
    out["id"] = p.id;
    out["name"] = p.name;
    out["initials"] = p.initials;
    out["color"] = p.color;
    out["site"] = p.site;
    out["safety"] = std::string(safety_text(p.safety));
    out["url"] = p.url;
    out["version"] = p.version;
    out["client_id"] = p.client_id;
    out["clean"] = p.clean;
    out["session_expiry_s"] = optional(p.session_expiry_s);
    out["keep_alive_s"] = p.keep_alive_s;
    out["receive_maximum"] = optional(p.receive_maximum);
    out["maximum_packet_size"] = optional(p.maximum_packet_size);
    out["topic_alias_maximum"] = optional(p.topic_alias_maximum);
    out["request_problem_info"] = p.request_problem_info;
    out["send_topic_aliases"] = p.send_topic_aliases;
    out["identity"] = identity_json(p.identity);
    out["tls"] = tls_json(p.tls);
    out["will"] = will_json(p.will);
    out["sparkplug"] = Json{{"on", p.sparkplug.on}, {"primary_host", optional(p.sparkplug.primary_host)}};
    out["subs"] = std::move(subs);
    out["sim"] = p.sim;
    return out;
}

// The switch has no default label, so a compiler can warn when an enumerator is added. Bench, and
// a value outside the enumeration, leave the switch and give "bench".
std::string_view safety_text(Safety safety) {
    switch (safety) {
        case Safety::Live: return "live";
        case Safety::ReadOnly: return "read-only";
        case Safety::Bench: break;
    }
    return "bench";
}

// Indents by two spaces and leaves non-ASCII characters unescaped. An empty list still gives a
// complete file with an empty "connections" array.
std::string store_text(const std::vector<Profile>& profiles) {
    Json list = Json::array();
    for (const Profile& p : profiles) list.push_back(profile_json(p));
    Json file = Json::object();
    file["version"] = 1;
    file["connections"] = std::move(list);
    // Bytes that are not UTF-8 become U+FFFD so that the file stays readable by the strict reader.
    return file.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace mqtt_ui::store

// The reader of OPC UA profiles. Nothing is required: a missing key keeps its default, an unknown
// key is skipped with its value, and the array form gives the values in declaration order. The
// first error ends the read, so there is never a half-read profile.
#include <opc_ui/store/profile_reader.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace opc_ui::store {
namespace {

using hvx_core::json::Keys;
using hvx_core::json::Member;
using hvx_core::json::Node;
using Kind = Node::Kind;

const Keys profile_keys = {"id",    "name",   "site",   "color",  "url",        "keep_typed_host",
                               "advertised_endpoint_url", "policy", "mode", "login", "safety", "advanced",
                               "locale_ids", "password_missing", "last_trusted_thumbprint", "last_trusted_on"};
const Keys safety_keys = {"live_plant", "read_only", "confirm_writes", "read_back"};
const Keys advanced_keys = {"session_timeout_ms", "request_timeout_ms",  "publishing_ms",
                                "keep_alive_count",   "lifetime_count",      "max_message_mb",
                                "channel_lifetime_ms", "reconnect_initial_ms", "reconnect_max_ms"};
const Keys mode_names = {"None", "Sign", "SignAndEncrypt"};
const Keys login_names = {"Anonymous", "UserName", "Certificate"};

// A tree as the export reader sees it: of a key given twice in one object only the last value is
// there, as in any reader that takes the whole document in first.
void keep_last_of_repeats(Node& n) {
    for (Node& item : n.items) keep_last_of_repeats(item);
    std::vector<Member> kept;
    for (auto it = n.members.rbegin(); it != n.members.rend(); ++it)
        if (std::none_of(kept.begin(), kept.end(), [&](const Member& m) { return m.key == it->key; }))
            kept.push_back(std::move(*it));
    std::reverse(kept.begin(), kept.end());
    n.members = std::move(kept);
    for (Member& m : n.members) keep_last_of_repeats(m.value);
}

}  // namespace

bool ProfileReader::record(const Node& n, std::string_view what, Keys keys, const Field& field) {
    if (n.kind == Kind::Array) {
        if (n.items.size() > keys.size())
            return refuse(fmt::format("invalid length {}, expected {} with {} elements", n.items.size(), what,
                                      keys.size()),
                          n.position);
        for (std::size_t i = 0; i < n.items.size(); ++i)
            if (!field(keys.begin()[i], n.items[i])) return false;
        return true;
    }
    return object(n, what, keys, {}, field);
}

bool ProfileReader::profile(const Node& n, Profile& p) {
    return record(n, "struct Profile", profile_keys, [&](std::string_view k, const Node& v) {
        if (k == "id") return string(v, p.id);
        if (k == "name") return string(v, p.name);
        if (k == "site") return string(v, p.site);
        if (k == "color") return string(v, p.color);
        if (k == "url") return string(v, p.url);
        if (k == "keep_typed_host") return flag(v, p.keep_typed_host);
        if (k == "advertised_endpoint_url") return optional_text(v, p.advertised_endpoint_url);
        if (k == "policy") return string(v, p.policy);
        if (k == "mode") return mode(v, p.mode);
        if (k == "login") return login(v, p.login);
        if (k == "safety") return safety(v, p.safety);
        if (k == "advanced") return advanced(v, p.advanced);
        if (k == "locale_ids") return texts(v, p.locale_ids);
        if (k == "password_missing") return flag(v, p.password_missing);
        if (k == "last_trusted_thumbprint") return optional_text(v, p.last_trusted_thumbprint);
        return optional_text(v, p.last_trusted_on);
    });
}

bool ProfileReader::texts(const Node& n, std::vector<std::string>& out) {
    return list(n, "a sequence", out, [&](const Node& item, std::string& s) { return string(item, s); });
}

bool ProfileReader::flag(const Node& n, bool& out) {
    if (n.kind != Kind::Bool) return invalid_type(n, "a boolean");
    out = n.boolean;
    return true;
}

bool ProfileReader::optional_text(const Node& n, std::optional<std::string>& out) {
    if (n.kind == Kind::Null) return out.reset(), true;
    return string(n, out.emplace());
}

bool ProfileReader::u32(const Node& n, std::uint32_t& out) {
    return unsigned_int(n, std::numeric_limits<std::uint32_t>::max(), "u32", out);
}

bool ProfileReader::mode(const Node& n, SecurityMode& out) {
    Node key;  // the variant named by an object's one key
    const Node* name = &n;
    if (n.kind == Kind::Object) {
        if (n.members.size() != 1) return invalid_value(n, "map with a single key");
        const Member& only = n.members.front();
        key.kind = Kind::String;
        key.text = only.key;
        key.position = only.key_position;
        if (!variant_name(key, mode_names)) return false;
        if (only.value.kind != Kind::Null) return invalid_type(only.value, "unit");
        name = &key;
    } else if (n.kind != Kind::String) {
        return invalid_type(n, "string or map");
    }
    if (!variant_name(*name, mode_names)) return false;
    out = name->text == "None" ? SecurityMode::None : name->text == "Sign" ? SecurityMode::Sign
                                                                            : SecurityMode::SignAndEncrypt;
    return true;
}

bool ProfileReader::login(const Node& n, Login& out) {
    const Node* kind = nullptr;
    std::span<const Node> fields;
    if (n.kind == Kind::Object) {
        for (const Member& m : n.members) {
            if (m.key != "kind") continue;
            if (kind) return duplicate(m);
            kind = &m.value;
        }
        if (!kind) return missing(n, "kind");
    } else if (n.kind == Kind::Array) {
        if (n.items.empty()) return refuse("invalid length 0, expected internally tagged enum Login", n.position);
        kind = &n.items.front();
        fields = std::span(n.items).subspan(1);
    } else {
        return invalid_type(n, "internally tagged enum Login");
    }
    if (kind->kind != Kind::String) return invalid_type(*kind, "variant identifier");
    if (!variant_name(*kind, login_names)) return false;
    // The variant's own fields: the object minus "kind", or the array's values after it.
    Node rest;
    if (n.kind == Kind::Array) {
        rest.kind = Kind::Array;
        rest.position = n.position;
        rest.items.assign(fields.begin(), fields.end());
    } else {
        rest = n;
    }
    if (kind->text == "Anonymous") return out = Anonymous{}, true;
    if (kind->text == "UserName") {
        UserName u;
        const bool ok = record(rest, "struct UserName", {"user"},
                               [&](std::string_view, const Node& v) { return string(v, u.user); });
        out = std::move(u);
        return ok;
    }
    Certificate c;
    const bool ok = record(rest, "struct Certificate", {"cert_path", "key_path"}, [&](std::string_view k, const Node& v) {
        return string(v, k == "cert_path" ? c.cert_path : c.key_path);
    });
    out = std::move(c);
    return ok;
}

bool ProfileReader::safety(const Node& n, Safety& s) {
    return record(n, "struct Safety", safety_keys, [&](std::string_view k, const Node& v) {
        return flag(v, k == "live_plant" ? s.live_plant : k == "read_only" ? s.read_only
                                                  : k == "confirm_writes" ? s.confirm_writes
                                                                          : s.read_back);
    });
}

bool ProfileReader::advanced(const Node& n, Advanced& a) {
    return record(n, "struct Advanced", advanced_keys, [&](std::string_view k, const Node& v) {
        std::uint32_t* fields[] = {&a.session_timeout_ms, &a.request_timeout_ms,  &a.publishing_ms,
                                   &a.keep_alive_count,   &a.lifetime_count,      &a.max_message_mb,
                                   &a.channel_lifetime_ms, &a.reconnect_initial_ms, &a.reconnect_max_ms};
        const auto at = std::find(advanced_keys.begin(), advanced_keys.end(), k) - advanced_keys.begin();
        return u32(v, *fields[at]);
    });
}

std::string ProfileReader::take_error(ReadMode mode) {
    std::string text = std::move(error);
    if (mode == ReadMode::Tree) {
        const auto tail = text.rfind(" at line ");
        if (tail != std::string::npos) text.resize(tail);
    }
    return text;
}

hvx_core::Result<Profile> read_profile(const Node& node, ReadMode mode) {
    Node copy;
    const Node* from = &node;
    if (mode == ReadMode::Tree) {
        copy = node;
        keep_last_values(copy);
        from = &copy;
    }
    ProfileReader r;
    Profile p;
    if (!r.profile(*from, p)) return hvx_core::fail(r.take_error(mode));
    return p;
}

void keep_last_values(Node& node) { keep_last_of_repeats(node); }

}  // namespace opc_ui::store

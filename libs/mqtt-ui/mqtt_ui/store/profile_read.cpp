// The lenient, exact reader of MQTT profiles: keys of a record may come in any order, unknown keys
// are skipped with their values, a known key given twice or a required key left out fails, null is
// accepted only where a value is optional, and numbers must fit their width. The first error ends
// the read, so there is never a half-read profile.
#include <mqtt_ui/store/profile.hpp>

#include <hvx_core/json_record.hpp>

#include <fmt/format.h>

#include <limits>

namespace mqtt_ui::store {
namespace {

using hvx_core::json::Keys;
using hvx_core::json::Member;
using hvx_core::json::Node;
using Kind = Node::Kind;

// Reads records through the helpers of RecordReader. Each method returns false on failure and the
// reason is left in the inherited error, which the free functions below move into their result. An
// output may be partly filled after a false, so callers must drop it.
class Reader : public hvx_core::json::RecordReader {
public:

    // The first list names the known keys, the second those that must be present. A key left out
    // keeps the default of its Profile member, so a profile without "keep_alive_s" gets 60.
    bool profile(const Node& n, Profile& p) {
        static const Keys keys = {"id", "name", "initials", "color", "site", "safety", "url", "version",
                                  "client_id", "clean", "session_expiry_s", "keep_alive_s", "receive_maximum",
                                  "maximum_packet_size", "topic_alias_maximum", "request_problem_info",
                                  "send_topic_aliases", "identity", "tls", "will", "sparkplug", "subs", "sim"};
        return object(n, "struct Profile", keys, {"id", "name", "color", "site", "url"},
                      [&](std::string_view k, const Node& v) {
                          if (k == "id") return string(v, p.id);
                          if (k == "name") return string(v, p.name);
                          if (k == "initials") return string(v, p.initials);
                          if (k == "color") return string(v, p.color);
                          if (k == "site") return string(v, p.site);
                          if (k == "safety") return safety(v, p.safety);
                          if (k == "url") return string(v, p.url);
                          if (k == "version") return number(v, p.version);
                          if (k == "client_id") return string(v, p.client_id);
                          if (k == "clean") return flag(v, p.clean);
                          if (k == "session_expiry_s") return optional_number(v, p.session_expiry_s);
                          if (k == "keep_alive_s") return number(v, p.keep_alive_s);
                          if (k == "receive_maximum") return optional_number(v, p.receive_maximum);
                          if (k == "maximum_packet_size") return optional_number(v, p.maximum_packet_size);
                          if (k == "topic_alias_maximum") return optional_number(v, p.topic_alias_maximum);
                          if (k == "request_problem_info") return flag(v, p.request_problem_info);
                          if (k == "send_topic_aliases") return flag(v, p.send_topic_aliases);
                          if (k == "identity") return identity(v, p.identity);
                          if (k == "tls") return optional_record(v, p.tls, &Reader::tls);
                          if (k == "will") return optional_record(v, p.will, &Reader::will);
                          if (k == "sparkplug") return sparkplug(v, p.sparkplug);
                          if (k == "subs")
                              return list(v, "a sequence", p.subs, [&](const Node& i, Sub& s) { return sub(i, s); });
                          // Only "sim" is left at this point. A key added to the list above needs
                          // its own branch, or its value would be read as this flag; the same
                          // holds for the last return of the other records.
                          return flag(v, p.sim);
                      });
    }

    bool profiles(const Node& n, std::vector<Profile>& out) {
        return list(n, "a sequence", out, [&](const Node& item, Profile& p) { return profile(item, p); });
    }

    bool document(const Node& n, std::vector<Profile>& out) {
        std::uint32_t version = 0;  // read for its checks, then ignored
        // Both keys are required. Any version that fits 32 bits is accepted and none changes how
        // the connections are read.
        return object(n, "struct File", {"version", "connections"}, {"version", "connections"},
                      [&](std::string_view k, const Node& v) {
                          if (k == "version") return number(v, version);
                          return profiles(v, out);
                      });
    }

private:
    bool safety(const Node& v, Safety& out) {
        if (!variant_name(v, {"bench", "live", "read-only"})) return false;
        // The name was checked just above, so the last case can only be "read-only".
        out = v.text == "bench" ? Safety::Bench : v.text == "live" ? Safety::Live : Safety::ReadOnly;
        return true;
    }

    bool identity(const Node& n, Identity& out) {
        // The kind is looked up first because it decides which other keys are required, and it may
        // stand anywhere in the object.
        const Member* selector =
            tag(n, "internally tagged enum Identity", "kind", {"anonymous", "username", "certificate"});
        if (!selector) return false;
        const std::string& kind = selector->value.text;
        // Nothing else in the object is read for this kind.
        if (kind == "anonymous") return out = Anonymous{}, true;
        if (kind == "username") {
            Username u;
            // The object is walked a second time. "kind" is not in this list and is therefore
            // passed over like any unknown key.
            const bool ok = object(n, "struct Username", {"user"}, {"user"},
                                   [&](std::string_view, const Node& v) { return string(v, u.user); });
            // Stored even when the read failed; the false returned next makes the caller discard
            // the whole profile.
            out = std::move(u);
            return ok;
        }
        // The tag lookup admits three kinds, so what remains is "certificate".
        Certificate c;
        const bool ok = object(n, "struct Certificate", {"cert", "key"}, {"cert", "key"},
                               [&](std::string_view k, const Node& v) { return string(v, k == "cert" ? c.cert : c.key); });
        out = std::move(c);
        return ok;
    }

    bool tls(const Node& n, Tls& t) {
        // Only "verify" is required: {"verify": true} alone leaves ca and sni empty and min at
        // "1.2".
        return object(n, "struct Tls", {"verify", "ca", "sni", "min"}, {"verify"}, [&](std::string_view k, const Node& v) {
            if (k == "verify") return flag(v, t.verify);
            return string(v, k == "ca" ? t.ca : k == "sni" ? t.sni : t.min);
        });
    }

    bool will(const Node& n, Will& w) {
        return object(n, "struct Will", {"topic", "payload", "qos", "retain", "delay_s", "expiry_s"},
                      {"topic", "payload", "qos", "retain"}, [&](std::string_view k, const Node& v) {
                          if (k == "topic") return string(v, w.topic);
                          if (k == "payload") return string(v, w.payload);
                          if (k == "qos") return number(v, w.qos);
                          if (k == "retain") return flag(v, w.retain);
                          // Both seconds values may be null or left out, and either way end up
                          // absent.
                          return optional_number(v, k == "delay_s" ? w.delay_s : w.expiry_s);
                      });
    }

    bool sparkplug(const Node& n, Sparkplug& s) {
        return object(n, "struct Sparkplug", {"on", "primary_host"}, {"on"}, [&](std::string_view k, const Node& v) {
            if (k == "on") return flag(v, s.on);
            // Null and a missing key mean the same, an absent host. Any string makes the host
            // present, since emplace creates the value before the text is read into it.
            if (v.kind == Kind::Null) return s.primary_host.reset(), true;
            return string(v, s.primary_host.emplace());
        });
    }

    bool sub(const Node& n, Sub& s) {
        // The three required keys identify a subscription; the others fall back to false, 0 and an
        // empty note.
        return object(n, "struct Sub", {"id", "filter", "qos", "nl", "rap", "rh", "note"}, {"id", "filter", "qos"},
                      [&](std::string_view k, const Node& v) {
                          if (k == "id") return number(v, s.id);
                          if (k == "filter") return string(v, s.filter);
                          if (k == "qos") return number(v, s.qos);
                          if (k == "nl") return flag(v, s.nl);
                          if (k == "rap") return flag(v, s.rap);
                          if (k == "rh") return number(v, s.rh);
                          return string(v, s.note);
                      });
    }

    // Takes the reading method as a member pointer, so that one template serves both tls and will.
    template <class T>
    bool optional_record(const Node& n, std::optional<T>& out, bool (Reader::*read)(const Node&, T&)) {
        if (n.kind == Kind::Null) return out.reset(), true;
        // emplace starts from a fresh T, so keys the record leaves out take that type's defaults.
        return (this->*read)(n, out.emplace());
    }

    // The limit and the type name both follow from T: a std::uint16_t gives 65535 and "u16", so a
    // keep-alive of 70000 is refused instead of being cut to fit. T must be unsigned, as the name
    // is built with a "u".
    template <class T>
    bool number(const Node& n, T& out) {
        return unsigned_int(n, std::numeric_limits<T>::max(), fmt::format("u{}", sizeof(T) * 8), out);
    }

    template <class T>
    bool optional_number(const Node& n, std::optional<T>& out) {
        // Null means absent, which differs from 0: a session_expiry_s of 0 is stored as a present
        // value.
        if (n.kind == Kind::Null) return out.reset(), true;
        return number(n, out.emplace());
    }

    bool flag(const Node& n, bool& out) {
        // No conversion takes place: 1 and "true" are refused.
        if (n.kind != Kind::Bool) return invalid_type(n, "a boolean");
        out = n.boolean;
        return true;
    }
};

}  // namespace

// Starts from a default Profile and hands it out only after the whole record was read.
hvx_core::Result<Profile> read_profile(const Node& node) {
    Reader r;
    Profile p;
    if (!r.profile(node, p)) return hvx_core::fail(std::move(r.error));
    return p;
}

hvx_core::Result<std::vector<Profile>> read_store_text(std::string_view text) {
    auto tree = hvx_core::json::parse_tree(text);
    // Errors come from two places: text that is not valid JSON fails here, a wrong shape or value
    // fails in the reader below.
    if (!tree) return hvx_core::fail(std::move(tree.error()));
    Reader r;
    std::vector<Profile> list;
    // One bad profile fails the whole document; the profiles read before it are not returned.
    if (!r.document(*tree, list)) return hvx_core::fail(std::move(r.error));
    return list;
}

}  // namespace mqtt_ui::store

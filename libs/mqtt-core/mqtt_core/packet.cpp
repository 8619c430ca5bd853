// Packet names and the debugging text form of the packet model.
#include <mqtt_core/packet.hpp>

#include <hvx_core/debug_quoted.hpp>

#include <fmt/format.h>

#include <array>

namespace mqtt_core {
namespace {

// Ordered by packet type number, starting at 1, so CONNECT sits at index 0.
constexpr std::array<std::string_view, 15> type_names{
    "CONNECT", "CONNACK", "PUBLISH", "PUBACK", "PUBREC", "PUBREL", "PUBCOMP", "SUBSCRIBE",
    "SUBACK", "UNSUBSCRIBE", "UNSUBACK", "PINGREQ", "PINGRESP", "DISCONNECT", "AUTH"};

// Must keep the order of the alternatives in `Packet`, as debug_text indexes it with the variant's
// index. The fixed size does not catch an omission: a missing entry compiles and leaves an empty
// name at the end.
constexpr std::array<std::string_view, 15> variant_names{
    "Connect", "ConnAck", "Publish", "PubAck", "PubRec", "PubRel", "PubComp", "Subscribe",
    "SubAck", "Unsubscribe", "UnsubAck", "PingReq", "PingResp", "Disconnect", "Auth"};

std::string text(bool b) { return b ? "true" : "false"; }
// Goes through to_string so that a byte shows as its number, 65 and not "A".
std::string text(std::uint8_t v) { return std::to_string(v); }
std::string text(std::uint16_t v) { return std::to_string(v); }
std::string text(std::uint32_t v) { return std::to_string(v); }
std::string text(const std::string& s) { return hvx_core::debug_quoted(s); }
std::string text(QoS q) { return std::string(debug_text(q)); }
std::string text(Version v) { return std::string(debug_text(v)); }
std::string text(const Properties& p) { return debug_text(p); }
// Declared ahead of the templates because a call inside a template finds these overloads only if
// they are visible where the template is defined: lookup by argument type searches mqtt_core but
// not its unnamed namespace. The list form needs the SubscribeFilter overload this way.
std::string text(const SubOptions& o);
std::string text(const SubscribeFilter& f);
std::string text(const Will& w);
template <class T>
std::string text(const std::optional<T>& v);

template <class T>
std::string text(const std::vector<T>& list) {
    // The separator goes in front of every element but the first, so an empty list gives "[]".
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ", ";
        out += text(list[i]);
    }
    return out + "]";
}

std::string text(const SubOptions& o) {
    // Doubled braces are fmt's escape for a single literal brace.
    return fmt::format("SubOptions {{ qos: {}, no_local: {}, retain_as_published: {}, retain_handling: {} }}",
                       text(o.qos), text(o.no_local), text(o.retain_as_published), text(o.retain_handling));
}

std::string text(const SubscribeFilter& f) {
    return fmt::format("SubscribeFilter {{ filter: {}, opts: {} }}", text(f.filter), text(f.opts));
}

std::string text(const Will& w) {
    return fmt::format("Will {{ topic: {}, payload: {}, qos: {}, retain: {}, props: {} }}", text(w.topic),
                       text(w.payload), text(w.qos), text(w.retain), text(w.props));
}

template <class T>
std::string text(const std::optional<T>& v) {
    // Keeps an absent value apart from a present but empty one, which matters for the user name,
    // where the two are encoded differently.
    return v ? "Some(" + text(*v) + ")" : std::string("None");
}

std::string body(const Connect& c) {
    // The password's bytes stay out of every log line: only its length shows.
    std::string password = c.password ? fmt::format("Some(<{} bytes hidden>)", c.password->size()) : "None";
    return fmt::format(
        "Connect {{ version: {}, client_id: {}, clean_start: {}, keep_alive: {}, props: {}, will: {}, "
        "username: {}, password: {} }}",
        text(c.version), text(c.client_id), text(c.clean_start), text(c.keep_alive), text(c.props), text(c.will),
        text(c.username), password);
}
std::string body(const ConnAck& c) {
    return fmt::format("ConnAck {{ session_present: {}, code: {}, props: {} }}", text(c.session_present),
                       text(c.code), text(c.props));
}
// Shows the model, not the wire: `pid` appears even for QoS 0, where it is not sent. The payload
// is listed byte by byte, so the text grows to several times its size.
std::string body(const Publish& p) {
    return fmt::format("Publish {{ dup: {}, qos: {}, retain: {}, topic: {}, pid: {}, props: {}, payload: {} }}",
                       text(p.dup), text(p.qos), text(p.retain), text(p.topic), text(p.pid), text(p.props),
                       text(p.payload));
}
// Shared by the four acknowledgements; debug_text puts the packet's own name around it, as in
// PubAck(Ack { pid: 7, reason: 0, props: Properties([]) }).
std::string body(const Ack& a) {
    return fmt::format("Ack {{ pid: {}, reason: {}, props: {} }}", text(a.pid), text(a.reason), text(a.props));
}
std::string body(const Subscribe& s) {
    return fmt::format("Subscribe {{ pid: {}, props: {}, filters: {} }}", text(s.pid), text(s.props),
                       text(s.filters));
}
std::string body(const SubAck& s) {
    return fmt::format("SubAck {{ pid: {}, props: {}, codes: {} }}", text(s.pid), text(s.props), text(s.codes));
}
std::string body(const Unsubscribe& s) {
    return fmt::format("Unsubscribe {{ pid: {}, props: {}, filters: {} }}", text(s.pid), text(s.props),
                       text(s.filters));
}
std::string body(const UnsubAck& s) {
    return fmt::format("UnsubAck {{ pid: {}, props: {}, codes: {} }}", text(s.pid), text(s.props), text(s.codes));
}
// Also used for AUTH, which therefore reads Auth(Disconnect { ... }).
std::string body(const Disconnect& d) {
    return fmt::format("Disconnect {{ reason: {}, props: {} }}", text(d.reason), text(d.props));
}

}  // namespace

std::string_view packet_type_name(std::uint8_t type) {
    // The range test comes first because type 0 would otherwise index before the start of the
    // array.
    return type >= 1 && type <= 15 ? type_names[type - 1] : std::string_view{};
}

// Copies the bytes into a list of their own so that the vector form of text() can print them.
std::string debug_text(std::span<const std::uint8_t> bytes) { return text(Bytes(bytes.begin(), bytes.end())); }
std::string debug_text(const SubOptions& o) { return text(o); }

std::string_view debug_text(Version v) { return v == Version::V5 ? "V5" : "V311"; }

std::string_view debug_text(QoS q) {
    switch (q) {
        case QoS::AtMostOnce: return "AtMostOnce";
        case QoS::AtLeastOnce: return "AtLeastOnce";
        case QoS::ExactlyOnce: return "ExactlyOnce";
    }
    // Reached for a value outside the enum, such as a 3 cast to QoS.
    return "?";
}

std::string debug_text(const Property& p) {
    std::string value = std::visit(
        [](const auto& v) -> std::string {
            using V = typename std::remove_cvref_t<decltype(v)>::value_type;
            // A name and value pair is the one kind that prints two quoted texts with a comma
            // between them; the other kinds go to the text() overload for their value type.
            if constexpr (std::is_same_v<V, StringPair>) return hvx_core::debug_quoted(v.value.name) + ", " + hvx_core::debug_quoted(v.value.value);
            else return text(v.value);
        },
        p.value);
    return fmt::format("{}({})", p.info().variant, value);
}

std::string debug_text(const Properties& p) {
    std::string out = "Properties([";
    for (std::size_t i = 0; i < p.items.size(); ++i) {
        if (i) out += ", ";
        out += debug_text(p.items[i]);
    }
    return out + "])";
}

std::string debug_text(const Packet& p) {
    // Taken from the variant's index rather than the body type, since the acknowledgements share
    // one body text and could not be told apart by it.
    const std::string_view name = variant_names[p.index()];
    return std::visit(
        [name](const auto& b) -> std::string {
            using B = std::remove_cvref_t<decltype(b)>;
            // The pings have no fields, so the name stands alone without parentheses.
            if constexpr (std::is_same_v<B, PingReq> || std::is_same_v<B, PingResp>) {
                return std::string(name);
            } else if constexpr (std::is_base_of_v<Ack, B>) {
                return fmt::format("{}({})", name, body(static_cast<const Ack&>(b)));
            } else if constexpr (std::is_base_of_v<Disconnect, B>) {
                return fmt::format("{}({})", name, body(static_cast<const Disconnect&>(b)));
            } else {
                return fmt::format("{}({})", name, body(b));
            }
        },
        p);
}

}  // namespace mqtt_core

/*
 * Turns a decoded packet into one line of text by visiting the packet variant with one lambda per
 * packet type. The type number and the v5 flag are worked out once before the visit, because the
 * reason code lookups need both to pick the right wording. Acknowledgements, lists and the two
 * packets that end in a quoted Reason String go through shared helpers, so lines of one kind are
 * laid out alike. No state is kept between calls.
 */
#include <mqtt_core/packet_summary.hpp>

#include <mqtt_core/reason_codes.hpp>
#include <mqtt_core/sparkplug/explain.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

namespace mqtt_core {
namespace {

constexpr std::size_t payload_line_chars = 70;

// The separator depends on whether any text has been written yet, so two items give "a, b" and an
// empty list gives an empty string.
template <class Items, class Text>
std::string joined(const Items& items, Text text) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ", ";
        out += text(item);
    }
    return out;
}

std::string ack_line(std::string_view word, const Ack& ack, std::uint8_t type, bool v5) {
    std::string out = fmt::format("{} {}", word, ack.pid);
    // Reason 0 is plain success and is left out, so the line stays at "ack 7"; any other code adds
    // its label.
    if (ack.reason != 0) out += fmt::format(" · {}", reason_code_label(ack.reason, type, v5));
    return out;
}

// Serves AUTH as well, which is passed in as a Disconnect; `type` keeps the reason names of the
// two packets apart.
std::string reason_line(const Disconnect& body, std::uint8_t type, bool v5) {
    std::string out(reason_code_name(body.reason, type, v5));
    if (auto suffix = reason_suffix(body.props.reason_string())) out += *suffix;
    return out;
}

}  // namespace

std::optional<std::string> reason_suffix(const std::optional<std::string>& reason_string) {
    // Only an absent string gives no suffix. One that is present but empty still shows as a pair
    // of quotes.
    if (!reason_string) return std::nullopt;
    return fmt::format(" · \"{}\"", *reason_string);
}

std::string packet_summary(const Packet& packet, std::optional<std::string_view> topic, Version version,
                           std::uint16_t keep_alive_s) {
    const bool v5 = version == Version::V5;
    const std::uint8_t type = packet_type(packet);
    return std::visit(
        hvx_core::overloaded{
            [&](const Connect& c) {
                return fmt::format("{} · keep-alive {} s", c.client_id.empty() ? "empty client id" : c.client_id,
                                   c.keep_alive);
            },
            [&](const ConnAck& c) {
                return fmt::format("{} · session present {}", reason_code_name(c.code, type, v5),
                                   c.session_present ? 1 : 0);
            },
            [&](const Publish& p) -> std::string {
                // Tested before the payload is described: an empty retained PUBLISH deletes the
                // message stored for its topic, while without the retain flag it is just an empty
                // message.
                if (p.payload.empty()) return p.retain ? "empty · clears the retained message" : "empty";
                // A PUBLISH sent with a topic alias can carry an empty topic of its own, so the
                // caller's resolved topic wins when there is one.
                return describe_payload(p.payload, topic ? *topic : std::string_view(p.topic), payload_line_chars);
            },
            [&](const PubAck& a) { return ack_line("ack", a, type, v5); },
            [&](const PubRec& a) { return ack_line("received", a, type, v5); },
            [&](const PubRel& a) { return ack_line("release", a, type, v5); },
            [&](const PubComp& a) { return ack_line("complete", a, type, v5); },
            [&](const Subscribe& s) {
                return joined(s.filters, [](const SubscribeFilter& f) {
                    return fmt::format("{} · QoS {}", f.filter, static_cast<int>(f.opts.qos));
                });
            },
            [&](const SubAck& s) {
                return joined(s.codes, [&](std::uint8_t code) { return std::string(reason_code_name(code, type, v5)); });
            },
            [&](const Unsubscribe& u) { return joined(u.filters, [](const std::string& f) { return f; }); },
            [&](const UnsubAck& u) {
                return joined(u.codes, [&](std::uint8_t code) { return std::string(reason_code_name(code, type, v5)); });
            },
            [&](const PingReq&) { return fmt::format("keep-alive {} s", keep_alive_s); },
            [&](const PingResp&) { return std::string(); },
            [&](const Disconnect& d) { return reason_line(d, type, v5); },
            [&](const Auth& a) { return reason_line(a, type, v5); },
        },
        packet);
}

}  // namespace mqtt_core

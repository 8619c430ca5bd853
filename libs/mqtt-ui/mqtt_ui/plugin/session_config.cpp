/*
 * Turns a saved connection profile into the settings the engine starts a session with, and decides
 * whether its password may be sent at all. Both paths go through parse_broker_url, so they agree
 * on whether the connection uses TLS. A URL that does not parse fails the whole profile, while
 * out-of-range numbers such as a QoS of 3 are replaced by a usable value. Callers ask
 * password_guard first, because validate_profile puts the password into the settings without
 * checking how it will travel.
 */
#include <mqtt_ui/plugin/session_config.hpp>

#include <mqtt_engine/tls_config.hpp>

#include <mqtt_core/wire_field.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>

namespace mqtt_ui::plugin {
namespace {

// Returns a view into the caller's text, which must outlive the result.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Takes the whole text or nothing: "+1883" gives 1883, while "18x3" and "65536" give no port. The
// limit of five characters after the sign also refuses padded forms such as "001883".
std::optional<std::uint16_t> port_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::string_view strip_brackets(std::string_view host) {
    while (!host.empty() && (host.front() == '[' || host.front() == ']')) host.remove_prefix(1);
    while (!host.empty() && (host.back() == '[' || host.back() == ']')) host.remove_suffix(1);
    return host;
}

}  // namespace

hvx_core::Result<BrokerAddress> parse_broker_url(std::string_view url) {
    url = trim(url);
    const auto sep = url.find("://");
    if (sep == std::string_view::npos) return hvx_core::fail("Write the URL as mqtt://host:port or mqtts://host:port");
    const std::string scheme = lower(url.substr(0, sep));
    BrokerAddress out;
    if (scheme == "mqtts" || scheme == "ssl" || scheme == "tls") out.tls = true;
    else if (scheme == "ws" || scheme == "wss") return hvx_core::fail("WebSocket brokers (ws://, wss://) are not supported yet");
    else if (scheme != "mqtt" && scheme != "tcp") return hvx_core::fail(fmt::format("Unknown scheme {}://: use mqtt:// or mqtts://", scheme));
    std::string_view rest = url.substr(sep + 3);
    while (rest.ends_with('/')) rest.remove_suffix(1);
    // Checked before the split at the colon: "user:pw@host" would otherwise take "pw@host" for the
    // port and show the password in the error text.
    if (rest.find('@') != std::string_view::npos)
        return hvx_core::fail("Leave the user name and password out of the URL: set them in the connection's login");
    const auto colon = rest.rfind(':');
    // A bracketed IPv6 literal without a port ("[fe80::1]") has colons but no port separator.
    const bool bare_literal = rest.starts_with('[') && rest.ends_with(']');
    // For "[fe80::1]:1883" the last colon follows the bracket, so the host text is "[fe80::1]" and
    // the port text "1883". "[fe80::1]" alone has no separator and takes the default port.
    const bool separates = colon != std::string_view::npos && !bare_literal &&
                           !(colon > 0 && rest[colon - 1] == ']' && !rest.starts_with('['));
    if (separates) {
        // An unbracketed IPv6 address would split at its own last colon ("fe80::1" as "fe80:", port 1).
        const std::string_view host_text = rest.substr(0, colon);
        const bool bracketed = host_text.starts_with('[') && host_text.ends_with(']');
        if (!bracketed && host_text.find(':') != std::string_view::npos)
            return hvx_core::fail("Put an IPv6 address in brackets, as in mqtt://[fe80::1]:1883");
        const std::string_view port_text = rest.substr(colon + 1);
        const auto port = port_number(port_text);
        if (!port) return hvx_core::fail(fmt::format("{} is not a port", port_text));
        out.port = *port;
        out.host = std::string(strip_brackets(host_text));
    } else {
        out.host = std::string(bare_literal ? strip_brackets(rest) : rest);
        out.port = out.tls ? 8883 : 1883;
    }
    if (out.host.empty()) return hvx_core::fail("The URL has no host");
    return out;
}

// With HOME=/home/user, "~/ca.pem" becomes /home/user/ca.pem. Only a leading "~/" is expanded;
// without HOME the text stays as written. Both characters are cut off, because appending "/ca.pem"
// to a path would replace the home folder instead of extending it.
std::filesystem::path expand_home(std::string_view text) {
    text = trim(text);
    if (text.starts_with("~/")) {
        if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / text.substr(2);
    }
    return std::filesystem::path(text);
}

// Fails only when the URL does not parse. The password is used only for a user name login, and the
// key passphrase only for a client certificate over TLS; otherwise they are dropped.
hvx_core::Result<mqtt_engine::SessionSettings> validate_profile(const store::Profile& p, std::optional<hvx_core::Secret> password,
                                                                std::optional<hvx_core::Secret> key_passphrase) {
    auto address = parse_broker_url(p.url);
    if (!address) return hvx_core::fail(std::move(address.error()));

    mqtt_engine::SessionSettings s;
    s.conn_id = p.id;
    s.name = p.name;
    s.host = address->host;
    s.port = address->port;
    // Replaces only where the session connects: TLS and the default server name below still come
    // from the URL.
    if (p.sim_addr) {
        s.host = p.sim_addr->host;
        s.port = p.sim_addr->port;
    }
    if (address->tls) {
        auto tls = std::make_shared<mqtt_engine::TlsSettings>();
        const store::Tls chosen = p.tls.value_or(store::Tls{});
        tls->verify = chosen.verify;
        // Any saved value other than "1.3" means TLS 1.2 as the minimum.
        tls->min_version = chosen.min == "1.3" ? mqtt_engine::TlsVersion::Tls13 : mqtt_engine::TlsVersion::Tls12;
        tls->alpn = {"mqtt"};
        if (!trim(chosen.ca).empty()) tls->ca = mqtt_engine::PemSource{expand_home(chosen.ca)};
        if (const auto* cert = std::get_if<store::Certificate>(&p.identity)) {
            tls->cert = mqtt_engine::PemSource{expand_home(cert->cert)};
            tls->key = mqtt_engine::PemSource{expand_home(cert->key)};
            tls->key_passphrase = std::move(key_passphrase);
        }
        const std::string_view sni = trim(chosen.sni);
        s.sni = sni.empty() ? address->host : std::string(sni);
        s.tls = std::move(tls);
    }
    // 4 is the protocol level MQTT 3.1.1 sends in CONNECT; every other saved number is taken as
    // MQTT 5.
    s.version = p.version == 4 ? mqtt_core::Version::V311 : mqtt_core::Version::V5;
    s.client_id = p.client_id;
    s.clean_start = p.clean;
    s.keep_alive_s = p.keep_alive_s;
    if (const auto* user = std::get_if<store::Username>(&p.identity)) {
        s.user_name = user->user;
        s.password = std::move(password);
    }
    if (p.will) {
        mqtt_engine::WillSettings w;
        w.topic = p.will->topic;
        w.payload.assign(p.will->payload.begin(), p.will->payload.end());
        // An out-of-range will QoS becomes 1, while an out-of-range subscription QoS below becomes
        // 0.
        w.qos = p.will->qos <= 2 ? p.will->qos : 1;
        w.retain = p.will->retain;
        w.delay_s = p.will->delay_s;
        w.expiry_s = p.will->expiry_s;
        w.payload_utf8 = true;
        if (mqtt_core::looks_like_json(w.payload)) w.content_type = "application/json";
        s.will = std::move(w);
    }
    for (const store::Sub& sub : p.subs) {
        mqtt_engine::SubRequest r;
        r.filter = sub.filter;
        r.opts.qos = static_cast<mqtt_core::QoS>(sub.qos <= 2 ? sub.qos : 0);
        // MQTT 3.1.1 sends the QoS alone: options saved under MQTT 5 stay in the profile for a
        // switch back, but the session neither asks for them nor shows them.
        if (s.mqtt5()) {
            r.id = sub.id;
            r.opts.no_local = sub.nl;
            r.opts.retain_as_published = sub.rap;
            // MQTT 5 defines the values 0 to 2, so anything above 1 is sent as 2.
            r.opts.retain_handling = sub.rh <= 1 ? sub.rh : 2;
        }
        s.initial_subs.push_back(std::move(r));
    }
    if (p.sparkplug.on && p.sparkplug.primary_host && !p.sparkplug.primary_host->empty())
        s.sparkplug_host_id = p.sparkplug.primary_host;
    // A read-only connection publishes nothing, not even a rebirth request.
    s.ask_rebirth = p.sparkplug.on && p.safety != store::Safety::ReadOnly;
    // These are MQTT 5 CONNECT properties, so under 3.1.1 the settings keep their defaults
    // whatever the profile holds.
    if (s.mqtt5()) {
        s.session_expiry_s = p.session_expiry_s;
        // 0 is a Protocol Error for both in CONNECT: a saved 0 (a hand-edited file) is left out.
        if (p.maximum_packet_size != 0u) s.maximum_packet_size = p.maximum_packet_size;
        if (p.receive_maximum != std::uint16_t{0}) s.receive_maximum = p.receive_maximum;
        s.topic_alias_maximum = p.topic_alias_maximum;
        s.send_topic_aliases = p.send_topic_aliases;
        if (p.request_problem_info) s.request_problem_info = true;
    }
    return s;
}

}  // namespace mqtt_ui::plugin

namespace mqtt_ui::plugin {

// Gives the reason to refuse the connect, or nothing when it may go on. Only user name logins are
// checked. Over TLS an unverified certificate refuses at every safety level; without TLS only a
// Live connection is refused. A URL that does not parse counts as no TLS, and validate_profile
// then fails on it.
std::optional<std::string> password_guard(const store::Profile& p) {
    if (!std::holds_alternative<store::Username>(p.identity)) return std::nullopt;
    const auto address = parse_broker_url(p.url);
    const bool tls = address && address->tls;
    // Missing TLS options fall back to the same defaults as in validate_profile, so the guard
    // judges the settings the session would use.
    if (tls && !p.tls.value_or(store::Tls{}).verify) return "Not sent: the broker certificate is not verified";
    if (!tls && p.safety == store::Safety::Live) return "Not sent: a password over plain TCP to a live plant";
    return std::nullopt;
}

}  // namespace mqtt_ui::plugin

/*
 * Turns a saved profile into the dialog's editable texts and back, and judges the form in between.
 * form_from_profile fills a form, form_problem gives the first reason to refuse it, and
 * build_profile reads the typed numbers and makes a profile again. build_profile reports nothing:
 * a number it cannot use becomes absent or a default, so form_problem has to be asked before a
 * save. No function here keeps state between calls.
 */
#include <mqtt_ui/connection_dialog/form.hpp>

#include <mqtt_ui/plugin/session_config.hpp>

#include <hvx_core/initials.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>
#include <charconv>
#include <limits>

namespace mqtt_ui::connection_dialog {

// The result points into `profiles` and is valid only until that vector changes; null when no id
// matches.
const store::Profile* find_profile(const std::vector<store::Profile>& profiles, std::string_view id) {
    const auto found = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& p) { return p.id == id; });
    return found == profiles.end() ? nullptr : &*found;
}

namespace {

using hvx_core::unicode::trim;

constexpr std::uint64_t u16_max = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();

// A number above `max` counts as absent instead of being clamped: with u16_max, "65535" passes and
// "65536" gives none. This bound lets callers narrow the result without losing bits.
std::optional<std::uint64_t> parse_at_most(std::string_view text, std::uint64_t max) {
    const auto value = parse_form_number(text);
    if (!value || *value > max) return std::nullopt;
    return value;
}

// An absent number becomes an empty text, which parse_form_number reads as absent again, so
// loading and saving a profile adds no limit.
std::string number_text(const auto& value) { return value ? std::to_string(*value) : std::string(); }

// Receive Maximum and Maximum Packet Size of 0 are Protocol Errors in a CONNECT: a conforming broker
// closes the connection, so the form refuses them instead of sending them. A Receive Maximum past
// 16 bits is saved as absent, like every number the form cannot hold.
std::optional<std::string> limit_problem(const NewConnForm& form) {
    if (const auto value = parse_form_number(form.receive_maximum); value && *value == 0)
        return "Receive Maximum is 1 to 65535";
    if (const auto value = parse_form_number(form.maximum_packet_size); value && *value == 0)
        return "Maximum Packet Size is at least 1";
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> parse_form_number(std::string_view text) {
    text = trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not a digit and still reports success, so
    // the end is compared too: "60s" would otherwise read as 60. A minus sign fails because the
    // target is unsigned, and "++60" fails because only one plus was removed.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A URL that does not parse counts as not TLS, so a half-typed address puts no TLS settings into a
// profile.
bool is_tls_url(std::string_view url) {
    const auto address = plugin::parse_broker_url(url);
    return address && address->tls;
}

NewConnForm default_form(std::string_view site) {
    NewConnForm form;
    form.site = std::string(site);
    form.subs.push_back(store::Sub{.id = 1, .filter = "#", .qos = 0, .nl = false, .rap = false, .rh = 0,
                            .note = "everything this client may see"});
    return form;
}

NewConnForm form_from_profile(const store::Profile& p) {
    NewConnForm form = default_form(p.site);
    form.name = p.name;
    form.color = p.color;
    form.url = p.url;
    form.client_id = p.client_id;
    form.clean = p.clean;
    form.version = p.version;
    form.safety = p.safety;
    form.request_problem_info = p.request_problem_info;
    form.send_topic_aliases = p.send_topic_aliases;
    // These assignments also have to clear: the defaults are texts such as "3600" and "64", and
    // keeping them for an absent value would save a limit nobody set.
    form.session_expiry = number_text(p.session_expiry_s);
    form.receive_maximum = number_text(p.receive_maximum);
    form.maximum_packet_size = number_text(p.maximum_packet_size);
    form.topic_alias_maximum = number_text(p.topic_alias_maximum);
    form.keep_alive = std::to_string(p.keep_alive_s);
    if (const auto* user = std::get_if<store::Username>(&p.identity)) {
        form.identity = identity_username;
        form.user = user->user;
    } else if (const auto* cert = std::get_if<store::Certificate>(&p.identity)) {
        form.identity = identity_certificate;
        form.cert = cert->cert;
        form.key = cert->key;
    }
    if (p.tls) {
        form.tls_verify = p.tls->verify;
        form.ca = p.tls->ca;
        form.sni = p.tls->sni;
        form.tls_min = p.tls->min;
    }
    if (p.will) {
        form.will_on = true;
        form.will_topic = p.will->topic;
        form.will_payload = p.will->payload;
        form.will_retain = p.will->retain;
        form.will_qos = p.will->qos;
    }
    form.sparkplug_on = p.sparkplug.on;
    form.primary_host = p.sparkplug.primary_host.has_value();
    form.host_id = p.sparkplug.primary_host.value_or("");
    form.subs = p.subs;
    form.editing = p.id;
    form.section = FormSection::Broker;
    return form;
}

store::Profile build_profile(const NewConnForm& form, std::string_view id, const store::Profile* edited) {
    store::Profile p;
    p.id = std::string(id);
    p.name = std::string(trim(form.name));
    // Derived from the trimmed name, so p.name has to be set first.
    p.initials = hvx_core::initials::initials(p.name);
    p.color = form.color;
    p.site = form.site;
    p.url = std::string(trim(form.url));
    p.client_id = std::string(trim(form.client_id));
    p.safety = form.safety;
    p.version = form.version;
    p.clean = form.clean;
    p.request_problem_info = form.request_problem_info;
    p.send_topic_aliases = form.send_topic_aliases;

    if (const auto v = parse_at_most(form.session_expiry, u32_max)) p.session_expiry_s = std::uint32_t(*v);
    // Keep alive always has a value in the profile, so an unusable text needs one: "" or "70000"
    // becomes 60, while "0" stays 0. form_problem refuses such texts, but send_guard may build
    // from an unfinished form.
    p.keep_alive_s = std::uint16_t(parse_at_most(form.keep_alive, u16_max).value_or(60));
    // 0 never reaches a profile: the problem line refuses it, and a profile must not carry it.
    if (const auto v = parse_at_most(form.receive_maximum, u16_max); v && *v > 0) p.receive_maximum = std::uint16_t(*v);
    if (const auto v = parse_at_most(form.topic_alias_maximum, u16_max)) p.topic_alias_maximum = std::uint16_t(*v);
    if (const auto v = parse_at_most(form.maximum_packet_size, u32_max); v && *v > 0)
        p.maximum_packet_size = std::uint32_t(*v);

    if (form.identity == identity_username) p.identity = store::Username{std::string(trim(form.user))};
    else if (form.identity == identity_certificate)
        p.identity = store::Certificate{std::string(trim(form.cert)), std::string(trim(form.key))};

    if (is_tls_url(p.url))
        p.tls = store::Tls{.verify = form.tls_verify, .ca = std::string(trim(form.ca)), .sni = std::string(trim(form.sni)),
                    .min = form.tls_min};

    if (form.will_on) {
        store::Will will;
        will.topic = std::string(trim(form.will_topic));
        // Not trimmed, unlike the topic: leading and trailing spaces are part of the message.
        will.payload = form.will_payload;
        will.qos = form.will_qos;
        will.retain = form.will_retain;
        // The form shows no will delay or message expiry: an edit keeps the saved ones.
        if (edited && edited->will) {
            will.delay_s = edited->will->delay_s;
            will.expiry_s = edited->will->expiry_s;
        }
        p.will = std::move(will);
    }

    p.sparkplug.on = form.sparkplug_on;
    // A primary host is stored only when both switches are on and the id is not blank. Its
    // presence is the flag: form_from_profile sets the switch from has_value().
    if (const std::string_view host = trim(form.host_id); form.sparkplug_on && form.primary_host && !host.empty())
        p.sparkplug.primary_host = std::string(host);
    p.subs = form.subs;
    if (edited) {
        p.sim = edited->sim;
        p.sim_addr = edited->sim_addr;
    }
    return p;
}

// The first hit wins, so a form with no name and a bad URL reports the name. `address` can be
// dereferenced in the certificate check only because a failed parse has returned before it.
std::optional<std::string> form_problem(const NewConnForm& form) {
    if (trim(form.name).empty()) return "Give the connection a name";
    const auto address = plugin::parse_broker_url(form.url);
    if (!address) return address.error();
    if (!parse_at_most(form.keep_alive, u16_max)) return "Keep alive is a number of seconds";
    if (form.identity == identity_certificate && (!address->tls || trim(form.cert).empty()))
        return "A client certificate needs mqtts:// and a certificate file";
    return limit_problem(form);
}

// The same guard as every connect road, on the profile the form stands for; only the hint is added.
std::optional<Refusal> send_guard(const NewConnForm& form) {
    // This profile exists only for the question, hence the empty id and no edited profile; it
    // follows the same trimming and TLS rules as a saved one.
    auto refused = plugin::password_guard(build_profile(form, "", nullptr));
    if (!refused) return std::nullopt;
    std::string hint = is_tls_url(form.url) ? "turn verification on or trust its CA" : "use mqtts://";
    return Refusal{std::move(*refused), std::move(hint)};
}

// Captions are string literals, not views into the form, so the form can be edited while the table
// is in use.
std::array<SectionRow, 8> section_table(const NewConnForm& form) {
    namespace icons = tessel_ui::icons;
    const bool tls = is_tls_url(form.url);
    const std::string_view identity = form.identity == identity_username      ? "username"
                                      : form.identity == identity_certificate ? "certificate"
                                                                              : "anonymous";
    const std::string_view safety = form.safety == store::Safety::Live       ? "live plant"
                                    : form.safety == store::Safety::ReadOnly ? "read-only"
                                                                      : "bench";
    return {{
        {"General", icons::settings, FormSection::General, ""},
        {"Broker", icons::server, FormSection::Broker, form.version == 5 ? "MQTT 5" : "MQTT 3.1.1"},
        {"Identity", icons::user_2, FormSection::Identity, identity},
        {"TLS", icons::lock, FormSection::Tls, !tls ? "off" : form.tls_verify ? "verified" : "unverified"},
        {"Last will", icons::skull, FormSection::LastWill, form.will_on ? "on" : "none"},
        {"Sparkplug", icons::radio_tower, FormSection::Sparkplug,
         !form.sparkplug_on ? "off" : form.primary_host ? "primary host" : "observer"},
        {"Safety", icons::shield, FormSection::Safety, safety},
        {"Advanced", icons::sliders_horizontal, FormSection::Advanced, ""},
    }};
}

}  // namespace mqtt_ui::connection_dialog

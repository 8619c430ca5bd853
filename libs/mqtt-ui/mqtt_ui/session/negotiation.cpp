/*
 * Turns a recorded CONNECT and CONNACK into the display rows of the negotiation table.
 * negotiation_rows first formats both sides' values as text and passes them through
 * negotiated_row, which picks the value in effect and an Outcome, and it keeps the results in a
 * map by label. It then builds the rows in display order from that map, through generic or limit
 * where the shape is shared and by hand where a row needs its own wording. Values are compared as
 * formatted text, so both sides of a label must use the same unit and format.
 */
#include <mqtt_ui/session/negotiation.hpp>

#include <mqtt_ui/views/formatters.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <map>

namespace mqtt_ui::session {
namespace {

using namespace mqtt_core;

// Keeps "not sent" apart from zero: an absent property gives nullopt, while a sent 0 with the unit
// " s" gives "0 s". negotiated_row relies on that difference when it falls back from granted to
// requested to default.
template <class T>
std::optional<std::string> number(const Properties& props, std::string_view unit = {}) {
    const auto v = props.first<T>();
    if (!v) return std::nullopt;
    return fmt::format("{}{}", *v, unit);
}

// The digit has to stay first in the text: generic and the Shared Subscription row read the answer
// back with starts_with('0') or starts_with('1').
template <class T>
std::optional<std::string> yes_no(const Properties& props) {
    const auto v = props.first<T>();
    if (!v) return std::nullopt;
    return *v != 0 ? "1 yes" : "0 no";
}

std::optional<std::string> quoted_text(std::optional<std::string> text) {
    if (!text) return std::nullopt;
    return "\"" + *text + "\"";
}

// The marks don't follow the enum's numbers, so a cast plus one won't do: NeitherSent is 2 but
// maps to 4, and BrokerSet is 3 and maps to 3. NotCompared leaves the switch and gets 5.
std::uint8_t mark_of(Outcome outcome) {
    switch (outcome) {
    case Outcome::AsAsked: return 1;
    case Outcome::Revised: return 2;
    case Outcome::NeitherSent: return 4;
    case Outcome::BrokerSet: return 3;
    case Outcome::NotCompared: break;
    }
    return 5;
}

// "1048576 bytes" as "1 MB"; a text that is no number ("no limit") stays as it is.
std::string size_rewrite(const std::string& text) {
    // Without " bytes" in the text, find gives npos and the whole text is tried. Commas are
    // dropped first, so "1,048,576 bytes" parses too. The parse must use up every character; a
    // partial match, an overflow or an empty string returns the input unchanged.
    std::string digits = text.substr(0, text.find(" bytes"));
    std::erase(digits, ',');
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return text;
    return views::format_size(n);
}

// Undoes quoted_text for the "in effect" column. An empty identifier, held as a pair of quotes,
// comes out as empty text.
std::string trim_quotes(std::string text) {
    while (text.starts_with('"')) text.erase(0, 1);
    while (text.ends_with('"')) text.pop_back();
    return text;
}

NegotiationRow generic(const NegotiatedValue& v, std::string display) {
    // When neither side sent the value, the broker column shows the protocol default held in
    // in_effect, so the cell isn't left blank. Otherwise it shows what was granted, if anything.
    NegotiationRow row{std::move(display), v.requested, v.outcome == Outcome::NeitherSent ? std::optional(v.in_effect) : v.granted,
                       v.in_effect, {}, mark_of(v.outcome)};
    // This tests v.label, the map's key, because the display name may lack the "Available" suffix
    // ("Wildcard Subscription"). Retain Available is excluded and keeps its "1 yes" or "0 no"
    // text.
    if (v.label.ends_with("Available") && v.label != "Retain Available") {
        if (row.in_effect.starts_with('0')) row.in_effect = "not available";
        else if (row.in_effect.starts_with('1')) row.in_effect = "available";
    }
    if (v.outcome == Outcome::Revised) row.note = "revised by the broker";
    return row;
}

// Builds a row for a limit that each side sets for the other, so neither value overrides the
// other. The broker's figure bounds what this client sends (out) and the client's bounds what it
// receives (in): requested 100 and granted 20 read "20 out · 100 in". An unsent broker value falls
// back to default_text, an unsent client value to a dash.
NegotiationRow limit(const NegotiatedValue& v, std::string_view default_text, std::string note) {
    const std::string out = v.granted ? *v.granted : std::string(default_text);
    const std::string in = v.requested ? *v.requested : "—";
    return NegotiationRow{v.label, v.requested ? *v.requested : "—", v.granted, fmt::format("{} out · {} in", out, in),
                          std::move(note), std::uint8_t(v.outcome == Outcome::NotCompared ? 5 : 3)};
}

}  // namespace

NegotiatedValue negotiated_row(std::string_view label, bool compare, std::optional<std::string> requested,
                               std::optional<std::string> granted, std::string_view default_text, bool broker_default) {
    NegotiatedValue v{std::string(label), std::move(requested), std::move(granted), {}, Outcome::AsAsked};
    // The broker's value wins, then the client's, then the default. With requested "100" and
    // granted "20" the value in effect is "20"; with neither sent it is default_text.
    v.in_effect = v.granted ? *v.granted : v.requested ? *v.requested : std::string(default_text);
    // Handled before the `compare` test, so a differing value counts as Revised even when the
    // other properties aren't compared. Requested "60 s" and granted "30 s" is Revised; no granted
    // value is AsAsked.
    if (label == "Keep Alive") {
        // The broker's Server Keep Alive binds the client on either version.
        v.outcome = v.granted && v.granted != v.requested ? Outcome::Revised : Outcome::AsAsked;
    } else if (!compare && label != "Clean Start") {
        // With `compare` off, the identifier still counts as asked and the remaining labels become
        // NotCompared, which mark_of shows as 5.
        v.outcome = label == "Client Identifier" ? Outcome::AsAsked : Outcome::NotCompared;
    } else if (!v.granted) {
        v.outcome = v.requested ? Outcome::AsAsked : Outcome::NeitherSent;
    } else if (!v.requested || *v.granted == *v.requested) {
        // Reached when the texts match or only the broker sent one. Maximum QoS granted as "1"
        // with nothing requested and broker_default set gives BrokerSet; with broker_default off,
        // as for Session Expiry Interval, the same case gives AsAsked.
        v.outcome = broker_default && !v.requested ? Outcome::BrokerSet : Outcome::AsAsked;
    } else {
        v.outcome = Outcome::Revised;
    }
    return v;
}

std::vector<NegotiationRow> negotiation_rows(const NegotiationInput& in) {
    std::vector<NegotiationRow> rows;
    rows.push_back({"Protocol", in.mqtt5 ? "MQTT 5.0 · level 5" : "MQTT 3.1.1 · level 4", "accepted", in.mqtt5 ? "5.0" : "3.1.1", {}, 1});
    if (!in.connect) return rows;
    const Connect& c = *in.connect;
    const bool compare = c.version == Version::V5;
    // An empty set stands in when there is no CONNACK, so the lookups below need no null checks
    // and find nothing. It is static so that the reference stays bound to a living object.
    static const Properties none;
    const Properties& ack = in.connack ? in.connack->props : none;
    // Drops the broker's side when no CONNACK has arrived. Clean Start needs this, since its
    // "session present 0" text is formatted either way and would otherwise look like an answer.
    const auto granted = [&](std::optional<std::string> text) { return in.connack ? std::move(text) : std::nullopt; };

    // The labels are the keys: `at` below throws if a spelling differs from the one passed to
    // `add`, and negotiated_row and generic also branch on some of them. emplace keeps the first
    // entry if a label is added twice.
    std::map<std::string, NegotiatedValue, std::less<>> values;
    const auto add = [&](std::string_view label, std::optional<std::string> requested, std::optional<std::string> given,
                         std::string_view default_text, bool broker_default) {
        values.emplace(std::string(label), negotiated_row(label, compare, std::move(requested), granted(std::move(given)),
                                                          default_text, broker_default));
    };
    add("Keep Alive", fmt::format("{} s", c.keep_alive), number<ServerKeepAlive>(ack, " s"), "", false);
    add("Clean Start", c.clean_start ? "1" : "0",
        fmt::format("session present {}", in.connack && in.connack->session_present ? 1 : 0), "", false);
    add("Client Identifier", quoted_text(c.client_id), quoted_text(ack.assigned_client_identifier()), "", false);
    add("Session Expiry Interval", number<SessionExpiryInterval>(c.props, " s"), number<SessionExpiryInterval>(ack, " s"), "0 s", false);
    add("Receive Maximum", number<ReceiveMaximum>(c.props), number<ReceiveMaximum>(ack), "65535", true);
    add("Maximum Packet Size", number<MaximumPacketSize>(c.props, " bytes"), number<MaximumPacketSize>(ack, " bytes"), "no limit", true);
    add("Topic Alias Maximum", number<TopicAliasMaximum>(c.props), number<TopicAliasMaximum>(ack), "0", true);
    add("Maximum QoS", number<MaximumQos>(c.props), number<MaximumQos>(ack), "2", true);
    add("Retain Available", yes_no<RetainAvailable>(c.props), yes_no<RetainAvailable>(ack), "1 yes", true);
    add("Wildcard Subscription Available", yes_no<WildcardSubscriptionAvailable>(c.props),
        yes_no<WildcardSubscriptionAvailable>(ack), "1 yes", true);
    add("Subscription Identifier Available", yes_no<SubscriptionIdentifierAvailable>(c.props),
        yes_no<SubscriptionIdentifierAvailable>(ack), "1 yes", true);
    add("Shared Subscription Available", yes_no<SharedSubscriptionAvailable>(c.props), yes_no<SharedSubscriptionAvailable>(ack),
        "1 yes", true);

    {
        // quoted_text always yields a requested value here, even for an empty identifier, so the
        // sign that the broker chose one is the assigned identifier in CONNACK. The quotes stay in
        // the client and broker columns and are trimmed from the value in effect.
        const NegotiatedValue& v = values.at("Client Identifier");
        const bool picked = v.outcome == Outcome::Revised || v.granted.has_value();
        rows.push_back({"Client Identifier", v.requested,
                        v.granted ? std::optional(fmt::format("Assigned Client Identifier {}", *v.granted)) : std::nullopt,
                        trim_quotes(v.in_effect), picked ? "the broker picked one" : "", std::uint8_t(picked ? 2 : 1)});
    }
    {
        // The two columns hold different kinds of text ("1" against "session present 0"), so
        // v.outcome says nothing useful here. The row takes its mark and note from the CONNACK's
        // session-present flag instead.
        const NegotiatedValue& v = values.at("Clean Start");
        const bool resumed = in.connack && in.connack->session_present;
        rows.push_back({"Clean Start", v.requested == "1" ? "true" : "false",
                        in.connack ? std::optional(fmt::format("Session Present {}", resumed ? 1 : 0)) : std::nullopt,
                        resumed ? "resumed" : "new session", resumed ? "subscriptions and queued QoS 1 kept" : "",
                        std::uint8_t(resumed ? 2 : 1)});
    }
    rows.push_back(generic(values.at("Session Expiry Interval"), "Session Expiry Interval"));
    {
        const NegotiatedValue& v = values.at("Keep Alive");
        const bool revised = v.outcome == Outcome::Revised;
        rows.push_back({"Keep Alive", v.requested, v.granted ? std::optional("Server Keep Alive " + *v.granted) : std::nullopt,
                        v.in_effect, revised ? "the client must use the server's value" : "", std::uint8_t(revised ? 2 : 1)});
    }
    rows.push_back(limit(values.at("Receive Maximum"), "65535", "unacknowledged QoS 1 and 2 per direction"));
    rows.push_back(generic(values.at("Maximum QoS"), "Maximum QoS"));
    rows.push_back(generic(values.at("Retain Available"), "Retain Available"));
    {
        // A copy, so the map entry keeps its byte counts. Only requested and granted are rewritten
        // because limit builds its own "in effect" text from them and doesn't read v.in_effect.
        NegotiatedValue v = values.at("Maximum Packet Size");
        const auto rewrite = [](std::optional<std::string>& text) {
            if (text) text = size_rewrite(*text);
        };
        rewrite(v.requested);
        rewrite(v.granted);
        rows.push_back(limit(v, size_rewrite("no limit"), "larger packets are dropped, not split"));
    }
    {
        constexpr std::string_view base = "aliases each side may use toward the other";
        std::string note(base);
        // Topic aliases exist only in MQTT 5, so 3.1.1 keeps the plain note. The profile's switch
        // is tested before the broker's limit: with sending off, the note says so even if the
        // broker would accept aliases.
        if (in.mqtt5) {
            if (!in.send_topic_aliases) note = fmt::format("{} · this client's off", base);
            else if (in.broker_alias_maximum == 0) note = fmt::format("{} · the broker takes none", base);
            else note = fmt::format("{} · {} of {} in use by this client", base, in.aliases_in_use, in.broker_alias_maximum);
        }
        rows.push_back(limit(values.at("Topic Alias Maximum"), "0", std::move(note)));
    }
    rows.push_back(generic(values.at("Wildcard Subscription Available"), "Wildcard Subscription"));
    rows.push_back(generic(values.at("Subscription Identifier Available"), "Subscription Identifier"));
    {
        // The client column stays empty. Only a granted "0 no" counts as a refusal and gets mark
        // 5; a granted "1 yes" gets 3, and an unsent value means available by default and gets 4.
        const NegotiatedValue& v = values.at("Shared Subscription Available");
        const bool refused = v.granted && v.granted->starts_with('0');
        rows.push_back({"Shared Subscription", std::nullopt, v.granted, refused ? "not available" : "available",
                        refused ? "$share/ filters are refused (0x9E)" : "",
                        std::uint8_t(refused ? 5 : v.granted ? 3 : 4)});
    }
    return rows;
}

}  // namespace mqtt_ui::session

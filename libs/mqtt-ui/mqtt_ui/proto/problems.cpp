// The rules run in a fixed order and append in that order; the list is then sorted by severity, so
// that items of one severity read in rule order.
#include <mqtt_ui/proto/problems.hpp>

#include <mqtt_ui/proto/certificates.hpp>
#include <mqtt_ui/views/utilities.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/topic_maps/check.hpp>
#include <mqtt_ui/sparkplug/rows.hpp>

#include <mqtt_core/reason_codes.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::proto {
namespace {

namespace sp = mqtt_core::sparkplug;
using mqtt_engine::ConnState;

constexpr std::int64_t fresh_gap_ms = 600'000;  // a gap younger than this is still a warning
// The count at which the storm item appears: 99 topics give none, 100 give one.
constexpr std::size_t storm_count = 100;
// The closing slash keeps a sibling such as "bench/stormy/x" out of the count.
constexpr std::string_view storm_prefix = "bench/storm/";
// The packet type SUBACK, passed along with a reason code because the name of an MQTT code depends
// on the packet that carries it.
constexpr std::uint8_t suback_type = 9;

// Certificates with 30 days or more left are no concern yet.
constexpr std::int64_t warn_days = 29;

// What the rules share: the profile they speak about and the list they append to. Both are
// references, so an Out must not outlive the call to problems() that owns the list.
struct Out {
    const store::Profile& profile;
    std::vector<Problem>& items;
    void add(std::string title, std::string subject, std::string detail, ProblemTarget target, Severity severity) {
        items.push_back({profile.id, std::move(title), std::move(subject), std::move(detail), std::move(target), severity});
    }
    // Builds a command text with the profile id in second place: "edit:p1" without a rest,
    // "open:p1:sim" with one. An empty rest leaves no trailing colon.
    std::string key(std::string_view kind, std::string_view rest = {}) const {
        return rest.empty() ? fmt::format("{}:{}", kind, profile.id) : fmt::format("{}:{}:{}", kind, profile.id, rest);
    }
};

void client_certificate(Out& out, std::span<const mqtt_engine::CertSummary> certs, std::int64_t now_ms) {
    // An empty span must leave here, since front() below needs an element.
    if (certs.empty()) return;
    const auto& cert = certs.front();
    const std::int64_t days = proto::certificate_days_left(cert.not_after_ms, now_ms);
    // With 30 days left nothing is added, 29 down to 1 give a Warning, and 0 or less gives an
    // Error saying it has expired.
    if (days > warn_days) return;
    out.add(days > 0 ? fmt::format("Client certificate expires in {} days", days) : std::string("Client certificate expired"),
            views::common_name(cert.subject),
            fmt::format("Valid to {}; the TLS handshake fails after that", views::format_date_ms(cert.not_after_ms)),
            CertificatesPage{}, days > 0 ? Severity::Warning : Severity::Error);
}

void connection_failed(Out& out, const ConnState& s) {
    if (!std::holds_alternative<mqtt_engine::SessionStatus::Failed>(s.status.value) || !s.last_failure) return;
    // A session stops trying only on a failure that trying again cannot mend: always an error.
    out.add("Connection failed", s.url, s.last_failure->text, out.key("session"), Severity::Error);
}

// "spBv1.0/Plant/NCMD/press" is about "NCMD/press": the namespace and the group are the same for
// every topic of a plant.
std::string without_two_levels(std::string_view topic) {
    // Each round cuts up to and including the next slash. A topic with fewer than two slashes,
    // such as "spBv1.0/Plant", gives an empty text.
    for (int i = 0; i < 2; ++i) {
        const auto slash = topic.find('/');
        if (slash == std::string_view::npos) return {};
        topic.remove_prefix(slash + 1);
    }
    return std::string(topic);
}

// Joins the metrics as "name value" pairs with commas. A metric without a name shows "?", and one
// without a datatype is formatted as Unknown; an empty payload gives an empty text.
std::string metrics_text(const sp::Payload& payload) {
    std::string out;
    for (const sp::Metric& m : payload.metrics) {
        if (!out.empty()) out += ", ";
        const auto value = topic_maps::typed_value_text(sp::metric_typed_value(m, m.datatype), m.datatype.value_or(sp::datatype::Unknown));
        out += fmt::format("{} {}", m.name.value_or("?"), value.text);
    }
    return out;
}

void retained_commands(Out& out, const ConnState& s) {
    for (const auto& [topic, entry] : s.topics) {
        // The engine's flag alone decides that a topic is listed; the parsing below only improves
        // the wording.
        if (!entry.retained_command) continue;
        const auto parsed = sp::SparkplugTopic::parse(topic);
        const auto* message = parsed ? parsed->as_message() : nullptr;
        // A topic that does not parse as a Sparkplug message is still reported, with NCMD as the
        // type in its title.
        const std::string_view type = message ? sp::message_type_text(message->message_type) : std::string_view("NCMD");
        std::string detail = "Replayed to the edge node on every reconnect";
        // The general sentence stays when no last message is kept, its payload is empty or it
        // cannot be decoded. Otherwise the detail lists the metrics and names the device, or the
        // edge node when the topic has no device id.
        if (entry.last && !entry.last->payload.empty()) {
            if (const auto payload = sp::pb::decode_payload(entry.last->payload)) {
                const std::string target = message ? message->device_id.value_or(message->edge_node_id) : std::string();
                detail = fmt::format("Replayed to the gateway on every reconnect: {} for {}", metrics_text(*payload), target);
            }
        }
        out.add(fmt::format("Retained command on a Sparkplug {} topic", type), without_two_levels(topic), std::move(detail),
                out.key("topic", topic), Severity::Error);
    }
}

// The difference is signed: a stamp later than now_ms gives a negative age instead of a huge one.
std::int64_t since(std::int64_t now_ms, std::uint64_t then) { return now_ms - std::int64_t(then); }

// The Sparkplug page opens on the node or device by its row key: another group may have a node of
// that name, another node a device of that name.
void edge_nodes(Out& out, const ConnState& s, std::int64_t now_ms) {
    using sparkplug::device_key;
    using sparkplug::node_key;
    for (const auto& [key, node] : s.sparkplug.nodes) {
        const std::string& id = node.edge_node_id;
        // A node counts as dead only if a birth was seen before; one that was never born gives no
        // item here.
        if (!node.born && node.birth) {
            out.add("Edge node dead (NDEATH)", id,
                    fmt::format("bdSeq {} · its device metrics are stale", node.bd_seq ? std::to_string(*node.bd_seq) : std::string("?")),
                    out.key("sparkplug", node_key(node)), Severity::Warning);
        } else if (node.born) {
            // Devices are looked at only while their node is born. A dead node's single item
            // already says that its device metrics are stale, so its devices are not repeated one
            // by one.
            for (const auto& [name, device] : node.devices) {
                if (device.born) continue;
                const std::int64_t dead_for = device.death ? since(now_ms, *device.death) : 0;
                // The last data time falls back from the last message to the birth, then to the
                // time since death. A device that died 60 s ago and last spoke 90 s ago is quiet
                // for 90 s; without a death stamp the dead time is 0.
                const auto last = device.last_message ? device.last_message : device.birth;
                const std::int64_t quiet_for = last ? since(now_ms, *last) : dead_for;
                out.add("Device dead (DDEATH): metrics stale", fmt::format("{}/{}", id, name),
                        fmt::format("{} ago · last data {} ago", views::format_duration_ms(dead_for), views::format_duration_ms(quiet_for)),
                        out.key("sparkplug", device_key(node, name)), Severity::Warning);
            }
        }
        // Separate from the checks above, so a dead node can have a gap item as well. Only the
        // newest gap is reported, however many are kept, and a node with gaps does not get the
        // rebirth item below.
        if (!node.seq_gaps.empty()) {
            const mqtt_engine::SeqGap& gap = node.seq_gaps.back();
            const std::int64_t age = since(now_ms, gap.time);
            // The age sets the severity: at 599,999 ms the gap is still a Warning, from 600,000 ms
            // on it is an Info.
            out.add(fmt::format("Sparkplug seq gap: {} message{} lost", gap.lost, gap.lost == 1 ? "" : "s"),
                    fmt::format("{} · seq {} → {}", id, gap.expected, gap.got),
                    fmt::format("{} ago · found by {}", views::format_duration_ms(age), gap.text), out.key("sparkplug", node_key(node)),
                    age < fresh_gap_ms ? Severity::Warning : Severity::Info);
        } else if (node.problem) {
            out.add("Edge node needs a rebirth", id, *node.problem, out.key("sparkplug", node_key(node)), Severity::Info);
        }
    }
}

void broker_certificate(Out& out, const ConnState& s, std::int64_t now_ms) {
    // The certificate list can be empty even with TLS details present; without a first certificate
    // neither item below is made.
    if (!s.tls_info || s.tls_info->certificates.empty()) return;
    const auto& cert = s.tls_info->certificates.front();
    const std::string name = views::common_name(cert.subject);
    const std::int64_t days = proto::certificate_days_left(cert.not_after_ms, now_ms);
    // An expired broker certificate is said so, as the client's is: "expires in 0 days" would
    // understate a handshake that already fails.
    if (days <= warn_days) {
        const bool expired = days <= 0;
        out.add(expired ? std::string("Broker certificate expired") : fmt::format("Broker certificate expires in {} days", days),
                name, fmt::format("Valid to {}", views::format_date_ms(cert.not_after_ms)), CertificatesPage{},
                expired ? Severity::Error : Severity::Warning);
    }
    // Tested apart from the expiry, so one certificate can give two items.
    if (s.tls_info->verify_off)
        out.add("Broker certificate not verified", name, "Verification is off: any machine at that address gets the password",
                out.key("edit"), Severity::Warning);
}

void broker_disconnect(Out& out, const ConnState& s, std::int64_t now_ms) {
    // A recorded DISCONNECT is reported only while the session is not up; once it is up again, the
    // old record is passed over.
    if (std::holds_alternative<mqtt_engine::SessionStatus::Up>(s.status.value) || !s.last_disconnect) return;
    const auto& d = *s.last_disconnect;
    // The code is written as two hex digits, so 139 reads 0x8B. The broker's own reason text, when
    // there is one, takes the place of the age.
    out.add(fmt::format("The broker disconnected: 0x{:02X} {}", d.code, d.name), s.url,
            d.reason ? *d.reason : fmt::format("{} ago", views::format_duration_ms(now_ms - d.time_ms)), out.key("session"),
            Severity::Warning);
}

void receive_maximum(Out& out, const ConnState& s, const mqtt_engine::sim::SimStatus* bench) {
    // Needs the negotiated values, a running bench broker and a profile of the bench; without all
    // three there is nothing to compare.
    if (!s.negotiated || !bench || !out.profile.sim) return;
    // The bench broker's client is matched by the negotiated client id, the one in force for this
    // session.
    const auto client = std::find_if(bench->clients.begin(), bench->clients.end(),
                                     [&](const auto& c) { return c.client_id == s.negotiated->client_id; });
    // No item for a client the broker does not list, nor when nothing is queued and the session is
    // not holding back acknowledgements.
    if (client == bench->clients.end() || (client->queued == 0 && !s.hold_acks)) return;
    out.add("Receive Maximum reached", fmt::format("{} of {} in flight", client->in_flight, client->receive_maximum),
            fmt::format("The broker holds {} QoS 1 messages", client->queued), out.key("open", "sim"), Severity::Warning);
}

void retained_storm(Out& out, const ConnState& s) {
    std::size_t count = 0;
    // The topics are sorted by name, so all keys with the prefix stand together: start at the
    // first possible one and stop at the first that differs, without walking the whole table.
    for (auto it = s.topics.lower_bound(storm_prefix); it != s.topics.end() && it->first.starts_with(storm_prefix); ++it)
        ++count;
    if (count < storm_count) return;
    out.add(fmt::format("{} retained messages", count), "bench/storm/#", "Every new subscriber receives all of them at once",
            out.key("open", "topics"), Severity::Info);
}

void keep_alive(Out& out, const ConnState& s) {
    // Both the request and the broker's answer are needed. A request of 60 s answered with 30 s
    // gives "Keep-alive revised to 30 s"; equal values give nothing.
    if (!s.last_connect || !s.negotiated || s.negotiated->keep_alive_s == s.last_connect->keep_alive) return;
    out.add(fmt::format("Keep-alive revised to {} s", s.negotiated->keep_alive_s), "CONNACK Server Keep Alive",
            fmt::format("Requested {} s", s.last_connect->keep_alive), out.key("open", "session"), Severity::Info);
}

void subscriptions(Out& out, const ConnState& s) {
    using Item = mqtt_engine::SubscriptionItem;
    for (const Item& sub : s.subscriptions) {
        // One without a number is named by its filter: a session holds one subscription per filter.
        const std::string key = out.key("subs", sub.id ? std::to_string(*sub.id) : "0:" + sub.filter);
        // Comes before the code check: a subscription that was never sent is explained by its own
        // reason, and the continue keeps it from also being listed as refused by the broker.
        if (sub.state == Item::refused && sub.unsent_reason) {
            out.add(fmt::format("Subscription not sent: {}", *sub.unsent_reason), sub.filter, "Nothing arrives on this filter", key,
                    Severity::Warning);
            continue;
        }
        // Without a code there is no answer to judge yet.
        if (!sub.code) continue;
        const auto requested = std::uint8_t(sub.opts.qos);
        // For a granted subscription the code is the granted QoS, so it compares directly with the
        // request: asked 2 and granted 1 is a downgrade, asked 1 and granted 1 gives no item.
        if (sub.state == Item::granted && *sub.code < requested) {
            out.add(fmt::format("Maximum QoS {}: a QoS {} subscription was downgraded", *sub.code, requested), sub.filter,
                    fmt::format("SUBACK granted QoS {}", *sub.code), key, Severity::Info);
        } else if (sub.state == Item::refused) {
            out.add(fmt::format("Subscription refused: 0x{:02X} {}", *sub.code, mqtt_core::reason_code_name(*sub.code, suback_type, s.mqtt5)),
                    sub.filter, "Nothing arrives on this filter", key, Severity::Warning);
        }
    }
}

}  // namespace

std::vector<Problem> problems(const store::Profile& profile, const ProblemInputs& in) {
    std::vector<Problem> items;
    Out out{profile, items};
    // Runs without a session too, so an expiring client certificate shows before the first
    // connection. The rules after it read the session and are skipped when there is none.
    client_certificate(out, in.client_certificates, in.now_ms);
    if (const ConnState* s = in.session) {
        connection_failed(out, *s);
        retained_commands(out, *s);
        edge_nodes(out, *s, in.now_ms);
        broker_certificate(out, *s, in.now_ms);
        broker_disconnect(out, *s, in.now_ms);
        receive_maximum(out, *s, in.bench);
        retained_storm(out, *s);
        keep_alive(out, *s);
        subscriptions(out, *s);
    }
    sort_by_severity(items);
    return items;
}

void sort_by_severity(std::vector<Problem>& items) {
    // Compares the enum's values, where Error is the smallest. Warning A, Error B, Warning C
    // becomes B, A, C; a plain sort could swap A and C.
    std::stable_sort(items.begin(), items.end(), [](const Problem& a, const Problem& b) { return a.severity < b.severity; });
}

halvex::ProblemRow problem_row(const Problem& problem, std::string_view connection_name) {
    halvex::ProblemRow row;
    row.connection_id = problem.connection;
    row.subject = std::string(connection_name);
    row.title = problem.title;
    row.detail = problem.subject;
    row.note = problem.detail;
    // The target has just two alternatives, so whatever is not a command text is the certificates
    // page. A third alternative would end up there too unless this test is extended.
    if (const auto* command = std::get_if<std::string>(&problem.target)) row.target = halvex::nav::Command{*command};
    else row.target = halvex::nav::Section{halvex::SideSection::Certificates};
    row.level = problem.severity == Severity::Error     ? halvex::ProblemLevel::Error
                : problem.severity == Severity::Warning ? halvex::ProblemLevel::Warning
                                                        : halvex::ProblemLevel::Info;
    return row;
}

}  // namespace mqtt_ui::proto

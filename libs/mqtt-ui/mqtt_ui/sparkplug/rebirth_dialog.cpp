/*
 * Encodes the rebirth command, decides whether it may be sent and reads its outcome from the
 * session's records; it draws nothing and sends nothing. Before sending, the preview and the send
 * check work from the dialog's ids and the profile. Afterwards the tracker starts from the request
 * number and send time stored in the dialog, and compares the node's and devices' birth times with
 * that send time. All times are in milliseconds on one clock.
 */
#include <mqtt_ui/sparkplug/rebirth_dialog.hpp>

#include <mqtt_core/encode.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace mqtt_ui::sparkplug {
namespace {

namespace sp = mqtt_core::sparkplug;
namespace icons = tessel_ui::icons;
using mqtt_engine::RequestStage;

// How long the dialog waits, in ms after the command (S) or after the node's new NBIRTH (B).
constexpr std::int64_t unknown_node_wait = 3'001;  // settled when now - S reaches it
constexpr std::int64_t nbirth_wait = 4'000;        // settled when now - S goes past it
constexpr std::int64_t dbirth_wait = 800;          // devices get this long to follow their node

std::string joined(const std::vector<std::string>& ids) { return fmt::format("{}", fmt::join(ids, ", ")); }

// "?" stands both for a node the session doesn't know and for a known one with no bdSeq recorded.
std::string bd_seq_text(const mqtt_engine::EdgeNodeState* node) {
    return node && node->bd_seq ? std::to_string(*node->bd_seq) : std::string("?");
}

}  // namespace

// The topic is filled in before the encoding, so it can be shown even when no packet results.
// Payload and metric carry the same timestamp.
RebirthPreview preview_rebirth(const RebirthDialog& d, const store::Profile& profile, std::uint64_t now_ms) {
    RebirthPreview out;
    out.topic = sp::SparkplugTopic::node(d.group, sp::MessageType::NCmd, d.node).fmt();
    sp::Payload payload;
    payload.timestamp = now_ms;
    sp::Metric rebirth = sp::Metric::make("Node Control/Rebirth", sp::datatype::Boolean, sp::TypedValue{sp::TypedValue::Boolean{true}});
    rebirth.timestamp = now_ms;
    payload.metrics.push_back(std::move(rebirth));
    mqtt_core::Publish publish;
    publish.topic = out.topic;
    publish.payload = sp::pb::encode_payload(payload);
    // Version 4 is encoded as MQTT 3.1.1; whatever else the profile holds is encoded as MQTT 5.
    auto encoded = mqtt_core::encode_packet_annotated(mqtt_core::Packet{std::move(publish)},
                                                      profile.version == 4 ? mqtt_core::Version::V311 : mqtt_core::Version::V5, true);
    if (encoded) {
        out.packet = std::move(encoded->bytes);
        out.fields = std::move(encoded->fields);
    }
    return out;
}

// Null is tested before the status is read. Once sent, the answer stays no, so one dialog sends
// one command. A live profile also needs the node id typed exactly, case included: "Press1"
// doesn't match "press1".
bool can_send_rebirth(const RebirthDialog& d, const store::Profile& profile, const mqtt_engine::ConnState* session) {
    if (d.sent || !session || !std::holds_alternative<mqtt_engine::SessionStatus::Up>(session->status.value)) return false;
    return profile.safety != store::Safety::Live || d.confirm == d.node;
}

std::string rebirth_expectation(const RebirthDialog& d, const mqtt_engine::EdgeNodeState* node) {
    return fmt::format("{} publishes NBIRTH with seq 0 and the same bdSeq {}, then a DBIRTH per device it can reach", d.node,
                       bd_seq_text(node));
}

// Needs `request` and `sent_at` from the moment of sending. The lines are replaced whole on each
// call, while `finished` is only ever set. A call after that can still change the lines: a birth
// that arrives late replaces the "No NBIRTH" line.
void track_rebirth(RebirthDialog& d, const mqtt_engine::ConnState& session, std::int64_t now_ms) {
    const std::int64_t since_command = now_ms - d.sent_at;
    const mqtt_engine::PublishRequest* r = session.find_request(d.request);
    const RequestStage* stage = r ? std::get_if<RequestStage>(&r->status) : nullptr;
    // A request with no record yet is shown like a pending one. No time limit applies here; the
    // waits below count only once the request has left this stage.
    if (!r || (stage && *stage == RequestStage::Pending)) {
        d.lines = {{"NCMD Node Control/Rebirth…", icons::refresh_cw, publish::OutcomeLine::pending}};
        return;
    }
    // The status holds either a stage or the text of a failure, so when it isn't a stage the text
    // is the reason shown.
    if (!stage || *stage == RequestStage::Refused) {
        const std::string reason = stage ? std::string("the broker refused it") : std::get<std::string>(r->status);
        d.lines = {{fmt::format("Not sent: {}", reason), icons::x_circle, publish::OutcomeLine::failed}};
        d.finished = true;
        return;
    }
    std::string first = "NCMD sent · QoS 0, so MQTT acknowledges nothing";
    // With the command at 10,000 and the echo at 10,040 this reads "40 ms later".
    if (r->echo) first += fmt::format("; seen again {} ms later", static_cast<std::int64_t>(r->echo->time_ms) - d.sent_at);
    std::vector<publish::OutcomeLine> lines{{std::move(first), icons::check_circle_2, publish::OutcomeLine::done}};

    const auto found = session.sparkplug.nodes.find({d.group, d.node});
    const mqtt_engine::EdgeNodeState* node = found == session.sparkplug.nodes.end() ? nullptr : &found->second;
    bool settled = false;
    // Clamped so that a negative clock value never reaches the cast.
    const auto sent_at = static_cast<mqtt_engine::Time>(std::max<std::int64_t>(d.sent_at, 0));
    if (!node) {
        // A node the session has no record of gets no failure line: the dialog just stops waiting,
        // with "NCMD sent" as its last word.
        settled = since_command >= unknown_node_wait;
    } else if (node->birth && *node->birth >= sent_at) {
        // Reached only for a birth at or after the command. With the command at 10,000, a birth at
        // 9,500 is an old one and no answer, while one at 10,000 counts.
        const auto birth = static_cast<std::int64_t>(*node->birth);
        lines.push_back({fmt::format("NBIRTH seq 0 · bdSeq {} · {} metrics, {} ms after the command", bd_seq_text(node),
                                     node->metrics.size(), birth - d.sent_at),
                         icons::check_circle_2, publish::OutcomeLine::done});
        std::vector<std::string> fresh, missing;
        // A device with no birth, or one from before the command, counts as missing.
        for (const auto& [id, device] : node->devices) (device.birth && *device.birth >= sent_at ? fresh : missing).push_back(id);
        if (!fresh.empty())
            lines.push_back({fmt::format("DBIRTH × {} ({}) · names and aliases again", fresh.size(), joined(fresh)),
                             icons::check_circle_2, publish::OutcomeLine::done});
        const std::int64_t since_birth = now_ms - birth;
        if (missing.empty()) {
            // Waits even when no device is missing, since one not yet known may still follow. With
            // the birth at 10,250, 11,050 is exactly 800 and still waits; 11,051 settles it.
            settled = since_birth > dbirth_wait;
        } else if (since_birth > dbirth_wait) {
            // Missing devices are named only after the grace time, so a slow one isn't reported as
            // failed too early.
            lines.push_back({fmt::format("{} sent no DBIRTH: the edge node still cannot reach {}", joined(missing),
                                         missing.size() == 1 ? "it" : "them"),
                             icons::skull, publish::OutcomeLine::failed});
            settled = true;
        }
    } else if (since_command > nbirth_wait) {
        // The node is known but has no birth since the command: at 4,000 ms the dialog still
        // waits, at 4,001 it gives up.
        lines.push_back({"No NBIRTH: the edge node did not answer", icons::x_circle, publish::OutcomeLine::failed});
        settled = true;
    }
    d.lines = std::move(lines);
    if (settled) d.finished = true;
}

}  // namespace mqtt_ui::sparkplug

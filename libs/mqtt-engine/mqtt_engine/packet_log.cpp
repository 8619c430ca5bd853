/*
 * Turns a packet the session read or wrote into a PacketRecord and appends it to the connection's
 * bounded list. packet_record builds the part of the row that depends on the packet alone, with
 * fill_from choosing the fields by packet type. log_packet adds the times and then, in one change
 * of the entry, the sequence number, the counters, the eviction and the link back from the
 * answered row. Once that change is done it notes the packet id's row in packet_links and offers
 * the copy to a recording.
 */
#include <mqtt_engine/packet_log.hpp>

#include <mqtt_engine/session.hpp>

#include <hvx_core/overloaded.hpp>

namespace mqtt_engine {
namespace {

constexpr std::uint8_t publish_type = 3;
// MQTT reason codes from 0x80 up report failure, so a PUBACK with 0x10 is not marked for attention
// and one with 0x87 is.
constexpr std::uint8_t failure_threshold = 0x80;

void set_code(PacketRecord& r, std::uint8_t code, bool attention) {
    r.code = code;
    r.attention = attention;
}

void fill_from(PacketRecord& r, const mqtt_core::Packet& packet) {
    using namespace mqtt_core;
    std::visit(hvx_core::overloaded{
                   [&](const Connect&) {},
                   // Every code but 0 refuses the connection: MQTT 3.1.1 refuses with return codes 1 to 5.
                   [&](const ConnAck& c) { set_code(r, c.code, c.code != 0); },
                   [&](const Publish& p) {
                       // A QoS 0 PUBLISH carries no packet id, so the field stays empty and
                       // log_packet adds no packet_links entry for it.
                       if (p.qos != QoS::AtMostOnce) r.packet_id = p.pid;
                       r.qos = static_cast<std::uint8_t>(p.qos);
                       r.retain = p.retain;
                       r.dup = p.dup;
                       // An empty topic on the wire means the topic is given by its alias.
                       r.alias_topic = p.topic.empty();
                   },
                   [&](const Ack& a) {
                       r.packet_id = a.pid;
                       set_code(r, a.reason, a.reason >= failure_threshold);
                   },
                   [&](const Subscribe& s) {
                       r.packet_id = s.pid;
                       if (!s.filters.empty()) r.qos = static_cast<std::uint8_t>(s.filters.front().opts.qos);
                   },
                   [&](const SubAck& s) {
                       r.packet_id = s.pid;
                       if (!s.codes.empty()) set_code(r, s.codes.front(), s.codes.front() >= failure_threshold);
                   },
                   [&](const Unsubscribe& u) { r.packet_id = u.pid; },
                   [&](const UnsubAck& u) {
                       r.packet_id = u.pid;
                       if (!u.codes.empty()) set_code(r, u.codes.front(), u.codes.front() >= failure_threshold);
                   },
                   [&](const PingReq&) {},
                   [&](const PingResp&) {},
                   [&](const Auth& a) { set_code(r, a.reason, a.reason >= failure_threshold); },
                   [&](const Disconnect& d) { set_code(r, d.reason, d.reason != 0); },
               },
               packet);
}

}  // namespace

PacketRecord packet_record(const LoggedPacket& input, bool mqtt5) {
    PacketRecord r;
    r.bytes = input.bytes;
    r.summary = input.summary;
    r.topic = input.topic;
    r.link = input.answers;
    r.outbound = input.outbound;
    r.mqtt5 = mqtt5;
    if (input.packet) {
        r.packet_type = mqtt_core::packet_type(*input.packet);
        fill_from(r, *input.packet);
    } else {
        r.packet_type = input.raw_type;
    }
    return r;
}

std::optional<std::uint64_t> log_packet(session::Session& s, LoggedPacket input,
                                        const std::function<void(ConnState&, PacketRecord&)>& further,
                                        const shared::TopicChange* delivered) {
    // A clock before 1970 gives a negative time, which the unsigned cast would wrap to a huge
    // value; it is held at 0.
    const auto time_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(s.clock->unix_ms(), 0));
    const auto mono_us = mono_us_since(s.shared->epoch, s.clock->now());
    // The bytes move into the row: a received stream is copied once, into its packet-log rows.
    mqtt_core::Bytes bytes = std::move(input.bytes);
    // A moved-from container has no guaranteed content; clearing it makes packet_record copy an
    // empty one.
    input.bytes.clear();
    const bool mqtt5 = input.version ? *input.version == mqtt_core::Version::V5 : s.settings.mqtt5();
    PacketRecord row = packet_record(input, mqtt5);
    row.bytes = std::move(bytes);
    // Taken now because the row is moved into the list before packet_links is written.
    const std::optional<std::uint16_t> packet_id = row.packet_id;
    row.time_ms = time_ms;
    row.mono_us = mono_us;
    const std::uint64_t budget = s.limits->packet_log_bytes;
    std::optional<std::uint64_t> seq;
    // The copy for a running recording is taken in the same change; it is offered after the main lock
    // is let go, as the recordings lock is never taken under it.
    std::optional<PacketRecord> recorded;
    const bool recording = s.shared->active_recordings.load() > 0;
    s.change_entry([&](ConnState& c) {
        row.seq = ++c.packet_seq;
        seq = row.seq;
        // Runs once the row has its number but before its size and link are read, so changes made
        // here to either still count.
        if (further) further(c, row);
        const std::uint64_t size = row.bytes.size();
        if (row.outbound) {
            ++c.packets_out;
            c.bytes_out += size;
            if (row.packet_type == publish_type) ++c.publishes_out;
        } else {
            ++c.packets_in;
            c.bytes_in += size;
            if (row.packet_type == publish_type) ++c.publishes_in;
        }
        auto drop_oldest = [&c] {
            c.packet_bytes -= c.packets.front().bytes.size();
            c.packets.pop_front();
        };
        if (c.packets.size() >= c.max_packets) drop_oldest();
        // The link and the recording's copy must both be taken before the push below moves the row
        // away.
        const std::optional<std::uint64_t> answered = row.link;
        if (recording) recorded = row;
        // With a budget of 100, rows of 40 and 50 bytes and a new one of 30 make 120, so the
        // oldest goes and 80 remain.
        c.packet_bytes += size;
        c.packets.push_back(std::move(row));
        // The newest row always stays, even when it alone is over the budget.
        while (c.packet_bytes > budget && c.packets.size() > 1) drop_oldest();
        if (answered && *answered < c.packet_seq) {
            // Rows are consecutive, so the answered row is found by its distance from the oldest.
            const std::uint64_t oldest = c.packet_seq - c.packets.size() + 1;
            // With packet_seq 12 and 5 rows kept, the oldest is 8, so answered row 9 is at index
            // 1; a row already evicted is left alone.
            if (*answered >= oldest) c.packets[*answered - oldest].link = c.packet_seq;
        }
    }, delivered);
    // The direction is part of the key because client and broker number their packets
    // independently; a reused id then points to its newest row.
    if (seq && packet_id) s.packet_links[{input.outbound, *packet_id}] = *seq;
    if (recorded) s.shared->offer_to_recording(s.settings.conn_id, *recorded);
    return seq;
}

}  // namespace mqtt_engine

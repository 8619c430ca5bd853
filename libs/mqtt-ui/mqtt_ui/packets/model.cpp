#include <mqtt_ui/packets/model.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::packets {
namespace {

constexpr std::array<std::string_view, 15> type_names{
    "CONNECT", "CONNACK", "PUBLISH", "PUBACK", "PUBREC", "PUBREL", "PUBCOMP", "SUBSCRIBE",
    "SUBACK", "UNSUBSCRIBE", "UNSUBACK", "PINGREQ", "PINGRESP", "DISCONNECT", "AUTH"};

void copy_facts(PacketSession& mirror, const mqtt_engine::ConnState& entry) {
    mirror.tls = entry.tls;
    if (entry.tls_info) {
        mirror.tls_version = entry.tls_info->version;
        mirror.tls_cipher = entry.tls_info->cipher_suite;
    } else {
        mirror.tls_version.reset();
        mirror.tls_cipher.reset();
    }
    mirror.holding_acks = entry.hold_acks;
    mirror.inbound_in_flight = entry.inbound_in_flight;
}

}  // namespace

void sync(PacketSession& mirror, const mqtt_engine::ConnState& entry) {
    copy_facts(mirror, entry);
    if (mirror.conn_id != entry.conn_id || mirror.generation != entry.generation) {
        mirror.conn_id = entry.conn_id;
        mirror.generation = entry.generation;
        mirror.connect = entry.last_connect;
        mirror.connack = entry.last_connack;
        mirror.packets.assign(entry.packets.begin(), entry.packets.end());
        mirror.last_seq = entry.packets.empty() ? 0 : entry.packets.back().seq;
        ++mirror.revision;
        return;
    }
    const std::uint64_t newest = entry.packets.empty() ? 0 : entry.packets.back().seq;
    if (newest == mirror.last_seq && mirror.packets.size() == entry.packets.size()) return;
    if (mirror.connect != entry.last_connect) mirror.connect = entry.last_connect;
    if (mirror.connack != entry.last_connack) mirror.connack = entry.last_connack;
    if (entry.packets.empty()) {
        mirror.packets.clear();
    } else {
        const std::uint64_t oldest = entry.packets.front().seq;
        while (!mirror.packets.empty() && mirror.packets.front().seq < oldest) mirror.packets.pop_front();
        // A new packet may answer an older one: the engine links both rows when it logs the answer.
        std::size_t i = 0;
        for (auto& kept : mirror.packets) {
            while (i < entry.packets.size() && entry.packets[i].seq < kept.seq) ++i;
            if (i < entry.packets.size() && entry.packets[i].seq == kept.seq) kept.link = entry.packets[i].link;
        }
        const std::uint64_t after = mirror.packets.empty() ? 0 : mirror.packets.back().seq;
        for (const auto& p : entry.packets)
            if (p.seq > after) mirror.packets.push_back(p);
    }
    mirror.last_seq = newest;
    ++mirror.revision;
}

std::string type_name(std::uint8_t packet_type) {
    if (packet_type >= 1 && packet_type <= 15) return std::string(type_names[packet_type - 1]);
    return fmt::format("type {}", packet_type);
}


PacketClass kind_class(std::uint8_t packet_type) {
    switch (packet_type) {
    case 3: return PacketClass::Publish;
    case 4: case 5: case 6: case 7: case 9: case 11: return PacketClass::Acknowledgement;
    default: return PacketClass::Session;
    }
}

bool topic_matches(std::string_view filter, std::string_view topic, bool prefix) {
    return prefix ? topic.starts_with(filter) : topic == filter;
}

bool passes(const mqtt_engine::PacketRecord& p, const PacketFilter& filter) {
    if (filter.kind != PacketClass::All && filter.kind != kind_class(p.packet_type)) return false;
    if (filter.problems_only && !p.attention) return false;
    if (filter.paused_at && p.seq > *filter.paused_at) return false;
    if (filter.topic && !topic_matches(*filter.topic, p.topic ? std::string_view(*p.topic) : std::string_view{}, filter.topic_prefix))
        return false;
    return true;
}

bool waiting_for_ack(const mqtt_engine::PacketRecord& p, bool holding_acks) {
    return holding_acks && p.packet_type == 3 && !p.outbound && p.qos >= 1 && p.qos <= 254 && !p.link;
}

bool VisibleList::refresh(const PacketSession& session, const PacketFilter& filter) {
    if (built_revision == session.revision && built_conn == session.conn_id && built_filter == filter) return false;
    rows.clear();
    counts = {};
    counts[std::size_t(PacketClass::All)] = session.packets.size();
    for (std::size_t i = session.packets.size(); i-- > 0;) {
        const auto& p = session.packets[i];
        ++counts[std::size_t(kind_class(p.packet_type))];
        if (passes(p, filter)) rows.push_back(static_cast<std::uint32_t>(i));
    }
    built_revision = session.revision;
    built_conn = session.conn_id;
    built_filter = filter;
    ++builds;
    return true;
}

const mqtt_engine::PacketRecord* find_packet(const PacketSession& session, std::uint64_t seq) {
    if (session.packets.empty()) return nullptr;
    const std::uint64_t first = session.packets.front().seq;
    if (seq < first || seq > session.packets.back().seq) return nullptr;
    if (seq - first < session.packets.size() && session.packets[seq - first].seq == seq) return &session.packets[seq - first];
    // Numbers with gaps (a log put together from elsewhere): search them.
    const auto it = std::lower_bound(session.packets.begin(), session.packets.end(), seq,
                                     [](const mqtt_engine::PacketRecord& r, std::uint64_t s) { return r.seq < s; });
    return it != session.packets.end() && it->seq == seq ? &*it : nullptr;
}

}  // namespace mqtt_ui::packets

// What the packets view reads of a connection: a copy of its packet log and the few session facts
// the rows and the inspector explain, kept by the view between frames and brought up to date from
// the engine's entry only when the log moved; the type and Sparkplug names, the kind classes, the
// filters and the list of visible packets, built once per change of the log or the filters.
#pragma once

#include <mqtt_engine/conn_state.hpp>

#include <mqtt_core/packet.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::packets {

struct PacketSession {
    std::string conn_id;
    std::uint64_t generation = 0;
    bool tls = false;
    std::optional<std::string> tls_version;
    std::optional<std::string> tls_cipher;
    bool holding_acks = false;
    std::uint64_t inbound_in_flight = 0;
    std::optional<mqtt_core::Connect> connect;  // the CONNECT the session sent (password masked)
    std::optional<mqtt_core::ConnAck> connack;  // the broker's answer to it
    std::deque<mqtt_engine::PacketRecord> packets;  // oldest first, consecutive sequence numbers
    std::uint64_t last_seq = 0;
    std::uint64_t revision = 0;  // moves whenever `packets` changed
};

// Brings `mirror` up to date with the engine's entry: new packets are appended, packets the engine
// dropped are dropped, and the answer links of kept packets follow the entry's. A new entry of the
// same id (a reconnect by the user) replaces the copy.
void sync(PacketSession& mirror, const mqtt_engine::ConnState& entry);

// The packet type's name ("CONNECT" ... "AUTH"), "type {n}" outside 1..15.
std::string type_name(std::uint8_t packet_type);

// The classes of packets the packets view counts and filters by; All stands for every class.
enum class PacketClass : std::uint8_t { All, Publish, Acknowledgement, Session };

// PUBLISH, an acknowledgement (PUBACK to PUBCOMP, SUBACK, UNSUBACK) or session (every other type).
PacketClass kind_class(std::uint8_t packet_type);

struct PacketFilter {
    PacketClass kind = PacketClass::All;
    bool problems_only = false;
    std::optional<std::uint64_t> paused_at;
    std::optional<std::string> topic;
    bool topic_prefix = false;  // `topic` takes every topic that begins with it, not only itself
    friend bool operator==(const PacketFilter&, const PacketFilter&) = default;
};

// The same topic only, or with `prefix` every topic that begins with `filter`: a topic name may
// itself end in "/".
bool topic_matches(std::string_view filter, std::string_view topic, bool prefix);
bool passes(const mqtt_engine::PacketRecord& p, const PacketFilter& filter);

// A received QoS 1 or 2 PUBLISH not answered yet while the session holds its acknowledgements.
bool waiting_for_ack(const mqtt_engine::PacketRecord& p, bool holding_acks);

// The visible packets, newest first, as positions in the session's log, and the unfiltered counts
// (all, PUBLISH, acknowledgements, session). Rebuilt by `refresh` only when the log or the filter
// changed since the last build.
struct VisibleList {
    std::vector<std::uint32_t> rows;
    std::array<std::uint64_t, 4> counts{};
    std::optional<std::uint64_t> built_revision;
    std::string built_conn;
    PacketFilter built_filter;
    std::uint64_t builds = 0;  // how often it was built (tests see it stay put)

    // True when it was built again.
    bool refresh(const PacketSession& session, const PacketFilter& filter);
    const mqtt_engine::PacketRecord& at(const PacketSession& session, std::size_t row) const {
        return session.packets[rows[row]];
    }
};

// The packet with this sequence number while it is still logged.
const mqtt_engine::PacketRecord* find_packet(const PacketSession& session, std::uint64_t seq);

}  // namespace mqtt_ui::packets

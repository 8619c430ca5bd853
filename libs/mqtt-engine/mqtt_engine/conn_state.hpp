// One connection's state as the views see it, and the engine's fixed limits. The engine creates a
// `ConnState` when the user connects, replaces it with a fresh one when the user connects again, and
// removes it when the connection is closed; the session task writes the rest while it runs.
#pragma once

#include <mqtt_engine/failure.hpp>
#include <mqtt_engine/sparkplug_tracker.hpp>
#include <mqtt_engine/tls_config.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <mqtt_core/packet.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace mqtt_engine {

struct EngineLimits {
    std::size_t packets_kept = 5'000;                     // rows of a connection's packet log
    std::uint64_t packet_log_bytes = 16'777'216;          // packet bytes of a connection's packet log
    std::size_t max_topics = 10'000;                      // topics kept per connection
    std::size_t samples_per_topic = 180;                  // numeric samples kept per topic
    std::size_t requests_kept = 200;                      // publish requests kept per connection
    std::uint64_t recording_max_bytes = 1'073'741'824;    // size limit of a new recording
};

// The connection state the views show. Equal values mean an unchanged status.
struct SessionStatus {
    struct Connecting {
        friend bool operator==(const Connecting&, const Connecting&) = default;
    };
    struct Up {
        friend bool operator==(const Up&, const Up&) = default;
    };
    // Waiting before the next attempt.
    struct Reconnecting {
        std::uint32_t attempt = 0;  // 1 for the first pause
        std::uint64_t until_ms = 0; // wall clock of the next attempt
        friend bool operator==(const Reconnecting&, const Reconnecting&) = default;
    };
    struct Disconnected {  // closed on request; the task has ended
        friend bool operator==(const Disconnected&, const Disconnected&) = default;
    };
    struct Failed {  // not tried again; the reason is the entry's last failure
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    std::variant<Connecting, Up, Reconnecting, Disconnected, Failed> value;
    friend bool operator==(const SessionStatus&, const SessionStatus&) = default;
};

// What is in effect after an accepted CONNACK.
struct Negotiated {
    std::string client_id;                            // the Assigned Client Identifier, else the requested one
    std::optional<std::uint32_t> maximum_packet_size; // the broker's; absent: no limit
    std::uint32_t session_expiry_s = 0;
    std::uint16_t keep_alive_s = 0;
    std::uint16_t receive_maximum = 65'535;  // 1 to 65,535
    std::uint16_t topic_alias_maximum = 0;   // 0: the broker takes no aliases
    bool retain_available = true;
    bool wildcard_available = true;
    bool sub_ids_available = true;
    bool shared_available = true;
    std::uint8_t maximum_qos = 2;
    friend bool operator==(const Negotiated&, const Negotiated&) = default;
};

// One of the connection's subscriptions, in the order of the session's list.
struct SubscriptionItem {
    // The states after 1 are the SUBACK's: 2 granted, 3 refused, with the SUBACK's first code.
    static constexpr std::uint8_t not_sent = 0;
    static constexpr std::uint8_t sent = 1;
    static constexpr std::uint8_t granted = 2;
    static constexpr std::uint8_t refused = 3;

    std::optional<std::uint64_t> sent_at_ms;
    std::optional<std::uint64_t> subscribe_seq;  // packet-log row of the SUBSCRIBE that carried it
    std::string filter;
    std::optional<std::uint32_t> id;  // the Subscription Identifier shown
    mqtt_core::SubOptions opts;
    std::uint8_t state = not_sent;
    std::optional<std::uint8_t> code;  // granted QoS or refusal reason, once answered
    // Refused by this client before sending, with no SUBACK: why the filter was kept back.
    std::optional<std::string> unsent_reason;
    friend bool operator==(const SubscriptionItem&, const SubscriptionItem&) = default;
};

enum class RequestStage : std::uint8_t { Pending, Sent, Received, Acknowledged, Refused };

// The publish request's message came back through a subscription.
struct RequestEcho {
    std::vector<std::uint32_t> sub_ids;
    std::uint64_t time_ms = 0;
    std::uint64_t seq = 0;
    bool retain = false;
    bool same_payload = false;
    friend bool operator==(const RequestEcho&, const RequestEcho&) = default;
};

// One publish request of the plug-in and its fate.
struct PublishRequest {
    std::uint64_t request = 0;
    std::string topic;
    std::uint64_t payload_len = 0;
    mqtt_core::QoS qos = mqtt_core::QoS::AtMostOnce;
    bool retain = false;
    std::optional<std::uint16_t> packet_id;
    std::optional<std::uint64_t> sent_at_ms;
    std::optional<std::uint64_t> sent_seq;
    std::optional<std::uint8_t> ack_code;       // the PUBACK's, or for QoS 2 the PUBREC's
    std::optional<std::uint8_t> complete_code;  // QoS 2: the PUBCOMP's, kept apart from the PUBREC's
    std::optional<std::uint64_t> round_trip_ms;
    std::optional<RequestEcho> echo;
    std::variant<RequestStage, std::string> status = RequestStage::Pending;  // a text says why it failed
    friend bool operator==(const PublishRequest&, const PublishRequest&) = default;
};

// The Sparkplug sequence numbers around a gap: the one expected, the one received, the messages lost.
struct SeqGapInfo {
    std::uint8_t expected = 0;
    std::uint8_t received = 0;
    std::uint8_t lost = 0;
    friend bool operator==(const SeqGapInfo&, const SeqGapInfo&) = default;
};

// One row of a connection's packet log, also what a recording receives.
struct PacketRecord {
    static constexpr std::uint8_t none = 255;  // for `qos`

    std::optional<std::uint64_t> link;  // the row this one answers, or the row that answered it
    mqtt_core::Bytes bytes;             // the whole packet as on the wire
    std::string summary;
    std::optional<std::string> topic;
    std::optional<SeqGapInfo> seq_gap;
    std::uint64_t seq = 0;
    std::uint64_t time_ms = 0;
    std::uint64_t mono_us = 0;  // since the shared state's epoch
    std::optional<std::uint16_t> packet_id;
    std::optional<std::uint8_t> code;
    bool outbound = false;
    bool mqtt5 = false;
    bool retain = false;
    bool dup = false;
    bool alias_topic = false;
    bool attention = false;
    std::uint8_t qos = none;
    std::optional<mqtt_core::sparkplug::MessageType> sparkplug_type;  // none off Sparkplug and for STATE
    std::uint8_t packet_type = 0;
    friend bool operator==(const PacketRecord&, const PacketRecord&) = default;
};

// The broker's DISCONNECT.
struct LastDisconnect {
    std::uint8_t code = 0;
    std::string name;
    std::optional<std::string> reason;
    std::int64_t time_ms = 0;
    friend bool operator==(const LastDisconnect&, const LastDisconnect&) = default;
};

// How the connection's stream was secured; absent for plain TCP.
struct TlsInfo {
    std::string version;       // "TLS 1.2" or "TLS 1.3"
    std::string cipher_suite;  // the standard name
    std::optional<std::string> alpn;
    std::vector<CertSummary> certificates;  // as the broker presented them
    bool verify_off = false;
    friend bool operator==(const TlsInfo&, const TlsInfo&) = default;
};

struct ConnState {
    // Identity, written at creation only. `generation` tells this entry from an earlier one of the same
    // id: a session writes only into the entry it was started with.
    std::string conn_id;
    std::string name;
    std::string url;  // "mqtts://host:port" or "mqtt://host:port"
    bool mqtt5 = false;
    bool tls = false;
    std::uint64_t generation = 0;

    // Status.
    SessionStatus status;
    std::uint64_t status_since_ms = 0;
    std::optional<Failure> last_failure;
    std::optional<std::uint64_t> up_since_ms;
    std::optional<Negotiated> negotiated;
    std::uint64_t reconnects = 0;
    bool hold_acks = false;

    std::optional<mqtt_core::Connect> last_connect;  // masked: the password replaced
    // The broker's answer to it, kept whole: the packet log lets its row go after a while.
    std::optional<mqtt_core::ConnAck> last_connack;
    std::vector<SubscriptionItem> subscriptions;
    std::deque<PublishRequest> requests;  // oldest first, at most `max_requests`
    std::size_t max_requests = 1;

    std::uint64_t in_flight = 0;
    std::uint64_t queued = 0;
    std::uint64_t inbound_in_flight = 0;
    std::uint16_t aliases_in_use = 0;

    std::optional<TlsInfo> tls_info;
    std::vector<std::string> notices;
    std::deque<std::pair<std::int64_t, std::uint64_t>> round_trips;  // (wall clock, round trip ms), at most 40
    std::optional<LastDisconnect> last_disconnect;

    // Packet log.
    std::deque<PacketRecord> packets;
    std::size_t max_packets = 1;
    std::uint64_t packet_seq = 0;
    std::uint64_t packet_bytes = 0;
    std::uint64_t packets_in = 0, bytes_in = 0, publishes_in = 0;
    std::uint64_t packets_out = 0, bytes_out = 0, publishes_out = 0;

    // Received messages.
    TopicTable topics;                    // at most `EngineLimits::max_topics`
    std::uint64_t untracked_messages = 0; // messages on new topics while `topics` was full
    NewTopics new_topics;                 // the topics as they entered `topics`
    ChangedTopics changed_topics;         // every change of an entry of `topics`, a new one's included
    SparkplugTracker sparkplug;

    // The newest publish request with this id.
    PublishRequest* find_request(std::uint64_t request);
    const PublishRequest* find_request(std::uint64_t request) const;
};

// What `take_message` did with a message: the topic's entry (none when the table was full and the
// topic new, so only counted) and whether the topic was new to the table.
struct TakenMessage {
    const TopicEntry* entry = nullptr;
    bool fresh = false;
};

// Enters a received message into the connection's topic table (`record_arrival`) and announces it:
// a topic new to the table in `new_topics`, the change of the topic's entry in `changed_topics`.
TakenMessage take_message(ConnState& conn, std::size_t max_topics, std::size_t samples_per_topic, const Arrival& arrival);

// The items, in list order, whose filter (shared subscriptions accepted) matches `topic`; an item
// whose filter does not parse is skipped.
std::vector<const SubscriptionItem*> matching_subscriptions(const std::vector<SubscriptionItem>& subscriptions,
                                                            std::string_view topic);

}  // namespace mqtt_engine

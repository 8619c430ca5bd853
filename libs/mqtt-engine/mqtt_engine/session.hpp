// The record one session task owns for its whole life: the connection's settings, copied once from
// its profile; the limits the broker granted in its last accepted CONNACK; and the tables that pair
// packets by identifier, topic alias or subscription across one connection or a kept broker session.
// The operations here change the connection's shared entry without sending anything.
#pragma once

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/session_clock.hpp>
#include <mqtt_engine/session_command.hpp>
#include <mqtt_engine/shared.hpp>
#include <mqtt_engine/wall_clock.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/secret.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mqtt_engine {

struct TlsSettings;  // a connection's TLS choices (the TLS client configuration)

struct WillSettings {
    std::string topic;
    mqtt_core::Bytes payload;
    std::uint8_t qos = 0;
    bool retain = false;
    std::optional<std::uint32_t> delay_s;
    std::optional<std::uint32_t> expiry_s;
    bool payload_utf8 = false;
    std::optional<std::string> content_type;
};

// What StartSession carries: the settings of one connection, built from its saved profile.
struct SessionSettings {
    std::string conn_id;  // the key of the connection's entry and of its recording
    std::string name;     // its display name
    std::string host;
    std::uint16_t port = 1883;
    std::shared_ptr<const TlsSettings> tls;  // absent for a plain TCP broker
    std::optional<std::string> sni;          // the TLS server name in place of `host`
    std::uint64_t connect_timeout_ms = 10'000;
    bool reconnect = true;
    std::uint64_t reconnect_base_ms = 1'000;
    std::uint64_t reconnect_cap_ms = 30'000;
    mqtt_core::Version version = mqtt_core::Version::V5;
    std::string client_id;
    bool clean_start = true;
    std::uint16_t keep_alive_s = 60;
    std::optional<std::uint32_t> session_expiry_s;
    std::optional<std::uint16_t> receive_maximum;
    std::optional<std::uint32_t> maximum_packet_size;  // also the largest packet this client reads
    std::optional<std::uint16_t> topic_alias_maximum;
    std::optional<bool> request_problem_info;
    bool send_topic_aliases = true;
    std::vector<std::pair<std::string, std::string>> user_properties;
    std::optional<std::string> user_name;
    std::optional<hvx_core::Secret> password;
    std::optional<WillSettings> will;
    std::optional<std::string> sparkplug_host_id;
    // Sparkplug data from an edge node or device without a known birth makes the session ask that
    // node to rebirth, as a host application does; off for a connection that must not publish.
    bool ask_rebirth = false;
    std::vector<SubRequest> initial_subs;

    bool mqtt5() const { return version == mqtt_core::Version::V5; }
};

namespace session {

// A QoS 1 or 2 publish waiting for room under the broker's Receive Maximum.
struct QueuedPublish {
    std::optional<std::uint64_t> request;
    mqtt_core::Publish publish;  // packet identifier 0
};

// An outbound publish waiting for its acknowledgement.
struct InflightPublish {
    static constexpr std::uint8_t awaiting_puback = 0;
    static constexpr std::uint8_t awaiting_pubrec = 1;
    static constexpr std::uint8_t awaiting_pubcomp = 2;

    std::optional<std::uint64_t> request;
    mqtt_core::Publish publish;  // as sent, with its identifier
    MonoClock::time_point sent_at;
    std::uint8_t stage = awaiting_puback;
    // When it was first sent among the session's publishes: a resumed session resends in this order,
    // which after the identifiers wrap around is not theirs.
    std::uint64_t send_order = 0;
};

// An acknowledgement held back while `hold_acks` is on, with the packet-log row it answers.
struct HeldAck {
    mqtt_core::Packet packet;
    std::optional<std::uint64_t> answers;
    std::optional<std::string> topic;  // shown in its row when it is sent
};

// One of this client's recent publishes, to recognise its echo through a subscription.
struct RecentPublish {
    std::string topic;
    mqtt_core::Bytes payload;
    std::optional<std::uint64_t> request;
    std::int64_t time_ms = 0;
};

struct Session {
    Session(SessionSettings settings, std::uint64_t generation, std::shared_ptr<shared::EngineShared> shared,
            std::shared_ptr<const EngineLimits> limits, hvx_core::Receiver<SessionCommand> commands);

    SessionSettings settings;
    // The generation of the entry this session was started with: every write of the session goes to
    // that entry only, so a session that outlives its connection's close cannot touch a newer one.
    std::uint64_t generation = 0;

    // Limits in effect.
    std::optional<Negotiated> negotiated;  // of the last accepted CONNACK; kept when a connection ends
    MonoClock::time_point last_sent_at;
    std::optional<MonoClock::time_point> ping_sent_at;
    std::uint64_t ping_seq = 0;
    std::optional<std::uint64_t> connect_seq;
    // The timestamp of the Sparkplug host's STATE death in the last CONNECT's will: its STATE birth
    // and an explicit death on disconnect carry the same one (Sparkplug 3.0 §5.5.2).
    std::optional<std::int64_t> state_timestamp_ms;
    // The Assigned Client Identifier the broker gave a CONNECT with an empty client id. Later
    // attempts of this task send it, so that a broker that kept the session resumes it instead of
    // starting another one under a new identifier.
    std::optional<std::string> assigned_client_id;

    // Subscriptions and pairing tables.
    std::vector<SubRequest> subs;  // same order as the entry's `subscriptions`
    std::uint32_t next_sub_id = 1;
    std::map<std::uint16_t, std::size_t> pending_subacks;    // packet identifier -> index in `subs`
    std::map<std::uint16_t, std::string> pending_unsubacks;  // packet identifier -> filter
    // The filters unsubscribed from that no UNSUBACK has confirmed, kept across connections: a broker
    // session resumed by the next connection still holds them, a new one never had them.
    std::vector<std::string> unconfirmed_unsubscribes;
    std::uint16_t next_packet_id = 0;                        // the last one handed out
    std::deque<QueuedPublish> queue;
    std::map<std::uint16_t, InflightPublish> inflight;
    std::uint64_t publishes_sent = 0;  // QoS 1 and 2 publishes handed an identifier, for `send_order`
    std::set<std::uint16_t> qos2_received;
    bool hold_acks = false;
    std::vector<HeldAck> held_acks;
    std::map<std::uint16_t, std::string> inbound_aliases;
    std::map<std::string, std::uint16_t, std::less<>> outbound_aliases;
    std::map<std::pair<bool, std::uint16_t>, std::uint64_t> packet_links;  // (outbound, identifier) -> row
    std::deque<RecentPublish> recent_publishes;

    std::shared_ptr<shared::EngineShared> shared;
    std::shared_ptr<const EngineLimits> limits;
    hvx_core::Receiver<SessionCommand> commands;
    std::shared_ptr<SessionClock> clock = system_session_clock();  // tests hand in their own

    // Changes this session's own entry (see EngineShared::change_conn); false when it is gone.
    template <class F>
    bool change_entry(F&& change, const shared::TopicChange* delivered = nullptr) {
        return shared->change_conn(settings.conn_id, generation, std::forward<F>(change), delivered);
    }

    // Forgets a subscription (after its UNSUBACK, or while the connection is down).
    void remove_subscription(std::string_view filter);
    // Notes an unsubscribe that waits for its UNSUBACK, or for a connection to send it on.
    void note_unconfirmed_unsubscribe(const std::string& filter);
    // Records that a publish request was not sent; nothing without a request id.
    void note_refused(std::optional<std::uint64_t> request, const Outgoing& outgoing, std::string text);
    // Adds a publish request's record, dropping the oldest when the list is full.
    void add_request(std::uint64_t request, const Outgoing& outgoing, std::variant<RequestStage, std::string> status);

    // Writes the status; a failure given (or Up) replaces the last failure, otherwise it stays, so
    // that a connection that is Connecting again still shows why the last session ended.
    void set_status(SessionStatus status, std::optional<Failure> failure);
    // The broker accepted the CONNACK; `again` counts a reconnect.
    void mark_up(Negotiated values, bool again);
    // Records a wanted subscription (sends nothing); an unconfirmed unsubscribe of its filter is dropped.
    void add_subscription(SubRequest request);
    // Ends every queued and in-flight publish without an acknowledgement: their requests read
    // "{reason} before the broker acknowledged it".
    void fail_pending(std::string_view reason);
    // Ends one request whose PUBLISH did not get out whole, the same way.
    void fail_unsent(std::uint64_t request, std::string_view reason);
};

}  // namespace session
}  // namespace mqtt_engine

// The publish dialog's state and what it derives from it each frame: the payload bytes (a text, or
// one Sparkplug B metric), the MQTT 5 properties, the topic's problem, the encoded PUBLISH that the
// form previews, and the outcome lines that follow a sent publish through the session's records.
// Everything here is a pure function of the state, the profile and the session record, so that the
// drawing code only shows results.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/engine_command.hpp>

#include <mqtt_core/property.hpp>
#include <mqtt_core/wire_field.hpp>

#include <tessel_ui/widgets/edited_text.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::publish {

// One line of a dialog's progress list.
struct OutcomeLine {
    static constexpr std::uint8_t failed = 0;
    static constexpr std::uint8_t done = 1;
    static constexpr std::uint8_t pending = 2;

    std::string text;
    std::string_view icon;  // one icon-font glyph
    std::uint8_t state = pending;
    friend bool operator==(const OutcomeLine&, const OutcomeLine&) = default;
};

// A Sparkplug B metric to publish instead of a text payload.
struct MetricDraft {
    std::string name;
    std::string value;          // as typed
    std::uint8_t datatype = 0;  // the Sparkplug B DataType code
    friend bool operator==(const MetricDraft&, const MetricDraft&) = default;
};

// Everything the dialog works out of its state in one frame.
struct PublishPreview {
    std::vector<std::uint8_t> payload;
    std::optional<std::string> payload_problem{};
    bool payload_is_json = false;
    mqtt_core::Properties props;
    std::optional<std::string> topic_problem{};
    std::vector<std::uint8_t> packet;  // empty when it does not encode
    std::vector<mqtt_core::WireField> fields;
    std::optional<std::uint32_t> over_limit{};  // the broker's Maximum Packet Size the packet exceeds
    bool v5 = true;
    bool has_problem() const { return topic_problem || payload_problem || over_limit; }
};

struct PublishDialog;

// The last preview, kept while everything it is made of stays the same: a payload of some
// megabytes is not copied, parsed and encoded again in every frame. A Sparkplug metric carries
// the time it is made at, so a metric's preview is made in every frame (it is small).
class KeptPreview {
public:
    const PublishPreview& get(const PublishDialog& dialog, const store::Profile& profile, const mqtt_engine::ConnState* session,
                              std::uint64_t now_ms);

private:
    struct Key {
        std::string topic, expiry, content_type, response_topic, user_properties;
        bool retain = false, clear = false;
        std::uint8_t qos = 0, version = 0;
        std::optional<std::uint32_t> maximum_packet_size;
        friend bool operator==(const Key&, const Key&) = default;
    };
    static Key key_of(const PublishDialog& dialog, const store::Profile& profile, const mqtt_engine::ConnState* session);

    std::optional<Key> key_;
    std::uint64_t payload_revision_ = 0;  // of the text the preview was made from
    PublishPreview preview_;
};

struct PublishDialog {
    bool sent = false;
    std::uint64_t request = 0;   // once sent
    std::int64_t sent_at = 0;    // frame time of the click, once sent
    std::string conn;
    std::string topic;           // sent as typed
    tessel_ui::widgets::EditedText payload;
    std::string expiry;          // the four MQTT 5 property texts, as typed
    std::string content_type;
    std::string response_topic;
    std::string user_properties = "requested-by=hvx-ops";
    std::string confirm;         // the live-plant confirmation
    std::vector<OutcomeLine> lines;
    std::optional<MetricDraft> metric{};
    bool retain = false;
    bool clear = false;          // a zero-length retained PUBLISH that deletes the broker's copy
    bool finished = false;       // set once, never cleared
    bool properties_open = false;
    std::uint8_t qos = 1;
    KeptPreview kept_preview{};  // what the form shows, made again when the state above changes
};

// What opens the dialog (the prepare-command action): only the connection is required.
struct PublishOpening {
    std::string conn{};
    std::optional<std::string> topic{};
    std::optional<std::string> payload{};
    std::optional<std::uint8_t> qos{};
    bool retain = false;
    bool clear = false;
};
// The dialog's opening state. A topic that is not given stays empty and so does a payload with no
// given or stored text: the dialog never proposes a command of its own. `stored_payload` is the last
// payload the session saw on the topic, if any.
PublishDialog open_publish(const PublishOpening& opening, const std::vector<std::uint8_t>* stored_payload);

// A Sparkplug NCMD or DCMD topic.
bool is_sparkplug_command(std::string_view topic);

// What a live plant asks the user to type before a publish: the topic's last level that is not
// empty ("cmd" for "plant/cmd/"), or the whole topic when every level is empty ("/"), so that the
// word asked for is never empty.
std::string_view confirmation_word(std::string_view topic);

// The metric turned into a Sparkplug B payload, or the problem text of its value.
struct MetricPayload {
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> problem{};
};
MetricPayload metric_payload(const MetricDraft& metric, std::uint64_t now_ms);

// "Message Expiry Interval": a positive number of seconds, else none.
std::optional<std::uint32_t> parse_expiry(std::string_view text);
// The user-properties text cut into (name, value) pairs.
std::vector<mqtt_core::StringPair> parse_user_properties(std::string_view text);

// Why the topic cannot be published to; none when it can.
std::optional<std::string> topic_problem(std::string_view topic);

PublishPreview preview_publish(const PublishDialog& dialog, const store::Profile& profile, const mqtt_engine::ConnState* session,
                               std::uint64_t now_ms);

// Whether "Publish" may be clicked now.
bool can_publish(const PublishDialog& dialog, const PublishPreview& preview, const store::Profile& profile,
                 const mqtt_engine::ConnState* session);

// The command a click sends, with the request number it is tracked by.
mqtt_engine::EngineCommand publish_command(const PublishDialog& dialog, const PublishPreview& preview, std::uint64_t request);

// The toast of a sent publish: title and detail.
std::pair<std::string, std::string> publish_notice(const PublishDialog& dialog, const store::Profile& profile);

// Rebuilds `lines` from the session's record of the request and sets `finished` once it is settled.
void track_publish(PublishDialog& dialog, const mqtt_engine::ConnState& session, std::int64_t now_ms);

}  // namespace mqtt_ui::publish

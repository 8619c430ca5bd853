// The body of the publish dialog: the connection, the topic with its note, the payload (or the
// Sparkplug metric, or the clear-retained notice), QoS and Retain, the MQTT 5 properties, the wire
// line with the encoded packet, the outcome lines and the live-plant guard. The form edits the
// dialog's state in place and shows the dialog's per-frame results; it checks nothing itself.
#pragma once

#include <mqtt_ui/publish/state.hpp>
#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mqtt_ui::publish {

// The dialog's results for one frame, as the form reads them.
struct PublishView {
    const store::Profile& profile;
    const PublishPreview& preview;
    const mqtt_engine::ConnState* session = nullptr;  // none without a session
    std::uint8_t max_qos = 2;
    bool guard_shown = false;  // a live plant, and nothing sent yet
};
PublishView publish_view(const PublishDialog& dialog, const store::Profile& profile, const PublishPreview& preview,
                         const mqtt_engine::ConnState* session);

void publish_form(tessel_ui::Ui& ui, PublishDialog& dialog, const PublishView& view);

// A 12-point note drawn close under the field above it, wrapped to the available width.
void field_note(tessel_ui::Ui& ui, std::string_view text, tessel_ui::Colour colour);
// A tinted box with the kind's glyph (0 info, 1 warning, 2 danger), a lead and a body.
void note_box(tessel_ui::Ui& ui, std::uint8_t kind, tessel_ui::Colour colour, std::string_view lead, std::string_view body);
// "QoS" 0/1/2 (those above the broker's Maximum QoS disabled) beside the "Retain" switch.
void qos_retain_row(tessel_ui::Ui& ui, std::uint8_t max_qos, std::uint8_t& qos, bool& retain, bool clear_retained);
// Name, datatype (Boolean, Float, Int32, String) and value of a Sparkplug metric.
void metric_editor(tessel_ui::Ui& ui, MetricDraft& metric);
// The four MQTT 5 property fields.
void properties_editor(tessel_ui::Ui& ui, std::string& expiry, std::string& content_type, std::string& response_topic,
                       std::string& user_properties, bool payload_is_json);
// The outcome lines: glyph and text in the colour of each line's state.
void result_notes(tessel_ui::Ui& ui, std::span<const OutcomeLine> lines);

// The topic note: which of the session's subscriptions would bring the message back.
std::string read_back_note(const std::vector<mqtt_engine::SubscriptionItem>& subscriptions, std::string_view topic);
// The wire line's muted run: "  {} bytes · [packet id: the session's next · ]flags 0x{:02X}".
std::string wire_line_text(std::span<const std::uint8_t> packet, std::uint8_t qos);

}  // namespace mqtt_ui::publish

// The last section of a topic's detail: what the user may send to the topic. A plain topic gets the
// publish form (payload, QoS, retain), whose "Publish…" opens the publish dialog with the message;
// nothing is sent from the pane. A Sparkplug topic belongs to its edge node, so publishing there would
// impersonate it: the Command section names the owner's command topic and offers the NCMD or DCMD
// dialog and a rebirth request instead. A STATE topic belongs to its host application. On a read-only
// connection the section only says so. The choices and the actions are pure functions, so that they
// can be checked without drawing; `publish_section` draws them.
#pragma once

#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/topics/form_hint.hpp>
#include <mqtt_ui/views/page_context.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <mqtt_core/sparkplug/topic.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::topics {

enum class PublishKind : std::uint8_t { ReadOnly, Form, Command, State };

PublishKind publish_kind(store::Safety safety, std::string_view topic);

// A topic's first form: the last payload when it is UTF-8 (else empty), QoS 1 after a QoS 1 or 2
// message (else 0), retain off.
views::PublishForm new_publish_form(const mqtt_engine::LastMessage* last);

// What "Publish…" queues: the dialog for this topic with the form's message.
plugin::action::PrepareCommand form_opening(std::string_view conn, std::string_view topic, const views::PublishForm& form);

// spBv1.0/{group}/NCMD/{node} for a node topic, spBv1.0/{group}/DCMD/{node}/{device} for a device's.
std::string command_topic(const mqtt_core::sparkplug::SparkplugTopic::Message& message);
// What the NCMD / DCMD button queues: the dialog on the command topic, QoS 0, not retained, which
// then offers its own command payload.
plugin::action::PrepareCommand command_opening(std::string_view conn, std::string command);

// The id of a topic's payload field.
std::string payload_field_id(std::string_view topic);

// Sending to a live plant is drawn as a danger; anything else as the primary action.
tessel_ui::widgets::ButtonKind send_button_kind(store::Safety safety);

struct PublishSection {
    const store::Profile& profile;
    const mqtt_engine::TopicEntry& topic;
    const mqtt_engine::EdgeNodeState* node = nullptr;  // the topic's edge node, when the session knows it
    std::map<std::string, views::PublishForm, std::less<>>& forms;
    std::vector<plugin::MqttAction>& actions;
    FormHints* hints = nullptr;  // kept across frames; none works the hint out in this frame
};

void publish_section(tessel_ui::Ui& ui, const PublishSection& in);

}  // namespace mqtt_ui::topics

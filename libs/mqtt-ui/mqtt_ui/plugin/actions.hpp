// What the MQTT plug-in's views, menus, panes and commands ask for beyond their own drawing. They
// queue `MqttAction`s while they draw and hand the list to `ActionRunner::apply` when they are done;
// `apply` is the one place where such a wish becomes an engine command, a tab, a dialog, a change of
// the saved connections or a request to the application.
#pragma once

#include <mqtt_ui/publish/state.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/notation.hpp>
#include <mqtt_ui/views/view_action.hpp>

#include <mqtt_engine/engine_command.hpp>

#include <halvex/plugin_ctx.hpp>
#include <halvex/records.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mqtt_ui::plugin {

// What an opened tab is to select first, and which of `number` and `text` says it.
enum class FocusKind : std::uint8_t {
    Packet,            // a packet of the packets view (`number`), within its topic filter (`text`)
    PacketUnfiltered,  // the same, its kind and problem filters cleared
    PacketsUnder,      // the same, with every topic that begins with `text`
    Topic,             // a topic of the topics view (`text`)
    EdgeNode,          // an edge node or device of the Sparkplug view (`text`)
    Subscription,      // a subscription of the subscriptions view by its number (`number`), or by its filter
                       // (`text`) when it has no number
    MapEntry,          // an entry of a topic map's view
};

// What an opened tab is to select first, as the tab's view takes it. A kind the tab's view does not
// take is dropped; no focus at all is an empty optional.
struct TabFocus {
    FocusKind kind = FocusKind::Packet;
    std::uint64_t number = 0;
    std::string text;
    friend bool operator==(const TabFocus&, const TabFocus&) = default;
};

// The focus a command or an explorer row hands to the tab it opens: a subscription number (or "0:"
// and the filter of one without a number) for the subscriptions tab, a topic for the topics tab, an
// edge node or device for the Sparkplug tab; none for any other tab or without a text.
std::optional<TabFocus> focus_for(WorkspaceTab tab, const std::optional<std::string>& text);
// Whether a tab's view takes a focus of this kind.
bool takes_focus(WorkspaceTab tab, FocusKind kind);

namespace action {
struct Open {
    std::optional<TabFocus> focus{};
    std::string conn;
    WorkspaceTab tab = WorkspaceTab::Session;
};
struct OpenMap {
    std::string name;
};
// Opens the publish dialog; the connection's plain "Publish…" gives only `conn`.
using PrepareCommand = publish::PublishOpening;
struct Rebirth {
    std::string conn;
    std::string node;
    // The node's group when the caller knows it; without one the first group with such a node.
    std::optional<std::string> group;
};
struct Engine {
    mqtt_engine::EngineCommand command;
};
struct ShowPage {
    halvex::SideSection page = halvex::SideSection::Explorer;
};
struct SetNotation {
    PayloadNotation notation = PayloadNotation::Decoded;
};
struct EditConnection {
    std::string conn;
};
struct Subscribe {
    std::string conn;
};
struct ForgetSubscription {
    std::string conn;
    std::string filter;
};
struct StartSimulator {};
struct TagFromTopic {
    std::string conn;
    std::string topic;
};
}  // namespace action

using MqttAction = std::variant<action::Open, action::OpenMap, action::PrepareCommand, action::Rebirth, action::Engine,
                                halvex::request::ShowToast, halvex::request::OpenDecoder, action::ShowPage, action::SetNotation,
                                action::EditConnection, action::Subscribe, action::ForgetSubscription,
                                action::StartSimulator, action::TagFromTopic, views::SaveFileAction>;

}  // namespace mqtt_ui::plugin

// The inspector of a primary host application on the Sparkplug page: its caption row and the STATE
// pane (the STATE topic, online or not and since when, how STATE travels, the retained STATE
// document as a tree, and what edge nodes do with it).
#pragma once

#include <mqtt_engine/conn_state.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <string_view>

namespace mqtt_ui::sparkplug {

// "Sparkplug 3.0 · host application", 11 pt, muted.
void host_caption(tessel_ui::Ui& ui);

// The note under the pane: STATE is JSON, and what "online": true means to edge nodes.
tessel_ui::TextJob state_rules_note(const tessel_ui::theme::Colours& colours);

void state_pane(tessel_ui::Ui& ui, std::string_view state_topic, const mqtt_engine::HostState& host,
                const mqtt_engine::ConnState& session);

}  // namespace mqtt_ui::sparkplug

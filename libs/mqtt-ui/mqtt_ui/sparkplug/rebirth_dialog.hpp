// The rebirth dialog: asks one Sparkplug B edge node, through a saved connection's session, to
// publish its births again (an NCMD "Node Control/Rebirth"), shows the exact PUBLISH before it is
// sent, and then follows the node's answer in a progress list rebuilt each frame from the session's
// records. QoS 0 commands are acknowledged by nobody, so the births are the only answer and time
// limits decide when the dialog stops waiting.
#pragma once

#include <mqtt_ui/publish/state.hpp>
#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/engine_command.hpp>

#include <tessel_ui/context.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mqtt_ui::sparkplug {

struct RebirthDialog {
    bool sent = false;
    std::uint64_t request = 0;
    std::int64_t sent_at = 0;
    std::string conn;
    std::string group;
    std::string node;
    std::string confirm;
    std::vector<publish::OutcomeLine> lines;
    bool finished = false;
};

// The NCMD the session will publish: its topic, and the encoded packet with its explained fields
// (both empty when it does not encode).
struct RebirthPreview {
    std::string topic;
    std::vector<std::uint8_t> packet;
    std::vector<mqtt_core::WireField> fields;
};
RebirthPreview preview_rebirth(const RebirthDialog& dialog, const store::Profile& profile, std::uint64_t now_ms);

// Whether "Send NCMD" may be clicked now.
bool can_send_rebirth(const RebirthDialog& dialog, const store::Profile& profile, const mqtt_engine::ConnState* session);

// Rebuilds `lines` from the session's records and sets `finished` once the outcome is settled.
void track_rebirth(RebirthDialog& dialog, const mqtt_engine::ConnState& session, std::int64_t now_ms);

// The "Then" row: what the node is expected to do, with its bdSeq or "?".
std::string rebirth_expectation(const RebirthDialog& dialog, const mqtt_engine::EdgeNodeState* node);

// What one frame of the dialog asks of the host.
struct RebirthFrame {
    std::optional<mqtt_engine::EngineCommand> command;
    std::optional<std::pair<std::string, std::string>> notice;  // title, detail
    bool close = false;
};
// One frame: tracks, draws, and on "Send NCMD" marks the dialog sent with `next_request`. `session`
// is the connection's record, if any, as the host copied it from the engine's state for this frame.
RebirthFrame show_rebirth(tessel_ui::Context& ctx, RebirthDialog& dialog, const store::Profile& profile,
                          const mqtt_engine::ConnState* session, std::int64_t now_ms, std::uint64_t next_request);

}  // namespace mqtt_ui::sparkplug

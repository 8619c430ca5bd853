// The publish dialog as the dialog host draws it: the modal window around the publish form, the
// footer that sends once, and the tracking of the sent publish on later frames.
#pragma once

#include <mqtt_ui/publish/state.hpp>
#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/engine_command.hpp>

#include <tessel_ui/context.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace mqtt_ui::publish {

struct PublishFrame {
    std::optional<mqtt_engine::EngineCommand> command;
    std::optional<std::pair<std::string, std::string>> notice;  // title, detail
    bool close = false;
};

// One frame. `session` is the connection's record, if any, as the host copied it from the
// engine's state for this frame. A click on the enabled primary button marks the dialog sent with `next_request`.
PublishFrame publish_dialog(tessel_ui::Context& ctx, PublishDialog& dialog, const store::Profile& profile,
                            const mqtt_engine::ConnState* session, std::int64_t now_ms, std::uint64_t next_request);

}  // namespace mqtt_ui::publish

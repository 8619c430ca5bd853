#pragma once

namespace mqtt_engine::engine {

// The log target of the engine thread and of the tasks it supervises.
inline constexpr const char* log_target = "mqtt_engine::engine";

}  // namespace mqtt_engine::engine

// Waiting for the MQTT engine in the plug-in's tests: on the engine's change notice, never by
// sleeping a fixed time.
#pragma once

#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <chrono>
#include <functional>

namespace mqtt_ui_test {

inline bool until(const mqtt_ui::plugin::MqttPlugin& plugin, const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto& shared = mqtt_ui_test::PluginProbe::engine(plugin)->shared();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        shared->changed.wait_for(std::chrono::milliseconds(100));
    }
    return true;
}

}  // namespace mqtt_ui_test

// The MQTT plug-in as the application sees it: one factory, the plug-in behind the contract.
#pragma once

#include <mqtt_ui/paths.hpp>

#include <halvex/protocol.hpp>

#include <memory>

namespace mqtt_ui {

std::unique_ptr<halvex::Protocol> make_plugin(proto::Paths paths);

}  // namespace mqtt_ui

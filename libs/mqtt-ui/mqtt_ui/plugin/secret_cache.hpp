// The saved passwords the plug-in has read this run, by connection id: a connect, the connection
// dialog and its Test take a password from here before asking the secret store again.
#pragma once

#include <hvx_core/secret.hpp>

#include <functional>
#include <map>
#include <string>

namespace mqtt_ui::plugin {

using SecretCache = std::map<std::string, hvx_core::Secret, std::less<>>;

}  // namespace mqtt_ui::plugin

// Three built-in profiles that show what a connection can hold: a plant broker over TLS with a user
// name, a last will and six subscriptions; the program's own bench broker; and a telemetry broker
// reached with a client certificate.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <vector>

namespace mqtt_ui::store {

std::vector<Profile> sample_profiles();

}  // namespace mqtt_ui::store

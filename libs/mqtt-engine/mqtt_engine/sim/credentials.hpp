// Comparing a secret the client sent with the configured one without letting the time taken tell
// how much of it matched.
#pragma once

#include <string_view>

namespace mqtt_engine::sim::broker {

// Equal texts, compared in time that depends on neither their contents nor their lengths.
bool same_secret(std::string_view given, std::string_view expected);

}  // namespace mqtt_engine::sim::broker

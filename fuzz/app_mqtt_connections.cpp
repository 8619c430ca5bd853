// The saved MQTT connections file: any text gives its connection records or the reader's error,
// without a crash.
#include "registry/builtin.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)halvex::parse_mqtt_connections(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

// Hexadecimal byte text: any text reads as bytes or as none, and the bytes read back from their own
// spaced hexadecimal form.
#include <mqtt_core/errors.hpp>
#include <mqtt_core/wire_field.hpp>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto bytes = mqtt_core::parse_hex_bytes(text);
    if (!bytes) return 0;
    if (bytes->size() > size / 2) std::abort();
    if (mqtt_core::parse_hex_bytes(mqtt_core::hex_spaced(*bytes)) != bytes) std::abort();
    return 0;
}

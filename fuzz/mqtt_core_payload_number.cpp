// Payload numbers from any bytes: never a crash, never a number that is not finite, and a number
// only for text that is valid UTF-8.
#include <mqtt_engine/payload_number.hpp>

#include <hvx_core/utf8.hpp>

#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto n = mqtt_engine::payload_number({data, size});
    if (n && !std::isfinite(*n)) std::abort();
    if (n && !hvx_core::utf8::valid(std::string_view(reinterpret_cast<const char*>(data), size))) std::abort();
    return 0;
}

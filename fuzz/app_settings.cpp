// The settings file as read at start: any text is read or refused without a crash, and what is read
// is written as a text that reads back to the same record and the same text.
#include "settings.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto settings = halvex::parse_settings(text);
    if (!settings) return 0;
    const std::string written = settings->to_json();
    auto again = halvex::parse_settings(written);
    if (!again || again->to_json() != written) std::abort();
    return 0;
}

#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace mqtt_ui_test {

// A payload holding the bytes of a text as written.
inline std::vector<std::uint8_t> text_bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace mqtt_ui_test

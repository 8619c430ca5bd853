// The filter groups of the trace view, by the start of a traced message's service name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace opc_ui::trace {

// 0 Publish, 1 Read / Write, 2 Browse / Call, 3 anything else (also no name). Case-sensitive.
std::uint8_t service_group(std::optional<std::string_view> service);

}  // namespace opc_ui::trace

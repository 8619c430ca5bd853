// The name the secret store's sources log under.
#pragma once

namespace halvex::secrets {

inline constexpr const char* log_target = "halvex::secrets";

}  // namespace halvex::secrets

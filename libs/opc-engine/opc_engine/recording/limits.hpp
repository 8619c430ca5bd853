// How large one recording may grow: both data files together. A recording that reaches it ends
// as complete with the reason in its manifest, so a forgotten recording cannot fill the disk.
#pragma once

#include <cstdint>

namespace opc_engine::recording {

inline constexpr std::uint64_t default_max_recording_bytes = 1'073'741'824;  // 1 GiB

}  // namespace opc_engine::recording

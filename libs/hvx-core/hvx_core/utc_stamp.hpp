// The compact UTC time stamp that names files set aside or archived ("20261227T093000Z"): it sorts
// as text in time order and holds no character a file name must avoid.
#pragma once

#include <chrono>
#include <string>

namespace hvx_core {

std::string utc_file_stamp(std::chrono::system_clock::time_point when);

}  // namespace hvx_core

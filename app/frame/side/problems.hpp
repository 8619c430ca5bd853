// The plug-ins' attention items in the order the problems section and the palette list them.
#pragma once

#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace halvex::frame {

// Every plug-in's attention items with the plug-in's index, most severe first (registry order within
// one level).
std::vector<std::pair<std::size_t, ProblemRow>> sorted_problems(const Registry& registry);

}  // namespace halvex::frame

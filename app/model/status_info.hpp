// The status bar's view of what the active protocol reports: its segments sorted by where they go.
#pragma once

#include <halvex/records.hpp>

#include <string>
#include <vector>

namespace halvex::model {

struct StatusInfo {
    std::string text;                  // shown after the connection's name; empty for none
    std::vector<StatusSegment> left;   // after the connection count
    std::vector<StatusSegment> right;  // after the spacer
    std::string live_label;            // completes "Live plant: "; empty for the default
};

// Sorts the segments by their place, keeping their order; of several texts or live labels the last
// one counts.
StatusInfo status_info(std::vector<StatusSegment> segments);

}  // namespace halvex::model

// The project's OPC UA tags kept live without the user creating anything: one subscription per
// connected server, "Project tags", monitoring exactly the project's nodes on that server that no
// other subscription of the connection monitors. It is known by the id the upkeep gave it; a
// subscription the user happened to name "Project tags" is the user's and is left alone.
#pragma once

#include <opc_ui/live/live_link.hpp>

#include <halvex/project_records.hpp>

#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::frame {

inline constexpr std::string_view project_tags_name = "Project tags";
inline constexpr double tags_check_seconds = 0.5;
inline constexpr double bench_tags_publishing_ms = 500;

// What the upkeep keeps between frames: the (connection, node text) pairs of the project's OPC UA
// tags at its last run, and when that was.
struct TagsUpkeep {
    std::vector<std::pair<std::string, std::string>> pairs;
    double checked_at = -std::numeric_limits<double>::infinity();
};

// (connection, node text) of every tag whose address is an OPC UA node, in tag order.
std::vector<std::pair<std::string, std::string>> tag_pairs(std::span<const halvex::project::ProjectTag> tags);

// The upkeep, at `now` seconds of the window's clock: runs when the pairs changed or half a second
// after the last run, and only with an engine. Connections that are not up are left alone.
void keep_project_tags(live::LiveLink& live, TagsUpkeep& upkeep, std::span<const halvex::project::ProjectTag> tags, double now);

}  // namespace opc_ui::frame

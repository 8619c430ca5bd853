// Two small steps of the shell's per-frame bookkeeping: handing the keys of closed tabs to the
// plug-ins that own them, and the copy of the merged connection ids the plug-ins read through their
// context.
#pragma once

#include "registry/registry.hpp"

#include <halvex/records.hpp>
#include <halvex/tab_key.hpp>

#include <span>
#include <string>
#include <vector>

namespace halvex::model {

// Takes every key out of `queue`, leaving it empty, and hands each one in queue order to at most one
// plug-in's `tab_closed`: a key with a connection part to the plug-in that lists that connection
// (none lists it: dropped, whatever its protocol byte); a key without one to the first plug-in in
// registry order of the key's protocol (none: dropped); a key with neither is dropped. Keys that a
// plug-in's answer appends to `queue` stay there for the next routing.
void route_tab_requests(std::vector<halvex::TabKey>& queue, const Registry& registry);

// Makes `snapshot` the ids of `connections` in order. An unchanged list leaves the snapshot as it is,
// without allocating; returns whether it was renewed.
bool remember_connection_ids(std::vector<std::string>& snapshot, std::span<const ConnectionSummary> connections);

}  // namespace halvex::model

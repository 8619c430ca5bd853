#include "model/tab_requests.hpp"

#include <algorithm>
#include <utility>

namespace halvex::model {

void route_tab_requests(std::vector<halvex::TabKey>& queue, const Registry& registry) {
    // Swapped out first: a plug-in that closes another of its tabs while it is told of this one
    // queues that key for the next routing instead of growing the list being walked.
    std::vector<halvex::TabKey> taken;
    taken.swap(queue);
    for (const halvex::TabKey& key : taken)
        if (const std::optional<std::size_t> owner = registry.index_for_tab(key))
            registry.plugin(*owner)->tab_closed(key);
}

bool remember_connection_ids(std::vector<std::string>& snapshot, std::span<const ConnectionSummary> connections) {
    const bool same = std::equal(snapshot.begin(), snapshot.end(), connections.begin(), connections.end(),
                                 [](const std::string& id, const ConnectionSummary& c) { return id == c.id; });
    if (same) return false;
    snapshot.clear();
    snapshot.reserve(connections.size());
    for (const ConnectionSummary& c : connections) snapshot.push_back(c.id);
    return true;
}

}  // namespace halvex::model

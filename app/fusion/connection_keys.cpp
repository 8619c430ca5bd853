/*
 * Copies four fields of each registry connection into keys that own their texts and can be
 * compared with ==.
 */
#include "fusion/connection_keys.hpp"

namespace halvex::fusion::tags {

std::vector<ConnectionKey> connection_keys(const Registry& registry) {
    std::vector<ConnectionKey> out;
    out.reserve(registry.connections().size());
    for (const ConnectionSummary& c : registry.connections()) out.push_back({c.id, c.name, c.color, c.kind});
    return out;
}

}  // namespace halvex::fusion::tags

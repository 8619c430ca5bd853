// The parts of the listed connections that the tags page's rows and the gateway check's results are
// built from: when they change, both are built again.
#pragma once

#include "registry/registry.hpp"

#include <string>
#include <vector>

namespace halvex::fusion::tags {

struct ConnectionKey {
    std::string id;
    std::string name;
    std::string colour;
    ProtocolKind kind = ProtocolKind::Modbus;
    bool operator==(const ConnectionKey&) const = default;
};

// The connections as the rows show them, in the registry's order.
std::vector<ConnectionKey> connection_keys(const Registry& registry);

}  // namespace halvex::fusion::tags

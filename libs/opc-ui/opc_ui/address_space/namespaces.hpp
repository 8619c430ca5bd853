// A connection row's namespace array, as the NodeId texts read and write it.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <span>
#include <string>

namespace opc_ui::address_space {

// The session's namespace array; empty until the server has said it.
inline std::span<const std::string> namespaces_of(const live::ConnSnapshot& row) {
    return row.namespaces ? std::span<const std::string>(*row.namespaces) : std::span<const std::string>();
}

}  // namespace opc_ui::address_space

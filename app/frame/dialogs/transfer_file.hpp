// Writing the connections transfer file ("connections.hvx.json"): every plug-in's exported
// connections, each under its protocol's name, with the project sites they are filed under.
#pragma once

#include "project/project.hpp"
#include "registry/registry.hpp"

#include <hvx_core/result.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace halvex::frame {

struct TransferText {
    std::string text;       // the file, JSON indented by two spaces
    std::size_t count = 0;  // the connections written
};

// The file from the plug-ins (registry order) and the project's sites. An exported entry that is
// not one JSON object is left out with a warning in the log.
hvx_core::Result<TransferText> write_transfer_file(const Registry& registry,
                                                   const std::vector<project::ProjectSite>& sites);

}  // namespace halvex::frame

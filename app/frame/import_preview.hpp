// What an import of connections previews: the entries read from a chosen connections file, where
// each one would go, and the ones selected. The transfer dialog shows it; the import action carries
// it to the plug-ins.
#pragma once

#include "project/project.hpp"

#include <halvex/protocol_kind.hpp>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace halvex::frame {

// One entry read from a connections file: importable, or kept back by a problem.
struct ImportEntry {
    std::string name;
    std::optional<std::string> problem;
};

// Where one previewed entry goes: the plug-in (registry index) and the entry's text, with what the
// plug-in's preview said of it.
struct ImportSource {
    std::size_t plugin = 0;
    ProtocolKind kind = ProtocolKind::Modbus;  // the plug-in's protocol
    std::string text;
    std::string summary;
    std::optional<std::string> note;
    bool already_saved = false;
};

// What a chosen connections file offers: its entries and the ones selected for the import.
struct ImportList {
    std::vector<ImportEntry> entries;
    std::set<std::size_t> selection;
    std::vector<std::optional<ImportSource>> sources;  // per entry; none for an entry with a problem
    std::vector<project::ProjectSite> sites;           // the sites the file brings
};

}  // namespace halvex::frame

// Reading a connections transfer file ("connections.hvx.json", or a Pellam or Tamsel export) into
// the sites it brings and its entries, each a connection of one protocol for that protocol's
// plug-in to check. Errors of single entries never stop the reading: each becomes an entry that
// says why.
#pragma once

#include <halvex/project_records.hpp>
#include <halvex/protocol_kind.hpp>

#include <hvx_core/result.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::transfer {

// One element of the file's connection list: a connection of a protocol (its object as compact
// JSON text), or why it is none ("Entry 2 is not a connection").
struct TransferEntry {
    std::optional<ProtocolKind> kind;
    std::string text;
    std::optional<std::string> error;
};

// A whole file: the sites it brings (only our own files have them) and its entries, in file order.
struct TransferFile {
    std::vector<project::ProjectSite> sites;
    std::vector<TransferEntry> entries;
};

// The file read, or why it is none of the three kinds.
hvx_core::Result<TransferFile> read_transfer_file(std::string_view text);

}  // namespace halvex::transfer

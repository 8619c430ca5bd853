// Reading a connections transfer file ("connections.hvx.json", or a Pellam or Tamsel export), the
// preview of its entries that the transfer dialog shows, and the import of the chosen entries
// through their plug-ins. Errors of single entries never stop the reading: each becomes a row.
#pragma once

#include "frame/dialogs/transfer_dialog.hpp"
#include "registry/registry.hpp"

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/result.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::frame {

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

// Asks each entry's plug-in for its preview. Rows that failed carry their problem; a row whose
// name a saved connection of its protocol has already is "already saved" and starts unselected.
// The file's sites go with the preview.
ImportList import_preview(const Registry& registry, const TransferFile& file);

// Imports the selected rows in file order, each under an id that neither a listed connection nor an
// earlier row of this run has. A refused row is a problem ("Boiler not saved: ..."); every row not
// imported counts as skipped, and the reason a row cannot be imported is a problem too.
ImportReport import_selected(const Registry& registry, PluginCtx& ctx, const ImportList& list);

}  // namespace halvex::frame

// The preview of a read connections transfer file (transfer/file_read.hpp) that the transfer dialog
// shows, and the import of the chosen entries through their plug-ins. An entry that did not read
// becomes a row with its problem.
#pragma once

#include "frame/dialogs/transfer_dialog.hpp"
#include "registry/registry.hpp"
#include "transfer/file_read.hpp"

#include <halvex/plugin_ctx.hpp>

namespace halvex::frame {

// Asks each entry's plug-in for its preview. Rows that failed carry their problem; a row whose
// name a saved connection of its protocol has already is "already saved" and starts unselected.
// The file's sites go with the preview.
ImportList import_preview(const Registry& registry, const transfer::TransferFile& file);

// Imports the selected rows in file order, each under an id that neither a listed connection nor an
// earlier row of this run has. A refused row is a problem ("Boiler not saved: ..."); every row not
// imported counts as skipped, and the reason a row cannot be imported is a problem too.
ImportReport import_selected(const Registry& registry, PluginCtx& ctx, const ImportList& list);

}  // namespace halvex::frame

// The demo's connection dialog: a protocol choice, a name, an address and a sentence that the full
// dialog belongs to the real plug-in. Adding gives a canned connection of the kind that is not up;
// editing changes only the name, and shows the address without offering it for edits. Nothing is
// saved.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::demo {

struct DemoDialog;

// What the user did in one frame of the dialog.
struct DialogPresses {
    ProtocolKind protocol = ProtocolKind::Modbus;  // the Protocol row's choice; starts as the demo's kind
    bool primary = false;                          // "Save" or "Add connection"
    bool cancel = false;
    bool close = false;  // the close button, a click on the backdrop or Escape
};

// The demo's connections and the count of those the dialog has added in this run (it numbers the
// ids, which are therefore never reused).
struct DialogTarget {
    ProtocolKind kind;
    std::vector<fixture::DemoConnection>& connections;
    std::uint64_t& added;
};

// The dialog for editing `connection` (its name and the text of its first endpoint), or for a new
// connection when there is none.
DemoDialog dialog_for(const fixture::DemoConnection* connection);

// The primary button can be used only for a name with something besides white space.
bool can_save(const DemoDialog& dialog);

// Draws one frame of the open dialog, editing its texts in place.
DialogPresses draw_connection_dialog(tessel_ui::Ui& ui, ProtocolKind kind, DemoDialog& dialog);

// Carries out one frame's presses: another protocol hands over to the shell's flow for it, the
// primary button adds or renames, Cancel and close drop the dialog. Returns the dialog while it
// stays open.
std::optional<DemoDialog> apply_presses(const DialogPresses& presses, DemoDialog dialog, DialogTarget target,
                                        std::vector<PluginRequest>& requests);

// Appends a connection made from the kind's first canned connection, with the trimmed name and
// address; returns its id ("mb-new1").
std::string add_connection(DialogTarget target, std::string_view name, std::string_view address);

// The dialog's modal id, one per kind; its frame forgets it when the dialog closes.
std::string dialog_id(ProtocolKind kind);

}  // namespace halvex::demo

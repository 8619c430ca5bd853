// The "Import / export connections" dialog: saved OPC UA connections to a file, or from one with a
// preview where each connection whose id is saved already is renamed or replaces the saved one.
// Files are read and written on "opc-job" threads; the window only polls their answers.
#pragma once

#include <opc_ui/transfer/steps.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>

namespace opc_ui {
class OpcPlugin;
}

namespace opc_ui::transfer {

// What the user pressed in one drawn frame.
struct BodyPresses {
    std::optional<TransferAction> action;
    std::optional<TransferMode> mode;  // the other segment of the mode switch
    bool browse = false;
    bool close = false;  // the close button, Escape or the backdrop
};

// Draws the dialog as the state stands; check boxes and the path are edited in place.
BodyPresses draw_transfer_dialog(tessel_ui::Ui& ui, TransferDialog& dialog);

// One frame: answers, drawing, then what was pressed; false once the dialog closes.
bool show(tessel_ui::Ui& ui, TransferDialog& dialog, FrameContext& context);
// The same with the plug-in's store, secrets, chooser and job starter.
bool show(tessel_ui::Ui& ui, OpcPlugin& plugin, TransferDialog& dialog, std::vector<halvex::PluginRequest>& toasts);

}  // namespace opc_ui::transfer

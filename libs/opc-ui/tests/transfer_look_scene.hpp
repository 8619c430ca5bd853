// The connections import/export dialog for the views look: Export with three saved connections,
// one of them cleared; Import with a preview whose first row's id is saved already and is set to
// replace a connection on another server, a second conflict left on Rename, and a status line.
#pragma once

#include <opc_ui/transfer/dialog.hpp>

#include <tessel_ui/ui.hpp>

namespace opc_ui_test {

struct TransferLookScene {
    opc_ui::transfer::TransferDialog dialog;

    static opc_ui::store::Profile named(std::string id, std::string name) {
        opc_ui::store::Profile p;
        p.id = std::move(id);
        p.name = std::move(name);
        return p;
    }

    void reset(bool import) {
        namespace tr = opc_ui::transfer;
        dialog = {};
        dialog.path = "/home/ada/opc-ui-connections.json";
        dialog.connections = {{"line3", "Line 3 PLC", true}, {"boiler", "Boiler house", false},
                              {"dosing", "Dosing skid", true}};
        if (!import) return;
        dialog.mode = tr::TransferMode::Import;
        dialog.path = "/home/ada/Downloads/site-b.json";
        dialog.preview = {
            {named("line3", "Line 3 PLC"), true, true, tr::ConflictChoice::Replace, true},
            {named("boiler", "Boiler house"), true, true, tr::ConflictChoice::Rename, false},
            {named("chiller", "Chiller plant"), false, false, tr::ConflictChoice::Rename, false},
        };
        dialog.status = "Could not save: the workspace folder is read-only";
    }
    void draw(tessel_ui::Ui& ui) { (void)opc_ui::transfer::draw_transfer_dialog(ui, dialog); }
};

}  // namespace opc_ui_test

// The connection dialog's frame and the certificate export dialog for the views look: a new
// connection on Identity whose user name is missing while its test waits for the server's
// certificate decision; an edited connection after a successful test; the export with the path
// and a replace question, and the export of a run without a certificate.
#pragma once

#include <opc_ui/trust/export_dialog.hpp>
#include <opc_ui/connection_dialog/frame.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/ui.hpp>

namespace opc_ui_test {

// Holds the state for four dialog looks and draws the one chosen. Call reset with a look first,
// then draw for every frame: reset fills both the connection dialog and the export state, and draw
// picks by look which of them reaches the screen. The texts and statuses are set by hand, so no
// connection is tested.
struct ConnDialogLookScene {
    enum class Look { Testing, Tested, Export, ExportWithoutCertificate };
    Look look = Look::Testing;
    opc_ui::connection_dialog::NewConn dialog = opc_ui::connection_dialog::NewConn::open_new(std::nullopt);
    opc_ui::trust::CertExportState export_state;
    opc_ui::connection_dialog::sections::SectionInputs inputs;
    bool close = false;

    void reset(Look which) {
        namespace nc = opc_ui::connection_dialog;
        look = which;
        dialog = nc::NewConn::open_new("Lab");
        dialog.form.name = "Line 3 PLC";
        dialog.form.url = "opc.tcp://plc-line3.plant.lan:4840";
        dialog.form.policy = "Basic256Sha256";
        dialog.form.login_kind = nc::LoginKind::UserName;
        dialog.section = nc::Section::Identity;
        dialog.problems = {{nc::FormField::User, "Enter the user name."}};
        dialog.test.phase = nc::TestPhase::Running;
        dialog.status = nc::StatusBusy{"Waiting for your decision on the server's certificate…"};
        // The edited connection starts from a saved profile and replaces the whole dialog, so the
        // user name problem and the running test set above do not remain. The address is copied
        // out of the old form before that happens.
        if (which == Look::Tested) {
            opc_ui::store::Profile saved;
            saved.id = "line3";
            saved.name = "Line 3 PLC";
            saved.url = dialog.form.url;
            dialog = nc::NewConn::open_edit(saved, nc::SecretState::Present, nc::SecretState::Absent,
                                            nc::Section::Endpoint, std::nullopt);
            dialog.form.safety.live_plant = true;
            dialog.status = nc::StatusResult{"Session activated in 184 ms",
                                             "Basic256Sha256 · SignAndEncrypt · session closed", true};
        }
        export_state = opc_ui::trust::CertExportState::open(std::filesystem::path("/home/ada"));
        // The check result carries the path text it was made for, together with the two files that
        // the export would write, one .der and one .pem.
        export_state.path_check =
            opc_ui::trust::PathCheck{export_state.path_text,
                                       opc_ui::dialogs::file::TypedPaths{"/home/ada/opc-ui-client.der",
                                                                       "/home/ada/opc-ui-client.pem"}};
        export_state.status = opc_ui::trust::ExportStatus{
            false, "/home/ada/opc-ui-client.der and /home/ada/opc-ui-client.pem exists already. Press Replace to "
                   "overwrite it, or type another name."};
        // Puts the dialog in the state where the existing files may be replaced, matching the
        // status text above.
        export_state.replace = true;
    }

    void draw(tessel_ui::Ui& ui) {
        if (look == Look::Testing || look == Look::Tested) {
            // Cleared before each frame so that a close request from an earlier frame does not
            // linger.
            close = false;
            opc_ui::connection_dialog::frame(ui.ctx(), {dialog, close, inputs});
            return;
        }
        // Stays empty for the look without a certificate. That branch also opens a new export
        // state on every frame, which drops the path check, the status and the replace question
        // that reset prepared.
        std::optional<opc_ui::trust::OurCertificate> certificate;
        if (look == Look::Export)
            certificate = opc_ui::trust::OurCertificate{
                {0x30}, "CN=Halvex OPC UA client, O=Halvex, DC=op-quartz",
                "3C:91:0E:7A:55:B2:48:D1:6F:0A:93:C4:27:8E:B5:1D:E0:64:F2:9A"};
        else
            export_state = opc_ui::trust::CertExportState::open(std::filesystem::path("/home/ada"));
        // Runs on every frame before drawing, so the dialog is drawn with a state that has been
        // checked against its current path text.
        opc_ui::trust::check_path(export_state);
        opc_ui::trust::draw_export_dialog(ui, export_state, certificate);
    }
};

}  // namespace opc_ui_test

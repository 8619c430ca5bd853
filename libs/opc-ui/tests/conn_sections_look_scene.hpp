// The connection dialog's section page for the views look, one scene per section, drawn in an area
// as wide as the dialog's scroll area: General under a save error, the trust banner and security
// advice; Endpoint with a PLC's answer that advertises its own host name; Identity with a user name
// whose password would travel readable; Safety on a live plant; Advanced with problems on a pair and
// on the locale.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/connection_dialog/sections/page.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>

namespace opc_ui_test {

// Prepares one connection dialog state per section and draws that section's page without the
// dialog around it. Call reset with a section before drawing: it builds a common base of form,
// endpoint list and inputs, then adds what the chosen section should show. draw hands the same
// dialog, close flag and inputs to the page, so whatever the page changes stays until the next
// reset.
struct ConnSectionsLookScene {
    opc_ui::connection_dialog::NewConn dialog = opc_ui::connection_dialog::NewConn::open_new(std::nullopt);
    opc_ui::connection_dialog::sections::SectionInputs inputs;
    bool close = false;

    void reset(opc_ui::connection_dialog::Section section) {
        namespace nc = opc_ui::connection_dialog;
        using opc_ui::store::SecurityMode;
        // Starting from a new dialog and empty inputs keeps the problems and notes of an earlier
        // section out of this one.
        dialog = nc::NewConn::open_new("Hall 3");
        dialog.focus_name = false;
        dialog.section = section;
        inputs = {};
        inputs.site_names = {"Hall 3", "Lab", "Packaging"};
        inputs.our_thumbprint = "5E0B9A42C1D37F0A88E2B4C6D9013F5A7C2E8B10";
        inputs.secret_backend = nc::sections::SecretBackend::EncryptedFile;
        nc::Form& f = dialog.form;
        f.name = "Line 3 PLC";
        f.url = "opc.tcp://10.0.0.7:4840/UA/Line3";
        // The endpoint list is optional, so it has to be created before the lines below fill it
        // through the arrow.
        f.endpoints = nc::Endpoints{};
        // The same address as in the form, so the list counts as the answer for what is typed
        // there now.
        f.endpoints->fetched_url = f.url;
        f.endpoints->application_name = "Line 3 PLC";
        f.endpoints->application_uri = "urn:plc-7:ua";
        f.endpoints->advertised_host = "plc-7";
        f.endpoints->rows = {
            {"opc.tcp://plc-7:4840", "None", SecurityMode::None, 0, {{0, std::nullopt}, {1, std::nullopt}}},
            {"opc.tcp://plc-7:4840", "Basic128Rsa15", SecurityMode::Sign, 1, {{1, std::nullopt}}},
            {"opc.tcp://plc-7:4840", "Basic256Sha256", SecurityMode::SignAndEncrypt, 3,
             {{0, std::nullopt}, {1, "Basic256Sha256"}, {2, std::nullopt}}},
            {"opc.tcp://plc-7:4840", "Aes256_Sha256_RsaPss", SecurityMode::SignAndEncrypt, 120, {{2, std::nullopt}}},
        };
        // An index into the rows above, counted from 0: 2 is the Basic256Sha256 row with
        // SignAndEncrypt.
        f.selected_endpoint = 2;
        // The problems are written in by hand and are not worked out from the form, so a change to
        // a field here does not change the messages.
        switch (section) {
        case nc::Section::General:
            dialog.save_error = "Could not save: the workspace file is read-only";
            dialog.untrusted_hint = true;
            dialog.security_advice = nc::SecurityAdvice{"The server does not offer Basic256 · Sign & Encrypt.",
                                                        "Use Basic256Sha256 · Sign & Encrypt"};
            // Emptied after the common setup so that the field agrees with the missing name
            // problem.
            f.name.clear();
            dialog.problems = {{nc::FormField::Name, "Give the connection a name."}};
            break;
        case nc::Section::Endpoint:
            dialog.problems = {{nc::FormField::Url, "The address must start with opc.tcp://"}};
            break;
        case nc::Section::Identity:
            // Row 0 is the one without security, and policy and mode are set to match it. A user
            // name login on that endpoint is what makes the password travel readable.
            f.selected_endpoint = 0;
            f.policy = "None";
            f.mode = SecurityMode::None;
            f.login_kind = nc::LoginKind::UserName;
            f.user = "operator";
            f.password_state = nc::SecretState::Present;
            dialog.note = "This connection came from an import without its password: type it once.";
            break;
        case nc::Section::Safety:
            f.safety.live_plant = true;
            break;
        case nc::Section::Advanced:
            // Zero is below the least allowed count of 1, and the empty locale list matches its
            // own message.
            f.keep_alive_count = "0";
            f.lifetime_count = "2";
            f.locales = "";
            dialog.problems = {{nc::FormField::KeepAlive, "Type a keep-alive count of at least 1."},
                               {nc::FormField::Lifetime, "The lifetime count must be at least 3 times the keep-alive count."},
                               {nc::FormField::Locales, "Type at least one locale id."}};
            break;
        }
    }

    void draw(tessel_ui::Ui& ui) {
        const ImVec2 at = ui.cursor();
        // As wide as the dialog's scroll area, so that lines wrap and columns fall as they do
        // there, and as tall as the space left below the cursor.
        const tessel_ui::Rect area(at, {at.x + 764, at.y + ui.available_height()});
        ui.child(area, [&](tessel_ui::Ui& page) { opc_ui::connection_dialog::sections::show(page, area, dialog, close, inputs); });
    }
};

}  // namespace opc_ui_test

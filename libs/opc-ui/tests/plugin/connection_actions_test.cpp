// Deleting saved connections and opening the export dialogs, against the real plug-in and a real
// workspace folder: what is left on disk, in the engine's live entries, in the secret store and in
// the open pages, and what the user is told.
#include "saved_connections_run.hpp"
#include "test_printing.hpp"

#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace action = opc_ui::action;
using opc_ui::state::ViewKey;
using opc_ui_test::lab_profile;
using opc_ui_test::SavedConnectionsRun;
using Texts = std::vector<std::string>;

// Keeps the order of the profiles, so the comparisons below check the order of the saved list as
// well as its members.
std::vector<std::string> connection_ids(const std::vector<opc_ui::store::Profile>& profiles) {
    std::vector<std::string> out;
    for (const auto& p : profiles) out.push_back(p.id);
    return out;
}

// The dialog carries the deletion as an action in `on_confirm`, and nothing is deleted until that
// action is queued. The test reads the action without queueing it.
TEST(OpcDeleteConnection, AskingShowsTheConfirmationThatQueuesTheDeletion) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Pump house")});
    run.start();
    // "gone" has no saved profile, so there is no name to show and the title falls back to the id.
    // The second pass also finds the first dialog still open and must replace it.
    for (auto [conn, title] : {std::pair{"plant", "Delete Pump house?"}, {"gone", "Delete gone?"}}) {
        opc_ui_test::PluginProbe::queue(*run.plugin, action::AskDeleteConnection{conn});
        EXPECT_EQ(run.perform(), Texts{});
        ASSERT_TRUE(opc_ui_test::PluginProbe::dialog(*run.plugin));
        const auto* ask = std::get_if<opc_ui::dialogs::Confirmation>(&*opc_ui_test::PluginProbe::dialog(*run.plugin));
        ASSERT_NE(ask, nullptr) << conn;
        EXPECT_EQ(ask->title, title);
        EXPECT_EQ(ask->body, "The connection and its saved password are removed from this computer. The server and "
                             "its certificates are not touched.");
        EXPECT_EQ(ask->button, "Delete connection");
        // The action must carry the id and not the name shown in the title: "plant", where the
        // user reads "Pump house".
        const auto* confirmed = std::get_if<action::DeleteConnection>(&ask->on_confirm);
        ASSERT_NE(confirmed, nullptr);
        EXPECT_EQ(confirmed->conn, conn);
    }
    EXPECT_EQ(connection_ids(run.on_disk().profiles), Texts{"plant"}) << "asking deletes nothing";
}

// The copy gets its own id, made from its name: "Pump house copy" becomes "pump-house-copy".
// Password entries are kept under the connection's id, so deleting the copy must touch the entries
// of that id and leave "opcua/pump/password" alone.
TEST(OpcDeleteConnection, ADuplicateDeletedLeavesTheOriginalAndItsPassword) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("pump", "Pump house", "Lab", opc_ui::store::UserName{"operator"})});
    ASSERT_TRUE(run.host.secrets.write("opcua/pump/password", hvx_core::Secret("s3cret-Word")));
    run.start();
    run.tick();
    opc_ui_test::PluginProbe::queue(*run.plugin, action::DuplicateConnection{"pump"});
    EXPECT_EQ(run.perform(), Texts{"Connection duplicated: Pump house copy"});
    EXPECT_EQ(connection_ids(run.on_disk().profiles), (Texts{"pump", "pump-house-copy"}));

    opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteConnection{"pump-house-copy"});
    EXPECT_EQ(run.perform(), Texts{"Connection deleted: pump-house-copy"});
    EXPECT_EQ(connection_ids(run.on_disk().profiles), Texts{"pump"});
    // The list in memory is compared as well as the file, since the two are changed at different
    // moments.
    EXPECT_EQ(connection_ids(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles), Texts{"pump"});
    // The secret worker answers in order: a connect queued after the removal has its answer once
    // the removal has run, and the original's password is still there to be read.
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "pump"));
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).pending_connects.empty(); }));
    const auto password = run.host.secrets.read("opcua/pump/password");
    // Two layers: the result itself tells whether the store could be read, its value whether there
    // is an entry. An unreadable store must not pass for a missing password.
    ASSERT_TRUE(password);
    EXPECT_TRUE(password->has_value()) << "only the copy's entries were removed";
}

// A deletion reaches four places at different times. The live entry and the saved profile are
// checked right after the action, the password once the secret worker has come to it, and the row
// in the snapshot after a further frame.
TEST(OpcDeleteConnection, RemovesTheLiveEntryThePasswordAndTheSavedProfile) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("pump", "Pump house", "Lab", opc_ui::store::UserName{"operator"}),
                                      lab_profile("plant", "Plant")});
    ASSERT_TRUE(run.host.secrets.write("opcua/pump/password", hvx_core::Secret("s3cret-Word")));
    run.start();
    run.tick();
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "pump"));
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).pending_connects.empty(); }));
    // The entry must exist before the deletion, or finding none afterwards would prove nothing.
    ASSERT_NE(opc_ui_test::PluginProbe::live(*run.plugin).entry("pump"), nullptr);
    // Taken by value before the deletion, to be compared with the later count; a reference would
    // follow the change and make the comparison fail.
    const std::uint64_t revision = opc_ui_test::PluginProbe::live(*run.plugin).ui_revision;

    opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteConnection{"pump"});
    EXPECT_EQ(run.perform(), Texts{"Connection deleted: pump"});
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).entry("pump"), nullptr);
    EXPECT_GT(opc_ui_test::PluginProbe::live(*run.plugin).ui_revision, revision);
    EXPECT_EQ(connection_ids(run.on_disk().profiles), Texts{"plant"});
    // The removal runs on the worker, so frames are run until a read succeeds and finds no entry.
    // A read that fails does not end the wait.
    ASSERT_TRUE(run.frames_until([&] {
        const auto password = run.host.secrets.read("opcua/pump/password");
        return password && !password->has_value();
    })) << "the secret worker removes the password";
    run.tick();
    EXPECT_EQ(opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("pump"), nullptr) << "its row is gone";
}

struct OpenPagesCase {
    const char* name;
    std::vector<ViewKey> opened;  // in order; the last is shown
    std::vector<ViewKey> left;
    // An index into `left`. It is 0 when no page is left too, and then refers to no page.
    std::size_t shown;
};

// The pages of the deleted connection go, and the index of the page shown must stay inside the
// shorter list. In the second case four pages are open and index 3 is shown; the trace and server
// pages of "pump" go, two pages remain, and the index becomes 1, the last of them. Left at 3 it
// would point past the end.
TEST(OpcDeleteConnection, ClosesItsPagesAndKeepsThePageShownInTheList) {
    const ViewKey plant_server = ViewKey::Server{"plant"};
    const ViewKey pump_server = ViewKey::Server{"pump"};
    const ViewKey pump_trace = ViewKey::Trace{"pump"};
    const ViewKey certificates = ViewKey::Certificates{};
    const OpenPagesCase cases[] = {
        {"its page last and shown", {plant_server, pump_server}, {plant_server}, 0},
        {"a page of no connection stays", {pump_trace, certificates, plant_server, pump_server},
         {certificates, plant_server}, 1},
        {"no page left", {pump_trace, pump_server}, {}, 0},
    };
    for (const OpenPagesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case, so that no page or deletion carries over to the next.
        SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant"), lab_profile("pump", "Pump house")});
        run.start();
        run.tick();  // as the program does before any action: the host hands the plug-in its secret store
        for (const ViewKey& key : c.opened) opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenView{key});
        opc_ui_test::PluginProbe::apply(*run.plugin);
        // Confirms that the page opened last is the one shown, which the expected indices build
        // on. `opened` must not be empty, as size() - 1 would wrap round.
        ASSERT_EQ(opc_ui_test::PluginProbe::pages(*run.plugin).views.active_view, c.opened.size() - 1);
        opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteConnection{"pump"});
        EXPECT_EQ(run.perform(), Texts{"Connection deleted: pump"});
        EXPECT_EQ(opc_ui_test::PluginProbe::pages(*run.plugin).views.views, c.left);
        EXPECT_EQ(opc_ui_test::PluginProbe::pages(*run.plugin).views.active_view, c.shown);
    }
}

// The store in memory keeps the deletion; the user learns that it is not saved.
TEST(OpcDeleteConnection, AWorkspaceThatMayNotBeWrittenIsReportedNotCalledDeleted) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant")});
    run.start();
    // Refused after the start, so that the workspace has been loaded normally and just the saving
    // is affected.
    run.refuse_saves();
    opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteConnection{"plant"});
    // Kept in a variable because one toast is expected in place of "Connection deleted: plant",
    // and its text is matched by its start alone.
    const Texts toasts = run.perform();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].starts_with(run.save_error_start())) << toasts[0];
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles.empty()) << "the list shown no longer has it";
    // Waits for the writer before looking for toasts again; a write attempted in spite of the
    // refusal could otherwise report its failure after the check.
    ASSERT_TRUE(run.writes_done());
    EXPECT_EQ(run.take_toasts(), Texts{}) << "no write was tried";
}

// The deletion is decided at once; the write that fails afterwards is told once, and the next
// save that can write stores every change since.
TEST(OpcDeleteConnection, AWriteThatFailsLaterIsToldOnceAndTheNextSaveWritesAgain) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant"), lab_profile("pump", "Pump"),
                                      lab_profile("fan", "Fan")});
    run.start();
    // Unlike refuse_saves, this is not noticed when the deletion is decided: the action still
    // answers "Connection deleted: plant", and the error comes from the write itself.
    run.break_workspace_folder();
    opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteConnection{"plant"});
    EXPECT_EQ(run.perform(), Texts{"Connection deleted: plant"});
    ASSERT_TRUE(run.writes_done());
    const Texts failed = run.take_toasts();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0].starts_with(run.not_saved_start())) << failed[0];
    // A further frame with the change still unsaved must not repeat the message.
    run.tick();
    EXPECT_EQ(run.take_toasts(), Texts{}) << "told once";

    run.mend_workspace_folder();
    // The file still lists all three connections at this point, and "plant" is missing in memory
    // alone. A save writes the whole list, so the deletion of "pump" also brings the earlier one
    // to disk and leaves "fan".
    opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteConnection{"pump"});
    // A single frame both carries out the queued action and starts the write, which is why
    // `unwritten` can be checked directly after it.
    run.tick();
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).store.unwritten) << "the frame that deleted it started its write";
    EXPECT_EQ(connection_ids(run.on_disk().profiles), Texts{"fan"}) << "both deletions are saved";
    EXPECT_EQ(run.take_toasts(), Texts{"Connection deleted: pump"}) << "and nothing more";
}

// perform() carries out the action without running a frame, so the writer still has work when the
// shutdown begins. Without a write during the shutdown the deletion would be lost and "plant"
// would be back at the next start.
TEST(OpcDeleteConnection, TheShutdownWritesADeletionNoFrameHasWritten) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant"), lab_profile("pump", "Pump")});
    run.start();
    opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteConnection{"plant"});
    EXPECT_EQ(run.perform(), Texts{"Connection deleted: plant"});
    EXPECT_FALSE(opc_ui_test::PluginProbe::workspace_writer(*run.plugin).idle(opc_ui_test::PluginProbe::live(*run.plugin).store)) << "no frame has run";
    run.plugin->shutdown();
    // Read from the file itself, since the list in memory has lacked "plant" since the action and
    // could not show whether anything was written.
    const auto file = opc_ui::store::load_workspace(run.workspace());
    ASSERT_TRUE(file && *file);
    EXPECT_EQ(connection_ids((*file)->profiles), Texts{"pump"});
}

struct ExportPathCase {
    const char* name;
    // No value means that HOME is not set in the run's environment at all, which is a different
    // input from a HOME set to an empty string.
    std::optional<std::string> home;
    std::string connections_file;
    std::string certificate_file;
};

// An empty home must count as none. Joined as it stands, it would give "/opc-ui-connections.json",
// a path in the root folder, instead of one in the current folder.
TEST(OpcExportDialogs, OpenWithEveryConnectionChosenAndAPathInTheHomeFolder) {
    const ExportPathCase cases[] = {
        {"home", "/home/ada", "/home/ada/opc-ui-connections.json", "/home/ada/opc-ui-client"},
        {"no home", std::nullopt, "./opc-ui-connections.json", "./opc-ui-client"},
        {"empty home", "", "./opc-ui-connections.json", "./opc-ui-client"},
    };
    for (const ExportPathCase& c : cases) {
        SCOPED_TRACE(c.name);
        SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant"), lab_profile("pump", "Pump house", "Hall")});
        // Set before the start, so that the plug-in has the variable from the beginning.
        if (c.home) run.env["HOME"] = *c.home;
        run.start();
        opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenImportExport{});
        opc_ui_test::PluginProbe::apply(*run.plugin);
        ASSERT_TRUE(opc_ui_test::PluginProbe::dialog(*run.plugin));
        const auto* transfer = std::get_if<opc_ui::dialogs::ImportExportDialog>(&*opc_ui_test::PluginProbe::dialog(*run.plugin));
        ASSERT_NE(transfer, nullptr);
        EXPECT_EQ(transfer->path, c.connections_file);
        ASSERT_EQ(transfer->connections.size(), 2u);
        EXPECT_EQ(transfer->connections[0].id, "plant");
        EXPECT_EQ(transfer->connections[1].name, "Pump house");
        // Every connection starts out chosen, so exporting everything needs no further click.
        EXPECT_TRUE(transfer->connections[0].chosen && transfer->connections[1].chosen);

        // Queued while the first dialog is still open: the new dialog takes its place, and the
        // cast to CertExportState below would give null if the old one had stayed.
        opc_ui_test::PluginProbe::queue(*run.plugin, action::ExportOwnCertificate{});
        opc_ui_test::PluginProbe::apply(*run.plugin);
        const auto* certificate = std::get_if<opc_ui::trust::CertExportState>(&*opc_ui_test::PluginProbe::dialog(*run.plugin));
        ASSERT_NE(certificate, nullptr);
        EXPECT_EQ(certificate->path_text, c.certificate_file);
    }
}

}  // namespace

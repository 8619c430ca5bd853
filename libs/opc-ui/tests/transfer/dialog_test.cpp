// The connections dialog as the plug-in's dialog host draws it: opened by its action in Export
// mode with every saved connection chosen, the choice of rows on the button, an export that fails
// or asks before writing over a file, and one that closes the dialog with its toast.
#include "dialog_road.hpp"
#include "saved_connections_run.hpp"
#include "screen_lines.hpp"
#include "transfer_run.hpp"

#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/transfer/export_file.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace action = opc_ui::action;
namespace tr = opc_ui::transfer;
using opc_ui::dialogs::ImportExportDialog;
using opc_ui_test::click_in_dialog;
using opc_ui_test::lab_profile;
using opc_ui_test::pending;
using opc_ui_test::screen_reads;
using opc_ui_test::SavedConnectionsRun;
using opc_ui_test::TransferRun;
using opc_ui_test::window_frame;
using opc_ui_test::window_frames_until;

// Tests the dialog at two levels. HostRun starts the whole plug-in over three saved connections
// and opens the dialog through a queued action, so its tests click in the real window and see the
// dialog go away when the export is done. The other tests use TransferRun and set the dialog's
// fields themselves, which lets them pick paths and modes directly. An export runs as a job, so
// the tests draw frames until the job or the dialog is gone before they look at the status, the
// toast or the file.
struct HostRun : SavedConnectionsRun {
    fs::path home;
    HostRun()
        : SavedConnectionsRun({"Lab"}, {lab_profile("plant", "Plant"), lab_profile("pump", "Pump house"),
                                        lab_profile("boiler", "Boiler")}) {
        // HOME has to point into the temporary directory before start(), because the path the
        // dialog offers for the export lies under it. The export test relies on this and never
        // types a path.
        home = dir / "home";
        fs::create_directories(home);
        env["HOME"] = home.string();
        start();
        opc_ui_test::PluginProbe::queue(*plugin, action::OpenImportExport{});
        opc_ui_test::PluginProbe::apply(*plugin);
        window_frame(*this);
        window_frame(*this);
    }
};

// Follows the button's count through 3, 2, 3 and 0. "Select all" chooses every row while one is
// still cleared, and clears them once all are chosen, so the same click gives 3 the first time and
// 0 the second.
TEST(TransferDialogHost, OpensOnExportWithEveryConnectionAndCountsTheChosenOnes) {
    HostRun run;
    ASSERT_TRUE(pending<ImportExportDialog>(run));
    // The expected texts have no spaces because screen_reads matches the drawn text with its
    // spaces left out.
    EXPECT_TRUE(screen_reads(run.harness, "Import/exportconnections"));
    EXPECT_TRUE(screen_reads(run.harness, "Wheretowritethefile"));
    ASSERT_TRUE(run.harness.item("Export 3"));
    click_in_dialog(run, "Pump house");
    EXPECT_TRUE(run.harness.item("Export 2")) << "one row cleared";
    // Index 1 is "Pump house", as the rows follow the order of the saved connections. The dialog
    // is fetched again for each check instead of being kept across frames.
    EXPECT_FALSE(pending<ImportExportDialog>(run)->connections[1].chosen);
    click_in_dialog(run, "Select all");
    EXPECT_TRUE(run.harness.item("Export 3")) << "select all chooses every row again";
    click_in_dialog(run, "Select all");
    ASSERT_TRUE(run.harness.item("Export 0"));
    // The click on a count of zero must leave the dialog open and start no job.
    click_in_dialog(run, "Export 0");
    ASSERT_TRUE(pending<ImportExportDialog>(run));
    EXPECT_FALSE(pending<ImportExportDialog>(run)->job) << "nothing to export, nothing written";
}

TEST(TransferDialogHost, AnExportWritesTheFileClosesAndSaysNoSecretsWentWithIt) {
    HostRun run;
    const std::string path = (run.home / opc_ui::transfer::export_file_name).string();
    click_in_dialog(run, "Export 3");
    ASSERT_TRUE(window_frames_until(run, [&] { return !opc_ui_test::PluginProbe::dialog(*run.plugin); }));
    // The toast is handed over as a request to the host, so the requests have to be flushed before
    // take_toasts can find it.
    opc_ui_test::PluginProbe::flush_requests(*run.plugin, run.host.ctx);
    EXPECT_EQ(run.take_toasts(), std::vector<std::string>{"Connections exported: " + path + " · no secrets"});
    auto read = opc_ui::transfer::read_connections_file(path);
    ASSERT_TRUE(read) << read.error();
    // Reading the file back shows that the chosen connections were written in the store's order,
    // which puts "Boiler" last.
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ((*read)[2].name, "Boiler");
}

// Takes one dialog through three presses of Export: a path whose directory does not exist, a path
// that is taken, and the same path again as confirmation.
TEST(TransferDialog, AFailedOrRefusedWriteKeepsTheDialogOpenWithTheReason) {
    TransferRun run({"Lab"}, {lab_profile("plant", "Plant")});
    run.start();
    // No action opened this dialog, so its rows are filled in by hand: id, name and whether the
    // row is chosen.
    run.dialog.connections = {{"plant", "Plant", true}};
    run.dialog.path = (run.dir / "missing" / "out.json").string();
    run.click("Export 1");
    // The reason is known only when the job has ended, so waiting for the job comes before reading
    // the status.
    ASSERT_TRUE(run.frames_until([&] { return !run.dialog.job; }));
    ASSERT_TRUE(run.dialog.status);
    EXPECT_TRUE(run.dialog.status->starts_with("Could not export: ")) << *run.dialog.status;
    EXPECT_NE(run.dialog.status->find("No such file or directory"), std::string::npos) << *run.dialog.status;
    EXPECT_TRUE(run.open);

    // A file at the typed path is the user's until they say so.
    const fs::path taken = run.dir / "notes.json";
    hvx_test::write_text(taken, "the user's notes");
    run.dialog.path = taken.string();
    run.click("Export 1");
    ASSERT_TRUE(run.frames_until([&] { return !run.dialog.job; }));
    ASSERT_TRUE(run.dialog.status);
    EXPECT_EQ(*run.dialog.status, taken.string() + " is there already. Press Export again to replace it.");
    // The first press must leave the file's content alone; it only changes the status to the
    // question.
    EXPECT_EQ(hvx_test::read_text(taken), "the user's notes");
    // The path has not changed since the question, so this press counts as the answer and replaces
    // the file. Reading it back as a connections file proves that the notes are gone.
    run.click("Export 1");
    ASSERT_TRUE(run.frames_until([&] { return !run.open; })) << run.dialog.status.value_or("");
    auto read = opc_ui::transfer::read_connections_file(taken);
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].name, "Plant");
}

// The last argument of switch_mode is the path to offer for an export. Import ignores it and
// starts with an empty path, so that the file to read has to be named; going back to Export takes
// it up, and the path typed earlier is not brought back.
TEST(TransferDialog, SwitchingModeEmptiesOrRestoresThePathAndClearsTheStatus) {
    TransferRun run({"Lab"}, {});
    run.start();
    run.dialog.path = "/somewhere/else.json";
    // A status left over from a failed export would make no sense beside the import controls, so
    // the switch has to clear it.
    run.dialog.status = "Could not export: Permission denied";
    tr::switch_mode(run.dialog, tr::TransferMode::Import, "/home/ada/opc-ui-connections.json");
    EXPECT_EQ(run.dialog.path, "");
    EXPECT_FALSE(run.dialog.status);
    run.frame();
    run.frame();
    EXPECT_TRUE(run.harness.item("Read file"));
    EXPECT_TRUE(screen_reads(run.harness, "Theconnectionsfiletoread"));
    tr::switch_mode(run.dialog, tr::TransferMode::Export, "/home/ada/opc-ui-connections.json");
    EXPECT_EQ(run.dialog.path, "/home/ada/opc-ui-connections.json");
    run.frame();
    // The run has no saved connections, so Export mode shows this sentence in place of rows to
    // choose from.
    EXPECT_TRUE(screen_reads(run.harness, "Therearenosavedconnectionstoexport."));
}

}  // namespace

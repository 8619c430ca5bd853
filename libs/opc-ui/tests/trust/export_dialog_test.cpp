// The certificate export dialog's steps on real files: the path and its hint, the chooser's
// answers, an export, the second one that asks before replacing, and a link planted at a target.
#include <opc_ui/trust/export_dialog.hpp>

#include <hvx_core/thread.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace files = halvex::files;
using opc_ui::trust::CertExportState;
using opc_ui::trust::ExportStatus;

// Runs the job at once on the calling thread: the outcome is there when start_export returns.
hvx_core::Status run_here(std::string, std::function<void()> body) {
    body();
    return hvx_core::ok();
}
// Refuses to start anything: the body is dropped without being run, so no outcome is ever sent for
// the job.
hvx_core::Status export_refuse(std::string, std::function<void()>) { return hvx_core::fail(std::string("no threads")); }

const std::vector<std::uint8_t> der{0x30, 0x03, 0x02, 0x01, 0x05};

// Folds the three possible results of a path check into one text, so a table can compare them: not
// checked yet, both target paths joined by " | ", or the error message.
std::string hint_of(const CertExportState& state) {
    if (!state.path_check) return "(unchecked)";
    const auto& r = state.path_check->result;
    return r ? r->der + " | " + r->pem : r.error();
}

// The outcome is sent before the receiving end is handed out, so take_chooser_answer finds it on
// the first call and no test has to wait.
files::DialogHandle answered(files::DialogOutcome outcome) {
    auto [tx, rx] = hvx_core::oneshot<files::DialogOutcome>();
    (void)std::move(tx).send(std::move(outcome));
    return std::move(rx);
}

TEST(CertExport, OpensOnTheHomeFolderWithTheFieldFocusedAndNamesBothFiles) {
    hvx_test::TempDir home;
    CertExportState state = CertExportState::open(home.path());
    const std::string base = (home.path() / "opc-ui-client").string();
    EXPECT_EQ(state.path_text, base);
    EXPECT_TRUE(state.focus);
    EXPECT_EQ(opc_ui::trust::primary_label(state), "Export");
    EXPECT_EQ(opc_ui::trust::secondary_label(state), "Cancel");
    // Opening the dialog does not check the path by itself as far as hint_of is concerned; the
    // hint compared here is the one this call stores.
    opc_ui::trust::check_path(state);
    EXPECT_EQ(hint_of(state), base + ".der | " + base + ".pem");

    EXPECT_EQ(CertExportState::open(std::nullopt).path_text, "./opc-ui-client");
}

TEST(CertExport, ThePathHintFollowsTheText) {
    hvx_test::TempDir dir;
    const std::string folder = dir.path().string();
    struct Case {
        std::string typed;
        std::string hint;
    };
    // An extension already typed is dropped whatever its case, so plc.PEM gives plc.der and
    // plc.pem and not plc.PEM.der. Relative paths, folders, missing parents and empty text each
    // get their own message.
    const std::vector<Case> cases{
        {folder + "/plc.PEM", folder + "/plc.der | " + folder + "/plc.pem"},
        {"certs/plc", "Type the full path, from the root of the disk."},
        {folder, "That is a folder: add a file name."},
        {folder + "/missing/plc", "The folder " + folder + "/missing does not exist."},
        {"", "Type where to write the files."},
    };
    // One state serves all the cases, so each of them also shows that a new check replaces the
    // result of the one before.
    CertExportState state = CertExportState::open(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        state.path_text = c.typed;
        opc_ui::trust::check_path(state);
        EXPECT_EQ(hint_of(state), c.hint);
    }
}

TEST(CertExport, WhatTheChooserIsOpenedWith) {
    hvx_test::TempDir home;
    const std::string initial = (home.path() / "opc-ui-client").string();
    struct Case {
        std::string typed;
        std::string name;
        std::optional<fs::path> folder;
    };
    // Name and folder are worked out separately, so one can be missing without the other. Text
    // ending in ".." holds no file name and falls back to the default, yet still gives a folder. A
    // path below a folder that does not exist keeps its name "plc" but gives no folder. Spaces
    // around the text are ignored.
    const std::vector<Case> cases{
        {"", "opc-ui-client.pem", std::nullopt},
        {initial, "opc-ui-client", home.path()},
        {home.path().string(), fs::path(home.path()).filename().string(), home.path()},
        {"  " + initial + ".der ", "opc-ui-client.der", home.path()},
        {home.path().string() + "/..", "opc-ui-client.pem", home.path() / ".."},
        {"/nowhere/at/all/plc", "plc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(opc_ui::dialogs::file::suggested_file_name(c.typed, opc_ui::trust::default_export_file), c.name);
        EXPECT_EQ(opc_ui::dialogs::file::start_folder(c.typed), c.folder);
    }
}

TEST(CertExport, TheChoosersAnswers) {
    CertExportState state = CertExportState::open(fs::path("/home/ada"));
    // An old failure and a pending replace are put in first, because a cancelled chooser that
    // wrongly cleared them would otherwise go unnoticed.
    state.status = ExportStatus{false, "earlier"};
    state.replace = true;
    state.file_dialog = answered(files::Cancelled{});
    opc_ui::trust::take_chooser_answer(state);
    EXPECT_FALSE(state.file_dialog);
    EXPECT_EQ(state.path_text, "/home/ada/opc-ui-client") << "a cancelled chooser changes nothing";
    EXPECT_EQ(state.status, (ExportStatus{false, "earlier"}));
    EXPECT_TRUE(state.replace);

    // A picked path drops the old status and the permission to replace, since both belonged to the
    // path typed before.
    state.file_dialog = answered(files::Picked{"/srv/pki/plc.pem"});
    opc_ui::trust::take_chooser_answer(state);
    EXPECT_EQ(state.path_text, "/srv/pki/plc.pem");
    EXPECT_FALSE(state.status);
    EXPECT_FALSE(state.replace);

    // A chooser that fails leaves the path alone and adds the advice to type it, so the export can
    // still go on without a chooser.
    state.file_dialog = files::failed_dialog("No desktop portal (no D-Bus session bus)");
    opc_ui::trust::take_chooser_answer(state);
    EXPECT_EQ(state.status, (ExportStatus{false, "No desktop portal (no D-Bus session bus). Type the path instead."}));
    EXPECT_EQ(state.path_text, "/srv/pki/plc.pem");
}

TEST(CertExport, ExportsThenAsksBeforeReplacingAndAnEditStartsOver) {
    hvx_test::TempDir dir;
    CertExportState state = CertExportState::open(dir.path());
    const std::string base = (dir.path() / "opc-ui-client").string();
    // The job has already run when this returns, so a single take_export_message picks up the
    // outcome and clears the job.
    opc_ui::trust::start_export(state, run_here, {}, der);
    opc_ui::trust::take_export_message(state);
    EXPECT_FALSE(state.job);
    EXPECT_EQ(state.status, (ExportStatus{true, "Wrote " + base + ".der and " + base + ".pem."}));
    EXPECT_EQ(opc_ui::trust::secondary_label(state), "Close");
    EXPECT_EQ(hvx_test::read_text(base + ".der"), std::string(der.begin(), der.end()));
    EXPECT_TRUE(hvx_test::read_text(base + ".pem").starts_with("-----BEGIN CERTIFICATE-----\n"));

    // Other bytes are exported this time, so that an unwanted overwrite would show in the file.
    opc_ui::trust::start_export(state, run_here, {}, {0x30, 0x00});
    opc_ui::trust::take_export_message(state);
    EXPECT_EQ(state.status, (ExportStatus{false, base + ".der and " + base +
                                                     ".pem exists already. Press Replace to overwrite it, or type "
                                                     "another name."}));
    EXPECT_EQ(opc_ui::trust::primary_label(state), "Replace");
    EXPECT_EQ(opc_ui::trust::secondary_label(state), "Cancel");
    EXPECT_EQ(hvx_test::read_text(base + ".der"), std::string(der.begin(), der.end())) << "nothing was written";

    // An edit of the path withdraws the offer to replace along with the message, so the permission
    // given for one name cannot carry over to another.
    opc_ui::trust::path_edited(state);
    EXPECT_FALSE(state.status);
    EXPECT_EQ(opc_ui::trust::primary_label(state), "Export");

    // The edit above cleared the flag while both files still exist, so it is set by hand to allow
    // the overwrite.
    state.replace = true;
    opc_ui::trust::start_export(state, run_here, {}, {0x30, 0x00});
    opc_ui::trust::take_export_message(state);
    EXPECT_TRUE(state.status && state.status->success);
    // The permission lasts for one export; the next one has to ask again.
    EXPECT_FALSE(state.replace);
    // The length is given because the second byte is zero, and a plain literal would end there,
    // leaving one byte to compare.
    EXPECT_EQ(hvx_test::read_text(base + ".der"), std::string("\x30\x00", 2));
}

TEST(CertExport, ALinkAtATargetIsReportedAndNeverWrittenThrough) {
    hvx_test::TempDir dir;
    const fs::path victim = dir.path() / "victim";
    hvx_test::write_text(victim, "keep me");
    const std::string base = (dir.path() / "plc").string();
    // Only the .der target is taken, and by a link. The message below therefore names that one
    // file, where the earlier test had both.
    fs::create_symlink(victim, base + ".der");

    CertExportState state = CertExportState::open(dir.path());
    state.path_text = base;
    opc_ui::trust::start_export(state, run_here, {}, der);
    opc_ui::trust::take_export_message(state);
    EXPECT_EQ(state.status, (ExportStatus{false, base + ".der exists already. Press Replace to overwrite it, or "
                                                        "type another name."}));
    EXPECT_FALSE(fs::exists(base + ".pem")) << "nothing is written while a target is taken";

    // The path was not edited, so the refusal just reported now counts as permission, and this
    // second call acts as the press of Replace.
    opc_ui::trust::start_export(state, run_here, {}, der);
    opc_ui::trust::take_export_message(state);
    EXPECT_TRUE(state.status && state.status->success);
    EXPECT_EQ(hvx_test::read_text(victim), "keep me") << "the link's target is untouched";
    // The link itself is replaced by an ordinary file. Writing through it would have changed the
    // victim and left the link standing.
    EXPECT_FALSE(fs::is_symlink(base + ".der"));
    EXPECT_EQ(hvx_test::read_text(base + ".der"), std::string(der.begin(), der.end()));
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

TEST(CertExport, AJobThatNeverStartsIsTheBackgroundWorkFailing) {
    hvx_test::TempDir dir;
    CertExportState state = CertExportState::open(dir.path());
    opc_ui::trust::start_export(state, export_refuse, {}, der);
    // The job is set even though its start was refused, so the failure comes out through
    // take_export_message like any other outcome.
    ASSERT_TRUE(state.job);
    opc_ui::trust::take_export_message(state);
    EXPECT_EQ(state.status, (ExportStatus{false, "The background work failed"}));
    EXPECT_FALSE(state.job);
}

}  // namespace

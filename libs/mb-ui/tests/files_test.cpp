/*
 * Drives the file dialogs and the text export from start to outcome with a scripted chooser and a
 * made-up environment. A dialog is spawned with a host, the chooser's job answers, the frame
 * handle is woken, and only then does the test poll or finish, since an earlier poll could still
 * find the dialog pending. The folder of the last pick is kept outside any one dialog and steers
 * where the next one opens. An export goes to the chosen path, or straight to its fallback path
 * when there is no portal to ask.
 */
#include <mb_ui/plugin/files.hpp>

#include <halvex_testing/frames.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

namespace fs = std::filesystem;
namespace files = mb_ui::plugin::files;

// The lookup keeps its own copy of the map, so it may outlive the argument. A name that is missing
// gives nullopt while a name set to "" gives an empty string, and the portal test relies on that
// difference.
hvx_core::EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        return it == vars.end() ? std::nullopt : std::optional(it->second);
    };
}

using halvex_test::Frames;

// A chooser that answers as told and remembers what it was asked.
struct Chooser {
    // Held by the job while it records and answers, and by the tests while they read what was
    // asked.
    std::mutex mutex;
    std::vector<files::DialogRequest> asked;
    // Success without a path is how a chooser reports a cancel. A test sets another answer before
    // it spawns the dialog that should get it.
    hvx_core::Result<std::optional<fs::path>> answer = std::optional<fs::path>();
    // The remembered folder outlives a test, so it is cleared at both ends; otherwise one test's
    // pick would become the start folder of the next.
    Chooser() { files::files_testing::forget_last_folder(); }
    ~Chooser() { files::files_testing::forget_last_folder(); }
    // The job captures this, so the Chooser must outlive every dialog started with it.
    halvex::FileChooser job() {
        return [this](const files::DialogRequest& r) {
            std::lock_guard lock(mutex);
            asked.push_back(r);
            return answer;
        };
    }
    files::Host host(Frames& frames) { return files::Host{job(), frames.handle()}; }
};

const files::FileFilter csv{"CSV", {"csv"}};

// The function returns the reason why there is no portal, and nullopt when one may be asked.
TEST(FileDialogs, PortalTest) {
    hvx_test::TempDir runtime;
    const std::string no_portal = "No desktop portal (no D-Bus session bus)";
    EXPECT_EQ(files::portal_unavailable(env_of({})), no_portal);
    EXPECT_EQ(files::portal_unavailable(env_of({{"XDG_RUNTIME_DIR", runtime.path().string()}})), no_portal);
    // Being set is enough: an empty DISPLAY counts as a desktop session.
    EXPECT_EQ(files::portal_unavailable(env_of({{"DISPLAY", ""}})), std::nullopt);
    EXPECT_EQ(files::portal_unavailable(env_of({{"WAYLAND_DISPLAY", "wayland-0"}})), std::nullopt);
    EXPECT_EQ(files::portal_unavailable(env_of({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}})), std::nullopt);
    // A runtime folder alone was refused above; an entry named "bus" in it is what counts, and a
    // plain file will do.
    hvx_test::write_text(runtime / "bus", "");
    EXPECT_EQ(files::portal_unavailable(env_of({{"XDG_RUNTIME_DIR", runtime.path().string()}})), std::nullopt);
}

TEST(FileDialogs, StartFolderIsDocumentsThenHome) {
    Chooser chooser;
    hvx_test::TempDir home;
    const auto env = env_of({{"HOME", home.path().string()}});
    EXPECT_EQ(files::default_folder(env), home.path());
    hvx_test::write_text(home / ".config" / "user-dirs.dirs", "# generated\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    // "$HOME" in the entry is replaced by the value from the lookup. Docs is never created here,
    // so the folder is returned without having to exist.
    EXPECT_EQ(files::default_folder(env), home / "Docs");
    EXPECT_EQ(files::default_folder(env_of({})), fs::path());
    // Without HOME the default folder is an empty path, and the request then carries no start
    // folder at all instead of an empty one.
    EXPECT_FALSE(files::dialog_request("t", std::nullopt, csv, env_of({})).start_folder);
    EXPECT_TRUE(files::dialog_request("t", std::nullopt, {"All files", {}}, env).filter.extensions.empty());
}

TEST(FileDialogs, ThePickedFilesFolderIsWhereTheNextDialogOpens) {
    Chooser chooser;
    Frames frames;
    hvx_test::TempDir dir;
    const auto env = env_of({{"DISPLAY", ":0"}, {"HOME", dir.path().string()}});

    // Cancelled: nothing remembered, but the window is woken.
    auto cancelled = files::spawn_save_dialog(chooser.host(frames), "Export", "a.csv", csv, env);
    // Wake counts add up over the test, so each later dialog waits for one more than the last.
    ASSERT_TRUE(frames.wait_for(1));
    EXPECT_EQ(files::poll_dialog(cancelled), files::DialogPoll{files::Cancelled{}});
    EXPECT_FALSE(files::last_folder());

    // The exports folder does not exist; what is remembered is simply the parent of the picked
    // path.
    chooser.answer = std::optional<fs::path>(dir / "exports" / "b.csv");
    auto picked = files::spawn_open_dialog(chooser.host(frames), "Import", csv, env);
    ASSERT_TRUE(frames.wait_for(2));
    EXPECT_EQ(files::poll_dialog(picked), files::DialogPoll{files::Picked{dir / "exports" / "b.csv"}});
    EXPECT_EQ(files::last_folder(), dir / "exports");

    // The parent of a file at the top is "/" itself, which must not be lost as an empty folder.
    chooser.answer = std::optional<fs::path>("/top.csv");
    auto third = files::spawn_save_dialog(chooser.host(frames), "Export", "c.csv", csv, env);
    ASSERT_TRUE(frames.wait_for(3));
    EXPECT_EQ(files::poll_dialog(third), files::DialogPoll{files::Picked{"/top.csv"}});
    EXPECT_EQ(files::last_folder(), fs::path("/"));

    std::lock_guard lock(chooser.mutex);
    ASSERT_EQ(chooser.asked.size(), 3u);
    EXPECT_EQ(chooser.asked[0].file_name, "a.csv");
    // With nothing remembered yet the dialog starts in HOME. The third request starts in exports,
    // the folder picked by the second.
    EXPECT_EQ(chooser.asked[0].start_folder, dir.path());
    EXPECT_FALSE(chooser.asked[1].file_name);
    EXPECT_EQ(chooser.asked[2].start_folder, dir / "exports");
}

TEST(FileDialogs, FailuresReachThePoll) {
    Chooser chooser;
    Frames frames;
    auto none = files::spawn_open_dialog(chooser.host(frames), "Import", csv, env_of({}));
    // With no portal the failure is there at the first poll, without waiting for a frame.
    EXPECT_EQ(files::poll_dialog(none), files::DialogPoll{files::Failed{"No desktop portal (no D-Bus session bus)"}});

    chooser.answer = hvx_core::fail("portal said no");
    auto refused = files::spawn_open_dialog(chooser.host(frames), "Import", csv, env_of({{"DISPLAY", ":0"}}));
    ASSERT_TRUE(frames.wait_for(1));
    EXPECT_EQ(files::poll_dialog(refused), files::DialogPoll{files::Failed{"portal said no"}});

    // A bare channel shows both states of a dialog without an outcome: pending while the sender
    // lives, failed once it is gone. Without the second, a job that ended without answering would
    // be polled forever.
    auto [tx, rx] = hvx_core::channel<files::DialogOutcome>();
    EXPECT_EQ(files::poll_dialog(rx), files::DialogPoll{files::Pending{}});
    { auto gone = std::move(tx); }
    EXPECT_EQ(files::poll_dialog(rx), files::DialogPoll{files::Failed{"The file dialog failed"}});
}

TEST(FileDialogs, WithoutAChooserEveryDialogFails) {
    Frames frames;
    // DISPLAY is set so that the portal check passes and the empty chooser is what fails.
    auto none = files::spawn_open_dialog(files::Host{{}, frames.handle()}, "Import", csv, env_of({{"DISPLAY", ":0"}}));
    ASSERT_TRUE(frames.wait_for(1));
    EXPECT_EQ(files::poll_dialog(none), files::DialogPoll{files::Failed{"No file chooser in this build"}});
}

TEST(FileExports, FallbackPathWithoutADialogNeverReplacesAnEarlierExport) {
    Chooser chooser;
    hvx_test::TempDir dir;
    const fs::path fallback = dir / "recordings" / "frames.txt";
    // An empty host and no variables leave only the fallback path. The recordings folder does not
    // exist yet, so the export has to create it.
    auto first = files::start_save_export({}, "Export frames", fallback, {"Text", {"txt"}}, "one", env_of({}));
    EXPECT_EQ(files::finish_save_export(first), files::SaveOutcome{files::Saved{fallback}});
    auto second = files::start_save_export({}, "Export frames", fallback, {"Text", {"txt"}}, "two", env_of({}));
    // frames.txt is taken, so the number goes before the extension: frames-2.txt.
    EXPECT_EQ(files::finish_save_export(second), files::SaveOutcome{files::Saved{dir / "recordings" / "frames-2.txt"}});
    EXPECT_EQ(hvx_test::read_text(fallback), "one");
    EXPECT_EQ(hvx_test::read_text(dir / "recordings" / "frames-2.txt"), "two");
}

TEST(FileExports, ChosenPathSuggestedNameAndFailures) {
    Chooser chooser;
    Frames frames;
    hvx_test::TempDir dir;
    const auto env = env_of({{"DISPLAY", ":0"}});
    chooser.answer = std::optional<fs::path>(dir / "new" / "folder" / "out.txt");
    // The fallback only lends its file name, "fixed.txt", as the suggestion; the data goes to the
    // chosen path, whose two missing folders are created.
    auto chosen = files::start_save_export(chooser.host(frames), "Export", dir / "fixed.txt", {"Text", {"txt"}}, "data", env);
    ASSERT_TRUE(frames.wait_for(1));
    EXPECT_EQ(files::finish_save_export(chosen), files::SaveOutcome{files::Saved{dir / "new" / "folder" / "out.txt"}});
    EXPECT_EQ(hvx_test::read_text(dir / "new" / "folder" / "out.txt"), "data");

    chooser.answer = std::optional<fs::path>();
    // The last component here is "..", and "/" below has none. Neither is a file name, so both are
    // suggested as an empty name.
    auto up = files::start_save_export(chooser.host(frames), "Export", dir / "a" / "..", {"Text", {"txt"}}, "x", env);
    ASSERT_TRUE(frames.wait_for(2));
    EXPECT_EQ(files::finish_save_export(up), files::SaveOutcome{files::Cancelled{}});
    auto root = files::start_save_export(chooser.host(frames), "Export", "/", {"Text", {"txt"}}, "x", env);
    ASSERT_TRUE(frames.wait_for(3));
    (void)files::finish_save_export(root);
    {
        std::lock_guard lock(chooser.mutex);
        EXPECT_EQ(chooser.asked.at(0).file_name, "fixed.txt");
        EXPECT_EQ(chooser.asked.at(1).file_name, "");
        EXPECT_EQ(chooser.asked.at(2).file_name, "");
    }

    // A folder that cannot be made (a file stands where it should be).
    hvx_test::write_text(dir / "plain", "");
    chooser.answer = std::optional<fs::path>(dir / "plain" / "out.txt");
    auto blocked = files::start_save_export(chooser.host(frames), "Export", dir / "fixed.txt", {"Text", {"txt"}}, "x", env);
    ASSERT_TRUE(frames.wait_for(4));
    const auto outcome = files::finish_save_export(blocked);
    ASSERT_TRUE(std::holds_alternative<files::Failed>(outcome));
    // The text after the path comes from the system and varies, so only the path in front is
    // compared.
    EXPECT_TRUE(std::get<files::Failed>(outcome).text.starts_with((dir / "plain" / "out.txt").string() + ": "))
        << std::get<files::Failed>(outcome).text;
}

}  // namespace

/*
 * Runs file exports from the start of a save to the toasts, with a chooser function standing in
 * for the desktop's dialog. `start` takes a `SaveFileAction` together with the chooser and a frame
 * handle, and the chooser answers with a path, with no path for a cancel, or with a failure. A
 * test must wait for the frame that the answer requests before it calls `poll`, which hands out
 * the toasts and ends the busy state. Without a desktop portal the export goes into the action's
 * own folder instead, under a name not yet taken. The tests then compare the files on disk, their
 * bytes and permission bits, with the action.
 */
#include <mqtt_ui/plugin/file_exports.hpp>
#include <mqtt_ui/packets/page.hpp>
#include <mqtt_ui/topics/model.hpp>

#include <halvex_testing/frames.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
namespace views = mqtt_ui::views;

// A filled-in packet export in which only the bytes vary. The folder "/somewhere" is merely what
// the dialog should open at; the answer decides where the file goes.
views::SaveFileAction capture(std::string contents) {
    views::SaveFileAction save;
    save.title = "Export packets";
    save.file_name = "plant-packets-1700000000.pcapng";
    save.folder = "/somewhere";
    save.filter = {"pcapng", {"pcapng"}};
    save.contents = std::move(contents);
    save.done_title = "2 packets exported";
    save.owner_only = true;
    return save;
}

// Starts one export answered by `answer` and gives the toasts once the dialog has answered.
std::vector<halvex::request::ShowToast> run(views::SaveFileAction save, halvex::FileAnswer answer,
                                    std::vector<halvex::FileRequest>* asked = nullptr) {
    // Declared before `exports`, so it is destroyed after it and the handle given to `start` stays
    // good for as long as `exports` lives.
    halvex_test::Frames frames;
    mqtt_ui::plugin::FileExports exports;
    exports.start({[&](const halvex::FileRequest& r) {
                       if (asked) asked->push_back(r);
                       return answer;
                   },
                   frames.handle()},
                  std::move(save));
    // Still busy even if the chooser has answered by now, because the answer is only taken up by
    // `poll`.
    EXPECT_TRUE(exports.busy());
    // Polling before this frame could give an empty list, which the cancel test would take for a
    // pass.
    EXPECT_TRUE(frames.wait_for(1));
    auto toasts = exports.poll();
    EXPECT_FALSE(exports.busy()) << "an answered export is done";
    return toasts;
}

TEST(FileExports, ThePickedPathGetsTheBytesOwnerOnly) {
    hvx_test::TempDir dir;
    // The folder "chosen" does not exist yet, so the export has to create it.
    const fs::path picked = dir / "chosen" / "mine.pcapng";
    std::vector<halvex::FileRequest> asked;
    // The length is given because the bytes contain a zero, at which a plain C string would end:
    // five bytes up to and including the zero, then "z", make 6.
    const auto toasts = run(capture(std::string("\x0a\x0d\x0d\x0a\0z", 6)), std::optional(picked), &asked);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Export packets");
    EXPECT_EQ(asked[0].file_name, "plant-packets-1700000000.pcapng") << "a Save dialog with the suggested name";
    EXPECT_EQ(asked[0].start_folder, fs::path("/somewhere"));
    EXPECT_EQ(asked[0].filter.extensions, std::vector<std::string>{"pcapng"});
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "2 packets exported");
    EXPECT_EQ(toasts[0].body, picked.string());
    EXPECT_EQ(hvx_core::read_file(picked).value_or(""), std::string("\x0a\x0d\x0d\x0a\0z", 6));
    struct stat st {};
    ASSERT_EQ(::stat(picked.c_str(), &st), 0);
    // `owner_only` is set in `capture`, so group and others get no rights at all.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileExports, ACancelSaysNothingAndWritesNothing) {
    hvx_test::TempDir dir;
    // An optional without a path is the cancel. It is an answer and not a failure, so no error
    // toast may come of it.
    EXPECT_TRUE(run(capture("x"), std::optional<fs::path>()).empty());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileExports, FailuresGiveTheErrorToast) {
    hvx_test::TempDir dir;
    // A regular file used as a folder further down: no file can be created beneath it, whatever
    // rights the user running the test has.
    hvx_test::write_text(dir / "a-file", "x");
    struct Case {
        const char* what;
        halvex::FileAnswer answer;
        std::string detail_start;
    };
    const std::vector<Case> cases{
        {"the dialog failed", hvx_core::fail("The file dialog failed: timeout"), "The file dialog failed: timeout"},
        {"the path cannot be written", std::optional(dir / "a-file" / "out.csv"), (dir / "a-file" / "out.csv").string() + ": "},
    };
    for (const auto& c : cases) {
        const auto toasts = run(capture("x"), c.answer);
        ASSERT_EQ(toasts.size(), 1u) << c.what;
        EXPECT_EQ(toasts[0].title, "Export failed") << c.what;
        // Only the start is compared, as the system's own error text follows the path and the
        // colon.
        EXPECT_TRUE(toasts[0].body.starts_with(c.detail_start)) << c.what << ": " << toasts[0].body;
    }
}

TEST(FileExports, TwoExportsInARowEachWriteTheirOwnFile) {
    hvx_test::TempDir dir;
    halvex_test::Frames frames;
    mqtt_ui::plugin::FileExports exports;
    int n = 0;
    const halvex::FileChooser chooser = [&](const halvex::FileRequest& r) -> halvex::FileAnswer {
        ++n;  // the dialogs run one after the other: the second starts after the first answered
        // The counter shows which dialog gave which path: the first export "a" is written to "a1",
        // the second "b" to "b2". The name is dereferenced unchecked, so each action here must
        // suggest one.
        return std::optional(dir / (*r.file_name + std::to_string(n)));
    };
    auto first = capture("first");
    first.file_name = "a";
    exports.start({chooser, frames.handle()}, first);
    // The second export may start only once the first dialog has answered. Frames are counted from
    // the beginning, which is why the next wait is for 2.
    ASSERT_TRUE(frames.wait_for(1));
    auto second = capture("second");
    second.file_name = "b";
    second.owner_only = false;
    exports.start({chooser, frames.handle()}, second);
    ASSERT_TRUE(frames.wait_for(2));
    // The first export was not polled in between, so a single poll has to give the toasts of both.
    EXPECT_EQ(exports.poll().size(), 2u);
    EXPECT_EQ(hvx_core::read_file(dir / "a1").value_or(""), "first");
    EXPECT_EQ(hvx_core::read_file(dir / "b2").value_or(""), "second");
}

// A desktop without a session bus, as the shell's chooser finds it.
const halvex::FileChooser no_portal = [](const halvex::FileRequest&) -> halvex::FileAnswer {
    // Unlike the dialog failure in the test above, this one must not end in an error toast: the
    // export is written without asking.
    return hvx_core::fail("No desktop portal (no D-Bus session bus)");
};

TEST(FileExports, WithoutAPortalEachExportGoesIntoItsFolderUnderAFreeName) {
    hvx_test::TempDir home;
    const fs::path downloads = home / "Dl";
    fs::create_directories(downloads);
    // The download folder is named by the user's own settings file, with `$HOME` in it to be
    // expanded. The test thus also covers that the folder is looked up and not assumed to be
    // "Downloads".
    hvx_test::write_text(home / ".config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n");
    const hvx_test::ScopedEnv home_env("HOME", home.path().string());
    // Unset, so that the settings file is looked for in ".config" below the home folder set above
    // and not in that of the user running the test.
    const hvx_test::ScopedEnv config_env("XDG_CONFIG_HOME", std::nullopt);
    mqtt_ui::packets::PacketSession session;
    // A slash cannot be part of a file name; the expected name has "plant-a" in its place.
    session.conn_id = "plant/a";
    struct Exporter {
        const char* what;
        // A function, so that every export builds its action anew. The fixed time,
        // 1'700'000'000'000 ms, gives 1700000000 in the name each time.
        std::function<views::SaveFileAction()> action;
        fs::path file;
        unsigned mode;
    };
    const Exporter exporters[] = {
        {"topics CSV", [] { return mqtt_ui::topics::export_csv({}, mqtt_ui::topics::export_folder(), "plant", 1'700'000'000'000); },
         downloads / "plant-topics-1700000000.csv", 0644},
        {"packets capture", [&] { return mqtt_ui::packets::export_visible(session, {}, mqtt_ui::packets::export_folder(), 1'700'000'000'000); },
         downloads / "plant-a-packets-1700000000.pcapng", 0600},
    };
    // The mode of a new file depends on the umask: 0666 without the bits of 022 is the 0644
    // expected of the CSV. The old mask is put back after the loop, as it belongs to the whole
    // process.
    const mode_t umask_was = ::umask(022);
    for (const Exporter& e : exporters) {
        // Each export runs twice. The first takes the plain name, and the second finds it in use
        // and becomes, for example, "plant-topics-1700000000-2.csv". `exports` is new each time,
        // so the name in use can only be noticed on disk.
        for (const fs::path& expected : {e.file, e.file.parent_path() / (e.file.stem().string() + "-2" + e.file.extension().string())}) {
            halvex_test::Frames frames;
            mqtt_ui::plugin::FileExports exports;
            exports.start({no_portal, frames.handle()}, e.action());
            ASSERT_TRUE(frames.wait_for(1)) << e.what;
            const auto toasts = exports.poll();
            ASSERT_EQ(toasts.size(), 1u) << e.what;
            EXPECT_NE(toasts[0].title, "Export failed") << e.what << ": " << toasts[0].body;
            EXPECT_EQ(toasts[0].body, expected.string()) << e.what << ": the toast names the file";
            EXPECT_EQ(hvx_core::read_file(expected).value_or(""), e.action().contents) << e.what;
            struct stat st {};
            ASSERT_EQ(::stat(expected.c_str(), &st), 0) << e.what;
            EXPECT_EQ(st.st_mode & 0777, e.mode) << e.what;
        }
    }
    ::umask(umask_was);
}

}  // namespace

#include <opc_ui/dialogs/file_dialogs.hpp>

#include <halvex_testing/frames.hpp>

#include <hvx_core/thread.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace {

namespace fs = std::filesystem;
namespace file_dialog = opc_ui::dialogs::file;
namespace files = halvex::files;

// The lookup keeps its own copy of the variables, so it may outlive the map it was made from. A
// missing name gives nullopt while a variable set to an empty text gives that empty text, a
// difference that the display cases below depend on.
hvx_core::EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        return it == vars.end() ? std::nullopt : std::optional(it->second);
    };
}
// For the tests in which the chooser has to be reached, whatever the machine running them has set.
const auto with_display = env_of({{"DISPLAY", ":0"}});

// A chooser standing in for the desktop's: answers as told, remembering each request and the
// thread that asked.
struct Chooser {
    // Guards the two records, which the dialog thread fills and the test thread reads.
    std::mutex mutex;
    std::vector<halvex::FileRequest> asked;
    std::vector<std::string> threads;
    // Success without a path, which poll reports as Cancelled. A path becomes Picked and an error
    // becomes Failed. The tests change it before a request starts or after the previous answer's
    // frame has come, not while a dialog is running.
    halvex::FileAnswer answer = std::optional<fs::path>();
    // The returned host refers to this object, so the Chooser has to outlive each dialog started
    // with it. The frames handle is what lets an answer ask for a frame that the test can wait
    // for.
    file_dialog::Host host(halvex_test::Frames& frames) {
        return {[this](const halvex::FileRequest& r) {
                    std::lock_guard lock(mutex);
                    asked.push_back(r);
                    threads.push_back(hvx_core::current_thread_name());
                    return answer;
                },
                frames.handle()};
    }
    std::size_t calls() {
        std::lock_guard lock(mutex);
        return asked.size();
    }
};

TEST(OpcFileDialogs, WithoutDisplayOrSessionBusTheAnswerIsFailedAtOnce) {
    hvx_test::TempDir runtime;
    halvex_test::Frames frames;
    Chooser chooser;
    // The second environment names a runtime folder that exists but is empty. Without a file
    // called bus in it, it counts the same as having no session bus.
    for (const auto& env : {env_of({}), env_of({{"XDG_RUNTIME_DIR", runtime.path().string()}})}) {
        auto handle = file_dialog::request(chooser.host(frames), "Export", "items.csv", std::nullopt,
                                           file_dialog::csv_filter(), env);
        // Polled without waiting for a frame, so the failure must already be in the handle when
        // request returns.
        EXPECT_EQ(file_dialog::poll(handle), files::DialogPoll{files::Failed{"No desktop portal (no D-Bus session bus)"}});
    }
    EXPECT_EQ(chooser.calls(), 0u) << "no dialog thread ran";
}

TEST(OpcFileDialogs, WithoutAPortalTheExportsAskTheWindowAndTheDialogsWithAPathFieldDoNot) {
    hvx_test::TempDir dir;
    halvex_test::Frames frames;
    Chooser chooser;
    // The prompts get the same frames handle as the chooser's host, so a prompt that appears is
    // counted together with the answers.
    auto prompts = std::make_shared<files::PathPrompts>();
    prompts->set_repaint(frames.handle());
    file_dialog::Host host = chooser.host(frames);
    host.prompts = prompts;
    struct Case {
        const char* what;
        halvex::FileRequest request;
        files::DialogPoll expected;
    };
    // The prompt flag is true unless a case turns it off. It is off for the certificate export,
    // whose dialog has its own path field and so expects the failure instead.
    const auto save = [](std::string title, std::string name, const halvex::FileFilter& filter, bool prompt = true) {
        halvex::FileRequest r;
        r.title = std::move(title);
        r.file_name = std::move(name);
        r.filter = filter;
        r.prompt = prompt;
        return r;
    };
    const Case cases[] = {
        {"items and subscription CSV", save("Export CSV", "items.csv", file_dialog::csv_filter()),
         files::Picked{dir / "typed.csv"}},
        {"watch list", save("Save as watch list", "plant.uawatch.yaml", file_dialog::watch_list_filter()),
         files::Picked{dir / "typed.csv"}},
        {"certificate export, its own path field",
         save("Export our certificate", "ours.der", file_dialog::certificate_filter(), false),
         files::Failed{"No desktop portal (no D-Bus session bus)"}},
    };
    // A running total, since wait_for is given the number of frames since the start. A prompted
    // case adds two, one when the prompt appears and one for its answer: the first case waits for
    // 1 and 2, the second for 3 and 4. The case without a prompt waits for none.
    int frames_seen = 0;
    for (const Case& c : cases) {
        auto handle = file_dialog::spawn(host, c.request, env_of({}));
        if (c.request.prompt) {
            ASSERT_TRUE(frames.wait_for(++frames_seen)) << c.what << ": the prompt asks for a frame";
            const auto asked = prompts->front();
            ASSERT_TRUE(asked) << c.what;
            EXPECT_EQ(asked->request.title, c.request.title) << c.what;
            // The answer is given by the id of the prompt, and it reaches the handle that spawn
            // returned as a picked path.
            prompts->answer(asked->id, dir / "typed.csv");
            ASSERT_TRUE(frames.wait_for(++frames_seen)) << c.what;
        }
        EXPECT_EQ(file_dialog::poll(handle), c.expected) << c.what;
    }
    EXPECT_EQ(chooser.calls(), 0u) << "no portal was asked";
}

TEST(OpcFileDialogs, ABusFileOrADisplayIsEnoughToTry) {
    hvx_test::TempDir runtime;
    hvx_test::write_text(runtime / "bus", "");  // a plain file will do
    // Each of these is enough alone. The first has the bus file made above, the next two have a
    // display variable that is set but empty, and the last has a bus address whose path need not
    // exist. Being set is what counts, not the value.
    const hvx_core::EnvLookup envs[] = {
        env_of({{"XDG_RUNTIME_DIR", runtime.path().string()}}),
        env_of({{"DISPLAY", ""}}),
        env_of({{"WAYLAND_DISPLAY", ""}}),
        env_of({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere"}}),
    };
    halvex_test::Frames frames;
    Chooser chooser;
    int n = 0;
    for (const auto& env : envs) {
        auto handle = file_dialog::spawn(chooser.host(frames), {"Open watch list", std::nullopt, std::nullopt,
                                                                 file_dialog::watch_list_filter()},
                                         env);
        // One Frames object serves all four rounds, so the expected total rises from 1 to 4.
        ASSERT_TRUE(frames.wait_for(++n));
        EXPECT_EQ(file_dialog::poll(handle), files::DialogPoll{files::Cancelled{}}) << "a cancel is no failure";
    }
    std::lock_guard lock(chooser.mutex);
    // Four environments give four calls, each made on the thread with this name and not on the
    // test's own.
    EXPECT_EQ(chooser.threads, std::vector<std::string>(4, "opc-file-dialog"));
}

TEST(OpcFileDialogs, WhatTheChooserIsAsked) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "a-file", "x");
    halvex_test::Frames frames;
    Chooser chooser;
    chooser.answer = std::optional(dir / "plant.csv");

    auto save = file_dialog::request(chooser.host(frames), "Export values", "tanks.csv", dir.path(),
                                     file_dialog::csv_filter(), with_display);
    ASSERT_TRUE(frames.wait_for(1));
    EXPECT_EQ(file_dialog::poll(save), files::DialogPoll{files::Picked{dir / "plant.csv"}});
    // A folder that is a file, is missing or is empty opens wherever the desktop likes.
    int answered = 1;
    // The last folder is an empty path, which is still a value and so differs from the nullopt
    // passed elsewhere. All three must reach the chooser without a start folder.
    for (const fs::path& folder : {dir / "a-file", dir / "missing", fs::path()}) {
        auto h = file_dialog::request(chooser.host(frames), "Export", "x.csv", folder, file_dialog::csv_filter(),
                                      with_display);
        // The save above took the first frame, so these three wait for 2, 3 and 4, and the open
        // dialog below for 5.
        ASSERT_TRUE(frames.wait_for(++answered));
    }
    // The missing file name is what makes this an Open dialog, and the empty extension list stands
    // for all files.
    auto open = file_dialog::spawn(chooser.host(frames), {"Choose a key", std::nullopt, dir.path(), {"All files", {}}},
                                   with_display);
    ASSERT_TRUE(frames.wait_for(5));

    // Held to the end of the test. The entries are read directly from here on, because calls would
    // lock the same mutex a second time on this thread.
    std::lock_guard lock(chooser.mutex);
    ASSERT_EQ(chooser.asked.size(), 5u);
    EXPECT_EQ(chooser.asked[0].title, "Export values");
    EXPECT_EQ(chooser.asked[0].file_name, "tanks.csv") << "a Save dialog proposes its name";
    EXPECT_EQ(chooser.asked[0].start_folder, dir.path());
    EXPECT_EQ(chooser.asked[0].filter.name, "CSV");
    EXPECT_EQ(chooser.asked[0].filter.extensions, std::vector<std::string>{"csv"});
    // Requests 1 to 3 are the ones with the unusable folders, in the order of the loop above.
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(chooser.asked[i].start_folder) << i;
    EXPECT_FALSE(chooser.asked[4].save()) << "no name: an Open dialog";
    EXPECT_TRUE(chooser.asked[4].filter.extensions.empty()) << "no extensions: no filter";
    EXPECT_EQ(chooser.asked[4].start_folder, dir.path());
}

TEST(OpcFileDialogs, TheFiltersOfThePlugin) {
    // Vectors are compared here, so the order of the extensions counts too, and they are written
    // without a dot.
    EXPECT_EQ(file_dialog::watch_list_filter().extensions, (std::vector<std::string>{"yaml", "yml"}));
    EXPECT_EQ(file_dialog::certificate_filter().extensions, (std::vector<std::string>{"der", "pem", "crt", "cer"}));
    EXPECT_EQ(file_dialog::json_filter().name, "JSON");
}

TEST(OpcFileDialogs, FailuresReachThePoll) {
    halvex_test::Frames frames;
    Chooser chooser;
    // An error differs from the empty answer of a cancel, and its text must arrive unchanged.
    chooser.answer = hvx_core::fail("portal said no");
    auto refused = file_dialog::request(chooser.host(frames), "Export", "a.csv", std::nullopt, file_dialog::csv_filter(),
                                        with_display);
    ASSERT_TRUE(frames.wait_for(1));
    EXPECT_EQ(file_dialog::poll(refused), files::DialogPoll{files::Failed{"portal said no"}});

    // The host has an empty chooser function. The display lets the request go ahead, and the
    // failure still asks for a frame, the second one in total, so that a waiting window gets to
    // show it.
    auto none = file_dialog::request({{}, frames.handle()}, "Export", "a.csv", std::nullopt, file_dialog::csv_filter(),
                                     with_display);
    ASSERT_TRUE(frames.wait_for(2));
    EXPECT_EQ(file_dialog::poll(none), files::DialogPoll{files::Failed{"No file chooser in this build"}});

    // A bare channel shows the two states that no chooser produces here: nothing sent yet is
    // Pending, and a sender that goes away without sending is a failure and not an endless wait.
    auto [tx, rx] = hvx_core::channel<files::DialogOutcome>();
    EXPECT_EQ(file_dialog::poll(rx), files::DialogPoll{files::Pending{}});
    tx.reset();
    EXPECT_EQ(file_dialog::poll(rx), files::DialogPoll{files::Failed{"The file dialog failed"}});
}

TEST(OpcFileDialogs, ASecondDialogInTheSameSlotIsTheOneActedUpon) {
    halvex_test::Frames frames;
    Chooser chooser;
    file_dialog::DialogSlot<std::string> slot;
    EXPECT_FALSE(slot.take_answer()) << "an idle slot gives nothing";
    chooser.answer = std::optional<fs::path>("/w/first.uawatch.yaml");
    slot.put("first", file_dialog::request(chooser.host(frames), "Save watch list", "a.uawatch.yaml", std::nullopt,
                                           file_dialog::watch_list_filter(), with_display));
    // The first answer has arrived but is not taken before the second dialog goes into the slot.
    // This makes the test cover a finished answer being replaced, not just an open dialog.
    ASSERT_TRUE(frames.wait_for(1));
    chooser.answer = std::optional<fs::path>("/w/second.uawatch.yaml");
    slot.put("second", file_dialog::request(chooser.host(frames), "Save watch list", "b.uawatch.yaml", std::nullopt,
                                            file_dialog::watch_list_filter(), with_display));
    ASSERT_TRUE(frames.wait_for(2));
    // The answer comes as a pair of the value stored with the dialog and the outcome. Taking it
    // empties the slot, so a second take gives nothing.
    auto answer = slot.take_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->first, "second");
    EXPECT_EQ(answer->second, files::DialogOutcome{files::Picked{"/w/second.uawatch.yaml"}});
    EXPECT_FALSE(slot.pending());
    EXPECT_FALSE(slot.take_answer()) << "the first answer went nowhere";

    // The sender stays alive until the end of the test. If it were dropped, the slot would no
    // longer hold a dialog that is still open.
    auto [tx, rx] = hvx_core::channel<files::DialogOutcome>();
    slot.put("open", std::move(rx));
    EXPECT_FALSE(slot.take_answer()) << "still open";
    EXPECT_TRUE(slot.pending());
}

TEST(TypedCertificatePath, RulesInOrder) {
    hvx_test::TempDir dir;
    const std::string d = dir.path().string();
    struct Case {
        std::string typed;
        std::optional<file_dialog::TypedPaths> paths;
        std::string message;
    };
    // Blanks at both ends go first, the wide and the no-break space included. A known certificate
    // extension is then dropped in any letter case, so our-cert.DER gives our-cert.der and
    // our-cert.pem, while our.cert.txt keeps its ending. The name .pem has nothing before its
    // extension and is kept whole. In ..der, dropping the extension leaves a single dot, which is
    // no file name. The path ending in two dots reports the missing name although its folder does
    // not exist either, so that rule comes before the folder check.
    const Case cases[] = {
        {"  " + d + "/our-cert.DER \t", file_dialog::TypedPaths{d + "/our-cert.der", d + "/our-cert.pem"}, ""},
        {"\u2003" + d + "/our-cert\u00a0", file_dialog::TypedPaths{d + "/our-cert.der", d + "/our-cert.pem"}, ""},
        {d + "/our.cert.txt", file_dialog::TypedPaths{d + "/our.cert.txt.der", d + "/our.cert.txt.pem"}, ""},
        {d + "/ours.Cer", file_dialog::TypedPaths{d + "/ours.der", d + "/ours.pem"}, ""},
        {d + "/.pem", file_dialog::TypedPaths{d + "/.pem.der", d + "/.pem.pem"}, ""},
        {"/x.crt", file_dialog::TypedPaths{"/x.der", "/x.pem"}, ""},
        {"", std::nullopt, "Type where to write the files."},
        {" \t ", std::nullopt, "Type where to write the files."},
        {"tmp/our-cert", std::nullopt, "Type the full path, from the root of the disk."},
        {d + "/", std::nullopt, "That is a folder: add a file name."},
        {d, std::nullopt, "That is a folder: add a file name."},
        {d + "/cert\\", std::nullopt, "That is a folder: add a file name."},
        {"/no/such/folder/cert", std::nullopt, "The folder /no/such/folder does not exist."},
        {"/no/such/..", std::nullopt, "Add a file name."},
        {d + "/..der", std::nullopt, "Add a file name."},
    };
    for (const auto& c : cases) {
        const auto got = file_dialog::check_typed_path(c.typed);
        if (c.paths) {
            // A failed assertion ends the whole test, so the cases after it are not tried. It also
            // keeps the next line from reading a result that holds an error.
            ASSERT_TRUE(got) << c.typed << ": " << got.error();
            EXPECT_EQ(*got, *c.paths) << c.typed;
        } else {
            ASSERT_FALSE(got) << c.typed;
            EXPECT_EQ(got.error(), c.message) << c.typed;
        }
    }
    // Checking a path must not create the files it names, and the accepted cases in this folder
    // would leave traces if it did.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "checking writes nothing";
}

}  // namespace

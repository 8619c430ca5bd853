// A desktop without a file-chooser portal: a save with a folder goes there under a free name, any
// other dialog asks the window's path prompt and ends with what the user typed; with a portal the
// chooser answers as before.
#include <halvex/file_dialogs.hpp>
#include <halvex/file_fallback.hpp>

#include <halvex_testing/frames.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace files = halvex::files;

const hvx_core::EnvLookup no_bus = [](const char*) -> std::optional<std::string> { return std::nullopt; };

halvex::FileRequest request(std::optional<std::string> name, std::optional<fs::path> fallback = std::nullopt) {
    halvex::FileRequest r;
    r.title = "Export";
    r.file_name = std::move(name);
    r.fallback_folder = std::move(fallback);
    return r;
}

// Polls until the dialog answers; the prompt, when one is up, is answered with `typed` on the way.
files::DialogPoll answer_of(files::DialogHandle& handle, files::PathPrompts& prompts,
                            std::optional<fs::path> typed, halvex::FileRequest* asked = nullptr) {
    for (int i = 0; i < 4000; ++i) {
        auto polled = files::poll_dialog(handle);
        if (!std::holds_alternative<files::Pending>(polled)) return polled;
        if (auto front = prompts.front()) {
            if (asked) *asked = front->request;
            prompts.answer(front->id, typed);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return files::Pending{};
}

TEST(FileFallback, WithoutAPortalEachKindOfDialogEndsWhereItShould) {
    hvx_test::TempDir dir;
    ASSERT_TRUE(hvx_core::write_atomic(dir / "taken.csv", "earlier"));
    struct Case {
        const char* what;
        halvex::FileRequest request;
        std::optional<fs::path> typed;  // what the user types into the prompt, if it comes
        files::DialogPoll expected;
        bool prompted;
    };
    halvex::FileRequest no_prompt = request(std::nullopt);
    no_prompt.prompt = false;
    const Case cases[] = {
        {"a save with a folder goes there", request("new.csv", dir.path()), std::nullopt, files::Picked{dir / "new.csv"}, false},
        {"never over an earlier file", request("taken.csv", dir.path()), std::nullopt, files::Picked{dir / "taken-2.csv"}, false},
        {"a save without a folder asks", request("p.yaml"), dir / "typed.yaml", files::Picked{dir / "typed.yaml"}, true},
        {"an open asks", request(std::nullopt), dir / "taken.csv", files::Picked{dir / "taken.csv"}, true},
        {"an open with a folder reads its own file there", request(std::nullopt, dir.path()), std::nullopt,
         files::Failed{"No desktop portal (no D-Bus session bus)"}, false},
        {"a cancelled prompt", request(std::nullopt), std::nullopt, files::Cancelled{}, true},
        {"a dialog of its own path field", no_prompt, std::nullopt,
         files::Failed{"No desktop portal (no D-Bus session bus)"}, false},
    };
    for (const Case& c : cases) {
        auto prompts = std::make_shared<files::PathPrompts>();
        halvex_test::Frames frames;
        std::atomic<int> portal_calls{0};
        const files::Host host{[&](const halvex::FileRequest&) -> halvex::FileAnswer {
                                   ++portal_calls;
                                   return std::optional<fs::path>("/from/the/portal");
                               },
                               frames.handle(), prompts};
        halvex::FileRequest asked;
        auto handle = files::spawn_dialog(host, c.request, "file-dialog", {}, files::portal_unavailable(no_bus));
        EXPECT_EQ(answer_of(handle, *prompts, c.typed, &asked), c.expected) << c.what;
        EXPECT_EQ(asked.title.empty(), !c.prompted) << c.what;
        EXPECT_EQ(portal_calls.load(), 0) << c.what << ": no portal asked";
    }
    EXPECT_EQ(*hvx_core::read_file(dir / "taken.csv"), "earlier");
}

TEST(FileFallback, APortalThatIsNotThereLeadsToTheFallbackAndOtherFailuresDoNot) {
    hvx_test::TempDir dir;
    struct Case {
        const char* what;
        halvex::FileAnswer portal;
        files::DialogPoll expected;
    };
    const Case cases[] = {
        {"the portal answers", std::optional<fs::path>("/chosen.csv"), files::Picked{"/chosen.csv"}},
        {"the portal is missing on the bus", hvx_core::fail("No desktop portal (org.freedesktop.portal.Desktop)"),
         files::Picked{dir / "out.csv"}},
        {"the portal failed while it ran", hvx_core::fail("The file dialog failed: timeout"),
         files::Failed{"The file dialog failed: timeout"}},
    };
    for (const Case& c : cases) {
        auto prompts = std::make_shared<files::PathPrompts>();
        halvex_test::Frames frames;
        const files::Host host{[&](const halvex::FileRequest&) { return c.portal; }, frames.handle(), prompts};
        auto handle = files::spawn_dialog(host, request("out.csv", dir.path()));
        EXPECT_EQ(answer_of(handle, *prompts, std::nullopt), c.expected) << c.what;
    }
}

TEST(FileFallback, AClosedPromptEndsTheWaitingDialog) {
    auto prompts = std::make_shared<files::PathPrompts>();
    halvex_test::Frames frames;
    prompts->set_repaint(frames.handle());
    auto handle = files::spawn_dialog({{}, frames.handle(), prompts}, request(std::nullopt), "file-dialog", {},
                                      "No desktop portal (no D-Bus session bus)");
    ASSERT_TRUE(frames.wait_for(1)) << "the prompt asks for a frame";
    ASSERT_TRUE(prompts->front());
    prompts->close();
    ASSERT_TRUE(frames.wait_for(2));
    EXPECT_EQ(files::poll_dialog(handle), files::DialogPoll(files::Failed{"The file dialog was closed"}));
    EXPECT_FALSE(prompts->front());
    EXPECT_FALSE(prompts->ask(request(std::nullopt))) << "later asks end at once";
}

TEST(FileFallback, FreePathNumbersTheNameWhileOneIsTaken) {
    hvx_test::TempDir dir;
    EXPECT_EQ(files::free_path(dir / "log.txt"), dir / "log.txt");
    hvx_test::write_text(dir / "log.txt", "1");
    hvx_test::write_text(dir / "log-2.txt", "2");
    EXPECT_EQ(files::free_path(dir / "log.txt"), dir / "log-3.txt");
}

TEST(FileFallback, TypedPathsAreCheckedBeforeTheyAreUsed) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "there.csv", "x");
    const auto save = request("a.csv");
    const auto open = request(std::nullopt);
    struct Case {
        const halvex::FileRequest& request;
        std::string typed;
        hvx_core::Result<fs::path> expected;
    };
    const Case cases[] = {
        {save, "  ", hvx_core::fail("Type the path of the file.")},
        {save, "out.csv", hvx_core::fail("Type the full path, from the root of the disk.")},
        {save, dir.path().string(), hvx_core::fail("That is a folder: add a file name.")},
        {save, (dir / "x" / "").string(), hvx_core::fail("That is a folder: add a file name.")},
        {save, (dir / "missing" / "a.csv").string(),
         hvx_core::fail("The folder " + (dir / "missing").string() + " does not exist.")},
        {save, " " + (dir / "a.csv").string() + " ", dir / "a.csv"},
        {save, (dir / "there.csv").string(), dir / "there.csv"},
        {open, (dir / "none.csv").string(), hvx_core::fail("There is no file " + (dir / "none.csv").string() + ".")},
        {open, (dir / "there.csv").string(), dir / "there.csv"},
    };
    for (const Case& c : cases) EXPECT_EQ(files::check_prompted_path(c.request, c.typed), c.expected) << c.typed;

    halvex::FileRequest in_folder = request("a.csv");
    in_folder.start_folder = "/data";
    EXPECT_EQ(files::prompt_text(in_folder, fs::path("/home/ann")), "/data/a.csv");
    EXPECT_EQ(files::prompt_text(save, fs::path("/home/ann")), "/home/ann/a.csv");
    EXPECT_EQ(files::prompt_text(open, fs::path("/home/ann")), "/home/ann/");
    EXPECT_EQ(files::prompt_text(open, std::nullopt), "");
}

}  // namespace

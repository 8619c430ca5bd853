#include <halvex/file_dialogs.hpp>

#include <halvex_testing/frames.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace files = halvex::files;

using halvex_test::Frames;

// A chooser that gives its answers in turn and remembers what it was asked.
struct FakeChooser {
    std::mutex mutex;
    std::vector<halvex::FileRequest> asked;
    std::vector<halvex::FileAnswer> answers;
    halvex::FileChooser job() {
        return [this](const halvex::FileRequest& r) -> halvex::FileAnswer {
            std::lock_guard lock(mutex);
            asked.push_back(r);
            return answers.at(asked.size() - 1);
        };
    }
};

halvex::FileRequest save_request(std::string name) {
    halvex::FileRequest r;
    r.title = "Export";
    r.file_name = std::move(name);
    r.filter = {"CSV", {"csv"}};
    return r;
}

TEST(FileDialogs, EachAnswerOfTheChooserReachesThePollOnceAfterAFrame) {
    struct Case {
        const char* what;
        halvex::FileAnswer answer;
        files::DialogPoll expected;
    };
    const std::vector<Case> cases{
        {"picked", std::optional<fs::path>("/data/out.csv"), files::Picked{"/data/out.csv"}},
        {"cancelled", std::optional<fs::path>(), files::Cancelled{}},
        {"failed", hvx_core::fail("The portal refused"), files::Failed{"The portal refused"}},
    };
    for (const auto& c : cases) {
        FakeChooser chooser;
        chooser.answers = {c.answer};
        Frames frames;
        auto handle = files::spawn_dialog({chooser.job(), frames.handle()}, save_request("out.csv"));
        ASSERT_TRUE(frames.wait_for(1)) << c.what;
        EXPECT_EQ(files::poll_dialog(handle), c.expected) << c.what;
        EXPECT_NE(files::poll_dialog(handle), c.expected) << c.what << ": one answer only";
        ASSERT_EQ(chooser.asked.size(), 1u) << c.what;
        EXPECT_EQ(chooser.asked[0].file_name, "out.csv") << c.what;
        EXPECT_TRUE(chooser.asked[0].save()) << c.what;
    }
}

TEST(FileDialogs, APendingDialogPollsPendingUntilTheUserAnswers) {
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    const halvex::FileChooser waits = [&](const halvex::FileRequest&) -> halvex::FileAnswer {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return release; });
        return std::optional<fs::path>("/x/y.pcapng");
    };
    Frames frames;
    auto handle = files::spawn_dialog({waits, frames.handle()}, save_request("y.pcapng"));
    EXPECT_EQ(files::poll_dialog(handle), files::DialogPoll(files::Pending{}));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(frames.wait_for(1));
    EXPECT_EQ(files::poll_dialog(handle), files::DialogPoll(files::Picked{"/x/y.pcapng"}));
}

TEST(FileDialogs, TwoRequestsInARowEachGetTheirOwnAnswer) {
    FakeChooser chooser;
    chooser.answers = {std::optional<fs::path>("/a/first.csv"), std::optional<fs::path>()};
    Frames frames;
    const files::Host host{chooser.job(), frames.handle()};
    auto first = files::spawn_dialog(host, save_request("first.csv"));
    ASSERT_TRUE(frames.wait_for(1));
    std::vector<fs::path> told;
    auto second = files::spawn_dialog(host, save_request("second.csv"), "file-dialog",
                                      [&told](const fs::path& p) { told.push_back(p); });
    ASSERT_TRUE(frames.wait_for(2));
    EXPECT_EQ(files::poll_dialog(first), files::DialogPoll(files::Picked{"/a/first.csv"}));
    EXPECT_EQ(files::poll_dialog(second), files::DialogPoll(files::Cancelled{}));
    EXPECT_TRUE(told.empty()) << "a cancel picks nothing";
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_EQ(chooser.asked[1].file_name, "second.csv");
}

TEST(FileDialogs, APickIsToldBeforeTheAnswerIsSent) {
    FakeChooser chooser;
    chooser.answers = {std::optional<fs::path>("/b/c.csv")};
    Frames frames;
    fs::path told;
    auto handle = files::spawn_dialog({chooser.job(), frames.handle()}, save_request("c.csv"), "file-dialog",
                                      [&told](const fs::path& p) { told = p; });
    ASSERT_TRUE(frames.wait_for(1));
    EXPECT_EQ(told, "/b/c.csv");
    EXPECT_EQ(files::poll_dialog(handle), files::DialogPoll(files::Picked{"/b/c.csv"}));
}

TEST(FileDialogs, WithoutAChooserOrWithAFailedHandleThePollFails) {
    Frames frames;
    auto none = files::spawn_dialog({{}, frames.handle()}, save_request("n.csv"));
    ASSERT_TRUE(frames.wait_for(1));
    EXPECT_EQ(files::poll_dialog(none), files::DialogPoll(files::Failed{"No file chooser in this build"}));
    auto failed = files::failed_dialog("No desktop portal");
    EXPECT_EQ(files::poll_dialog(failed), files::DialogPoll(files::Failed{"No desktop portal"}));
}

}  // namespace

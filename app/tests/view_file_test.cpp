// The view file: what it says, when it is written, and that it settles.
#include "../view_file.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Reads in binary so that line ends are compared exactly as written. A file that cannot be opened
// gives an empty string.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fields follow the order of the written line: page, link, side, search, modal. An empty
// search leaves nothing after "search=".
const halvex::ShownView home{"home", "none", "explorer", "", "none"};
const halvex::ShownView device{"modbus:device:sim:10", "up", "explorer", "cold_room", "none"};

TEST(ViewFile, EmptyVariableCountsAsUnset) {
    EXPECT_FALSE(halvex::view_file_from_env(std::nullopt));
    EXPECT_FALSE(halvex::view_file_from_env(std::string()));
    EXPECT_EQ(*halvex::view_file_from_env(std::string("/tmp/v")), "/tmp/v");
}

TEST(ViewFile, AViewIsWrittenFrameByFrameUntilSettledThenLeftAlone) {
    hvx_test::TempDir dir;
    halvex::ViewFile file(dir / "view");
    EXPECT_TRUE(file.frame_drawn(home)) << "one frame is not settled: the caller asks for another";
    EXPECT_EQ(read_text(dir / "view"), "page=home link=none side=explorer search= modal=none inputs=0 frames=1\n");
    EXPECT_TRUE(file.frame_drawn(home));
    // The third frame in a row settles the view. It is still written, hence frames=3 below, but
    // asks for no further frame.
    EXPECT_FALSE(file.frame_drawn(home));
    EXPECT_EQ(read_text(dir / "view"), "page=home link=none side=explorer search= modal=none inputs=0 frames=3\n");

    // Settled: further frames of the same view write nothing (the removed file stays away).
    std::filesystem::remove(dir / "view");
    EXPECT_FALSE(file.frame_drawn(home));
    EXPECT_FALSE(std::filesystem::exists(dir / "view"));

    // Another view starts the count again.
    EXPECT_TRUE(file.frame_drawn(device));
    EXPECT_EQ(read_text(dir / "view"), "page=modbus:device:sim:10 link=up side=explorer search=cold_room modal=none inputs=0 frames=1\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "view.tmp")) << "the temporary file is renamed over the file";
}

TEST(ViewFile, InputStartsTheCountAgainEvenWhenTheViewStaysTheSame) {
    hvx_test::TempDir dir;
    halvex::ViewFile file(dir / "view");
    // Three frames settle the view, so a true from a later call can only come from the input.
    for (int i = 0; i < 3; ++i) file.frame_drawn(home);
    // The pointer counts as starting at 0, 0, so this position is no move.
    file.frame_input(false, 0, 0);
    EXPECT_FALSE(file.frame_drawn(home)) << "a frame without a press or a pointer move is no input";

    // A press counts even without a move: inputs goes to 1 and the frame count restarts at 1.
    file.frame_input(true, 0, 0);  // a click where the pointer was
    EXPECT_TRUE(file.frame_drawn(home));
    EXPECT_EQ(read_text(dir / "view"), "page=home link=none side=explorer search= modal=none inputs=1 frames=1\n");
    file.frame_input(false, 12, 40);  // the pointer moved
    // Each position is compared with the one before, so the two calls add one input and the total
    // is 2, not 3.
    file.frame_input(false, 12, 40);  // and stayed: a frame taken before this one was drawn
    EXPECT_TRUE(file.frame_drawn(home));
    EXPECT_EQ(read_text(dir / "view"), "page=home link=none side=explorer search= modal=none inputs=2 frames=1\n");
}

TEST(ViewFile, AFolderThatIsMissingOnlyFailsTheWrite) {
    hvx_test::TempDir dir;
    halvex::ViewFile file(dir / "missing" / "view");
    // A failed write does not reach the caller as an error: the frame still counts as the first of
    // an unsettled view, and the missing folder is not created.
    EXPECT_TRUE(file.frame_drawn(home));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    // Called directly, the writer does report the failure, with the system's own text for a
    // missing path.
    const hvx_core::Status status = halvex::replace_file_text(dir / "missing" / "view", "x");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "No such file or directory");
}

}  // namespace

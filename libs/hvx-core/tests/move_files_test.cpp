#include <hvx_core/move_files.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(MoveFiles, MovesOnlyRegularFilesWithTheExtension) {
    hvx_test::TempDir dir;
    const auto from = dir / "old";
    const auto to = dir / "new" / "maps";
    hvx_test::write_text(from / "a.json", "A");
    hvx_test::write_text(from / "b.json", "B");
    hvx_test::write_text(from / "c.JSON", "upper case extension");
    hvx_test::write_text(from / "notes.txt", "other");
    fs::create_directories(from / "folder.json");                // a folder named like a map
    hvx_test::write_text(dir / "elsewhere.json", "linked");
    fs::create_symlink(dir / "elsewhere.json", from / "link.json");  // a link to a regular file counts
    fs::create_symlink(dir / "missing", from / "dangling.json");

    auto moved = hvx_core::move_files(from, to, ".json");
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(*moved, 3u);
    EXPECT_EQ(hvx_test::read_text(to / "a.json"), "A");
    EXPECT_EQ(hvx_test::read_text(to / "b.json"), "B");
    EXPECT_EQ(hvx_test::read_text(to / "link.json"), "linked");
    EXPECT_FALSE(fs::exists(from / "a.json"));
    EXPECT_TRUE(fs::exists(from / "c.JSON"));
    EXPECT_TRUE(fs::exists(from / "notes.txt"));
    EXPECT_TRUE(fs::is_directory(from / "folder.json"));
    EXPECT_FALSE(fs::exists(to / "folder.json"));
}

// A rename cannot cross file systems: the file is copied, flushed to the disk, and only then is
// the source removed. Memory-backed /dev/shm is another file system than the temporary folder.
TEST(MoveFiles, AcrossFileSystemsTheFileIsCopiedWholeBeforeTheSourceGoes) {
    hvx_test::TempDir dir;
    struct stat shm{}, tmp{};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const fs::path from = fs::path("/dev/shm") / dir.path().filename();
    struct Gone {
        fs::path path;
        ~Gone() { fs::remove_all(path); }
    } gone{from};
    const std::string big(300'000, 'm');
    hvx_test::write_text(from / "plant.json", big);
    auto moved = hvx_core::move_files(from, dir / "maps", ".json");
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(*moved, 1u);
    EXPECT_EQ(hvx_test::read_text(dir / "maps" / "plant.json"), big);
    EXPECT_FALSE(fs::exists(from / "plant.json"));
}

TEST(MoveFiles, KeepsAFileWhoseNameIsTaken) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "old" / "plant.mqmap.yaml", "old");
    hvx_test::write_text(dir / "old" / "line.mqmap.yaml", "line");
    hvx_test::write_text(dir / "new" / "plant.mqmap.yaml", "new");
    fs::create_symlink(dir / "nowhere", dir / "new" / "line.mqmap.yaml");  // a dangling link still takes the name

    auto moved = hvx_core::move_files(dir / "old", dir / "new", ".mqmap.yaml");
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(*moved, 0u);
    EXPECT_EQ(hvx_test::read_text(dir / "old" / "plant.mqmap.yaml"), "old");
    EXPECT_EQ(hvx_test::read_text(dir / "new" / "plant.mqmap.yaml"), "new");
    EXPECT_TRUE(fs::exists(dir / "old" / "line.mqmap.yaml"));
}

TEST(MoveFiles, MissingSourceMovesNothingAndCreatesNothing) {
    hvx_test::TempDir dir;
    auto moved = hvx_core::move_files(dir / "absent", dir / "target", ".json");
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, 0u);
    hvx_test::write_text(dir / "src" / "x.txt", "x");
    moved = hvx_core::move_files(dir / "src", dir / "target", ".json");
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, 0u);
    EXPECT_FALSE(fs::exists(dir / "target")) << "the destination is made only when a file moves";
}

TEST(MoveFiles, ADestinationThatCannotBeMadeIsAnError) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "src" / "x.json", "x");
    hvx_test::write_text(dir / "blocker", "a file where the folder should be");
    auto moved = hvx_core::move_files(dir / "src", dir / "blocker" / "maps", ".json");
    ASSERT_FALSE(moved);
    EXPECT_NE(moved.error().find("blocker"), std::string::npos) << moved.error();
    EXPECT_TRUE(fs::exists(dir / "src" / "x.json"));
}

}  // namespace

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

mode_t mode_of(const std::filesystem::path& p) {
    struct stat st{};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(WriteFileAtomic, ReplacesTheTargetAndLeavesNoTemporary) {
    hvx_test::TempDir dir;
    auto target = dir / "sub" / "settings.json";
    ASSERT_TRUE(hvx_core::write_file_atomic(target, "old"));
    ASSERT_TRUE(hvx_core::write_file_atomic(target, "new"));
    EXPECT_EQ(hvx_test::read_text(target), "new");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "sub")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}

TEST(WriteFileAtomic, AHardLinkPlantedAtTheOldTemporaryNameIsNotWrittenThrough) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "victim", "precious");
    std::filesystem::create_hard_link(dir / "victim", dir / "settings.json.tmp");
    ASSERT_TRUE(hvx_core::write_file_atomic(dir / "settings.json", "{}"));
    EXPECT_EQ(hvx_test::read_text(dir / "victim"), "precious");
    EXPECT_EQ(hvx_test::read_text(dir / "settings.json.tmp"), "precious");
    EXPECT_EQ(hvx_test::read_text(dir / "settings.json"), "{}");
}

struct SeenTemp {
    std::filesystem::path path;
    mode_t mode = 0;
};
std::vector<SeenTemp> seen_temps;

void record_temp(const std::filesystem::path& temp) { seen_temps.push_back({temp, mode_of(temp)}); }

TEST(WriteFileAtomic, EachWriteHasAFreshTemporaryWithTheFinalMode) {
    hvx_test::TempDir dir;
    const mode_t old_mask = ::umask(022);
    seen_temps.clear();
    hvx_core::file_write_testing::set_before_rename_hook(record_temp);
    const bool written = hvx_core::write_atomic(dir / "settings.json", "a") &&
                         hvx_core::write_atomic(dir / "settings.json", "b") &&
                         hvx_core::write_private(dir / "secret.key", "k");
    hvx_core::file_write_testing::set_before_rename_hook(nullptr);
    ::umask(old_mask);
    ASSERT_TRUE(written);
    ASSERT_EQ(seen_temps.size(), 3u);
    // "<target>.<six letters or digits>.tmp", in the target's folder.
    auto fresh_name_for = [&](const SeenTemp& temp, const std::string& target) {
        const std::string name = temp.path.filename();
        const std::string middle = name.substr(std::min(name.size(), target.size() + 1), 6);
        return temp.path.parent_path() == dir.path() && name.size() == target.size() + 11 &&
               name.starts_with(target + ".") && name.ends_with(".tmp") && middle.size() == 6 &&
               std::all_of(middle.begin(), middle.end(), [](char c) { return std::isalnum((unsigned char)c); });
    };
    EXPECT_TRUE(fresh_name_for(seen_temps[0], "settings.json")) << seen_temps[0].path;
    EXPECT_TRUE(fresh_name_for(seen_temps[1], "settings.json")) << seen_temps[1].path;
    EXPECT_TRUE(fresh_name_for(seen_temps[2], "secret.key")) << seen_temps[2].path;
    EXPECT_NE(seen_temps[0].path, seen_temps[1].path);
    EXPECT_EQ(seen_temps[0].mode, 0644u);
    EXPECT_EQ(seen_temps[0].mode, mode_of(dir / "settings.json"));
    EXPECT_EQ(seen_temps[2].mode, 0600u);
}

TEST(WriteFileAtomic, ReportsTheOperatingSystemsError) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "file", "x");
    // A parent that is a file cannot hold the target.
    auto result = hvx_core::write_file_atomic(dir / "file" / "child", "y");
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().empty());
}

TEST(WritePrivateFile, IsOwnerOnlyWhateverTheUmask) {
    hvx_test::TempDir dir;
    mode_t old = ::umask(0);
    auto result = hvx_core::write_private_file(dir / "secret.key", "k");
    ::umask(old);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(mode_of(dir / "secret.key"), 0600u);
}

TEST(WritePrivateFile, TightensAnExistingLooseFile) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "secrets.enc.json.tmp", "stale");
    ::chmod((dir / "secrets.enc.json.tmp").c_str(), 0666);
    ASSERT_TRUE(hvx_core::write_private_file(dir / "secrets.enc.json", "{}"));
    EXPECT_EQ(mode_of(dir / "secrets.enc.json"), 0600u);
    EXPECT_EQ(hvx_test::read_text(dir / "secrets.enc.json"), "{}");
}

TEST(ReadFile, MissingFileIsAnError) {
    hvx_test::TempDir dir;
    auto got = hvx_core::read_file(dir / "none");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "No such file or directory");
}

// A file read block by block up to a limit: the blocks join to its first bytes, and a file longer
// than the limit says so; one of exactly the limit does not.
TEST(ReadFile, BlocksUpToALimit) {
    hvx_test::TempDir dir;
    std::string text;
    for (int i = 0; text.size() < 40'000; ++i) text += std::to_string(i) + ',';
    hvx_test::write_text(dir / "big", text);
    struct Case {
        std::size_t limit;
        bool cut;
    };
    for (const Case c : {Case{100, true}, Case{16'384, true}, Case{text.size(), false}, Case{text.size() + 1, false},
                         Case{0, true}}) {
        std::string joined;
        std::size_t blocks = 0;
        const auto cut = hvx_core::read_file_blocks(dir / "big", c.limit, [&](std::string_view block) {
            joined += block;
            ++blocks;
        });
        ASSERT_TRUE(cut) << cut.error();
        EXPECT_EQ(*cut, c.cut) << c.limit;
        EXPECT_EQ(joined, text.substr(0, c.limit)) << c.limit;
        EXPECT_LE(blocks, c.limit / 16'384 + 1) << "the file is read in blocks, not byte by byte";
        const auto prefix = hvx_core::read_file_prefix(dir / "big", c.limit);
        ASSERT_TRUE(prefix);
        EXPECT_EQ(prefix->bytes, joined);
        EXPECT_EQ(prefix->cut, c.cut);
    }
    const auto missing = hvx_core::read_file_blocks(dir / "none", 10, [](std::string_view) {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
}

}  // namespace

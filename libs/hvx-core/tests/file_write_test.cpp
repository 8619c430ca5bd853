#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    EXPECT_FALSE(std::filesystem::exists(dir / "sub" / "settings.json.tmp"));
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

}  // namespace

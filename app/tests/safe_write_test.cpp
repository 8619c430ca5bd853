// The crash-safe writes that settings, project files and secrets go through, at the level a user
// meets them: real files in a temporary folder, a writer killed at the worst moment, a full disk.
#include <hvx_core/file_write.hpp>
#include <hvx_test/stopped_writer.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <mutex>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Folders flushed while a test watches a file, each with whether that file was in place at the time.
struct FolderSync {
    dev_t device;
    ino_t inode;
    bool watched_in_place;
};
std::mutex folder_syncs_mutex;
std::vector<FolderSync> folder_syncs;
fs::path watched_file;

}  // namespace

// Every fsync of this test program comes through here, so a test can see which folders were
// flushed; it then does what the C library's fsync does.
extern "C" int fsync(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::lock_guard lock(folder_syncs_mutex);
        std::error_code ec;
        if (!watched_file.empty()) folder_syncs.push_back({st.st_dev, st.st_ino, fs::exists(watched_file, ec)});
    }
    return int(::syscall(SYS_fsync, fd));
}

namespace {

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(WriteAtomic, CreatesMissingFoldersAndLeavesOnlyTheTarget) {
    hvx_test::TempDir dir;
    const auto target = dir / "a" / "b" / "settings.json";
    ASSERT_TRUE(hvx_core::write_atomic(target, "{}"));
    EXPECT_EQ(hvx_test::read_text(target), "{}");
    EXPECT_EQ(names_in(dir / "a" / "b"), std::vector<std::string>{"settings.json"});
}

TEST(WriteAtomic, FlushesTheFolderOnceTheNewFileIsInPlace) {
    hvx_test::TempDir dir;
    const auto target = dir / "projects" / "line.hvx.yaml";
    {
        std::lock_guard lock(folder_syncs_mutex);
        folder_syncs.clear();
        watched_file = target;
    }
    ASSERT_TRUE(hvx_core::write_atomic(target, "version: 1\n"));
    struct stat folder {};
    ASSERT_EQ(::stat(target.parent_path().c_str(), &folder), 0);
    std::lock_guard lock(folder_syncs_mutex);
    watched_file.clear();
    EXPECT_TRUE(std::any_of(folder_syncs.begin(), folder_syncs.end(), [&](const FolderSync& s) {
        return s.device == folder.st_dev && s.inode == folder.st_ino && s.watched_in_place;
    })) << "a crash after the save could bring the old file back";
}

TEST(WriteAtomic, ReplacesTheWholeContent) {
    hvx_test::TempDir dir;
    const auto target = dir / "project.hvx.yaml";
    hvx_test::write_text(target, std::string(10000, 'x'));
    ASSERT_TRUE(hvx_core::write_atomic(target, "short"));
    EXPECT_EQ(hvx_test::read_text(target), "short");
}

TEST(WriteAtomic, GivesOrdinaryPermissionsLessTheUmask) {
    hvx_test::TempDir dir;
    {
        ScopedUmask mask(022);
        ASSERT_TRUE(hvx_core::write_atomic(dir / "a", "x"));
    }
    {
        ScopedUmask mask(0);
        ASSERT_TRUE(hvx_core::write_atomic(dir / "b", "x"));
    }
    EXPECT_EQ(mode_of(dir / "a"), 0644u);
    EXPECT_EQ(mode_of(dir / "b"), 0666u);
}

TEST(WriteAtomic, WritesABareFileNameInTheCurrentFolder) {
    hvx_test::TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    auto result = hvx_core::write_atomic("bare.txt", "here");
    fs::current_path(before);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(hvx_test::read_text(dir / "bare.txt"), "here");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"bare.txt"});
}

TEST(WriteAtomic, APlantedLinkAtTheOldTemporaryNameRedirectsNothing) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", dir / "settings.json.tmp");
    ASSERT_TRUE(hvx_core::write_atomic(dir / "settings.json", "{\"dark\": false}"));
    EXPECT_EQ(hvx_test::read_text(dir / "victim"), "precious");
    EXPECT_EQ(hvx_test::read_text(dir / "settings.json"), "{\"dark\": false}");
    EXPECT_TRUE(fs::is_symlink(dir / "settings.json.tmp")) << "a name the writer never uses is left alone";
}

TEST(WriteAtomic, ReportsTheFailedStep) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "file", "x");
    auto below_a_file = hvx_core::write_atomic(dir / "file" / "child", "y");
    ASSERT_FALSE(below_a_file);
    EXPECT_EQ(below_a_file.error(), "Not a directory");

    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {  // root writes anywhere
        auto denied = hvx_core::write_atomic(dir / "locked" / "a", "y");
        ASSERT_FALSE(denied);
        EXPECT_EQ(denied.error(), "Permission denied");
    }
}

// A child process runs `body` and exits with its result as the status (0 for success).
int run_in_child(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(WriteAtomic, AFullDiskLeavesTheOldFileAndNoTemporary) {
    hvx_test::TempDir dir;
    const auto target = dir / "project.hvx.yaml";
    hvx_test::write_text(target, "old");
    // A file size limit makes write() fail with EFBIG the way a full disk fails with ENOSPC.
    const int status = run_in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto result = hvx_core::write_atomic(target, std::string(100000, 'n'));
        return !result && result.error() == "File too large" ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "the write must fail with the system's text";
    EXPECT_EQ(hvx_test::read_text(target), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"project.hvx.yaml"});
}

TEST(WriteAtomic, AWriterKilledBeforeTheRenameLeavesTheOldFile) {
    hvx_test::TempDir dir;
    const auto target = dir / "settings.json";
    hvx_test::write_text(target, "old settings");

    hvx_test::WriterStoppedBeforeRename writer([&] { (void)hvx_core::write_atomic(target, "new settings"); });
    ASSERT_TRUE(writer.stopped()) << "the writer never reached the rename";

    // The new content sits complete in a temporary file beside the target; the target is untouched.
    std::vector<std::string> names = names_in(dir.path());
    ASSERT_EQ(names.size(), 2u);
    const std::string temp = names[0] == "settings.json" ? names[1] : names[0];
    EXPECT_TRUE(temp.starts_with("settings.json.") && temp.ends_with(".tmp")) << temp;
    EXPECT_EQ(hvx_test::read_text(dir / temp), "new settings");
    EXPECT_EQ(hvx_test::read_text(target), "old settings");

    ASSERT_TRUE(writer.kill());
    EXPECT_EQ(hvx_test::read_text(target), "old settings");

    // The next save goes through as usual and clears what the killed one left.
    ASSERT_TRUE(hvx_core::write_atomic(target, "newer settings"));
    EXPECT_EQ(hvx_test::read_text(target), "newer settings");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});
}

TEST(WritePrivate, IsOwnerOnlyWhateverTheUmask) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "secrets.enc.json.tmp", "stale");
    ::chmod((dir / "secrets.enc.json.tmp").c_str(), 0644);
    ScopedUmask mask(0);
    ASSERT_TRUE(hvx_core::write_private(dir / "secrets.enc.json", "{}"));
    ASSERT_TRUE(hvx_core::write_private_file(dir / "key", "k"));
    EXPECT_EQ(mode_of(dir / "secrets.enc.json"), 0600u);
    EXPECT_EQ(mode_of(dir / "key"), 0600u);
    EXPECT_EQ(hvx_test::read_text(dir / "secrets.enc.json"), "{}");
}

}  // namespace

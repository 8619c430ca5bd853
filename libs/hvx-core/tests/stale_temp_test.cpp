// What saves killed midway leave beside their target, and how the next save clears it: real files
// in a temporary folder, a writer process killed with SIGKILL, leftovers planted as a killed save
// leaves them and names that only look like them. Then what a secret's save that fails leaves on
// the disk: a full file system, a file size limit, a refused rename.
#include <hvx_core/file_write.hpp>
#include <hvx_test/stopped_writer.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file as a killed save leaves it: the writer's name pattern, the final file's mode, content.
fs::path plant_leftover(const fs::path& target, const std::string& part, const std::string& text, mode_t mode) {
    fs::path leftover = target;
    leftover += "." + part + ".tmp";
    hvx_test::write_text(leftover, text);
    ::chmod(leftover.c_str(), mode);
    return leftover;
}

std::string read_fd(int fd) {
    std::string out;
    char buffer[65536];
    ssize_t n = 0;
    ::lseek(fd, 0, SEEK_SET);
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, std::size_t(n));
    return out;
}

TEST(StaleTemporaries, ASecretSaveKilledMidwayIsWipedAndRemovedByTheNextSave) {
    hvx_test::TempDir dir;
    const fs::path target = dir / "secrets.enc.json";
    ASSERT_TRUE(hvx_core::write_private(target, "{\"entries\": {}}"));
    const std::string large(3 << 20, 'S');

    hvx_test::WriterStoppedBeforeRename writer([&] { (void)hvx_core::write_private(target, large); });
    ASSERT_TRUE(writer.stopped()) << "the writer never finished its temporary file";
    std::vector<std::string> names = names_in(dir.path());
    ASSERT_EQ(names.size(), 2u);
    const fs::path leftover = dir / (names[0] == "secrets.enc.json" ? names[1] : names[0]);
    ASSERT_TRUE(writer.kill());

    // Kept open to see what becomes of the old copy's bytes once its name is gone.
    const int old_copy = ::open(leftover.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old_copy, 0);
    ASSERT_TRUE(hvx_core::write_private(target, "{}"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"secrets.enc.json"});
    const std::string old_bytes = read_fd(old_copy);
    EXPECT_EQ(old_bytes.size(), large.size());
    EXPECT_EQ(old_bytes.find_first_not_of('\0'), std::string::npos) << "the deleted secrets stay readable";
    ::close(old_copy);
    EXPECT_EQ(hvx_test::read_text(target), "{}");
}

TEST(StaleTemporaries, OrdinaryLeftoversGoAndOnlyTheirs) {
    hvx_test::TempDir dir;
    const fs::path target = dir / "settings.json";
    plant_leftover(target, "k3X9qa", std::string(1 << 20, 'x'), 0644);
    plant_leftover(target, "000000", "", 0644);
    // Names of other files, or not of the writer's pattern.
    for (const char* name : {"settings.json.tmp", "settings.json.k3X9q.tmp", "settings.json.k3X9qa_.tmp",
                             "settings.json.k3X-qa.tmp", "settings.json.k3X9qa.tmp.bak", "settings.jsonx.k3X9qa.tmp",
                             "other.json.k3X9qa.tmp"})
        hvx_test::write_text(dir / name, "kept");
    ASSERT_TRUE(hvx_core::write_atomic(target, "{}"));
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"other.json.k3X9qa.tmp", "settings.json", "settings.json.k3X-qa.tmp",
                                        "settings.json.k3X9q.tmp", "settings.json.k3X9qa.tmp.bak",
                                        "settings.json.k3X9qa_.tmp", "settings.json.tmp", "settings.jsonx.k3X9qa.tmp"}));
    EXPECT_EQ(hvx_test::read_text(target), "{}");
}

// What sits under a leftover's name but is not one: each is left as it is, and so is what it points at.
TEST(StaleTemporaries, LinksFifosAndFilesInUseAreLeftAlone) {
    hvx_test::TempDir dir;
    const fs::path target = dir / "secrets.enc.json";
    hvx_test::write_text(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", dir / "secrets.enc.json.SymLnk.tmp");
    fs::create_hard_link(dir / "victim", dir / "secrets.enc.json.HrdLnk.tmp");
    ASSERT_EQ(::mkfifo((dir / "secrets.enc.json.FifoAa.tmp").c_str(), 0600), 0);
    // A save under way holds its file locked.
    const fs::path in_use = plant_leftover(target, "InUse0", "being written", 0600);
    const int holder = ::open(in_use.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const auto saved = hvx_core::write_private(target, "{}");
    ::close(holder);
    ASSERT_TRUE(saved) << saved.error();

    EXPECT_EQ(hvx_test::read_text(dir / "victim"), "precious");
    EXPECT_TRUE(fs::is_symlink(dir / "secrets.enc.json.SymLnk.tmp"));
    EXPECT_EQ(hvx_test::read_text(dir / "secrets.enc.json.HrdLnk.tmp"), "precious");
    EXPECT_TRUE(fs::is_fifo(dir / "secrets.enc.json.FifoAa.tmp"));
    EXPECT_EQ(hvx_test::read_text(in_use), "being written");
    EXPECT_EQ(hvx_test::read_text(target), "{}");
}

TEST(StaleTemporaries, AnotherUsersFileIsLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    hvx_test::TempDir dir;
    const fs::path target = dir / "secrets.enc.json";
    const fs::path foreign = plant_leftover(target, "Other1", "theirs", 0600);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(hvx_core::write_private(target, "{}"));
    EXPECT_EQ(hvx_test::read_text(foreign), "theirs");
}

TEST(StaleTemporaries, ACallerClearsATargetItDoesNotWrite) {
    hvx_test::TempDir dir;
    const fs::path target = dir / "key.pem.new";
    plant_leftover(target, "a1B2c3", "-----BEGIN PRIVATE KEY-----", 0600);
    hvx_core::remove_stale_temporaries(target, {.mode = 0600, .exact_mode = true});
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The temporary file of the failed save, opened by the writer's hook just before its name goes:
// what it reads is what stays in the disk's blocks.
int discarded = -1;
void keep_discarded(const fs::path& temp) { discarded = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC); }

// What a failure's setting up holds: `undo` runs when its last copy goes.
std::shared_ptr<void> undone_at_end(std::function<void()> undo) {
    return std::shared_ptr<void>(new char, [undo = std::move(undo)](void* held) {
        undo();
        delete static_cast<char*>(held);
    });
}

// A file system of 64 KiB mounted on `dir` for the guard's life, for a disk that fills up; none
// where this process may not mount (only root may).
std::shared_ptr<void> full_disk_on(const fs::path& dir) {
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) return nullptr;
    return undone_at_end([dir] { ::umount2(dir.c_str(), MNT_DETACH); });
}

// No file of this process may grow past 64 KiB while the guard lives: a write beyond fails with
// EFBIG, as on a full disk, instead of raising SIGXFSZ.
std::shared_ptr<void> file_size_limit() {
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = 64 << 10;
    const auto old_action = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &lowered);
    return undone_at_end([saved, old_action] {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_action);
    });
}

// A folder with a file in it stands where the target goes, so the finished file cannot be renamed.
std::shared_ptr<void> folder_at(const fs::path& target) {
    fs::create_directory(target);
    hvx_test::write_text(target / "inside", "");
    return undone_at_end([] {});
}

TEST(FailedPrivateSave, ItsTemporaryFileIsZeroedAsFarAsItWasWrittenThenRemoved) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>(const fs::path& dir, const fs::path& target)> fail;
        std::size_t written;  // what the writer got onto the disk before the failure; 0: some
    };
    const std::string secret(256 << 10, 'S');
    const Case cases[] = {
        {"the disk is full", [](const fs::path& dir, const fs::path&) { return full_disk_on(dir); }, 0},
        {"the file may grow no further", [](const fs::path&, const fs::path&) { return file_size_limit(); }, 64 << 10},
        {"the rename is refused", [](const fs::path&, const fs::path& target) { return folder_at(target); },
         secret.size()},
    };
    hvx_core::file_write_testing::set_before_discard_hook(keep_discarded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hvx_test::TempDir dir;
        const fs::path target = dir / "secrets.enc.json";
        discarded = -1;
        hvx_core::Status saved = hvx_core::ok();
        std::vector<std::string> left;
        {
            const std::shared_ptr<void> failing = c.fail(dir.path(), target);
            if (!failing) {
                std::printf("  skipped \"%s\": this process may not mount a file system\n", c.name);
                continue;
            }
            saved = hvx_core::write_private(target, secret);
            left = names_in(dir.path());
        }
        ASSERT_FALSE(saved) << "the save went through";
        EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.ends_with(".tmp"); }), 0);
        ASSERT_GE(discarded, 0) << "the failed save's temporary file was not seen before its removal";
        const std::string bytes = read_fd(discarded);
        ::close(discarded);
        if (c.written == 0) {
            EXPECT_FALSE(bytes.empty()) << "the failure came before any byte was written";
        } else {
            EXPECT_EQ(bytes.size(), c.written);
        }
        EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos) << "the secret stays readable on the disk";
    }
    hvx_core::file_write_testing::set_before_discard_hook(nullptr);
}

}  // namespace

// The bench's PKI folders in the temporary folder: a start makes its own, and removes those that
// runs killed outright (kill -9) left behind, on a real file system: only this user's real folders
// of processes that are gone, never a link, a live run's folder or another user's, their private
// keys zeroed before they go.
#include <opc_engine/sim/temporary_pki.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using opc_engine::sim::make_temporary_pki_dir;

constexpr std::string_view key_text = "-----BEGIN PRIVATE KEY-----secret";

// A process that made its PKI folder in `base` as a bench run does (its certificate and private
// key in it) and then waits to be killed.
class BenchProcess {
public:
    explicit BenchProcess(const fs::path& base) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipe_fds[0]);
            const auto made = make_temporary_pki_dir(base);
            if (!made) ::_exit(1);
            fs::create_directories(*made / "own" / "private");
            hvx_test::write_text(*made / "own" / "cert.der", "certificate");
            hvx_test::write_text(*made / "own" / "private" / "key.pem", key_text);
            const std::string name = made->string() + "\n";
            if (::write(pipe_fds[1], name.data(), name.size()) != ssize_t(name.size())) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(pipe_fds[1]);
        std::string line;
        char c = 0;
        while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(pipe_fds[0]);
        folder_ = line;
    }
    ~BenchProcess() { kill(); }
    BenchProcess(const BenchProcess&) = delete;
    BenchProcess& operator=(const BenchProcess&) = delete;

    const fs::path& folder() const { return folder_; }
    fs::path key() const { return folder_ / "own" / "private" / "key.pem"; }
    // As kill -9 ends it: nothing of it runs to remove its folder.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    fs::path folder_;
};

TEST(SimTemporaryPki, AStartRemovesTheFoldersOfKilledRunsAndKeepsTheRest) {
    hvx_test::TempDir tmp;
    const fs::path base = tmp.path();
    BenchProcess killed(base), live(base);
    ASSERT_FALSE(killed.folder().empty());
    ASSERT_FALSE(live.folder().empty());
    killed.kill();
    ASSERT_TRUE(fs::exists(killed.key())) << "a killed run leaves its folder";
    const fs::path stale = killed.folder();
    const std::string stale_name = stale.filename().string();
    // What a stale folder holds or names is never followed out of it.
    fs::create_directories(base / "elsewhere" / "own" / "private");
    hvx_test::write_text(base / "elsewhere" / "own" / "private" / "key.pem", "another key");
    fs::create_directory_symlink(base / "elsewhere", stale / "trusted");
    hvx_test::write_text(base / "shared.pem", "another name's content");
    fs::create_hard_link(base / "shared.pem", stale / "own" / "shared.pem");
    // Names of the killed run's kind that are no folder of its own.
    fs::create_directory_symlink(base / "elsewhere", base / (stale_name + "-link"));
    hvx_test::write_text(base / (stale_name + "-file"), "a plain file");
    fs::create_directory(base / "opc-sim-pki-not-a-pid");
    // The key's blocks as the disk keeps them, read after its name is gone.
    const int key = ::open(killed.key().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(key, 0);

    const auto made = make_temporary_pki_dir(base);
    ASSERT_TRUE(made) << made.error();

    EXPECT_FALSE(fs::exists(fs::symlink_status(stale))) << "the killed run's folder is gone";
    std::string left(64, 'x');
    const auto read = ::pread(key, left.data(), left.size(), 0);
    ::close(key);
    ASSERT_EQ(read, ssize_t(key_text.size()));
    left.resize(std::size_t(read));
    EXPECT_EQ(left, std::string(left.size(), '\0')) << "the private key was overwritten before it went";
    EXPECT_TRUE(fs::exists(live.key())) << "a live run's folder stays";
    EXPECT_EQ(hvx_test::read_text(base / "elsewhere" / "own" / "private" / "key.pem"), "another key")
        << "a link in it is not followed";
    EXPECT_EQ(hvx_test::read_text(base / "shared.pem"), "another name's content");
    EXPECT_TRUE(fs::is_symlink(base / (stale_name + "-link"))) << "a link is no folder of ours";
    EXPECT_EQ(hvx_test::read_text(base / (stale_name + "-file")), "a plain file");
    EXPECT_TRUE(fs::exists(base / "opc-sim-pki-not-a-pid"));

    EXPECT_EQ(made->parent_path(), base);
    struct stat st {};
    ASSERT_EQ(::lstat(made->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const auto again = make_temporary_pki_dir(base);
    ASSERT_TRUE(again) << again.error();
    EXPECT_NE(*again, *made);
    EXPECT_TRUE(fs::exists(*made)) << "this process's own folder is a live one";

    live.kill();
    const auto after = make_temporary_pki_dir(base);
    ASSERT_TRUE(after) << after.error();
    EXPECT_FALSE(fs::exists(live.folder())) << "once its run is killed, the next start removes it";
}

// Only root can give a folder to another user, as another user's killed run leaves it.
TEST(SimTemporaryPki, AnotherUsersFolderIsNeverTouched) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
    hvx_test::TempDir tmp;
    const fs::path base = tmp.path();
    BenchProcess other(base);
    ASSERT_FALSE(other.folder().empty());
    other.kill();
    constexpr uid_t nobody = 65534;
    for (const fs::path& path : {other.folder(), other.folder() / "own", other.folder() / "own" / "private", other.key()})
        ASSERT_EQ(::lchown(path.c_str(), nobody, nobody), 0) << path;

    ASSERT_TRUE(make_temporary_pki_dir(base));

    EXPECT_EQ(hvx_test::read_text(other.key()), key_text) << "another user's folder stays as it was";
}

}  // namespace

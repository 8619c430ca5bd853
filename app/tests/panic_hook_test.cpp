/*
 * These tests run a helper program as a separate process, have it crash in a chosen mode, and
 * check what remains: the signal that ended it, the report under "crash" and the log under "logs".
 * The crash has to happen in a child because it would otherwise take the test process with it.
 * Most tests go through run_crash_child, which spawns, waits and then reads the files, and pick
 * single report lines with line_starting. The heap test spawns the child itself, since it needs a
 * wait with a deadline and expects no report.
 */
#include "../crash/crash_report.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ChildResult {
    int signal = 0;  // the signal that ended the child, 0 when it exited
    std::string report;
    std::string log;
};

// Runs the crash helper in its own process and collects what it left behind.
ChildResult run_crash_child(const hvx_test::TempDir& dir, const std::string& mode,
                            std::optional<std::string> home = std::nullopt) {
    std::string data = dir.path().string();
    std::vector<std::string> args = {CRASH_CHILD_PATH, data, mode};
    if (home) args.push_back(*home);
    // argv points into the strings of args, so args must not grow or change from here until the
    // spawn. posix_spawn finds the end of the list by the null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // the default handler's output
    pid_t pid = 0;
    // posix_spawn returns the error number itself, 0 for success. EXPECT is used because ASSERT
    // cannot be used in a function that returns a value.
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // This wait has no time limit, so a mode that may hang must not be run through here. The files
    // are read only after it, when the child can no longer be writing them.
    waitpid(pid, &status, 0);

    ChildResult result;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // The tests pass a new temporary folder for each child, so a report found here comes from this
    // run.
    auto reports = halvex::crash::list_crash_reports(dir / "crash");
    EXPECT_EQ(reports.size(), 1u) << "exactly one report per crash";
    if (!reports.empty()) result.report = hvx_test::read_text(reports.front().second);
    result.log = hvx_test::read_text(dir / "logs" / "halvex.log");
    return result;
}

// Finds a prefix only at the start of a line, and never on the first line, which has no line end
// before it. In "a\nos: x\n" the prefix "os: " gives pos 1 and end 7, so five characters from 2
// are returned: "os: x". Without a final line end the length is huge and substr cuts it at the end
// of the text.
std::string line_starting(const std::string& text, const std::string& prefix) {
    auto pos = text.find("\n" + prefix);
    if (pos == std::string::npos) return {};
    auto end = text.find('\n', pos + 1);
    return text.substr(pos + 1, end - pos - 1);
}

TEST(PanicHook, UncaughtExceptionLeavesAReportAndChainsToAbort) {
    hvx_test::TempDir dir;
    auto r = run_crash_child(dir, "throw");
    EXPECT_EQ(r.signal, SIGABRT) << "the previous handler ends the process";
    EXPECT_TRUE(r.report.starts_with("Halvex crash report\nversion: 0.2.0\ntime: "));
    EXPECT_EQ(line_starting(r.report, "thread: "), "thread: main");
    EXPECT_EQ(line_starting(r.report, "message: "), "message: boom in " + dir.path().string());
    EXPECT_EQ(line_starting(r.report, "os: "), "os: linux x86_64");
    // The first frame has to follow the heading directly, so a report with an empty backtrace
    // fails here.
    EXPECT_NE(r.report.find("\n\nbacktrace:\n   0: "), std::string::npos) << r.report;
    EXPECT_NE(r.log.find(" ERROR halvex::crash: panic at (unknown): boom in "), std::string::npos) << r.log;
}

// An abort for a damaged heap comes with the allocator's lock held, so the report's allocations
// cannot go on: the process still ends, in bounded time, instead of hanging with its window.
TEST(PanicHook, AHandlerStuckInTheAllocatorStillEndsTheProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer finds the double free itself";
#endif
    hvx_test::TempDir dir;
    std::string data = dir.path().string(), mode = "heap";
    char* argv[] = {const_cast<char*>(CRASH_CHILD_PATH), data.data(), mode.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With WNOHANG, waitpid returns 0 while the child runs; its pid or an error ends the loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child is still collected, so it does not stay behind as a zombie.
            waitpid(pid, &status, 0);
            FAIL() << "the crash handler hung";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(WIFSIGNALED(status)) << "ended by a signal, not a hang";
}

TEST(PanicHook, SegmentationFaultLeavesAReportAndEndsBySignal) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's own SEGV handler ends the process after ours";
#endif
    hvx_test::TempDir dir;
    auto r = run_crash_child(dir, "segv");
    EXPECT_EQ(r.signal, SIGSEGV);
    EXPECT_NE(line_starting(r.report, "message: ").find("fatal signal SEGV (Segmentation fault)"), std::string::npos)
        << r.report;
    EXPECT_NE(line_starting(r.report, "message: ").find(" at address 0"), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("crash_by_segv"), std::string::npos) << "the backtrace names the faulting function";
    EXPECT_NE(line_starting(r.report, "location: ").find("crash_child.cpp:"), std::string::npos) << r.report;
}

TEST(PanicHook, ASignalFromAnotherProcessNamesTheSender) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's own SEGV handler ends the process after ours";
#endif
    hvx_test::TempDir dir;
    auto r = run_crash_child(dir, "sent-segv");
    EXPECT_EQ(r.signal, SIGSEGV);
    const std::string message = line_starting(r.report, "message: ");
    const std::string prefix = "message: fatal signal SEGV (Segmentation fault) sent by process ";
    // This must stop the test on a mismatch, because substr throws when the message is shorter
    // than the prefix.
    ASSERT_TRUE(message.starts_with(prefix)) << r.report;
    const std::string pid = message.substr(prefix.size());
    EXPECT_FALSE(pid.empty());
    EXPECT_EQ(pid.find_first_not_of("0123456789"), std::string::npos) << message;
}

TEST(PanicHook, FailedCheckReportsItsSourceLocation) {
    hvx_test::TempDir dir;
    auto r = run_crash_child(dir, "panic");
    EXPECT_EQ(r.signal, SIGABRT);
    EXPECT_EQ(line_starting(r.report, "message: "), "message: broken invariant");
    EXPECT_NE(line_starting(r.report, "location: ").find("crash_child.cpp:"), std::string::npos) << r.report;
    EXPECT_NE(r.log.find("halvex::crash: panic at "), std::string::npos);
}

TEST(PanicHook, NamedThreadAndHomeReplacement) {
    hvx_test::TempDir dir;
    auto r = run_crash_child(dir, "thread-throw", dir.path().string());
    // The name has 19 characters, more than the 15 Linux keeps for a thread, so the full name
    // cannot come from the kernel.
    EXPECT_EQ(line_starting(r.report, "thread: "), "thread: opc-recordings-scan");
    EXPECT_EQ(line_starting(r.report, "message: "), "message: worker failed");
    EXPECT_EQ(r.report.find(dir.path().string()), std::string::npos) << "the home folder is written as ~";
}

TEST(PanicHook, NonTextPayload) {
    hvx_test::TempDir dir;
    auto r = run_crash_child(dir, "opaque");
    EXPECT_EQ(line_starting(r.report, "message: "), "message: (not a text)");
}

}  // namespace

/*
 * Starts a program with posix_spawnp, reads its stdout through a pipe under deadlines and collects
 * its stderr in an in-memory file. wait_line is built on next_line, which keeps the bytes after
 * the first newline in buffer_ for later calls. wait and the destructor share one polling reaper
 * and fall back to SIGKILL; a positive pid_ means a child still to be reaped.
 */
#include <hvx_test/child_process.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hvx_test {

ChildProcess::ChildProcess(std::vector<std::string> args) {
    int pipe_fds[2];
    // O_CLOEXEC keeps both ends out of other programs the test starts; the duplicate made on the
    // child's stdout does not carry the flag.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    err_ = memfd_create("peer-stderr", MFD_CLOEXEC);
    if (err_ >= 0) posix_spawn_file_actions_adddup2(&actions, err_, STDERR_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 1 /* O_WRONLY */, 0);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or reading would never see the end of stdout once the
    // child has gone.
    close(pipe_fds[1]);
    out_ = pipe_fds[0];
}

namespace {

// Reaps `pid` once it has ended, polling until `timeout_ms` has passed; false while it still runs.
bool reaped_within(pid_t pid, int timeout_ms, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) != 0) return true;  // ended, or no child of ours any more
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(10'000);
    }
}

// The last `most` bytes written to the in-memory file `fd`.
std::string tail_of(int fd, std::size_t most) {
    // With 10000 bytes written and `most` 4000, reading starts at 6000; with 300 bytes it starts
    // at 0.
    const off_t size = lseek(fd, 0, SEEK_END);
    if (size <= 0) return {};
    const off_t from = size > off_t(most) ? size - off_t(most) : 0;
    std::string text(std::size_t(size - from), '\0');
    // The child's stderr shares this descriptor's file offset. pread leaves it at the end, so what
    // the child writes next still lands after the earlier output.
    const ssize_t n = pread(fd, text.data(), text.size(), from);
    text.resize(n > 0 ? std::size_t(n) : 0);
    return text;
}

void kill_and_reap(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        // SIGTERM gives the program one second to end by itself before it is killed.
        kill(pid_, SIGTERM);
        int status = 0;
        if (!reaped_within(pid_, 1'000, status)) kill_and_reap(pid_);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) {
        if (::testing::Test::HasFailure()) {
            const std::string text = tail_of(err_, 4000);
            if (!text.empty()) std::fprintf(stderr, "--- the peer's stderr (its end) ---\n%s\n---\n", text.c_str());
        }
        close(err_);
    }
}

std::optional<std::string> ChildProcess::next_line(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Buffered lines are served before the deadline is looked at, so a timeout of 0 still
        // returns a line already received.
        if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0) return std::nullopt;
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        // At the end of stdout an unfinished last line stays in buffer_ and is not returned.
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string ChildProcess::wait_line(const std::string& prefix, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // One deadline covers all lines read here, and those without the prefix are dropped. Once
        // it has passed, 0 still lets buffered lines be searched.
        auto line = next_line(static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (!line) return {};
        if (line->rfind(prefix, 0) == 0) return std::move(*line);
    }
}

std::optional<int> ChildProcess::wait(int timeout_ms) {
    if (pid_ <= 0) return -1;
    int status = 0;
    const bool ended = reaped_within(pid_, timeout_ms, status);
    if (!ended) kill_and_reap(pid_);
    // The pid has been reaped and the system may reuse it; clearing it keeps signal and the
    // destructor from hitting an unrelated process.
    pid_ = -1;
    if (!ended) return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

std::string ChildProcess::stderr_tail(std::size_t most) const { return err_ >= 0 ? tail_of(err_, most) : std::string(); }

std::unique_ptr<ChildProcess> start_listening(std::vector<std::string> command, std::uint16_t& port, int timeout_ms) {
    auto peer = std::make_unique<ChildProcess>(std::move(command));
    const std::string line = peer->wait_line("ready", timeout_ms);
    const std::uint16_t listening = ready_port(line);
    EXPECT_NE(listening, 0) << "the server's ready line: \"" << line << "\"";
    // A port of 0 takes the reported one, so the check below can only fail for a port the caller
    // had fixed.
    if (port == 0) port = listening;
    EXPECT_EQ(listening, port);
    return peer;
}

}  // namespace hvx_test

#include <hvx_test/stopped_writer.hpp>

#include <hvx_core/file_write.hpp>

#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hvx_test {

namespace {

int announce_fd = -1;  // the child's end of the pipe; set in the child only
unsigned renames_left = 0;  // saves the child lets through before it stops

// Tells the parent the temporary file is complete, then waits for the kill.
void announce_and_wait(const std::filesystem::path&) {
    if (renames_left > 0) {
        --renames_left;
        return;
    }
    const char byte = 'r';
    [[maybe_unused]] auto n = ::write(announce_fd, &byte, 1);
    for (;;) ::pause();
}

}  // namespace

WriterStoppedBeforeRename::WriterStoppedBeforeRename(const std::function<void()>& write, unsigned renames_to_pass) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        announce_fd = fds[1];
        renames_left = renames_to_pass;
        hvx_core::file_write_testing::set_before_rename_hook(announce_and_wait);
        write();
        ::_exit(3);  // never reached: the hook waits for the kill
    }
    ::close(fds[1]);
    if (pid_ > 0) {
        pollfd ready{fds[0], POLLIN, 0};
        char byte = 0;
        stopped_ = ::poll(&ready, 1, 10000) == 1 && ::read(fds[0], &byte, 1) == 1;
    }
    ::close(fds[0]);
}

WriterStoppedBeforeRename::~WriterStoppedBeforeRename() { kill(); }

bool WriterStoppedBeforeRename::kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    const bool reaped = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace hvx_test

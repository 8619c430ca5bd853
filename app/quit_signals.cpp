/*
 * Turns a quit signal into a flag and a repaint request. The handler sets `pending` and writes a
 * byte to a pipe; a detached thread blocks on the other end, logs the signal and asks the window
 * for a frame, work that is not allowed inside a handler. `take` reads and clears the flag in one
 * step, so several signals before a call count as one.
 */
#include "quit_signals.hpp"

#include <hvx_core/log.hpp>
#include <hvx_core/thread.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace halvex::quit_signals {
namespace {

constexpr const char* log_target = "halvex::quit";
constexpr int quit_signals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<bool> pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// The handler's byte to the waking thread: the signal's number. -1 until installed.
int wake_write_fd = -1;

// Only what is safe in a handler: an atomic store and a write(2) to a pipe that never blocks (a full
// pipe already holds a wake-up).
void on_quit_signal(int sig) {
    // `write` may change errno, and the interrupted code may be about to read its own.
    const int saved_errno = errno;
    // Set before the wake-up byte, so a frame that the byte causes finds the flag already set.
    pending.store(true);
    const unsigned char number = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t written = ::write(wake_write_fd, &number, 1);
    errno = saved_errno;
}

void wake_window(int read_fd, const std::shared_ptr<const hvx_core::RepaintCell>& window) {
    for (;;) {
        unsigned char number = 0;
        const ssize_t got = ::read(read_fd, &number, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        HVX_INFO(log_target, "quit signal received; the window closes as its close button would",
                 {"signal", sigabbrev_np(number) ? sigabbrev_np(number) : "?"});
        if (auto handle = window->get()) handle->request();
    }
}

}  // namespace

void install(std::shared_ptr<const hvx_core::RepaintCell> window) {
    if (wake_write_fd >= 0) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        HVX_WARN(log_target, "quit signals end the program at once: no pipe", {"error", std::strerror(errno)});
        return;
    }
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    // Must be set before the handlers go in, since the handler writes to it. Only this end is
    // non-blocking; the thread's end has to wait.
    wake_write_fd = fds[1];
    const hvx_core::Status started =
        hvx_core::spawn_detached("quit-signals", [read_fd = fds[0], window] { wake_window(read_fd, window); });
    if (!started) {
        HVX_WARN(log_target, "quit signals end the program at once: no thread", {"error", started.error()});
        return;
    }
    struct sigaction action{};
    action.sa_handler = on_quit_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int sig : quit_signals) {
        struct sigaction previous{};
        // The first call only queries the current action, so that an ignored signal can be left as
        // it is.
        if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
}

bool take() { return pending.exchange(false); }

}  // namespace halvex::quit_signals

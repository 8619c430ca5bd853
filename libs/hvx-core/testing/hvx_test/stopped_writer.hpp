// A save that a kill interrupts: a child process runs a write and stops inside it, its temporary
// file complete and not yet renamed over the target, until the test kills it.
#pragma once

#include <functional>

#include <sys/types.h>

namespace hvx_test {

class WriterStoppedBeforeRename {
public:
    // Forks; the child runs `write` and stops before its rename, after letting `renames_to_pass`
    // saves through whole (a writer that saves again and again, such as a recorder, is stopped
    // at a later save). Returns once the child is there, or after 10 s without it (then
    // `stopped()` is false).
    explicit WriterStoppedBeforeRename(const std::function<void()>& write, unsigned renames_to_pass = 0);
    ~WriterStoppedBeforeRename();
    WriterStoppedBeforeRename(const WriterStoppedBeforeRename&) = delete;
    WriterStoppedBeforeRename& operator=(const WriterStoppedBeforeRename&) = delete;

    bool stopped() const { return stopped_; }
    // SIGKILL, then reaps the child: true when the signal is what ended it.
    bool kill();

private:
    pid_t pid_ = -1;
    bool stopped_ = false;
};

}  // namespace hvx_test

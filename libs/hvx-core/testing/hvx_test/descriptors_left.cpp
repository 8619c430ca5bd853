/*
 * Uses up the process's file descriptors under a lowered soft limit, so that a chosen number can
 * still be opened, until release restores the saved limit.
 */
#include <hvx_test/descriptors_left.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace hvx_test {

DescriptorsLeft::DescriptorsLeft(std::size_t left) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    std::size_t open_now = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++open_now;
    rlimit lowered = saved_;
    // The margin leaves room to open fillers: 9 counted entries give a limit of 25.
    lowered.rlim_cur = open_now + 16;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    held_ = true;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers_.push_back(fd);
    // Closing fillers frees exactly `left` descriptors, or fewer if the fillers run out.
    for (; left > 0 && !fillers_.empty(); --left) {
        ::close(fillers_.back());
        fillers_.pop_back();
    }
}

void DescriptorsLeft::release() {
    for (int fd : fillers_) ::close(fd);
    fillers_.clear();
    if (held_) ::setrlimit(RLIMIT_NOFILE, &saved_);
    held_ = false;
}

LoweredDescriptorLimit::LoweredDescriptorLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
}

}  // namespace hvx_test

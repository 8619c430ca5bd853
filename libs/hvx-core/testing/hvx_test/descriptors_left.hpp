// A process that may open only a few more file descriptors: the soft limit is lowered to a little
// above what is open and every descriptor below it but `left` is held on /dev/null, until
// `release` or the end of the guard puts both back. Or one whose soft limit alone is lowered.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <vector>

namespace hvx_test {

class DescriptorsLeft {
public:
    explicit DescriptorsLeft(std::size_t left = 0);
    ~DescriptorsLeft() { release(); }
    DescriptorsLeft(const DescriptorsLeft&) = delete;
    DescriptorsLeft& operator=(const DescriptorsLeft&) = delete;

    void release();

private:
    rlimit saved_{};
    std::vector<int> fillers_;
    bool held_ = false;
};

// Lowers the process's soft descriptor limit to `soft` until destroyed.
class LoweredDescriptorLimit {
public:
    explicit LoweredDescriptorLimit(rlim_t soft);
    ~LoweredDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    LoweredDescriptorLimit(const LoweredDescriptorLimit&) = delete;
    LoweredDescriptorLimit& operator=(const LoweredDescriptorLimit&) = delete;

    // The limit as it was.
    const rlimit& saved() const { return saved_; }

private:
    rlimit saved_{};
};

}  // namespace hvx_test

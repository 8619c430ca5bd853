// Blocking loopback socket helpers for the peer tests: an owned descriptor and whole MQTT control
// packets read off a stream (type byte, Remaining Length, body), each wait bounded.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace peer_test {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

inline bool wait_readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

inline bool read_exact(int fd, std::uint8_t* out, std::size_t n, int ms = 5000) {
    while (n) {
        if (!wait_readable(fd, ms)) return false;
        ssize_t got = ::read(fd, out, n);
        if (got <= 0) return false;
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

inline bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One whole control packet; empty when the stream ended or stayed silent.
inline std::vector<std::uint8_t> read_packet(int fd, int ms = 5000) {
    std::vector<std::uint8_t> p(1);
    if (!read_exact(fd, p.data(), 1, ms)) return {};
    std::size_t remaining = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b;
        if (!read_exact(fd, &b, 1, ms)) return {};
        p.push_back(b);
        remaining |= static_cast<std::size_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) break;
    }
    const std::size_t header = p.size();
    p.resize(header + remaining);
    if (remaining && !read_exact(fd, p.data() + header, remaining, ms)) return {};
    return p;
}

}  // namespace peer_test

#include <hvx_core/connection_cap.hpp>

#include <algorithm>

#include <sys/resource.h>

namespace hvx_core {

std::size_t connection_cap(std::size_t configured, std::optional<std::uint64_t> descriptor_limit) {
    if (!descriptor_limit) return configured;
    const std::uint64_t limit = *descriptor_limit;
    const std::uint64_t kept = std::min(limit / 2, std::max<std::uint64_t>(256, limit / 4));
    return static_cast<std::size_t>(std::min<std::uint64_t>(configured, limit - kept));
}

std::size_t process_connection_cap(std::size_t configured) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return connection_cap(configured, std::nullopt);
    return connection_cap(configured, static_cast<std::uint64_t>(limit.rlim_cur));
}

}  // namespace hvx_core

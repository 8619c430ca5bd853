/*
 * Derives from a connection's request timeout how long a write is waited for.
 */
#include <opc_ui/operations/write_limits.hpp>

#include <algorithm>

namespace opc_ui::operations {

std::chrono::milliseconds write_answer_limit(const live::LiveLink& live, std::string_view profile) {
    const auto& profiles = live.store.profiles;
    const auto saved = std::ranges::find(profiles, profile, &Profile::id);
    const std::uint32_t timeout_ms = saved == profiles.end() ? Advanced{}.request_timeout_ms : saved->advanced.request_timeout_ms;
    // Widened before doubling, so that a large 32-bit timeout cannot wrap; 10,000 ms gives 25,000
    // ms.
    return std::chrono::milliseconds(2 * std::int64_t{timeout_ms} + 5'000);
}

}  // namespace opc_ui::operations

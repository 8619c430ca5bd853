#include <opc_engine/engine/model.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_engine::engine::model {
namespace {

std::string with_unit(std::uint64_t value, std::string_view unit) {
    return unit.empty() ? fmt::format("{}", value) : fmt::format("{} {}", value, unit);
}

}  // namespace

void clamp_setting(std::vector<std::string>& notes, std::string_view name, std::string_view unit, std::uint32_t& value,
                   std::uint32_t lowest, std::uint32_t highest) {
    const std::uint32_t used = std::clamp(value, lowest, highest);
    if (used == value) return;
    notes.push_back(fmt::format("{} {} is outside {} to {}; {} is used", name, with_unit(value, unit), lowest,
                                with_unit(highest, unit), with_unit(used, unit)));
    value = used;
}

std::vector<std::string> adjust_settings(AdvancedSettings& s) {
    std::vector<std::string> notes;
    clamp_setting(notes, "session timeout", "ms", s.session_timeout_ms, 30'000, 86'400'000);
    clamp_setting(notes, "request timeout", "ms", s.request_timeout_ms, 1'000, 600'000);
    clamp_setting(notes, "publishing interval", "ms", s.publishing_ms, 1, 3'600'000);
    clamp_setting(notes, "keep-alive count", "", s.keep_alive_count, 1, 1'000'000);
    // OPC 10000-4 §5.13.2: the lifetime must cover three keep-alive intervals. The product stays
    // in range: the keep-alive count is at most 1,000,000 here.
    const std::uint64_t least_lifetime = std::uint64_t{3} * s.keep_alive_count;
    if (s.lifetime_count < least_lifetime) {
        notes.push_back(fmt::format("lifetime count {} is below 3 x the keep-alive count (Part 4, 5.13.2); {} is used",
                                    s.lifetime_count, least_lifetime));
        s.lifetime_count = static_cast<std::uint32_t>(least_lifetime);
    }
    clamp_setting(notes, "largest message", "bytes", s.max_message_size, 1'048'576, 268'435'456);
    clamp_setting(notes, "secure channel lifetime", "ms", s.channel_lifetime_ms, 10'000, 86'400'000);
    clamp_setting(notes, "first reconnect pause", "ms", s.reconnect_initial_ms, 100, 60'000);
    clamp_setting(notes, "longest reconnect pause", "ms", s.reconnect_max_ms, 100, 600'000);
    if (s.reconnect_max_ms < s.reconnect_initial_ms) {
        notes.push_back(fmt::format("the longest reconnect pause, {} ms, is below the first, {} ms; {} ms is used",
                                    s.reconnect_max_ms, s.reconnect_initial_ms, s.reconnect_initial_ms));
        s.reconnect_max_ms = s.reconnect_initial_ms;
    }

    std::vector<std::string> locales;
    for (const auto& id : s.locale_ids) {
        const std::string_view trimmed = hvx_core::unicode::trim(id);
        if (!trimmed.empty()) locales.emplace_back(trimmed);
    }
    s.locale_ids = std::move(locales);
    return notes;
}

}  // namespace opc_engine::engine::model

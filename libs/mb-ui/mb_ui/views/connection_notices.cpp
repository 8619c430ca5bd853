/*
 * Turns a connection's state into ready-made notice texts, each with a tone, a title, a detail and
 * the buttons that fit. Nothing is drawn or stored here: the caller passes in the state and the
 * current time and gets a value back. A link that needs no notice gives an empty optional, while
 * the unit and load notices are built unconditionally, so their callers decide when they apply.
 */
#include <mb_ui/views/connection_notices.hpp>

#include <mb_ui/views/widgets.hpp>

#include <fmt/format.h>

namespace mb_ui::views {
namespace {

// The place a connect goes to: the serial port's path, or "host:port".
std::optional<std::string> link_target(const mb_engine::ConnectionProfile& profile, bool& network) {
    // Set before either return, so the headline code is told about the link type even when no
    // target text comes back.
    network = !std::holds_alternative<mb_engine::RtuTransport>(profile.transport.value);
    if (const auto* rtu = std::get_if<mb_engine::RtuTransport>(&profile.transport.value)) return rtu->path;
    return banner_endpoint(profile);
}

}  // namespace

std::optional<NoticeSpec> link_notice(const mb_engine::ConnectionProfile& profile, const mb_engine::conn::ConnState& link,
                                      std::uint64_t now_us) {
    using S = mb_engine::conn::ConnState;
    if (std::holds_alternative<S::Disconnected>(link.value))
        return NoticeSpec{Tone::Warning, "Not connected.",
                          fmt::format("{} is not connected: nothing is polled, and the values below are the last read, if any.",
                                      profile.name),
                          connect_button()};
    const auto* failed = std::get_if<S::Failed>(&link.value);
    if (!failed) return std::nullopt;
    bool network = false;
    const auto target = link_target(profile, network);
    // The times are unsigned: if the failure is stamped later than `now_us`, the age becomes 0
    // instead of wrapping to a huge number.
    std::string detail = fmt::format("Last try {}; nothing is polled until it connects.",
                                     age_text(now_us > failed->at_us ? now_us - failed->at_us : 0));
    if (failed->hint) detail += " " + *failed->hint;
    return NoticeSpec{Tone::Error, connection_error_headline(failed->message, target, network) + ".", std::move(detail),
                      edit_connection_button()};
}

NoticeSpec unit_silent_notice(std::uint8_t unit, std::uint32_t timeouts, std::uint32_t timeout_ms, std::uint64_t wait_us,
                              std::string_view last_read_time) {
    // Adding 999,999 before dividing rounds the wait up: 1,200,000 us shows as 2 s, and exactly
    // 2,000,000 us stays 2 s.
    return {Tone::Error, fmt::format("Unit {} is not answering.", unit),
            fmt::format("{} timeouts of {} ms in a row; polling backs off and tries again in {} s. Values below are the "
                        "last good read, {}.",
                        timeouts, timeout_ms, (wait_us + 999'999) / 1'000'000, last_read_time),
            try_now_button()};
}

NoticeSpec not_loaded_notice(std::string_view name, std::optional<std::string_view> error) {
    return {Tone::Error, fmt::format("{} could not be loaded.", name), std::string(error.value_or("not loaded")), {}};
}

}  // namespace mb_ui::views

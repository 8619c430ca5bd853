// The notices a device view shows above its registers when the values are not live, worked out
// from the connection's state: not connected (with Connect), the last connect failed (with Edit
// connection and Retry), a unit that stopped answering (with Bus and Try now), a connection that
// could not be loaded. Which of them a view stacks, and in which order, is the view's choice.
#pragma once

#include <mb_ui/views/notices.hpp>

#include <mb_engine/model.hpp>
#include <mb_engine/profile.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mb_ui::views {

struct NoticeSpec {
    Tone tone = Tone::Info;
    std::string title;
    std::string detail;
    std::span<const NoticeButton> buttons;
    friend bool operator==(const NoticeSpec& a, const NoticeSpec& b) {
        return a.tone == b.tone && a.title == b.title && a.detail == b.detail && a.buttons.data() == b.buttons.data();
    }
};

// The link's notice: "Not connected." while disconnected, the failed connect's headline while
// failed (`now_us` on the engine's clock gives the age), none while connecting, connected or
// serving.
std::optional<NoticeSpec> link_notice(const mb_engine::ConnectionProfile& profile, const mb_engine::conn::ConnState& link,
                                      std::uint64_t now_us);

// "Unit {} is not answering." with the timeouts in a row, the wait before the next try (whole
// seconds, rounded up) and the local time of the last good read ("HH:MM:SS").
NoticeSpec unit_silent_notice(std::uint8_t unit, std::uint32_t timeouts, std::uint32_t timeout_ms, std::uint64_t wait_us,
                              std::string_view last_read_time);

// "{name} could not be loaded." with the load error, or "not loaded".
NoticeSpec not_loaded_notice(std::string_view name, std::optional<std::string_view> error);

}  // namespace mb_ui::views

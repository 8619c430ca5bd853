// What needs attention in a session's Sparkplug traffic, one banner each: dead edge nodes, dead
// devices of live nodes, the newest sequence gap of each node, and commands the broker keeps
// retained. Rebuilt from the engine's model every frame; nothing is stored.
#pragma once

#include <mqtt_engine/conn_state.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace mqtt_ui::sparkplug {

inline constexpr std::uint8_t banner_notice = 0;
inline constexpr std::uint8_t banner_warning = 1;
inline constexpr std::uint8_t banner_error = 2;

// A gap stays a warning this long, then it is a notice.
inline constexpr std::int64_t gap_warning_ms = 600'000;

struct Banner {
    enum class Action : std::uint8_t { None, ShowDevice, ShowTopic };
    std::uint8_t kind = banner_notice;
    std::string title;
    std::string text;
    Action action = Action::None;
    // The device to select by its row key ("group/node/device": another node may have a device of
    // that name), or the topic to show.
    std::string target;
    friend bool operator==(const Banner&, const Banner&) = default;
};

std::vector<Banner> banners(const mqtt_engine::ConnState& session, std::int64_t now_ms);

}  // namespace mqtt_ui::sparkplug

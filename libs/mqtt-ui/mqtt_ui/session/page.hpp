// The session tab of a connection: six figures over a scrolling body of notices, the last 60 s of
// packets on a timeline, the CONNECT/CONNACK negotiation and the session's cards.
#pragma once

#include <mqtt_ui/views/page_context.hpp>

#include <mqtt_core/packet.hpp>

#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace mqtt_ui::session {

// How far back the session timeline reaches.
inline constexpr std::int64_t session_timeline_ms = 60'000;

// The broker's CONNACK to the last CONNECT, as the engine keeps it; none before one arrived.
std::optional<mqtt_core::ConnAck> session_connack(const mqtt_engine::ConnState& session);

// One figure of the strip, with the colour role of its value.
struct Figure {
    enum class Tone : std::uint8_t { Plain, Good, Warn };
    std::string label;
    std::string value;
    std::string note;
    Tone tone = Tone::Plain;
    friend bool operator==(const Figure&, const Figure&) = default;
};

struct KeepAlive {
    std::uint16_t requested = 0;
    std::uint16_t effective = 0;
    bool revised() const { return requested != effective; }
};
KeepAlive keep_alive_of(const mqtt_engine::ConnState& session, const store::Profile& profile);

// State, Up, Keep-alive, Round trip, In flight and Inbound, in that order.
std::array<Figure, 6> session_figures(const mqtt_engine::ConnState& session, const mqtt_core::ConnAck& connack,
                                      const store::Profile& profile, std::int64_t now_ms);

// The whole days left until `end_ms`, rounded up: 29 days and an hour count as 30; negative once past.
std::int64_t days_left(std::int64_t end_ms, std::int64_t now_ms);

void show_session(tessel_ui::Ui& ui, const views::PageContext& page);

}  // namespace mqtt_ui::session

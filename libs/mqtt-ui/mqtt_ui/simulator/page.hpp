// The simulator tab of a connection: the bench broker's serving bar, its banners, the faults to
// switch, the topics the connection receives from it, its clients and what is waiting to happen.
// The page reads the simulator's published status; without one it offers to start the simulator.
#pragma once

#include <mqtt_ui/views/page_context.hpp>

#include <mqtt_engine/sim/sim.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::simulator {

// The simulated client that publishes on `topic`; empty for a topic none of them serves.
std::string_view publisher_of(std::string_view topic);

enum class BannerKind : std::uint8_t { Information, Warning };

struct Banner {
    BannerKind kind = BannerKind::Information;
    std::string title;
    std::string text;
    friend bool operator==(const Banner&, const Banner&) = default;
};
// The banners that hold for this status, in drawing order; `client_id` is the connection's own.
std::vector<Banner> banners(const mqtt_engine::sim::SimStatus& status, const std::optional<std::string>& client_id);

// " · MQTT 3.1.1 and 5 · 2 clients · retained 0 · 1,234,567 routed"
std::string serving_tail(const mqtt_engine::sim::SimStatus& status);

// "session of json-pub-1 expires in 12 s" or "will of bench-edge in 3 s".
std::string waiting_text(const mqtt_engine::sim::broker::WaitingRow& entry);

void show(tessel_ui::Ui& ui, const views::PageContext& page, const mqtt_engine::sim::SimStatus* status);

}  // namespace mqtt_ui::simulator

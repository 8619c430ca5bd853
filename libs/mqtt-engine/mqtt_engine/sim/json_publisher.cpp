/*
 * Runs a simulated publisher that sends a small JSON reading at a steady rate and reconnects
 * whenever its connection ends. The coroutine takes its settings from a table, builds each payload
 * from a tick number and one random draw, and queues it on the client. Tick and generator live
 * outside the connection loop, the schedule inside it.
 */
#include <mqtt_engine/sim/json_publisher.hpp>

#include <mqtt_engine/sim/client.hpp>
#include <mqtt_engine/sim/wait_any.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <algorithm>
#include <cmath>

namespace mqtt_engine::sim {
namespace {

namespace async = hvx_core::async;
using namespace std::chrono_literals;

constexpr std::string_view json_publisher_role = "JSON publisher";

const JsonPublisherSettings publishers[2] = {
    {"json-pub-1", "bench/sensors/temp-1", 2000, mqtt_core::Version::V311, true, 101},
    {"json-pub-2", "bench/sensors/flow", 5000, mqtt_core::Version::V5, false, 202},
};

// Two decimals, halves away from zero.
double round2(double x) { return std::round(x * 100) / 100; }

std::string number(double x) { return hvx_core::shortest_decimal::plain(x); }

// Only given to the MQTT 5 publisher. Indicator 1 declares the payload to be UTF-8 text.
mqtt_core::Properties json_properties() {
    mqtt_core::Properties props;
    props.push_back(mqtt_core::PayloadFormatIndicator{1});
    props.push_back(mqtt_core::ContentType{"application/json"});
    return props;
}

}  // namespace

// The scale is held at 0.01 or more and the result at 20 ms or more, so a zero scale cannot make a
// publisher spin: 2000 ms at scale 0 gives 20 ms, 5000 ms gives 50 ms.
std::uint64_t scaled_period_ms(std::uint64_t base_ms, double time_scale) {
    const double scaled = static_cast<double>(base_ms) * std::max(time_scale, 0.01);
    return static_cast<std::uint64_t>(std::max(scaled, 20.0));
}

// Any n other than 2 selects the first entry.
const JsonPublisherSettings& json_publisher_settings(int n) { return publishers[n == 2 ? 1 : 0]; }

std::string json_payload(int n, std::uint64_t k, double r) {
    // A draw of 0.75 gives 12.6 + 0.6 * 0.25 = 12.75.
    if (n == 2) return "{\"lpm\":" + number(round2(12.6 + 0.3 * 2 * (r - 0.5))) + "}";
    // The sine repeats about every 126 ticks (2 pi * 20) and swings 0.8 around 21.4; the draw adds
    // only slight noise.
    const double t = round2(21.4 + 0.8 * std::sin(static_cast<double>(k) / 20) + 0.1 * (r - 0.5));
    return "{\"t\":" + number(t) + ",\"unit\":\"\u00b0C\"}";
}

asio::awaitable<void> json_publisher(std::shared_ptr<SimShared> shared, int n) {
    const JsonPublisherSettings& publisher = json_publisher_settings(n);
    register_role(*shared->core, std::string(publisher.client_id), std::string(json_publisher_role));
    Prng prng(publisher.seed);
    std::uint64_t k = 0;
    for (;;) {
        mqtt_core::Connect connect;
        connect.version = publisher.version;
        connect.client_id = std::string(publisher.client_id);
        connect.keep_alive = 60;
        connect.clean_start = true;
        auto attempt = co_await SimClient::connect(std::move(connect), shared->core->clients_address);
        if (!attempt) {
            const bool slept = co_await async::sleep_for(250ms);
            if (!slept) co_return;
            continue;
        }
        std::unique_ptr<SimClient> client = std::move(*attempt);
        const auto period = std::chrono::milliseconds(scaled_period_ms(publisher.base_period_ms, shared->core->config.time_scale));
        // The first message goes out as soon as a connection stands.
        auto next_tick = async::Clock::now();
        bool up = true;
        while (up) {
            const bool running = co_await wait_any(next_tick, client->incoming());
            if (!running) co_return;
            for (;;) {
                auto got = client->incoming().try_recv();  // received messages are not looked at
                if (got.status == hvx_core::RecvStatus::Empty) break;
                if (got.status == hvx_core::RecvStatus::Disconnected) {
                    up = false;
                    break;
                }
            }
            // An incoming message can end the wait before the tick is due; then nothing is sent
            // and the loop waits again.
            if (!up || async::Clock::now() < next_tick) continue;
            next_tick += period;
            // Tick and draw are used up even if the publish then fails, which ends this
            // connection.
            ++k;
            const std::string payload = json_payload(n, k, prng.next());
            up = client->publish(std::string(publisher.topic), {payload.begin(), payload.end()}, publisher.qos1,
                                 publisher.version == mqtt_core::Version::V5 ? json_properties() : mqtt_core::Properties{});
        }
        const bool slept = co_await async::sleep_for(100ms);
        if (!slept) co_return;
    }
}

}  // namespace mqtt_engine::sim

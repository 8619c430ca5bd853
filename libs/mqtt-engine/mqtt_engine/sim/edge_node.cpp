/*
 * Runs a simulated Sparkplug edge node as one coroutine that connects, announces itself, reports
 * device data and starts over when the connection goes. The builders turn the metric tables and
 * NodeState into topics and payloads; the publish functions encode these and hand them to the
 * client. The required order is will, connect, subscribe, births, then data. Births restart seq
 * and data messages count on from there, while bdSeq stays fixed for a whole connection. The fault
 * set, the online flag and the bdSeq counter live in SimShared and are touched here under its
 * mutex.
 */
#include <mqtt_engine/sim/edge_node.hpp>

#include <mqtt_engine/sim/client.hpp>
#include <mqtt_engine/sim/wait_any.hpp>
#include <mqtt_engine/wall_clock.hpp>

#include <mqtt_core/encode.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mqtt_engine::sim {
namespace {

namespace async = hvx_core::async;
namespace sp = mqtt_core::sparkplug;
namespace dt = mqtt_core::sparkplug::datatype;
using namespace std::chrono_literals;

constexpr std::string_view edge_node_role = "Sparkplug edge node";
// Shared by the NBIRTH and asks_rebirth, so the name announced is the name recognised.
constexpr std::string_view rebirth_metric = "Node Control/Rebirth";
constexpr std::uint64_t drop_every = 7;

constexpr BenchMetric pump_metrics[] = {
    {"speed", dt::Float, 1480.0, 12.0},
    {"running", dt::Boolean, 1.0, 0},
    {"current", dt::Float, 11.8, 0.4},
};
constexpr BenchMetric tank_metrics[] = {
    {"level", dt::Double, 3.42, 0.05},
    {"inlet_open", dt::Boolean, 1.0, 0},
    {"temperature", dt::Int16, 18.0, 0},
};
// Aliases come out as 16 to 18 for the pump and 32 to 34 for the tank, clear of each other and of
// the NBIRTH's 1 to 3. The position in this table also picks the period in edge_node, whose arrays
// and loop are sized for two devices.
constexpr BenchDevice devices[] = {
    {"pump-sim", 16, pump_metrics},
    {"tank-sim", 32, tank_metrics},
};

std::uint64_t now_ms() { return static_cast<std::uint64_t>(now_unix_ms()); }

// Casting a double outside the target's range is undefined, hence the checks first. The upper one
// uses >= because 2^63 itself does not fit, the lower one < because -2^63 does. The limits are
// those of 64 bits, whatever the metric's datatype.
std::int64_t saturating_round(double x) {
    if (std::isnan(x)) return 0;
    const double r = std::round(x);
    if (r >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    if (r < -0x1p63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

sp::Metric metric_with_value(std::optional<std::string> name, std::uint64_t alias, sp::DataType datatype, double x,
                             std::uint64_t now) {
    sp::Metric m;
    m.name = std::move(name);
    m.alias = alias;
    m.timestamp = now;
    m.datatype = datatype;
    m.value = sp::metric_value_from_typed(convert_value(x, datatype), datatype);
    return m;
}

sp::Metric node_metric(std::string name, std::uint64_t alias, sp::DataType datatype, sp::TypedValue value, std::uint64_t now) {
    sp::Metric m = sp::Metric::make(std::move(name), datatype, std::move(value));
    m.alias = alias;
    m.timestamp = now;
    return m;
}

bool publish_message(SimClient& client, const SparkplugMessage& message) {
    return client.publish(message.topic, sp::pb::encode_payload(message.payload), false);
}

// Asked anew for each DDATA, so switching the fault on or off takes effect with the next one.
bool drop_active(SimShared& shared) {
    std::lock_guard lock(shared.mutex);
    return shared.faults.contains(SimFault::DropSparkplugMessage);
}

void set_online(SimShared& shared, bool online) {
    std::lock_guard lock(shared.mutex);
    shared.edge_online = online;
}

}  // namespace

sp::TypedValue convert_value(double x, sp::DataType datatype) {
    switch (datatype) {
        case dt::Float:
            return {sp::TypedValue::Float{static_cast<float>(std::round(x * 100) / 100)}};
        case dt::Double:
            return {sp::TypedValue::Double{std::round(x * 1000) / 1000}};
        case dt::Boolean:
            return {sp::TypedValue::Boolean{x >= 0.5}};
        default:
            return {sp::TypedValue::Int{saturating_round(x)}};
    }
}

std::string topic_text(std::string_view group, sp::MessageType type, std::string_view node, std::optional<std::string_view> device) {
    if (device) return sp::SparkplugTopic::device(std::string(group), type, std::string(node), std::string(*device)).fmt();
    return sp::SparkplugTopic::node(std::string(group), type, std::string(node)).fmt();
}

// Carries no seq; a host pairs it with the NBIRTH through bdSeq, so both must be built from the
// same node.bd_seq.
SparkplugMessage death_message(const NodeState& node, std::uint64_t now) {
    SparkplugMessage out{topic_text(node.group_id, sp::MessageType::NDeath, node.edge_node_id), {}};
    out.payload.timestamp = now;
    sp::Metric bd_seq = sp::Metric::make("bdSeq", dt::Int64, {sp::TypedValue::Int{node.bd_seq}});
    out.payload.metrics.push_back(std::move(bd_seq));
    return out;
}

// Seq restarts here on a rebirth too: the NBIRTH takes 0, the DBIRTHs 1 and 2, and the first DDATA
// after them 3. Each metric is announced with its name, alias and base value, which is what lets
// later DDATA leave the names out.
std::vector<SparkplugMessage> birth_messages(NodeState& node, std::uint64_t now) {
    std::vector<SparkplugMessage> out;
    SparkplugMessage nbirth{topic_text(node.group_id, sp::MessageType::NBirth, node.edge_node_id), {}};
    nbirth.payload.timestamp = now;
    nbirth.payload.seq = 0;
    nbirth.payload.metrics.push_back(node_metric("bdSeq", 1, dt::Int64, {sp::TypedValue::Int{node.bd_seq}}, now));
    nbirth.payload.metrics.push_back(node_metric(std::string(rebirth_metric), 2, dt::Boolean, {sp::TypedValue::Boolean{false}}, now));
    nbirth.payload.metrics.push_back(node_metric("Properties/Firmware", 3, dt::String, {sp::TypedValue::Text{"sim-1.0"}}, now));
    out.push_back(std::move(nbirth));
    node.seq = 1;
    for (const BenchDevice& device : devices) {
        SparkplugMessage dbirth{topic_text(node.group_id, sp::MessageType::DBirth, node.edge_node_id, device.name), {}};
        dbirth.payload.timestamp = now;
        dbirth.payload.seq = node.seq++;
        std::uint64_t alias = device.first_alias;
        for (const BenchMetric& metric : device.metrics)
            dbirth.payload.metrics.push_back(metric_with_value(std::string(metric.name), alias++, metric.datatype, metric.base, now));
        out.push_back(std::move(dbirth));
    }
    return out;
}

SparkplugMessage device_data_message(NodeState& node, std::size_t device_index, std::uint64_t now) {
    const BenchDevice& device = devices[device_index];
    SparkplugMessage out{topic_text(node.group_id, sp::MessageType::DData, node.edge_node_id, device.name), {}};
    std::uint64_t alias = device.first_alias;
    for (const BenchMetric& metric : device.metrics) {
        // Advanced before the Boolean case can skip the metric; otherwise a missing "running" (17)
        // would give "current" the alias 17 instead of 18.
        const std::uint64_t this_alias = alias++;
        const double r = node.prng.next();
        double x = 0;
        if (metric.datatype == dt::Boolean) {
            if (r >= 0.05) continue;  // a Boolean is reported in about one DDATA in twenty
            x = node.prng.next() >= 0.5 ? 1.0 : 0.0;
        } else {
            // A draw of 0.5 gives the base itself. For speed, r = 0.75 gives 1480 + 0.25 * 2 * 12
            // = 1486. With a variation of 0 the value stays at its base.
            x = metric.base + (r - 0.5) * 2 * metric.variation;
        }
        // g++ 12 at -O3 takes the empty name's std::string for one that may be read uninitialised
        // (a false positive, GCC bug 80635).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        out.payload.metrics.push_back(metric_with_value(std::nullopt, this_alias, metric.datatype, x, now));
#pragma GCC diagnostic pop
    }
    out.payload.timestamp = now;
    out.payload.seq = node.seq++;
    return out;
}

bool publish_births(NodeState& node, SimClient& client) {
    const auto messages = birth_messages(node, now_ms());
    if (!publish_message(client, messages.front())) return false;
    // A DBIRTH that cannot be queued is passed over; only a failed NBIRTH makes the caller give
    // the connection up.
    for (std::size_t i = 1; i < messages.size(); ++i) (void)publish_message(client, messages[i]);
    return true;
}

bool publish_device_data(NodeState& node, SimClient& client, std::size_t device, bool drop) {
    const SparkplugMessage message = device_data_message(node, device, now_ms());
    // Counted whether or not the fault is on, so the first loss after switching it on is at the
    // next multiple: with 9 already sent, the 14th goes missing, not the 7th from now.
    ++node.ddata_count;
    if (drop && node.ddata_count % drop_every == 0) return true;
    return publish_message(client, message);
}

bool asks_rebirth(std::span<const std::uint8_t> payload) {
    auto decoded = sp::pb::decode_payload(payload);
    if (!decoded) return false;
    for (const sp::Metric& m : decoded->metrics) {
        // A metric without a name compares unequal and is skipped, as is one without a value.
        if (m.name != rebirth_metric || !m.value) continue;
        // A missing or unknown datatype is read as Boolean, so a command that leaves the type out
        // still counts.
        const sp::DataType type = m.datatype && *m.datatype <= dt::last_known ? *m.datatype : dt::Boolean;
        const sp::TypedValue value = sp::typed_value(*m.value, type);
        if (const auto* b = value.get_if<sp::TypedValue::Boolean>(); b && b->value) return true;
    }
    return false;
}

asio::awaitable<void> edge_node(std::shared_ptr<SimShared> shared) {
    const SimConfig& config = shared->core->config;
    register_role(*shared->core, config.edge_node_id, std::string(edge_node_role));
    NodeState node;
    node.group_id = config.group_id;
    node.edge_node_id = config.edge_node_id;
    for (;;) {
        // Holds the node offline while the switch is on. The flag is tested again after each wake,
        // since a change signal alone does not say which way it went.
        while (shared->kill_switch) {
            const async::Wake wake = co_await async::wait_ready(shared->kill_switch_changed, std::nullopt);
            if (wake == async::Wake::Cancelled) co_return;
        }
        {
            std::lock_guard lock(shared->mutex);
            node.bd_seq = shared->bd_seq_counter;
        }
        // Built before connecting, because the will travels inside the CONNECT and the broker
        // needs it to announce a death the node cannot report itself.
        const SparkplugMessage death = death_message(node, now_ms());
        mqtt_core::Connect connect;
        connect.version = mqtt_core::Version::V5;
        connect.client_id = node.edge_node_id;
        connect.clean_start = true;
        connect.keep_alive = 30;
        connect.will = mqtt_core::Will{death.topic, sp::pb::encode_payload(death.payload), mqtt_core::QoS::AtLeastOnce, false, {}};
        auto attempt = co_await SimClient::connect(std::move(connect), shared->core->clients_address);
        if (!attempt) {
            const bool slept = co_await async::sleep_for(200ms);
            if (!slept) co_return;
            continue;
        }
        std::unique_ptr<SimClient> client = std::move(*attempt);
        {
            std::lock_guard lock(shared->mutex);
            // Advanced only once the broker has accepted, so failed attempts reuse the same bdSeq.
            // The cast wraps 255 to 0.
            shared->bd_seq_counter = static_cast<std::uint8_t>(node.bd_seq + 1);
            shared->last_bd_seq = node.bd_seq;
        }
        client->subscribe(topic_text(node.group_id, sp::MessageType::NCmd, node.edge_node_id));
        // Trailing slashes go first so that "/+" does not create an empty topic level. The
        // wildcard stands for the device, so commands to either device arrive, but they are
        // examined only for a rebirth request.
        std::string dcmd = topic_text(node.group_id, sp::MessageType::DCmd, node.edge_node_id);
        while (!dcmd.empty() && dcmd.back() == '/') dcmd.pop_back();
        client->subscribe(dcmd + "/+");
        if (!publish_births(node, *client)) continue;
        set_online(*shared, true);

        using std::chrono::milliseconds;
        const milliseconds periods[2] = {milliseconds(scaled_period_ms(2000, config.time_scale)),
                                         milliseconds(scaled_period_ms(5000, config.time_scale))};
        // Both devices are due at once, so each sends its first DDATA right after the births.
        async::Clock::time_point due[2] = {async::Clock::now(), async::Clock::now()};
        bool up = true;
        while (up) {
            const bool running = co_await wait_any(std::min(due[0], due[1]), client->incoming(), shared->kill_switch_changed);
            if (!running) co_return;
            // Tested before anything is read or sent. The reset cannot be left to the end of the
            // iteration, which comes only after the 100 ms sleep and would keep the connection
            // open that long.
            if (shared->kill_switch) {
                client.reset();  // cut without DISCONNECT: the broker publishes the will
                break;
            }
            // Empties the queue before data is sent, so a requested rebirth goes out ahead of any
            // DDATA now due. Such a rebirth keeps the connection's bdSeq.
            for (;;) {
                auto got = client->incoming().try_recv();
                if (got.status == hvx_core::RecvStatus::Empty) break;
                if (got.status == hvx_core::RecvStatus::Disconnected || (asks_rebirth(got.value->payload) && !publish_births(node, *client))) {
                    up = false;
                    break;
                }
            }
            const auto now = async::Clock::now();
            for (std::size_t device = 0; up && device < 2; ++device) {
                if (now < due[device]) continue;
                // Steps from the planned time, not from now, so delays do not add up. After a long
                // stall the missed messages follow one per pass until the schedule has caught up.
                due[device] += periods[device];
                up = publish_device_data(node, *client, device, drop_active(*shared));
            }
        }
        set_online(*shared, false);
        const bool slept = co_await async::sleep_for(100ms);
        if (!slept) co_return;
    }
}

}  // namespace mqtt_engine::sim

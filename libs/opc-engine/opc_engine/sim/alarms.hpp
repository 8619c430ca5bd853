// The bench server's two simulated alarm conditions: the shared state of one bench run (the
// condition records, the EventId scheme), the event a record produces, the tank alarm following
// the tank level, and the node manager that answers the condition methods (ConditionRefresh,
// AddComment, Acknowledge, Confirm) on them.
#pragma once

#include <opc_engine/sim/access.hpp>
#include <opc_engine/sim/model.hpp>

#include <ua/server/event_filter.hpp>
#include <ua/server/node_manager.hpp>
#include <ua/server/subscription_engine.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace opc_engine::sim::alarms {

enum class AlarmKind : std::uint8_t { LevelHigh = 0, CommLoss = 1 };

struct SimAlarm {
    opc_core::ByteString event_id;  // of the latest event, 16 bytes
    std::string message;
    std::string comment;
    std::string client_user_id;
    opc_core::NodeId condition;
    opc_core::NodeId source;
    std::int64_t time = 0;  // DateTime ticks of the latest event
    AlarmKind kind = AlarmKind::LevelHigh;
    bool active = false;
    bool acked = true;
    bool confirmed = true;
    bool retain = false;
    std::uint8_t mode = 2;  // 2: follows the tank level; 0 and 1: held inactive or active

    // Retained while active, unacknowledged or unconfirmed.
    void update_retain() { retain = active || !acked || !confirmed; }
};

inline constexpr double level_limit = 7.0;
// Once raised, the tank alarm clears only below this level, so that noise does not flicker it.
inline constexpr double level_clear = 6.98;

struct SimAlarms {
    Signal level_signal;
    std::vector<SimAlarm> alarms;  // the tank alarm, then the station alarm
    std::atomic<std::uint64_t> next_event{1};
    std::uint64_t event_seed = 0;
    std::uint16_t namespace_index = 2;
    mutable std::mutex lock;  // guards `alarms`
};

// The shared state of a bench run created at `now_ms`, the tank alarm in `tank_mode`.
std::shared_ptr<SimAlarms> new_alarms(std::uint8_t tank_mode, std::int64_t now_ms = wall_now_ms());
// The next EventId: the counter's value mixed with the run's seed, one-to-one.
opc_core::ByteString next_event_id(SimAlarms& state);
// The event of `alarm` in its current state; the caller holds the state's lock.
ua::server::Event alarm_event(const SimAlarm& alarm, const SimAlarms& state);
// "Tank T-301 level high: 7.21 m (limit 7.00 m)" or "Tank T-301 level back to normal: 6.90 m".
std::string tank_message(bool active, double level);

// The tank alarm at `now_ms`: when it follows the level and the level crossed its limit, the
// record changes and its new event comes back.
std::optional<ua::server::Event> follow_tank_level(SimAlarms& state, std::int64_t now_ms);

// The two-state texts the events carry, exposed for the event field catalog.
std::vector<std::string> two_state_field_paths();

class AlarmNodeManager : public ua::server::NodeManager {
public:
    AlarmNodeManager(std::shared_ptr<SimAlarms> state, SimClock clock = {}, BenchAccess access = {});

    // Events of the methods go through this registry; set once the server's services exist.
    void attach(ua::server::SubscriptionEngine* engine);

    std::string_view name() const override { return "halvex-sim-alarms"; }
    void init(ua::server::AddressSpace&) override {}
    bool owns_node(const opc_core::NodeId& node) const override;
    // The condition methods name a condition by its id, ConditionRefresh the Server or the
    // condition type: their answers for any other object are this manager's.
    bool judges_call_object(const opc_core::NodeId& method) const override { return owns_node(method); }
    std::vector<ua::wire::CallMethodResult> call(const ua::server::RequestContext& context,
                                                 ua::server::AddressSpace& space,
                                                 std::span<const ua::wire::CallMethodRequest> items) override;

private:
    ua::wire::CallMethodResult refresh(const ua::server::RequestContext& context,
                                       const ua::wire::CallMethodRequest& item);
    ua::wire::CallMethodResult change(const ua::server::RequestContext& context,
                                      const ua::wire::CallMethodRequest& item);

    std::shared_ptr<SimAlarms> state_;
    SimClock clock_;
    BenchAccess access_;
    ua::server::SubscriptionEngine* engine_ = nullptr;
};

}  // namespace opc_engine::sim::alarms

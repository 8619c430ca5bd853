#include <opc_engine/sim/alarms.hpp>
#include <opc_engine/sim/values.hpp>

#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <fmt/format.h>

namespace opc_engine::sim::alarms {

using opc_core::LocalizedText;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;
using ua::server::ns0;

namespace {

constexpr std::uint32_t exclusive_level_alarm_type = 9482, off_normal_alarm_type = 10637,
                        refresh_start_event_type = 2787, refresh_end_event_type = 2788;
constexpr std::uint32_t condition_refresh = 3875, add_comment = 9029, acknowledge = 9111, confirm = 9113;
constexpr std::int64_t station_age_ms = 372'000;

void put_be(opc_core::ByteString& out, std::uint64_t v) {
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Variant text(std::string s) { return Variant(opc_core::NullableString(std::move(s))); }
Variant localized_variant(std::string s) { return Variant(localized(std::move(s))); }

struct TwoState {
    const char* name;
    const char* true_text;
    const char* false_text;
};
constexpr TwoState enabled_state{"EnabledState", "Enabled", "Disabled"};
constexpr TwoState acked_state{"AckedState", "Acknowledged", "Unacknowledged"};
constexpr TwoState confirmed_state{"ConfirmedState", "Confirmed", "Unconfirmed"};
constexpr TwoState active_state{"ActiveState", "Active", "Inactive"};

void put_two_state(ua::server::Event& e, const TwoState& s, bool id, std::int64_t time) {
    const std::string name = s.name;
    e.fields[name] = localized_variant(id ? s.true_text : s.false_text);
    e.fields[name + "/Id"] = Variant(id);
    e.fields[name + "/TrueState"] = localized_variant(s.true_text);
    e.fields[name + "/FalseState"] = localized_variant(s.false_text);
    e.fields[name + "/TransitionTime"] = Variant(opc_core::DateTime{time});
    e.fields[name + "/EffectiveTransitionTime"] = Variant(opc_core::DateTime{time});
}

// The fields of an event that is not a condition's: the refresh's framing events.
ua::server::Event plain_event(SimAlarms& state, std::uint32_t type, std::string message, std::int64_t time) {
    ua::server::Event e;
    e.event_type = ns0(type);
    e.source_node = ns0(ua::server::id::Server);
    e.fields["EventId"] = Variant(opc_core::NullableByteString(next_event_id(state)));
    e.fields["EventType"] = Variant(ns0(type));
    e.fields["SourceNode"] = Variant(ns0(ua::server::id::Server));
    e.fields["SourceName"] = text("Server");
    e.fields["Time"] = Variant(opc_core::DateTime{time});
    e.fields["ReceiveTime"] = Variant(opc_core::DateTime{time});
    e.fields["Message"] = localized_variant(std::move(message));
    e.fields["Severity"] = Variant(std::uint16_t{1});
    return e;
}

using ua::wire::CallMethodResult;

}  // namespace

std::string tank_message(bool active, double level) {
    if (active) return fmt::format("Tank T-301 level high: {:.2f} m (limit {:.2f} m)", level, level_limit);
    return fmt::format("Tank T-301 level back to normal: {:.2f} m", level);
}

opc_core::ByteString next_event_id(SimAlarms& state) {
    const std::uint64_t n = state.next_event.fetch_add(1);
    const std::uint64_t s = state.event_seed;
    opc_core::ByteString id;
    id.reserve(16);
    put_be(id, splitmix64(s ^ n));
    put_be(id, splitmix64((n * 0xa24baed4963ee407ull) ^ s));
    return id;
}

std::shared_ptr<SimAlarms> new_alarms(std::uint8_t tank_mode, std::int64_t now_ms) {
    auto state = std::make_shared<SimAlarms>();
    for (auto& s : build_signals(2))
        if (s.path == "Storage.T301.Level") state->level_signal = std::move(s);
    state->event_seed = static_cast<std::uint64_t>(now_ms);
    const std::int64_t now = datetime_ticks(now_ms);
    const double level = state->level_signal.value_at(now_ms, PlantState{now_ms, {0, 0}, {0, 0}});

    SimAlarm tank;
    tank.kind = AlarmKind::LevelHigh;
    tank.condition = NodeId{2, std::string("Storage.T301.LevelHigh")};
    tank.source = NodeId{2, std::string("Storage.T301")};
    tank.active = (tank_mode == 2 && level > level_limit) || tank_mode == 1;
    tank.acked = tank.confirmed = !tank.active;
    tank.message = tank_message(tank.active, level);
    tank.event_id = next_event_id(*state);
    tank.time = now;
    tank.mode = tank_mode;
    tank.update_retain();

    SimAlarm station;
    station.kind = AlarmKind::CommLoss;
    station.condition = NodeId{2, std::string("Devices.RTU7.CommLoss")};
    station.source = NodeId{2, std::string("Devices.RTU7")};
    station.active = true;
    station.acked = station.confirmed = false;
    station.message = "Remote RTU-7 communication lost (radio)";
    station.event_id = next_event_id(*state);
    station.time = datetime_ticks(now_ms - station_age_ms);
    station.mode = 1;
    station.update_retain();

    std::lock_guard guard(state->lock);
    state->alarms = {std::move(tank), std::move(station)};
    return state;
}

ua::server::Event alarm_event(const SimAlarm& alarm, const SimAlarms& state) {
    const bool tank = alarm.kind == AlarmKind::LevelHigh;
    const std::uint32_t type = tank ? exclusive_level_alarm_type : off_normal_alarm_type;
    ua::server::Event e;
    e.event_type = ns0(type);
    e.source_node = alarm.source;
    e.condition_id = alarm.condition;
    e.fields["EventId"] = Variant(opc_core::NullableByteString(alarm.event_id));
    e.fields["EventType"] = Variant(ns0(type));
    e.fields["SourceNode"] = Variant(alarm.source);
    e.fields["SourceName"] = text(tank ? "Tank T-301" : "Remote RTU-7");
    e.fields["Time"] = Variant(opc_core::DateTime{alarm.time});
    e.fields["ReceiveTime"] = Variant(opc_core::DateTime{alarm.time});
    e.fields["Message"] = localized_variant(alarm.message);
    e.fields["Severity"] = Variant(std::uint16_t{static_cast<std::uint16_t>(tank ? 700 : 600)});
    e.fields["ConditionName"] = text(tank ? "LevelHigh" : "CommLoss");
    e.fields["Retain"] = Variant(alarm.retain);
    e.fields["ClientUserId"] = text(alarm.client_user_id);
    e.fields["Comment"] = localized_variant(alarm.comment);
    put_two_state(e, enabled_state, true, alarm.time);
    put_two_state(e, acked_state, alarm.acked, alarm.time);
    put_two_state(e, confirmed_state, alarm.confirmed, alarm.time);
    put_two_state(e, active_state, alarm.active, alarm.time);
    e.fields["InputNode"] =
        Variant(NodeId{state.namespace_index, std::string(tank ? "Storage.T301.Level" : "Devices.RTU7.OutletFlow")});
    if (tank) e.fields["HighLimit"] = Variant(level_limit);
    return e;
}

std::vector<std::string> two_state_field_paths() {
    std::vector<std::string> out;
    for (const TwoState& s : {enabled_state, acked_state, confirmed_state, active_state})
        for (const char* part : {"/TrueState", "/FalseState", "/EffectiveTransitionTime"})
            out.push_back(std::string(s.name) + part);
    return out;
}

std::optional<ua::server::Event> follow_tank_level(SimAlarms& state, std::int64_t now_ms) {
    std::lock_guard guard(state.lock);
    for (SimAlarm& alarm : state.alarms) {
        if (alarm.kind != AlarmKind::LevelHigh) continue;
        if (alarm.mode != 2) return std::nullopt;
        const double level = state.level_signal.value_at(now_ms, PlantState{now_ms, {0, 0}, {0, 0}});
        const bool active = alarm.active ? level > level_clear : level > level_limit;
        if (active == alarm.active) return std::nullopt;
        alarm.active = active;
        if (active) {
            alarm.acked = alarm.confirmed = false;
            alarm.comment.clear();
            alarm.client_user_id.clear();
        }
        alarm.message = tank_message(active, level);
        alarm.event_id = next_event_id(state);
        alarm.time = datetime_ticks(now_ms);
        alarm.update_retain();
        return alarm_event(alarm, state);
    }
    return std::nullopt;
}

AlarmNodeManager::AlarmNodeManager(std::shared_ptr<SimAlarms> state, SimClock clock, BenchAccess access)
    : state_(std::move(state)), clock_(clock), access_(access) {}

void AlarmNodeManager::attach(ua::server::SubscriptionEngine* engine) {
    engine_ = engine;
    // The two-state variables' texts and effective times, which the standard's declarations
    // of the condition types list beside their Id.
    const auto paths = two_state_field_paths();
    const std::vector<std::string> enabled(paths.begin(), paths.begin() + 3), acked(paths.begin() + 3, paths.begin() + 9),
        active(paths.begin() + 9, paths.end());
    engine->catalog().add(ns0(ua::server::id::ConditionType), enabled);
    engine->catalog().add(ns0(2881), acked);
    engine->catalog().add(ns0(2915), active);
}

bool AlarmNodeManager::owns_node(const NodeId& node) const {
    const auto* n = std::get_if<std::uint32_t>(&node.identifier);
    return node.namespace_index == 0 && n &&
           (*n == condition_refresh || *n == add_comment || *n == acknowledge || *n == confirm);
}

std::vector<CallMethodResult> AlarmNodeManager::call(const ua::server::RequestContext& context,
                                                     ua::server::AddressSpace& space,
                                                     std::span<const ua::wire::CallMethodRequest> items) {
    std::vector<CallMethodResult> out;
    for (const auto& item : items) {
        if (!owns_node(item.method_id)) {
            // Not one of the condition methods: answered as a manager that serves no methods.
            out.push_back(NodeManager::call(context, space, std::span(&item, 1)).at(0));
            continue;
        }
        out.push_back(std::get<std::uint32_t>(item.method_id.identifier) == condition_refresh ? refresh(context, item)
                                                                                              : change(context, item));
    }
    return out;
}

CallMethodResult AlarmNodeManager::refresh(const ua::server::RequestContext& context,
                                           const ua::wire::CallMethodRequest& item) {
    const auto inputs = item.inputs();
    if (inputs.empty()) return call_result(ua::status::Bad_ArgumentsMissing);
    const Variant* arg = inputs[0].scalar();
    const auto* subscription = arg ? std::get_if<std::uint32_t>(arg) : nullptr;
    if (inputs.size() > 1 || !subscription) return call_result(ua::status::Bad_InvalidArgument);
    if (item.object_id != ns0(ua::server::id::ConditionType) && item.object_id != ns0(ua::server::id::Server))
        return call_result(ua::status::Bad_NodeIdInvalid);
    if (!engine_) return call_result(ua::status::Bad_InternalError);
    const std::int64_t now = datetime_ticks(clock_.wall_ms());
    std::vector<ua::server::Event> conditions;
    {
        std::lock_guard guard(state_->lock);
        for (const SimAlarm& alarm : state_->alarms)
            if (alarm.retain) conditions.push_back(alarm_event(alarm, *state_));
    }
    std::vector<ua::server::Event> events{plain_event(
        *state_, refresh_start_event_type, fmt::format("ConditionRefresh started for subscription {}", *subscription),
        now)};
    events.insert(events.end(), conditions.begin(), conditions.end());
    events.push_back(plain_event(*state_, refresh_end_event_type,
                                 fmt::format("ConditionRefresh finished: {} retained conditions", conditions.size()), now));
    return call_result(engine_->condition_refresh(context.session_id, *subscription, events));
}

CallMethodResult AlarmNodeManager::change(const ua::server::RequestContext& context,
                                          const ua::wire::CallMethodRequest& item) {
    // Changing a condition is a change of the bench: a read-only bench's anonymous sessions may not.
    if (!access_.may_change(context)) return call_result(ua::status::Bad_UserAccessDenied);
    const auto method = std::get<std::uint32_t>(item.method_id.identifier);
    const auto inputs = item.inputs();
    if (inputs.size() < 2) return call_result(ua::status::Bad_ArgumentsMissing);
    if (inputs.size() > 2) return call_result(ua::status::Bad_TooManyArguments);
    const auto* id = inputs[0].scalar() ? std::get_if<opc_core::NullableByteString>(inputs[0].scalar()) : nullptr;
    const auto* comment = inputs[1].scalar() ? std::get_if<LocalizedText>(inputs[1].scalar()) : nullptr;
    if (!id || !comment)
        return call_result(ua::status::Bad_InvalidArgument, {id ? ua::status::Good : ua::status::Bad_TypeMismatch,
                                                        comment ? ua::status::Good : ua::status::Bad_TypeMismatch});
    // Drawn before the checks, as every change draws one; a refused call drops it.
    opc_core::ByteString new_id = next_event_id(*state_);
    NodeId emitter;
    ua::server::Event event;
    {
        std::lock_guard guard(state_->lock);
        SimAlarm* alarm = nullptr;
        for (SimAlarm& a : state_->alarms)
            if (a.condition == item.object_id) alarm = &a;
        if (!alarm) return call_result(ua::status::Bad_NodeIdUnknown);
        if (id->value_or(opc_core::ByteString{}) != alarm->event_id) return call_result(ua::status::Bad_EventIdUnknown);
        if (method == acknowledge) {
            if (alarm->acked) return call_result(ua::status::Bad_ConditionBranchAlreadyAcked);
            alarm->acked = true;
        } else if (method == confirm) {
            if (!alarm->acked) return call_result(ua::status::Bad_InvalidState);
            if (alarm->confirmed) return call_result(ua::status::Bad_ConditionBranchAlreadyConfirmed);
            alarm->confirmed = true;
        }
        alarm->comment = comment->text.value_or("");
        alarm->client_user_id = context.user;
        alarm->event_id = std::move(new_id);
        alarm->time = datetime_ticks(clock_.wall_ms());
        alarm->update_retain();
        event = alarm_event(*alarm, *state_);
        emitter = alarm->source;
    }
    // Notified outside the lock: delivery runs the subscriptions' filters.
    if (engine_) engine_->notify_event(emitter, event);
    return call_result(ua::status::Good);
}

}  // namespace opc_engine::sim::alarms

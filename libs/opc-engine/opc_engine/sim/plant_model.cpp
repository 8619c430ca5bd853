#include <opc_engine/sim/plant_model.hpp>

#include <algorithm>

namespace opc_engine::sim::nodes {

namespace {

constexpr std::int64_t second_ms = 1000;
constexpr std::int64_t hour_ms = 3'600'000;

std::int64_t whole_second(std::int64_t ms) { return ms / second_ms * second_ms - (ms % second_ms < 0 ? second_ms : 0); }

}  // namespace

PlantModel::PlantModel(std::vector<Signal> table, std::shared_ptr<const FaultState> faults, std::int64_t start_ms,
                       SimClock c)
    : signals(std::move(table)), fault_state(std::move(faults)), clock(c) {
    state.start_ms = start_ms;
    last_history_second = whole_second(start_ms);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        index.emplace(signals[i].node_id, i);
        if (const auto* p = std::get_if<gen::PumpRunning>(&signals[i].generator); p && p->pump < 2)
            running_signal[p->pump] = i;
        if (const auto* b = std::get_if<gen::BackwashActive>(&signals[i].generator); b && b->filter < 2)
            backwash_signal[b->filter] = i;
    }
}

const Signal* PlantModel::signal(const opc_core::NodeId& node) const {
    const auto it = index.find(node);
    return it == index.end() ? nullptr : &signals[it->second];
}

PlantState PlantModel::snapshot() const {
    std::lock_guard guard(lock);
    return state;
}

void PlantModel::append_history(std::int64_t from_second, std::int64_t to_second, const PlantState& snap) {
    std::unique_lock guard(history_lock);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const Signal& s = signals[i];
        if (!s.historizing) continue;
        auto& queue = history[i];
        for (std::int64_t t = from_second; t <= to_second; t += second_ms) {
            opc_core::DataValue sample = s.data_value(t, t, snap);
            queue.push_back(std::move(sample));
        }
        while (queue.size() > history_limit) queue.pop_front();
    }
}

void PlantModel::fill_history() {
    const PlantState snap = snapshot();
    const std::int64_t start_second = whole_second(snap.start_ms);
    append_history(start_second - static_cast<std::int64_t>(history_limit - 1) * second_ms, start_second, snap);
}

void PlantModel::tick(ua::server::AddressSpace& space, std::int64_t now_ms, bool force) {
    std::vector<Update> updates;
    PlantState snap;
    std::int64_t old_second = 0;
    const std::int64_t tick_no = now_ms / 50;
    const std::int64_t t50 = tick_no * 50;
    const std::int64_t second = whole_second(now_ms);
    {
        std::lock_guard guard(lock);
        const std::int64_t steady = clock.steady_now();
        for (std::size_t f = 0; f < 2; ++f) {
            if (!backwash_deadline[f] || *backwash_deadline[f] > steady) continue;
            backwash_deadline[f].reset();
            state.backwash[f] = 0;
            if (backwash_signal[f])
                updates.emplace_back(signals[*backwash_signal[f]].node_id,
                                     signals[*backwash_signal[f]].data_value(now_ms, now_ms, state));
        }
        old_second = last_history_second;
        if (second > last_history_second) last_history_second = second;
        snap = state;
    }
    for (const Signal& s : signals) {
        if (s.push_interval_ms < 50) continue;
        if (!force && tick_no % (s.push_interval_ms / 50) != 0) continue;
        updates.emplace_back(s.node_id, s.data_value(t50, t50, snap));
    }
    push_values(*this, space, std::move(updates));
    // A pause of more than an hour refills the whole hour rather than leaving a gap.
    if (second > old_second) append_history(std::max(old_second, second - hour_ms) + second_ms, second, snap);
}

void apply_fault_effects(const PlantModel& model, std::vector<Update>& updates) {
    const FaultState* faults = model.fault_state.get();
    if (!faults) return;
    const bool sensor_failure = faults->on(Fault::SensorFailure);
    const bool frozen = faults->on(Fault::FrozenTimestamps);
    if (!sensor_failure && !frozen) return;
    const auto freeze_ms = static_cast<std::int64_t>(faults->frozen_at_ms.load());
    for (auto& [node, value] : updates) {
        const Signal* s = model.signal(node);
        if (!s) continue;
        if (sensor_failure && s->path == "Filtration.F201.Turbidity") value.status = ua::status::Bad_SensorFailure;
        if (frozen) {
            const std::int64_t freeze = datetime_ticks(freeze_ms - s->source_lag_ms);
            value.source_timestamp = value.source_timestamp ? std::min(*value.source_timestamp, freeze) : freeze;
        }
    }
}

void store_values(ua::server::AddressSpace& space, std::span<const Update> updates) {
    for (const auto& [node, value] : updates) {
        ua::server::Node* n = space.find(node);
        if (n && n->node_class == ua::wire::NodeClass::Variable) n->value = value;
    }
}

void push_values(const PlantModel& model, ua::server::AddressSpace& space, std::vector<Update> updates) {
    if (updates.empty()) return;
    apply_fault_effects(model, updates);
    std::unique_lock guard(space.mutex());
    store_values(space, updates);
}

}  // namespace opc_engine::sim::nodes

// The plant's answers to Write and Call: the three setpoints take client values by their type
// and range; the pumps start and stop and the filters start a backwash. Both change the plant, so
// a read-only bench refuses them to anonymous sessions. Both run under the address space's
// exclusive lock, which the stack holds around every manager call.
#include <opc_engine/sim/plant_nodes.hpp>
#include <opc_engine/sim/values.hpp>

#include <ua/wire/numeric_range.hpp>
#include <ua/server/service_config.hpp>

#include <cmath>
#include <limits>

namespace opc_engine::sim::nodes {

using opc_core::NodeId;
using opc_core::Variant;
using ua::wire::CallMethodResult;

namespace {

constexpr std::uint16_t min_backwash_s = 120, max_backwash_s = 900;

// A whole number of any integer type, or a float that rounds to one; none for other types.
std::optional<double> as_number(const Variant& v) {
    return std::visit(
        [](const auto& x) -> std::optional<double> {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, bool>) return x ? 1.0 : 0.0;
            else if constexpr (std::is_integral_v<X>) return static_cast<double>(x);
            else if constexpr (std::is_floating_point_v<X>) return std::isfinite(x) ? std::round(static_cast<double>(x)) : std::optional<double>{};
            else return std::nullopt;
        },
        static_cast<const opc_core::VariantData&>(v));
}

// The standard conversion to UInt16: numbers in range (floats rounded); anything else fails.
std::optional<std::uint16_t> to_uint16(const opc_core::Value& value) {
    const Variant* v = value.scalar();
    if (!v) return std::nullopt;
    const auto number = as_number(*v);
    if (!number || *number < 0 || *number > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
    return static_cast<std::uint16_t>(*number);
}

// The standard conversion to Boolean: a Boolean, or an integer (not zero is true).
std::optional<bool> to_boolean(const opc_core::Value& value) {
    const Variant* v = value.scalar();
    if (!v) return std::nullopt;
    if (const auto* b = std::get_if<bool>(v)) return *b;
    if (std::holds_alternative<float>(*v) || std::holds_alternative<double>(*v)) return std::nullopt;
    const auto number = as_number(*v);
    if (!number) return std::nullopt;
    return *number != 0;
}

}  // namespace

PlantNodes::PlantNodes(std::shared_ptr<const FaultState> faults, std::shared_ptr<alarms::SimAlarms> alarm_state,
                       SimClock clock, BenchAccess access)
    : faults_(std::move(faults)), alarms_(std::move(alarm_state)), clock_(clock), access_(access) {}

void PlantNodes::init(ua::server::AddressSpace& space) {
    model_ = build_address_space(space, faults_, *alarms_, clock_);
    plant_ns_ = space.register_namespace(plant_namespace_uri);
    di_ns_ = space.register_namespace(di_namespace_uri);
}

bool PlantNodes::owns_node(const NodeId& node) const {
    return node.namespace_index != 0 && (node.namespace_index == plant_ns_ || node.namespace_index == di_ns_);
}

std::vector<std::uint32_t> PlantNodes::write(const ua::server::RequestContext& context, ua::server::AddressSpace& space,
                                             std::span<const ua::wire::WriteValue> items) {
    std::vector<std::uint32_t> out;
    std::vector<Update> stored;
    const bool may_change = access_.may_change(context);
    for (const auto& item : items) {
        const Signal* s = model_ ? model_->signal(item.node_id) : nullptr;
        if (!s || item.attribute_id != ua::server::attribute::Value || !s->writable) {
            out.push_back(ua::status::Bad_NotWritable);
            continue;
        }
        if (!may_change) {
            out.push_back(ua::status::Bad_UserAccessDenied);
            continue;
        }
        if (item.index_range && !item.index_range->empty()) {
            out.push_back(ua::status::Bad_IndexRangeInvalid);
            continue;
        }
        const Variant* scalar = item.value.value ? item.value.value->scalar() : nullptr;
        if (!scalar || scalar->builtin_type() != builtin_type(s->value_type)) {
            out.push_back(ua::status::Bad_TypeMismatch);
            continue;
        }
        const double* written = std::get_if<double>(scalar);
        // An infinite setpoint is as meaningless to the drive as NaN.
        if (!written || !std::isfinite(*written)) {
            out.push_back(ua::status::Bad_OutOfRange);
            continue;
        }
        double kept = *written;
        if (s->write_range) kept = std::clamp(kept, s->write_range->first, s->write_range->second);
        const std::int64_t now = clock_.wall_ms();
        opc_core::DataValue value;
        value.value = Variant(kept);
        value.status = ua::status::Good;
        value.source_timestamp = datetime_ticks(now - s->source_lag_ms);
        value.server_timestamp = datetime_ticks(now);
        stored.emplace_back(item.node_id, std::move(value));
        out.push_back(kept != *written ? ua::status::Good_Clamped : ua::status::Good);
    }
    // The setpoints are not subject to the fault effects.
    store_values(space, stored);
    return out;
}

std::vector<CallMethodResult> PlantNodes::call(const ua::server::RequestContext& context, ua::server::AddressSpace& space,
                                               std::span<const ua::wire::CallMethodRequest> items) {
    std::vector<CallMethodResult> out;
    std::vector<Update> updates;
    const bool may_change = access_.may_change(context);
    for (const auto& item : items) {
        const bool known = model_ && model_->methods.contains(item.method_id);
        out.push_back(known && !may_change ? call_result(ua::status::Bad_UserAccessDenied) : call_one(item, updates));
    }
    if (model_ && !updates.empty()) {
        apply_fault_effects(*model_, updates);
        store_values(space, updates);
    }
    return out;
}

CallMethodResult PlantNodes::call_one(const ua::wire::CallMethodRequest& item, std::vector<Update>& updates) {
    if (!model_) return call_result(ua::status::Bad_MethodInvalid);
    const auto found = model_->methods.find(item.method_id);
    if (found == model_->methods.end()) return call_result(ua::status::Bad_MethodInvalid);
    const auto [kind, index] = found->second;
    PlantModel& m = *model_;
    const std::int64_t now = clock_.wall_ms();
    const auto inputs = item.inputs();
    if (kind != PlantMethod::StartBackwash) {
        if (!inputs.empty()) return call_result(ua::status::Bad_TooManyArguments);
        std::unique_lock guard(m.lock);
        const std::uint8_t running = kind == PlantMethod::Start ? 1 : 0;
        if (m.state.running[index] == running || !m.running_signal[index]) return call_result(ua::status::Good);
        m.state.running[index] = running;
        const PlantState snap = m.state;
        guard.unlock();
        const Signal& s = m.signals[*m.running_signal[index]];
        updates.emplace_back(s.node_id, s.data_value(now, now, snap));
        return call_result(ua::status::Good);
    }
    if (inputs.size() < 2) return call_result(ua::status::Bad_ArgumentsMissing);
    if (inputs.size() > 2) return call_result(ua::status::Bad_TooManyArguments);
    std::vector<std::uint32_t> results{ua::status::Good, ua::status::Good};
    const auto duration = to_uint16(inputs[0]);
    if (!duration) results[0] = ua::status::Bad_TypeMismatch;
    else if (*duration < min_backwash_s || *duration > max_backwash_s) results[0] = ua::status::Bad_OutOfRange;
    if (!to_boolean(inputs[1])) results[1] = ua::status::Bad_TypeMismatch;
    if (results[0] != ua::status::Good || results[1] != ua::status::Good)
        return call_result(ua::status::Bad_InvalidArgument, results);
    std::unique_lock guard(m.lock);
    // One backwash at a time: the plant has the water for one filter only.
    if (m.state.backwash[0] == 1 || m.state.backwash[1] == 1 || !m.backwash_signal[index])
        return call_result(ua::status::Bad_InvalidArgument, results);
    m.state.backwash[index] = 1;
    m.backwash_deadline[index] = m.clock.steady_now() + std::int64_t{*duration} * 1000;
    const std::uint32_t id = m.next_backwash_id++;
    const PlantState snap = m.state;
    guard.unlock();
    const Signal& s = m.signals[*m.backwash_signal[index]];
    updates.emplace_back(s.node_id, s.data_value(now, now, snap));
    CallMethodResult r = call_result(ua::status::Good);
    r.output_arguments.push_back(Variant(id));
    return r;
}

}  // namespace opc_engine::sim::nodes

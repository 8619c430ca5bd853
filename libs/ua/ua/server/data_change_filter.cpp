#include <ua/server/data_change_filter.hpp>

#include <ua/wire/error.hpp>

#include <cmath>
#include <type_traits>
#include <vector>

namespace ua::server {

using opc_core::DataValue;
using opc_core::Value;
using wire::DataChangeTrigger;
using wire::DeadbandType;

namespace {

constexpr std::uint32_t number_type = 26;

std::optional<double> number_of(const opc_core::Variant& v) {
    return std::visit(
        [](const auto& x) -> std::optional<double> {
            using T = std::remove_cvref_t<decltype(x)>;
            if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) return static_cast<double>(x);
            return std::nullopt;
        },
        static_cast<const opc_core::VariantData&>(v));
}

// The numbers of a numeric scalar or array, none for anything else.
std::optional<std::vector<double>> numbers_of(const std::optional<Value>& value) {
    if (!value) return std::nullopt;
    std::vector<double> out;
    if (const auto* scalar = value->scalar()) {
        auto n = number_of(*scalar);
        if (!n) return std::nullopt;
        out.push_back(*n);
        return out;
    }
    const auto* array = value->array();
    if (!array || !array->values) return std::nullopt;
    for (const auto& element : *array->values) {
        auto n = number_of(element);
        if (!n) return std::nullopt;
        out.push_back(*n);
    }
    return out;
}

bool any_nan(const std::vector<double>& v) {
    for (double x : v)
        if (std::isnan(x)) return true;
    return false;
}

// Whether two values differ, where NaN equals NaN: a value that stays NaN reports once.
bool value_differs(const std::optional<Value>& a, const std::optional<Value>& b) {
    if (a == b) return false;
    const auto x = numbers_of(a), y = numbers_of(b);
    if (!x || !y || x->size() != y->size() || (!any_nan(*x) && !any_nan(*y))) return true;
    for (std::size_t i = 0; i < x->size(); ++i) {
        const double p = (*x)[i], q = (*y)[i];
        if (std::isnan(p) != std::isnan(q) || (!std::isnan(p) && p != q)) return true;
    }
    return false;
}

// Whether a value left the band around the last one: any element by more than `band`, or into or
// out of NaN. Values that are not numbers of the same shape compare as plain values.
bool outside_band(const std::optional<Value>& last, const std::optional<Value>& now, double band) {
    const auto x = numbers_of(last), y = numbers_of(now);
    if (!x || !y || x->size() != y->size()) return value_differs(last, now);
    for (std::size_t i = 0; i < x->size(); ++i) {
        const double p = (*x)[i], q = (*y)[i];
        if (std::isnan(p) != std::isnan(q)) return true;
        if (!std::isnan(p) && std::abs(p - q) > band) return true;
    }
    return false;
}

bool is_number(const AddressSpace& space, const Node& node) {
    if (node.data_type != NodeId{} && space.is_subtype(node.data_type, ns0(number_type))) return true;
    // A variable typed loosely (BaseDataType) whose value is a number takes a band as well.
    return numbers_of(node.value.value).has_value();
}

// The width of the variable's EURange, when it has one.
std::optional<double> eu_range_width(const AddressSpace& space, const Node& node) {
    const Node* property = space.child(node.id, "EURange");
    if (!property || !property->value.value) return std::nullopt;
    const auto* scalar = property->value.value->scalar();
    const auto* box = scalar ? std::get_if<opc_core::Box<opc_core::ExtensionObject>>(scalar) : nullptr;
    if (!box) return std::nullopt;
    auto range = wire::from_extension_as<wire::Range>(**box);
    if (!range || !(range->high >= range->low)) return std::nullopt;
    return range->high - range->low;
}

}  // namespace

bool has_filter(const opc_core::ExtensionObject& filter) {
    return filter.type_id != NodeId{} || !std::holds_alternative<opc_core::ExtensionObject::NoBody>(filter.body);
}

CheckedDataFilter check_data_change_filter(const AddressSpace& space, const Node& node, std::uint32_t attribute,
                                           const opc_core::ExtensionObject& filter) {
    if (!has_filter(filter)) return {};
    auto message = wire::from_extension(filter);
    if (!message) {
        const bool unknown = message.error().status == status::Bad_DataTypeIdUnknown;
        return {unknown ? status::Bad_MonitoredItemFilterUnsupported : status::Bad_MonitoredItemFilterInvalid, {}};
    }
    const auto* data = std::get_if<wire::DataChangeFilter>(&*message);
    // An event filter on a data item, or a data filter on an attribute other than Value.
    if (std::holds_alternative<wire::EventFilter>(*message) || (data && attribute != attribute::Value))
        return {status::Bad_FilterNotAllowed, {}};
    if (!data) return {status::Bad_MonitoredItemFilterUnsupported, {}};
    if (data->trigger < DataChangeTrigger::Status || data->trigger > DataChangeTrigger::StatusValueTimestamp)
        return {status::Bad_MonitoredItemFilterInvalid, {}};
    CheckedDataFilter out{status::Good, {data->trigger, std::nullopt}};
    const auto type = static_cast<DeadbandType>(data->deadband_type);
    if (type == DeadbandType::None) return out;
    if (type != DeadbandType::Absolute && type != DeadbandType::Percent) return {status::Bad_DeadbandFilterInvalid, {}};
    const double value = data->deadband_value;
    if (!(value >= 0) || (type == DeadbandType::Percent && value > 100)) return {status::Bad_DeadbandFilterInvalid, {}};
    if (!is_number(space, node)) return {status::Bad_FilterNotAllowed, {}};
    if (type == DeadbandType::Absolute) {
        out.filter.deadband = value;
    } else {
        const auto width = eu_range_width(space, node);
        // A percentage of nothing: the variable has no EURange to take it of.
        if (!width) return {status::Bad_DeadbandFilterInvalid, {}};
        out.filter.deadband = value / 100.0 * *width;
    }
    // A band only acts on value changes: under a status trigger it is kept and never consulted.
    return out;
}

bool reports_change(const DataFilter& filter, const std::optional<DataValue>& last, const DataValue& now) {
    if (!last) return true;
    if (last->status.value_or(0) != now.status.value_or(0)) return true;
    if (filter.trigger == DataChangeTrigger::Status) return false;
    if (filter.deadband) return outside_band(last->value, now.value, *filter.deadband);
    if (value_differs(last->value, now.value)) return true;
    return filter.trigger == DataChangeTrigger::StatusValueTimestamp && last->source_timestamp != now.source_timestamp;
}

}  // namespace ua::server

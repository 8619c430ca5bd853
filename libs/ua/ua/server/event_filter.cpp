#include <ua/server/event_filter.hpp>

#include <ua/wire/numeric_range.hpp>
#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <optional>
#include <vector>

namespace ua::server {

using opc_core::Value;
using opc_core::Variant;
using wire::FilterOperator;

namespace {

constexpr std::uint32_t condition_types[] = {2782, 2881, 2915, 2955};

}  // namespace

std::string field_path(const std::vector<opc_core::QualifiedName>& browse_path) {
    std::string out;
    for (const auto& name : browse_path) {
        if (!out.empty()) out += '/';
        if (name.namespace_index != 0) out += std::to_string(name.namespace_index) + ':';
        out += name.name.value_or("");
    }
    return out;
}

EventFieldCatalog::EventFieldCatalog() {
    add(ns0(id::BaseEventType), {"EventId", "EventType", "SourceNode", "SourceName", "Time", "ReceiveTime",
                                 "LocalTime", "Message", "Severity"});
    add(ns0(condition_types[0]),
        {"ConditionClassId", "ConditionClassName", "ConditionName", "BranchId", "Retain", "EnabledState",
         "EnabledState/Id", "EnabledState/TransitionTime", "Quality", "Quality/SourceTimestamp", "LastSeverity",
         "LastSeverity/SourceTimestamp", "Comment", "Comment/SourceTimestamp", "ClientUserId"});
    add(ns0(condition_types[1]), {"AckedState", "AckedState/Id", "AckedState/TransitionTime", "ConfirmedState",
                                  "ConfirmedState/Id", "ConfirmedState/TransitionTime"});
    add(ns0(condition_types[2]), {"ActiveState", "ActiveState/Id", "ActiveState/TransitionTime", "InputNode",
                                  "SuppressedOrShelved"});
    add(ns0(condition_types[3]), {"HighHighLimit", "HighLimit", "LowLimit", "LowLowLimit"});
}

void EventFieldCatalog::add(const NodeId& type, const std::vector<std::string>& paths) {
    fields_[type].insert(paths.begin(), paths.end());
}

bool EventFieldCatalog::declares(const AddressSpace& space, const NodeId& type, const std::string& path) const {
    // A clause that names BaseEventType takes its path from whichever type declares it: generic
    // clients name it for every field they found by browsing the event types.
    const bool any_type = type == ns0(id::BaseEventType);
    for (const auto& [declaring, paths] : fields_)
        if (paths.contains(path) && (any_type || space.is_subtype(type, declaring))) return true;
    return false;
}

namespace {

bool is_event_type(const AddressSpace& space, const NodeId& type) {
    const Node* node = space.find(type);
    return node && node->node_class == wire::NodeClass::ObjectType && space.is_subtype(type, ns0(id::BaseEventType));
}

std::uint32_t check_select(const AddressSpace& space, const EventFieldCatalog& catalog,
                           const wire::SimpleAttributeOperand& clause) {
    if (!is_event_type(space, clause.type_definition_id)) return status::Bad_TypeDefinitionInvalid;
    if (clause.index_range && !clause.index_range->empty() && !wire::parse_numeric_range(*clause.index_range))
        return status::Bad_IndexRangeInvalid;
    if (clause.attribute_id == attribute::NodeId) {
        // The node of a condition itself: the ConditionId.
        if (clause.browse_path.empty() && space.is_subtype(clause.type_definition_id, ns0(id::ConditionType)))
            return status::Good;
        return status::Bad_AttributeIdInvalid;
    }
    if (clause.attribute_id != attribute::Value) return status::Bad_AttributeIdInvalid;
    if (clause.browse_path.empty() || !catalog.declares(space, clause.type_definition_id, field_path(clause.browse_path)))
        return status::Bad_BrowseNameInvalid;
    return status::Good;
}

// How many operands each operator takes; none for those this server does not evaluate.
std::optional<std::pair<std::size_t, std::size_t>> operand_counts(FilterOperator op) {
    switch (op) {
    case FilterOperator::IsNull:
    case FilterOperator::Not:
    case FilterOperator::OfType: return std::pair<std::size_t, std::size_t>{1, 1};
    case FilterOperator::Equals:
    case FilterOperator::GreaterThan:
    case FilterOperator::LessThan:
    case FilterOperator::GreaterThanOrEqual:
    case FilterOperator::LessThanOrEqual:
    case FilterOperator::And:
    case FilterOperator::Or: return std::pair<std::size_t, std::size_t>{2, 2};
    case FilterOperator::InList: return std::pair<std::size_t, std::size_t>{2, SIZE_MAX};
    default: return std::nullopt;
    }
}

std::uint32_t check_operand(const AddressSpace& space, const EventFieldCatalog& catalog, std::size_t element,
                            std::size_t elements, FilterOperator op, const opc_core::ExtensionObject& operand) {
    auto message = wire::from_extension(operand);
    if (!message) return status::Bad_FilterOperandInvalid;
    if (const auto* e = std::get_if<wire::ElementOperand>(&*message))
        // Only later elements, so that the clause is a tree and its evaluation ends.
        return e->index > element && e->index < elements ? status::Good : status::Bad_FilterOperandInvalid;
    if (const auto* literal = std::get_if<wire::LiteralOperand>(&*message)) {
        if (op != FilterOperator::OfType) return status::Good;
        const auto* scalar = literal->value.scalar();
        const auto* type = scalar ? std::get_if<NodeId>(scalar) : nullptr;
        return type && is_event_type(space, *type) ? status::Good : status::Bad_FilterOperandInvalid;
    }
    if (const auto* a = std::get_if<wire::SimpleAttributeOperand>(&*message))
        return check_select(space, catalog, *a) == status::Good && op != FilterOperator::OfType
                   ? status::Good
                   : status::Bad_FilterOperandInvalid;
    return status::Bad_FilterOperandInvalid;
}

wire::ContentFilterResult check_where(const AddressSpace& space, const EventFieldCatalog& catalog,
                                      const wire::ContentFilter& where, bool& valid) {
    wire::ContentFilterResult out;
    const std::size_t n = where.elements.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& element = where.elements[i];
        wire::ContentFilterElementResult result;
        const auto counts = operand_counts(element.filter_operator);
        if (!counts) {
            result.status_code = status::Bad_FilterOperatorUnsupported;
        } else if (element.filter_operands.size() < counts->first || element.filter_operands.size() > counts->second) {
            result.status_code = status::Bad_FilterOperandCountMismatch;
        } else {
            for (const auto& operand : element.filter_operands) {
                const std::uint32_t s = check_operand(space, catalog, i, n, element.filter_operator, operand);
                result.operand_status_codes.push_back(s);
                if (s != status::Good) result.status_code = status::Bad_FilterOperandInvalid;
            }
            // Operand codes are only reported when one of them is bad.
            if (result.status_code == status::Good) result.operand_status_codes.clear();
        }
        if (result.status_code != status::Good) valid = false;
        out.element_results.push_back(std::move(result));
    }
    // All Good: the server says nothing about the where clause.
    if (valid) out.element_results.clear();
    return out;
}

}  // namespace

CheckedEventFilter check_event_filter(const AddressSpace& space, const EventFieldCatalog& catalog,
                                      wire::EventFilter filter) {
    CheckedEventFilter out;
    for (const auto& clause : filter.select_clauses)
        out.result.select_clause_results.push_back(check_select(space, catalog, clause));
    bool where_valid = true;
    out.result.where_clause_result = check_where(space, catalog, filter.where_clause, where_valid);
    if (!where_valid)
        out.status = status::Bad_MonitoredItemFilterInvalid;
    else if (filter.select_clauses.empty())
        out.status = status::Bad_EventFilterInvalid;
    out.filter = std::move(filter);
    return out;
}

namespace {

Value select_one(const AddressSpace& space, const wire::SimpleAttributeOperand& clause, const Event& event) {
    if (!space.is_subtype(event.event_type, clause.type_definition_id)) return {};
    if (clause.attribute_id == attribute::NodeId) {
        if (event.condition_id == NodeId{}) return {};
        return Variant(event.condition_id);
    }
    const auto it = event.fields.find(field_path(clause.browse_path));
    if (it == event.fields.end()) return {};
    if (clause.index_range && !clause.index_range->empty()) {
        auto range = wire::parse_numeric_range(*clause.index_range);
        if (!range) return {};
        auto part = wire::apply_numeric_range(it->second, *range);
        return part ? std::move(*part) : Value{};
    }
    return it->second;
}

std::optional<double> number_of(const Value& value) {
    const Variant* v = value.scalar();
    if (!v) return std::nullopt;
    return std::visit(
        [](const auto& x) -> std::optional<double> {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) return static_cast<double>(x);
            else return std::nullopt;
        },
        static_cast<const opc_core::VariantData&>(*v));
}

bool equal_values(const Value& a, const Value& b) {
    const auto x = number_of(a), y = number_of(b);
    if (x && y) return *x == *y;
    return a == b;
}

// A checked where clause names only later elements, so the elements are evaluated from the last to
// the first: each finds the results of those it names made already. A clause of any length or
// sharing costs one evaluation per element and no recursion.
struct WhereEvaluator {
    const AddressSpace& space;
    const wire::ContentFilter& where;
    const Event& event;
    std::vector<char> results;  // per element, once evaluated

    bool passes() {
        results.assign(where.elements.size(), 0);
        for (std::size_t i = where.elements.size(); i-- > 0;) results[i] = element(i);
        return results[0] != 0;
    }

    Value operand(const opc_core::ExtensionObject& object) const {
        auto message = wire::from_extension(object);
        if (!message) return {};
        if (const auto* e = std::get_if<wire::ElementOperand>(&*message))
            return Variant(e->index < results.size() && results[e->index] != 0);
        if (const auto* literal = std::get_if<wire::LiteralOperand>(&*message)) return literal->value;
        if (const auto* a = std::get_if<wire::SimpleAttributeOperand>(&*message)) return select_one(space, *a, event);
        return {};
    }

    bool truth(const opc_core::ExtensionObject& object) const {
        const Value v = operand(object);
        const auto* scalar = v.scalar();
        const auto* b = scalar ? std::get_if<bool>(scalar) : nullptr;
        return b && *b;
    }

    bool element(std::size_t index) const {
        const auto& e = where.elements.at(index);
        const auto& ops = e.filter_operands;
        auto compare = [&](auto cmp) {
            const auto x = number_of(operand(ops[0])), y = number_of(operand(ops[1]));
            return x && y && cmp(*x, *y);
        };
        switch (e.filter_operator) {
        case FilterOperator::OfType: {
            const Value type = operand(ops[0]);
            const auto* id = type.scalar() ? std::get_if<NodeId>(type.scalar()) : nullptr;
            return id && space.is_subtype(event.event_type, *id);
        }
        case FilterOperator::Or: return truth(ops[0]) || truth(ops[1]);
        case FilterOperator::And: return truth(ops[0]) && truth(ops[1]);
        case FilterOperator::Not: return !truth(ops[0]);
        case FilterOperator::IsNull: return operand(ops[0]).is_null();
        case FilterOperator::Equals: return equal_values(operand(ops[0]), operand(ops[1]));
        case FilterOperator::GreaterThan: return compare([](double a, double b) { return a > b; });
        case FilterOperator::LessThan: return compare([](double a, double b) { return a < b; });
        case FilterOperator::GreaterThanOrEqual: return compare([](double a, double b) { return a >= b; });
        case FilterOperator::LessThanOrEqual: return compare([](double a, double b) { return a <= b; });
        case FilterOperator::InList: {
            const Value first = operand(ops[0]);
            for (std::size_t i = 1; i < ops.size(); ++i)
                if (equal_values(first, operand(ops[i]))) return true;
            return false;
        }
        default: return false;
        }
    }
};

}  // namespace

bool event_passes(const AddressSpace& space, const CheckedEventFilter& filter, const Event& event) {
    const auto& where = filter.filter.where_clause;
    if (where.elements.empty()) return true;
    return WhereEvaluator{space, where, event, {}}.passes();
}

std::vector<Value> select_fields(const AddressSpace& space, const CheckedEventFilter& filter, const Event& event) {
    std::vector<Value> out;
    const auto& clauses = filter.filter.select_clauses;
    out.reserve(clauses.size());
    for (std::size_t i = 0; i < clauses.size(); ++i)
        out.push_back(filter.result.select_clause_results[i] == status::Good ? select_one(space, clauses[i], event)
                                                                              : Value{});
    return out;
}

}  // namespace ua::server

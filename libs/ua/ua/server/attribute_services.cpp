#include <ua/wire/numeric_range.hpp>
#include <ua/server/service_ops.hpp>

#include <algorithm>
#include <mutex>

namespace ua::server {

using opc_core::DataValue;
using opc_core::Value;
using opc_core::Variant;
using wire::NodeClass;

namespace {

DataValue bad(std::uint32_t status) {
    DataValue out;
    out.status = status;
    return out;
}

DataValue of(Value value) {
    DataValue out;
    out.value = std::move(value);
    return out;
}

bool is_variable(NodeClass c) { return c == NodeClass::Variable || c == NodeClass::VariableType; }
bool is_type(NodeClass c) {
    return c == NodeClass::ObjectType || c == NodeClass::VariableType || c == NodeClass::ReferenceType ||
           c == NodeClass::DataType;
}

}  // namespace

NodeManager* owner_of(std::span<const std::shared_ptr<NodeManager>> managers, const NodeId& node) {
    for (const auto& manager : managers)
        if (manager->owns_node(node)) return manager.get();
    return nullptr;
}

DataValue read_attribute(const AddressSpace&, const Node& node, std::uint32_t attribute) {
    namespace a = attribute;
    const NodeClass c = node.node_class;
    switch (attribute) {
    case a::NodeId: return of(Variant(node.id));
    case a::NodeClass: return of(Variant(static_cast<std::int32_t>(c)));
    case a::BrowseName: return of(Variant(node.browse_name));
    case a::DisplayName: return of(Variant(node.display_name));
    case a::Description: return of(Variant(node.description));
    case a::WriteMask: return of(Variant(node.write_mask));
    case a::UserWriteMask: return of(Variant(node.write_mask));
    case a::IsAbstract:
        if (is_type(c)) return of(Variant(node.is_abstract));
        break;
    case a::Symmetric:
        if (c == NodeClass::ReferenceType) return of(Variant(node.symmetric));
        break;
    case a::InverseName:
        if (c == NodeClass::ReferenceType) return of(Variant(node.inverse_name.value_or(opc_core::LocalizedText{})));
        break;
    case a::EventNotifier:
        if (c == NodeClass::Object || c == NodeClass::View) return of(Variant(node.event_notifier));
        break;
    case a::Value:
        if (!is_variable(c)) break;
        if (c == NodeClass::Variable && !(node.access_level & access::CurrentRead)) return bad(status::Bad_NotReadable);
        if (c == NodeClass::Variable && !(node.user_access_level & access::CurrentRead))
            return bad(status::Bad_UserAccessDenied);
        return node.live_value ? node.live_value() : node.value;
    case a::DataType:
        if (is_variable(c)) return of(Variant(node.data_type));
        break;
    case a::ValueRank:
        if (is_variable(c)) return of(Variant(node.value_rank));
        break;
    case a::ArrayDimensions:
        if (is_variable(c)) {
            std::vector<Variant> dims(node.array_dimensions.begin(), node.array_dimensions.end());
            return of(opc_core::VariantArray{opc_core::BuiltinType::UInt32, std::move(dims), std::nullopt});
        }
        break;
    case a::AccessLevel:
        if (c == NodeClass::Variable) return of(Variant(node.access_level));
        break;
    case a::UserAccessLevel:
        if (c == NodeClass::Variable) return of(Variant(node.user_access_level));
        break;
    case a::MinimumSamplingInterval:
        if (c == NodeClass::Variable) return of(Variant(node.minimum_sampling_interval));
        break;
    case a::Historizing:
        if (c == NodeClass::Variable) return of(Variant(node.historizing));
        break;
    case a::Executable:
        if (c == NodeClass::Method) return of(Variant(node.executable));
        break;
    case a::UserExecutable:
        if (c == NodeClass::Method) return of(Variant(node.user_executable));
        break;
    default: break;
    }
    return bad(status::Bad_AttributeIdInvalid);
}

void select_timestamps(DataValue& out, bool value_attribute, wire::TimestampsToReturn timestamps,
                       std::int64_t now_ticks) {
    const bool source = timestamps == wire::TimestampsToReturn::Source || timestamps == wire::TimestampsToReturn::Both;
    const bool server = timestamps == wire::TimestampsToReturn::Server || timestamps == wire::TimestampsToReturn::Both;
    if (!value_attribute || !source) {
        out.source_timestamp.reset();
        out.source_picoseconds.reset();
    }
    // A value keeps the server time it was stored with: when the server last knew it, which a
    // client compares with the source time. Only what carries none is stamped with the answer.
    if (server && value_attribute && out.server_timestamp) return;
    out.server_timestamp.reset();
    out.server_picoseconds.reset();
    if (server) out.server_timestamp = now_ticks;
}

namespace {

DataValue read_one(const ServiceScope& scope, const wire::ReadValueId& item, wire::TimestampsToReturn timestamps) {
    const Node* node = scope.space.find(item.node_id);
    if (!node) return bad(status::Bad_NodeIdUnknown);
    const bool value_attribute = item.attribute_id == attribute::Value;
    if (item.data_encoding.name && !item.data_encoding.name->empty()) {
        // Only the binary encoding is served, and only a value has encodings to choose from.
        if (!value_attribute) return bad(status::Bad_DataEncodingInvalid);
        if (item.data_encoding.namespace_index != 0 || *item.data_encoding.name != "Default Binary")
            return bad(status::Bad_DataEncodingUnsupported);
    }
    DataValue out = read_attribute(scope.space, *node, item.attribute_id);
    if (item.index_range && !item.index_range->empty() && out.value) {
        auto range = wire::parse_numeric_range(*item.index_range);
        if (!range) return bad(range.error().status);
        auto part = wire::apply_numeric_range(*out.value, *range);
        if (!part) return bad(part.error().status);
        out.value = std::move(*part);
    }
    select_timestamps(out, value_attribute, timestamps, scope.now_ticks);
    return out;
}

// The built-in type a value of `data_type` must carry, when the type is one of the built-ins.
std::optional<opc_core::BuiltinType> builtin_of(const NodeId& data_type) {
    const auto* number = std::get_if<std::uint32_t>(&data_type.identifier);
    if (data_type.namespace_index != 0 || !number) return std::nullopt;
    if (*number == 290) return opc_core::BuiltinType::Double;    // Duration
    if (*number == 294) return opc_core::BuiltinType::DateTime;  // UtcTime
    if (*number == 24 || *number > 25) return std::nullopt;      // BaseDataType and the abstract ones take any
    return opc_core::builtin_type_from_id(*number);
}

bool type_fits(const Node& node, const Value& value) {
    const auto wanted = builtin_of(node.data_type);
    if (!wanted || value.is_null()) return true;
    if (const auto* scalar = value.scalar()) return scalar->builtin_type() == wanted && node.value_rank <= 0;
    return value.array()->element_type == *wanted && node.value_rank != -1;
}

// The stack's own checks; Good when the item may go to its manager.
std::uint32_t check_write(const AddressSpace& space, const wire::WriteValue& item) {
    const Node* node = space.find(item.node_id);
    if (!node) return status::Bad_NodeIdUnknown;
    if (item.attribute_id != attribute::Value || node->node_class != NodeClass::Variable)
        return item.attribute_id < attribute::NodeId || item.attribute_id > attribute::UserExecutable
                   ? status::Bad_AttributeIdInvalid
                   : status::Bad_NotWritable;
    if (!(node->access_level & access::CurrentWrite)) return status::Bad_NotWritable;
    if (!(node->user_access_level & access::CurrentWrite)) return status::Bad_UserAccessDenied;
    if (!item.value.value) return status::Bad_TypeMismatch;
    if (item.index_range && !item.index_range->empty()) {
        if (auto range = wire::parse_numeric_range(*item.index_range); !range) return range.error().status;
    } else if (!type_fits(*node, *item.value.value)) {
        return status::Bad_TypeMismatch;
    }
    return status::Good;
}

}  // namespace

wire::ReadResponse read(const ServiceScope& scope, const wire::ReadRequest& request) {
    wire::ReadResponse response;
    std::shared_lock lock(scope.space.mutex());
    response.results.reserve(request.nodes_to_read.size());
    for (const auto& item : request.nodes_to_read)
        response.results.push_back(read_one(scope, item, request.timestamps_to_return));
    return response;
}

wire::WriteResponse write(const ServiceScope& scope, const wire::WriteRequest& request) {
    wire::WriteResponse response;
    std::unique_lock lock(scope.space.mutex());
    const auto& items = request.nodes_to_write;
    response.results.resize(items.size());
    // Items that pass the checks go to their managers in one batch each, in request order.
    Batches batches;
    for (std::size_t i = 0; i < items.size(); ++i) {
        response.results[i] = check_write(scope.space, items[i]);
        if (response.results[i] != status::Good) continue;
        if (NodeManager* owner = owner_of(scope.managers, items[i].node_id)) {
            batches[owner].push_back(i);
            continue;
        }
        // A node no manager claims keeps what is written, whole.
        if (items[i].index_range && !items[i].index_range->empty()) {
            response.results[i] = status::Bad_WriteNotSupported;
            continue;
        }
        Node* node = scope.space.find(items[i].node_id);
        node->value = items[i].value;
        node->value.server_timestamp = scope.now_ticks;
        if (!node->value.source_timestamp) node->value.source_timestamp = scope.now_ticks;
    }
    run_batches(batches, items, response.results, status::Bad_InternalError,
                [&](NodeManager& manager, std::span<const wire::WriteValue> batch) {
                    return manager.write(scope.session.context, scope.space, batch);
                });
    return response;
}

}  // namespace ua::server

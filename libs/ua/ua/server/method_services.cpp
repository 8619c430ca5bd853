#include <ua/server/service_ops.hpp>

#include <mutex>

namespace ua::server {

std::vector<std::uint32_t> NodeManager::write(const RequestContext&, AddressSpace&,
                                              std::span<const wire::WriteValue> items) {
    return std::vector<std::uint32_t>(items.size(), status::Bad_NotWritable);
}

bool NodeManager::judges_call_object(const NodeId&) const { return false; }

std::vector<wire::CallMethodResult> NodeManager::call(const RequestContext&, AddressSpace&,
                                                      std::span<const wire::CallMethodRequest> items) {
    return std::vector<wire::CallMethodResult>(items.size(), wire::CallMethodResult{status::Bad_NotImplemented, {}, {}, {}});
}

wire::HistoryReadResult NodeManager::history_read(const RequestContext&, AddressSpace&,
                                                  const wire::ReadRawModifiedDetails&, const wire::HistoryReadValueId&,
                                                  wire::TimestampsToReturn) {
    return {status::Bad_HistoryOperationUnsupported, {}, {}};
}

namespace {

constexpr std::uint32_t condition_refresh = 3875;

// How many input arguments the method declares: the length of its InputArguments property.
std::size_t declared_inputs(const AddressSpace& space, const NodeId& method) {
    const Node* property = space.child(method, "InputArguments");
    if (!property || !property->value.value) return 0;
    const auto* array = property->value.value->array();
    return array && array->values ? array->values->size() : 0;
}

bool has_component(const AddressSpace& space, const Node& node, const NodeId& method) {
    for (const auto& ref : node.references)
        if (ref.forward && ref.target == method && space.is_subtype(ref.type, ns0(id::HasComponent))) return true;
    return false;
}

// The supertype of a type, none at the top.
const Node* supertype(const AddressSpace& space, const Node& type) {
    for (const auto& ref : type.references)
        if (!ref.forward && ref.type == ns0(id::HasSubtype)) return space.find(ref.target);
    return nullptr;
}

// Whether `method` belongs to `object`: a component of the object itself, or of its type (the
// object's type definition, or the object when it is a type) or one above it, as the condition
// methods of a condition type serve every instance of its subtypes. ConditionRefresh is also
// taken on the Server object, where clients that do not find it on ConditionType try it.
bool method_of(const AddressSpace& space, const Node& object, const NodeId& method) {
    if (method == ns0(condition_refresh) && object.id == ns0(id::Server)) return true;
    if (has_component(space, object, method)) return true;
    const Node* type = object.node_class == wire::NodeClass::ObjectType ? &object
                                                                         : space.find(space.type_definition(object));
    // Bounded by the address space, in case a faulty model's supertypes run in a circle.
    for (std::size_t depth = 0; type && depth < 64; ++depth, type = supertype(space, *type))
        if (has_component(space, *type, method)) return true;
    return false;
}

// The stack's checks of one call; Good when it may go to `owner`, the method's manager.
std::uint32_t check_call(const AddressSpace& space, const wire::CallMethodRequest& item, const NodeManager* owner) {
    const Node* method = space.find(item.method_id);
    const bool is_method = method && method->node_class == wire::NodeClass::Method;
    if (!is_method || !owner || !owner->judges_call_object(item.method_id)) {
        const Node* object = space.find(item.object_id);
        if (!object) return status::Bad_NodeIdUnknown;
        if (!is_method || !method_of(space, *object, item.method_id)) return status::Bad_MethodInvalid;
    }
    if (!method->executable) return status::Bad_NotExecutable;
    if (!method->user_executable) return status::Bad_UserAccessDenied;
    if (item.inputs().size() > declared_inputs(space, item.method_id)) return status::Bad_TooManyArguments;
    return status::Good;
}

}  // namespace

wire::CallResponse call(const ServiceScope& scope, const wire::CallRequest& request) {
    wire::CallResponse response;
    std::unique_lock lock(scope.space.mutex());
    const auto& items = request.methods_to_call;
    response.results.resize(items.size());
    // Calls go by method to the manager that claims it, one batch per manager in request order.
    Batches batches;
    for (std::size_t i = 0; i < items.size(); ++i) {
        NodeManager* owner = owner_of(scope.managers, items[i].method_id);
        response.results[i].status_code = check_call(scope.space, items[i], owner);
        if (response.results[i].status_code != status::Good) continue;
        if (owner)
            batches[owner].push_back(i);
        else
            response.results[i].status_code = status::Bad_NotImplemented;
    }
    run_batches(batches, items, response.results, wire::CallMethodResult{status::Bad_InternalError, {}, {}, {}},
                [&](NodeManager& manager, std::span<const wire::CallMethodRequest> batch) {
                    return manager.call(scope.session.context, scope.space, batch);
                });
    return response;
}

wire::HistoryReadResponse history_read(const ServiceScope& scope, const wire::HistoryReadRequest& request) {
    wire::HistoryReadResponse response;
    auto details = wire::from_extension_as<wire::ReadRawModifiedDetails>(request.history_read_details);
    std::unique_lock lock(scope.space.mutex());
    for (const auto& item : request.nodes_to_read) {
        wire::HistoryReadResult result;
        const Node* node = scope.space.find(item.node_id);
        NodeManager* owner = node ? owner_of(scope.managers, item.node_id) : nullptr;
        if (!node)
            result.status_code = status::Bad_NodeIdUnknown;
        else if (!details || details->is_read_modified)
            result.status_code = status::Bad_HistoryOperationUnsupported;
        else if (!(node->access_level & access::HistoryRead))
            result.status_code = status::Bad_NotReadable;  // the node keeps no history to read
        else if (!(node->user_access_level & access::HistoryRead))
            result.status_code = status::Bad_UserAccessDenied;
        else if (!owner)
            result.status_code = status::Bad_HistoryOperationUnsupported;
        else if (request.release_continuation_points)
            result.status_code = status::Good;  // a manager's point carries its own position: nothing is held
        else
            result = owner->history_read(scope.session.context, scope.space, *details, item,
                                         request.timestamps_to_return);
        response.results.push_back(std::move(result));
    }
    return response;
}

}  // namespace ua::server

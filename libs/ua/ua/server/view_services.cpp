#include <ua/server/service_ops.hpp>

#include <cstring>

namespace ua::server {

using wire::BrowseResult;
using wire::ReferenceDescription;

namespace {

// The result mask bits of BrowseDescription.
enum : std::uint32_t { ReferenceTypeBit = 1, IsForwardBit = 2, NodeClassBit = 4, BrowseNameBit = 8,
                       DisplayNameBit = 16, TypeDefinitionBit = 32 };

ReferenceDescription describe(const AddressSpace& space, const Reference& r, std::uint32_t mask) {
    ReferenceDescription d;
    d.node_id.node_id = r.target;
    if (mask & ReferenceTypeBit) d.reference_type_id = r.type;
    // Like every field the mask leaves out, the direction then has its default.
    d.is_forward = (mask & IsForwardBit) ? r.forward : false;
    if (const Node* target = space.find(r.target)) {
        if (mask & NodeClassBit) d.node_class = target->node_class;
        if (mask & BrowseNameBit) d.browse_name = target->browse_name;
        if (mask & DisplayNameBit) d.display_name = target->display_name;
        if ((mask & TypeDefinitionBit) && (target->node_class == wire::NodeClass::Object ||
                                           target->node_class == wire::NodeClass::Variable))
            d.type_definition.node_id = space.type_definition(*target);
    }
    return d;
}

opc_core::ByteString point_bytes(std::uint64_t id) {
    opc_core::ByteString out(8);
    for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(id >> (8 * i));
    return out;
}

std::optional<std::uint64_t> point_id(const opc_core::NullableByteString& bytes) {
    if (!bytes || bytes->size() != 8) return std::nullopt;
    std::uint64_t id = 0;
    for (int i = 0; i < 8; ++i) id |= std::uint64_t{(*bytes)[static_cast<std::size_t>(i)]} << (8 * i);
    return id;
}

std::uint32_t page_size(const ServiceScope& scope, std::uint32_t requested) {
    const std::uint32_t own = scope.config.max_references_per_node;
    if (requested == 0) return own;
    return own == 0 ? requested : std::min(requested, own);
}

// Hands out `all` from its start; what does not fit stays behind a continuation point.
void fill_page(const ServiceScope& scope, std::vector<ReferenceDescription> all, std::uint32_t max,
               BrowseResult& result) {
    if (max == 0 || all.size() <= max) {
        result.references = std::move(all);
        return;
    }
    auto& points = scope.session.browse_points;
    if (points.size() >= scope.config.max_browse_continuation_points) {
        result.status_code = status::Bad_NoContinuationPoints;
        return;
    }
    result.references.assign(std::make_move_iterator(all.begin()), std::make_move_iterator(all.begin() + max));
    all.erase(all.begin(), all.begin() + max);
    const std::uint64_t id = scope.session.next_point++;
    points.emplace(id, ServiceSet::Session::BrowsePoint{std::move(all), max});
    result.continuation_point = point_bytes(id);
}

BrowseResult browse_one(const ServiceScope& scope, const wire::BrowseDescription& item, std::uint32_t max) {
    BrowseResult result;
    const AddressSpace& space = scope.space;
    const Node* node = space.find(item.node_id);
    if (!node) return {status::Bad_NodeIdUnknown, {}, {}};
    if (item.browse_direction < wire::BrowseDirection::Forward || item.browse_direction > wire::BrowseDirection::Both)
        return {status::Bad_BrowseDirectionInvalid, {}, {}};
    const bool any_type = item.reference_type_id == NodeId{};
    if (!any_type) {
        const Node* type = space.find(item.reference_type_id);
        if (!type || type->node_class != wire::NodeClass::ReferenceType) return {status::Bad_ReferenceTypeIdInvalid, {}, {}};
    }
    std::vector<ReferenceDescription> all;
    for (const auto& r : node->references) {
        if (item.browse_direction == wire::BrowseDirection::Forward && !r.forward) continue;
        if (item.browse_direction == wire::BrowseDirection::Inverse && r.forward) continue;
        if (!any_type && !(item.include_subtypes ? space.is_subtype(r.type, item.reference_type_id)
                                                 : r.type == item.reference_type_id))
            continue;
        if (item.node_class_mask != 0) {
            const Node* target = space.find(r.target);
            if (!target || !(item.node_class_mask & static_cast<std::uint32_t>(target->node_class))) continue;
        }
        all.push_back(describe(space, r, item.result_mask));
    }
    fill_page(scope, std::move(all), max, result);
    return result;
}

}  // namespace

wire::BrowseResponse browse(const ServiceScope& scope, const wire::BrowseRequest& request) {
    wire::BrowseResponse response;
    std::shared_lock lock(scope.space.mutex());
    const bool default_view = request.view.view_id == NodeId{};
    const std::uint32_t max = page_size(scope, request.requested_max_references_per_node);
    for (const auto& item : request.nodes_to_browse)
        response.results.push_back(default_view ? browse_one(scope, item, max)
                                                : BrowseResult{status::Bad_ViewIdUnknown, {}, {}});
    return response;
}

wire::BrowseNextResponse browse_next(const ServiceScope& scope, const wire::BrowseNextRequest& request) {
    wire::BrowseNextResponse response;
    auto& points = scope.session.browse_points;
    for (const auto& bytes : request.continuation_points) {
        BrowseResult result;
        const auto id = point_id(bytes);
        const auto it = id ? points.find(*id) : points.end();
        if (it == points.end()) {
            result.status_code = status::Bad_ContinuationPointInvalid;
        } else if (!request.release_continuation_points) {
            auto point = std::move(it->second);
            points.erase(it);
            fill_page(scope, std::move(point.rest), point.page, result);
        } else {
            points.erase(it);
        }
        response.results.push_back(std::move(result));
    }
    return response;
}

namespace {

wire::BrowsePathResult translate_one(const AddressSpace& space, const wire::BrowsePath& path) {
    if (!space.find(path.starting_node)) return {status::Bad_NodeIdUnknown, {}};
    if (path.relative_path.elements.empty()) return {status::Bad_NothingToDo, {}};
    std::vector<NodeId> current{path.starting_node};
    for (const auto& element : path.relative_path.elements) {
        if (!element.target_name.name || element.target_name.name->empty()) return {status::Bad_BrowseNameInvalid, {}};
        const NodeId type = element.reference_type_id == NodeId{} ? ns0(id::HierarchicalReferences)
                                                                  : element.reference_type_id;
        std::vector<NodeId> next;
        for (const auto& at : current) {
            for (const auto& r : space.find(at)->references) {
                if (r.forward == element.is_inverse) continue;
                if (!(element.include_subtypes ? space.is_subtype(r.type, type) : r.type == type)) continue;
                const Node* target = space.find(r.target);
                if (target && target->browse_name == element.target_name) next.push_back(r.target);
            }
        }
        if (next.empty()) return {status::Bad_NoMatch, {}};
        current = std::move(next);
    }
    wire::BrowsePathResult result;
    for (auto& target : current) result.targets.push_back({{std::move(target), std::nullopt, 0}, 0xFFFFFFFF});
    return result;
}

}  // namespace

wire::TranslateBrowsePathsToNodeIdsResponse translate(const ServiceScope& scope,
                                                      const wire::TranslateBrowsePathsToNodeIdsRequest& request) {
    wire::TranslateBrowsePathsToNodeIdsResponse response;
    std::shared_lock lock(scope.space.mutex());
    for (const auto& path : request.browse_paths) response.results.push_back(translate_one(scope.space, path));
    return response;
}

}  // namespace ua::server

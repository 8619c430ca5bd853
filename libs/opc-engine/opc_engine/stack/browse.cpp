/*
 * Reads the references of one node by paging through a session, and turns them into the node
 * records the engine shares. browse_all sends one Browse, then a BrowseNext for as long as a
 * continuation point is open, and gathers the pages in order; browse_children runs it forward over
 * the hierarchical references and passes each result through node_info_of. The pages depend on
 * each other through the continuation point, so the requests go out strictly one after another. An
 * error on a later page discards what was gathered.
 */
#include <opc_engine/stack/browse.hpp>

#include <opc_engine/stack/services.hpp>
#include <opc_core/value.hpp>


namespace opc_engine::stack {
namespace {

// Servers report a missing type definition as the null NodeId, which becomes an empty optional
// here. Only the inner NodeId is kept; the expanded id's other parts are dropped.
std::optional<opc_core::NodeId> type_definition_of(const opc_core::ExpandedNodeId& id) {
    if (id.node_id == opc_core::NodeId{}) return std::nullopt;
    return id.node_id;
}

// The point to go on from: some servers end a finished result with a 0-length point instead of a
// null one, and a BrowseNext with it is refused, so an empty point means no more references too.
opc_core::NullableByteString next_point(opc_core::NullableByteString point) {
    if (point && point->empty()) return std::nullopt;
    return point;
}

}  // namespace

asio::awaitable<Adapted<std::vector<ua::wire::ReferenceDescription>>> browse_all(
    ua::client::Session& session, opc_core::NodeId node, ua::wire::BrowseDirection direction,
    opc_core::NodeId reference_type, BrowseLimits limits) {
    ua::wire::BrowseRequest request;
    request.requested_max_references_per_node = references_per_page;
    ua::wire::BrowseDescription description;
    description.node_id = std::move(node);
    description.browse_direction = direction;
    description.reference_type_id = std::move(reference_type);
    description.include_subtypes = true;
    description.node_class_mask = 0;
    // 63 is 1+2+4+8+16+32, the six result fields of the standard. node_info_of needs the node
    // class, names and type definition among them, so a smaller mask would leave its records
    // incomplete.
    description.result_mask = 63;
    request.nodes_to_browse.push_back(std::move(description));
    auto first = co_await session.request(std::move(request));
    if (!first) co_return std::unexpected(stack_failure(first.error()));
    // The pointer leads into first, which therefore has to stay alive while the result is being
    // read.
    auto* response = std::get_if<ua::wire::BrowseResponse>(&*first);
    if (!response || response->results.empty())
        co_return std::unexpected(EngineError{"Browse returned no result", ua::status::Bad_UnknownResponse});
    auto& result = response->results.front();
    if (opc_core::is_bad(result.status_code))
        co_return std::unexpected(EngineError{"Browse failed for the node", result.status_code});
    std::vector<ua::wire::ReferenceDescription> gathered = std::move(result.references);
    opc_core::NullableByteString point = next_point(std::move(result.continuation_point));
    std::uint32_t pages = 0;
    while (point) {
        ++pages;
        // With limits.pages at 2, two BrowseNext requests go out and a point still open after them
        // fails the browse. The reference limit is tested only while a point is open, so a last
        // page may carry the total past it and still be returned.
        const char* limit = pages > limits.pages                 ? "too many BrowseNext pages"
                            : gathered.size() > limits.references ? "too many references"
                                                                  : nullptr;
        if (limit) {
            // The server keeps state for an open point, so it is released first. The answer is
            // ignored because the browse fails either way.
            ua::wire::BrowseNextRequest release;
            release.release_continuation_points = true;
            release.continuation_points.push_back(std::move(point));
            (void)co_await session.request(std::move(release));
            co_return std::unexpected(EngineError{limit, ua::status::Bad_TooManyOperations});
        }
        ua::wire::BrowseNextRequest next;
        next.continuation_points.push_back(std::move(point));
        // A moved-from optional still counts as engaged; the reset empties it until the answer
        // brings the next point.
        point.reset();
        auto answer = co_await session.request(std::move(next));
        if (!answer) co_return std::unexpected(stack_failure(answer.error()));
        auto* page = std::get_if<ua::wire::BrowseNextResponse>(&*answer);
        if (!page || page->results.empty())
            co_return std::unexpected(EngineError{"BrowseNext returned no result", ua::status::Bad_UnknownResponse});
        auto& more = page->results.front();
        if (opc_core::is_bad(more.status_code))
            co_return std::unexpected(EngineError{"BrowseNext failed", more.status_code});
        std::move(more.references.begin(), more.references.end(), std::back_inserter(gathered));
        point = next_point(std::move(more.continuation_point));
    }
    co_return gathered;
}

engine::shared::NodeInfo node_info_of(const ua::wire::ReferenceDescription& reference) {
    engine::shared::NodeInfo info;
    info.node = reference.node_id.node_id;
    info.browse_name = reference.browse_name;
    info.display_name = reference.display_name;
    // A class value that the engine does not know becomes Unspecified, so the node stays in the
    // list.
    info.node_class = engine::shared::node_class_of_mask(static_cast<std::int64_t>(reference.node_class))
                          .value_or(engine::shared::NodeClass::Unspecified);
    info.type_definition = type_definition_of(reference.type_definition);
    return info;
}

asio::awaitable<Adapted<std::vector<engine::shared::NodeInfo>>> browse_children(ua::client::Session& session,
                                                                                 opc_core::NodeId node) {
    auto references =
        co_await browse_all(session, std::move(node), ua::wire::BrowseDirection::Forward, hierarchical_references);
    if (!references) co_return std::unexpected(std::move(references.error()));
    std::vector<engine::shared::NodeInfo> children;
    children.reserve(references->size());
    // One entry per reference: a node reached through two references appears twice.
    for (const auto& reference : *references) children.push_back(node_info_of(reference));
    co_return children;
}

}  // namespace opc_engine::stack

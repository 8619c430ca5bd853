/*
 * Creates monitored items on the server in batches and writes the answers, and the attributes of
 * their nodes, into the item records. The batch size follows the server's limit, which the task
 * keeps after the first read. Answers are matched to requests by position and to records by item
 * handle. Server calls are awaited outside the write sections, and each section looks the
 * subscription up again because it may have gone during the wait.
 */
#include <opc_engine/engine/sub/items.hpp>

#include <opc_engine/engine/sub/log_target.hpp>
#include <opc_engine/stack/services.hpp>

#include <hvx_core/log.hpp>

#include <set>

namespace opc_engine::engine::sub {
namespace {

constexpr std::uint32_t max_monitored_items_per_call_node = 11714;
constexpr std::uint8_t attribute_display_name = 4;
constexpr std::uint8_t attribute_data_type = 14;

// Changes the items named by `handles` of one subscription under one write-lock section.
template <class Change>
void change_items(shared::Shared& shared, ConnId conn, SubId sub, Change&& change) {
    // The change is not called at all when the connection or subscription is missing. The caller
    // stamps the items it touches; the subscription and connection are stamped here.
    shared.write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn);
        auto* subscription = record ? record->subs.subscription(sub) : nullptr;
        if (!subscription) return;
        change(*subscription, version);
        subscription->stamp = version;
        record->stamp = version;
    });
}

// Gives the batch size, asking the server only while the task holds none. A reported limit of 100
// splits 250 items into calls of 100, 100 and 50.
asio::awaitable<std::size_t> items_per_call(SubTask& task, ua::client::Session& session) {
    if (task.items_per_call) co_return *task.items_per_call;
    std::vector<stack::ReadItem> limit_node;
    limit_node.push_back({opc_core::NodeId{0, max_monitored_items_per_call_node}, 13});
    auto values = co_await stack::read_values(session, std::move(limit_node));
    // Stored before the answer is examined, so a failed or empty read also settles on the default
    // and is not repeated for the next batch of items.
    task.items_per_call = default_items_per_call;
    if (!values || values->empty()) co_return *task.items_per_call;
    const auto& value = values->front();
    const auto* scalar = value.value ? value.value->scalar() : nullptr;
    const auto* limit = scalar ? std::get_if<std::uint32_t>(scalar) : nullptr;
    // A missing value or one of another type counts as 0, the same as a server that states no
    // limit. The record shows that 0, while the task keeps the default.
    const std::uint32_t reported = limit ? *limit : 0;
    task.start.shared->write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(task.start.conn);
        if (!record) return;
        record->subs.max_monitored_items_per_call = reported;
        record->stamp = version;
    });
    // Zero must not become the batch size, because the loop that creates the items advances by it
    // and would never end.
    if (reported > 0) task.items_per_call = reported;
    co_return *task.items_per_call;
}

ua::wire::MonitoredItemCreateRequest create_request(const ItemRequest& item) {
    ua::wire::MonitoredItemCreateRequest request;
    request.item_to_monitor.node_id = item.node;
    // Attribute 13 is the node's Value in OPC UA.
    request.item_to_monitor.attribute_id = 13;
    request.monitoring_mode = ua::wire::MonitoringMode::Reporting;
    // The server sends this handle back with each data change, and delivery finds the item by it.
    request.requested_parameters.client_handle = item.handle.value;
    request.requested_parameters.sampling_interval = item.sampling_ms;
    request.requested_parameters.queue_size = item.queue_size;
    // When the server's queue for the item is full, the oldest sample gives way, so the newest one
    // survives.
    request.requested_parameters.discard_oldest = true;
    return request;
}

}  // namespace

void fail_items(shared::Shared& shared, ConnId conn, SubId sub, const std::vector<ItemRequest>& items,
                const shared::EngineError& error) {
    const auto status = error.status.value_or(ua::status::Bad_UnexpectedError);
    // Handles the subscription no longer holds are skipped, and the error is reported afterwards
    // in either case.
    change_items(shared, conn, sub, [&](shared::SubState& subscription, std::uint64_t version) {
        for (const auto& request : items) {
            auto* item = subscription.item(request.handle);
            if (!item) continue;
            item->state = shared::RecordState::Failed;
            item->status = status;
            item->stamp = version;
        }
    });
    shared.put_error(conn, error.text, error.status);
}

asio::awaitable<void> create_items(SubTask& task, ua::client::Session& session, ua::client::Subscription& subscription,
                                   SubId sub, const std::vector<ItemRequest>& items) {
    const std::size_t batch = co_await items_per_call(task, session);
    for (std::size_t first = 0; first < items.size(); first += batch) {
        const std::size_t end = std::min(items.size(), first + batch);
        std::vector<ua::wire::MonitoredItemCreateRequest> requests;
        requests.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) requests.push_back(create_request(items[i]));
        // Both timestamps are requested because delivery prefers the server's, falls back on the
        // source's, and uses them to recognise copies and outdated republished values.
        auto results = co_await subscription.create_items(std::move(requests), ua::wire::TimestampsToReturn::Both);
        if (!results) {
            const auto error = stack::stack_failure(results.error());
            // A failed call marks only its own slice of the items, and the loop goes on with the
            // next batch.
            std::vector<ItemRequest> failed(items.begin() + static_cast<std::ptrdiff_t>(first),
                                            items.begin() + static_cast<std::ptrdiff_t>(end));
            fail_items(*task.start.shared, task.start.conn, sub, failed, error);
            continue;
        }
        change_items(*task.start.shared, task.start.conn, sub, [&](shared::SubState& record, std::uint64_t version) {
            // Answers come in request order: with batches of 100, answer 3 of the third batch
            // belongs to items[203]. Taking the smaller count keeps both indexes in range when the
            // answer has a different length; items without an answer keep their state.
            const std::size_t pairs = std::min(results->size(), end - first);
            for (std::size_t k = 0; k < pairs; ++k) {
                auto* item = record.item(items[first + k].handle);
                if (!item) continue;
                const auto& result = (*results)[k];
                // The server judges each item separately, so one rejected item does not affect the
                // others in its batch.
                if (opc_core::is_bad(result.status_code)) {
                    item->state = shared::RecordState::Failed;
                    item->status = result.status_code;
                } else {
                    item->server_item_id = result.monitored_item_id;
                    item->revised_sampling_ms = result.revised_sampling_interval;
                    item->revised_queue_size = result.revised_queue_size;
                    item->state = shared::RecordState::Active;
                }
                item->stamp = version;
            }
        });
    }
}

asio::awaitable<void> read_item_attributes(SubTask& task, ua::client::Session& session, SubId sub,
                                           const std::vector<ItemRequest>& items) {
    // Several items may watch the same node; the set makes each node read once, and the map built
    // below hands the result to all of them.
    std::set<opc_core::NodeId> distinct;
    for (const auto& item : items) distinct.insert(item.node);
    if (distinct.empty()) co_return;
    const std::vector<opc_core::NodeId> nodes(distinct.begin(), distinct.end());
    std::vector<stack::ReadItem> pairs;
    pairs.reserve(nodes.size() * 2);
    for (const auto& node : nodes) {
        pairs.push_back({node, attribute_display_name});
        pairs.push_back({node, attribute_data_type});
    }
    auto values = co_await stack::read_values(session, std::move(pairs));
    if (!values) {
        // Names and types are only descriptive, so a failed read is logged and the items keep
        // their state and what they had.
        HVX_DEBUG(log_target, "reading item attributes failed", {"error", values.error().text});
        co_return;
    }
    struct Attributes {
        std::optional<std::string> name;
        std::optional<opc_core::NodeId> data_type;
    };
    std::map<opc_core::NodeId, Attributes> found;
    // Each node owns two neighbouring values, the name at 2k and the data type at 2k+1, so node 3
    // uses values 6 and 7. The condition stops at the first node whose pair is incomplete.
    for (std::size_t k = 0; k < nodes.size() && 2 * k + 1 < values->size(); ++k) {
        Attributes attributes;
        const auto* name = (*values)[2 * k].value ? (*values)[2 * k].value->scalar() : nullptr;
        if (const auto* text = name ? std::get_if<opc_core::LocalizedText>(name) : nullptr) attributes.name = text->text;
        const auto* type = (*values)[2 * k + 1].value ? (*values)[2 * k + 1].value->scalar() : nullptr;
        if (const auto* id = type ? std::get_if<opc_core::NodeId>(type) : nullptr) attributes.data_type = *id;
        found[nodes[k]] = std::move(attributes);
    }
    change_items(*task.start.shared, task.start.conn, sub, [&](shared::SubState& record, std::uint64_t version) {
        for (const auto& request : items) {
            auto* item = record.item(request.handle);
            const auto at = found.find(request.node);
            if (!item || at == found.end()) continue;
            // A display name given in the request takes precedence: the server's name is then kept
            // beside it in own_name, and otherwise it becomes the label. An attribute that could
            // not be read overwrites nothing.
            if (at->second.name && request.display_name) item->own_name = *at->second.name;
            else if (at->second.name) item->label = *at->second.name;
            if (at->second.data_type) item->data_type = at->second.data_type;
            item->stamp = version;
        }
    });
}

}  // namespace opc_engine::engine::sub

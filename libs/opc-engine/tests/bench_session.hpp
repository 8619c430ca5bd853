// Subscriptions and Publish on a session of our client by plain requests, for tests that look at
// the bench server's own answers (and bytes) rather than through the client's subscription layer.
#pragma once

#include <ua/client/session.hpp>
#include <ua/wire/filter_services.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>

namespace sim_test {

// A subscription publishing as fast as the bench allows; 0 when refused.
inline asio::awaitable<std::uint32_t> create_subscription(ua::client::Session& session, std::uint32_t keep_alive = 1) {
    ua::wire::CreateSubscriptionRequest request;
    request.requested_publishing_interval = 0;
    request.requested_lifetime_count = 300;
    request.requested_max_keep_alive_count = keep_alive;
    auto answer = co_await session.request(request);
    if (!answer) co_return 0;
    const auto* created = std::get_if<ua::wire::CreateSubscriptionResponse>(&*answer);
    co_return created ? created->subscription_id : 0;
}

// One monitored item: the Value of a variable, or the events of an object (attribute EventNotifier,
// with a filter selecting EventId, Message and Severity), under the client handle `handle`. Its
// status, 0 when the request itself failed.
inline asio::awaitable<std::uint32_t> monitor(ua::client::Session& session, std::uint32_t subscription,
                                              opc_core::NodeId node, bool events = false, std::uint32_t handle = 7) {
    ua::wire::MonitoredItemCreateRequest item;
    item.item_to_monitor.node_id = std::move(node);
    item.item_to_monitor.attribute_id = events ? 12 : 13;
    item.requested_parameters.client_handle = handle;
    item.requested_parameters.queue_size = events ? 100 : 1;
    if (events) {
        ua::wire::EventFilter filter;
        for (const char* field : {"EventId", "Message", "Severity"})
            filter.select_clauses.push_back({opc_core::NodeId{0, std::uint32_t{2041}}, {{0, field}}, 13, {}});  // BaseEventType
        item.requested_parameters.filter = ua::wire::to_extension(filter);
    }
    ua::wire::CreateMonitoredItemsRequest request;
    request.subscription_id = subscription;
    request.items_to_create.push_back(std::move(item));
    auto answer = co_await session.request(request);
    if (!answer) co_return 0;
    const auto* created = std::get_if<ua::wire::CreateMonitoredItemsResponse>(&*answer);
    co_return created && created->results.size() == 1 ? created->results[0].status_code : 0;
}

inline asio::awaitable<std::optional<ua::wire::PublishResponse>> publish(ua::client::Session& session) {
    auto answer = co_await session.request(ua::wire::PublishRequest{}, 10'000);
    if (!answer) co_return std::nullopt;
    const auto* published = std::get_if<ua::wire::PublishResponse>(&*answer);
    if (!published) co_return std::nullopt;
    co_return *published;
}

// The events of a Publish response, each as its selected fields.
inline std::vector<std::vector<opc_core::Value>> events_of(const ua::wire::PublishResponse& response) {
    std::vector<std::vector<opc_core::Value>> out;
    for (const auto& data : response.notification_message.notification_data)
        if (auto list = ua::wire::from_extension_as<ua::wire::EventNotificationList>(data))
            for (auto& e : list->events) out.push_back(std::move(e.event_fields));
    return out;
}

}  // namespace sim_test

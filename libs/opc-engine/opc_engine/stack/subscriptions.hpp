// The engine's calls of the subscription services on a live session, through the stack's
// subscription layer: its publish engine, acknowledgements, Republish of lost messages and the
// transfer or re-creation after a reconnect all stay in the layer; these adapters only turn the
// engine's numbers into its settings and its answers or failures into the engine's forms.
#pragma once

#include <opc_engine/stack/open_session.hpp>
#include <opc_engine/stack/values.hpp>

#include <ua/client/subscription.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace opc_engine::stack {

// The publishing interval as a duration: NaN or infinite is zero, a negative value zero, at most
// one day. The stack sends it in whole milliseconds.
std::chrono::nanoseconds publishing_duration(double publishing_ms);
// The duration in whole milliseconds, as a double.
double whole_ms(std::chrono::nanoseconds duration);

// The session's subscription set, made on first use on the caller's executor.
ua::client::Subscriptions& subscriptions_of(ClientSession& session, asio::any_io_executor executor);

struct Created {
    std::shared_ptr<ua::client::Subscription> subscription;
    std::uint32_t server_id = 0;
    double revised_publishing_ms = 0;
    std::uint32_t revised_keep_alive_count = 0;
    std::uint32_t revised_lifetime_count = 0;
};

// CreateSubscription with publishing enabled and priority 0; `handler` gets its messages. With
// `republish_lost` the layer fetches lost messages again with Republish.
asio::awaitable<Adapted<Created>> create_subscription(std::shared_ptr<ClientSession> session,
                                                      std::shared_ptr<ua::client::SubscriptionHandler> handler,
                                                      double publishing_ms, std::uint32_t keep_alive_count,
                                                      std::uint32_t lifetime_count,
                                                      std::uint32_t max_notifications_per_publish,
                                                      bool republish_lost);

struct Granted {
    double publishing_ms = 0;
    std::uint32_t keep_alive_count = 0;
    std::uint32_t lifetime_count = 0;
};
asio::awaitable<Adapted<Granted>> modify_subscription(ua::client::Subscription& subscription, double publishing_ms,
                                                      std::uint32_t keep_alive_count, std::uint32_t lifetime_count,
                                                      std::uint32_t max_notifications_per_publish,
                                                      std::uint8_t priority);
// The subscription's result status; Good when the server sent no result.
asio::awaitable<Adapted<std::uint32_t>> set_publishing_mode(ua::client::Subscription& subscription, bool enabled);
// The subscription's result status, bad or not; the layer ends its record (and its republish
// worker) only when the server deleted it or no longer knows it.
asio::awaitable<Adapted<std::uint32_t>> delete_subscription(ua::client::Subscription& subscription);

}  // namespace opc_engine::stack

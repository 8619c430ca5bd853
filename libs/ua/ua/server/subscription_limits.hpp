// How the server revises what clients ask of subscriptions and monitored items.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ua::server {

struct SubscriptionLimits {
    // Subscriptions are examined every `tick_ms`; intervals are revised to multiples of it.
    std::int64_t tick_ms = 10;
    double min_publishing_ms = 250;
    double max_publishing_ms = 3'600'000;
    // The fastest sampling; a node's MinimumSamplingInterval may ask for slower.
    double min_sampling_ms = 10;
    double max_sampling_ms = 3'600'000;
    std::uint32_t max_keep_alive_count = 10'000;
    std::uint32_t max_lifetime_count = 100'000;
    std::uint32_t max_notifications_per_publish = 0;  // 0: no limit
    std::uint32_t max_subscriptions_per_session = 100;
    // Publish requests one session may have waiting; one more answers the oldest
    // Bad_TooManyPublishRequests.
    std::uint32_t max_publish_requests = 32;
    std::uint32_t max_queue_size = 10'000;
    // Items one triggering item may link to; one more link is refused Bad_TooManyMonitoredItems.
    std::uint32_t max_triggering_links = 1'000;
    std::uint32_t default_event_queue_size = 1'000;
    // Unacknowledged messages kept for Republish, per subscription.
    std::size_t max_retransmission = 100;
};

}  // namespace ua::server

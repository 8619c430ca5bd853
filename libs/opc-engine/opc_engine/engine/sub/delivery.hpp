// A data subscription's notification messages into its records: each value into its item (with
// the chart history, the overflow and rate counters), the message into the subscription's log.
// One message is one write-lock section and one version step.
#pragma once

#include <opc_engine/engine/shared.hpp>

#include <ua/client/subscription.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace opc_engine::engine::publish {

struct ItemValue {
    ItemHandle handle;
    opc_core::DataValue value;
};

struct PublishedMessage {
    std::optional<std::int64_t> publish_time;  // 100-ns ticks since 1601
    std::vector<ItemValue> values;
    std::optional<std::uint32_t> status_change;
    std::uint32_t sequence_number = 0;
    bool republished = false;
};

// The layer's message in the engine's value model.
PublishedMessage to_published_message(const ua::client::Notification& notification);

// The instants a delivery works with, read once per message.
struct DeliveryClock {
    std::chrono::steady_clock::time_point mono;
    std::int64_t now_ms = 0;  // since 1970
    static DeliveryClock now();
};

void deliver(shared::Shared& shared, ConnId conn, SubId sub, const PublishedMessage& message,
             std::chrono::seconds stats_window, DeliveryClock clock = DeliveryClock::now());

}  // namespace opc_engine::engine::publish

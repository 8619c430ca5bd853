// The callback an event subscription hands to the stack's subscription layer. Events that come
// before the subscription's item is known wait in the sink and are applied in their order once
// the field lists are set; data changes are discarded. What the layer reports after a reconnect
// (the subscription transferred, made again, or lost) is mirrored into the record; one made
// again has lost the events of the meantime with the old one, so its conditions are asked for
// again.
#pragma once

#include <opc_engine/engine/alarms/apply_events.hpp>

#include <ua/client/session.hpp>
#include <ua/client/subscription.hpp>

#include <asio/any_io_executor.hpp>

#include <memory>
#include <mutex>
#include <optional>

namespace opc_engine::engine::alarms {

struct FieldInfo {
    std::vector<EventField> requested;
    std::vector<EventField> accepted;
};

class EventSink : public ua::client::SubscriptionHandler {
public:
    EventSink(std::shared_ptr<shared::Shared> shared, ConnId conn, SubId sub)
        : shared_(std::move(shared)), conn_(conn), sub_(sub) {}

    void on_notification(const ua::client::Notification& notification) override;
    void on_change(const ua::client::SubscriptionChange& change) override;

    // The event entry point: a batch is applied, or kept while the field lists are unknown.
    void on_events(EventBatch batch);
    // Sets the field lists once and applies the batches that waited, in arrival order.
    void set_fields(FieldInfo fields);
    // The session the subscription lives on, and where the refresh after a re-creation runs.
    void set_session(std::weak_ptr<ua::client::Session> session, asio::any_io_executor executor);

private:
    void refresh_conditions_again();

    std::shared_ptr<shared::Shared> shared_;
    ConnId conn_;
    SubId sub_;
    std::weak_ptr<ua::client::Session> session_;
    std::optional<asio::any_io_executor> executor_;
    std::mutex mutex_;
    std::optional<FieldInfo> fields_;
    std::vector<EventBatch> pending_;
};

// Marks the event subscription failed with the error's status (Bad_UnexpectedError without
// one), then reports the error.
void fail_event_subscription(shared::Shared& shared, ConnId conn, SubId sub, const shared::EngineError& error);
// ... and clears its server ids: a subscription that can deliver no event names none.
void end_event_subscription(shared::Shared& shared, ConnId conn, SubId sub, const shared::EngineError& error);

}  // namespace opc_engine::engine::alarms

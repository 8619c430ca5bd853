#include <opc_engine/engine/alarms/event_sink.hpp>

#include <opc_engine/engine/alarms/alarms.hpp>
#include <opc_engine/engine/log_target.hpp>
#include <opc_engine/stack/services.hpp>
#include <opc_engine/stack/values.hpp>

#include <hvx_core/spawn.hpp>

#include <asio/co_spawn.hpp>

#include <fmt/format.h>

namespace opc_engine::engine::alarms {

void fail_event_subscription(shared::Shared& shared, ConnId conn, SubId sub, const shared::EngineError& error) {
    shared.write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn);
        if (!record) return;
        if (auto* event_sub = record->subs.event_sub(sub)) {
            event_sub->state = shared::RecordState::Failed;
            event_sub->status = error.status.value_or(ua::status::Bad_UnexpectedError);
        }
        record->subs.alarms.alarm_stamp = version;
        record->stamp = version;
    });
    shared.put_error(conn, error.text, error.status);
}

void end_event_subscription(shared::Shared& shared, ConnId conn, SubId sub, const shared::EngineError& error) {
    fail_event_subscription(shared, conn, sub, error);
    shared.write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn);
        auto* event_sub = record ? record->subs.event_sub(sub) : nullptr;
        if (!event_sub) return;
        event_sub->server_id.reset();  // never a dead server id on a failed record
        event_sub->server_item_id.reset();
        record->stamp = version;
    });
}

void EventSink::on_notification(const ua::client::Notification& notification) {
    if (notification.events.empty()) return;
    EventBatch batch;
    batch.reserve(notification.events.size());
    for (const auto& event : notification.events) {
        std::vector<opc_core::Value> values;
        values.reserve(event.event_fields.size());
        for (const auto& field : event.event_fields) values.push_back(stack::from_stack_value(field));
        batch.push_back(std::move(values));
    }
    on_events(std::move(batch));
}

void EventSink::on_events(EventBatch batch) {
    FieldInfo fields;
    {
        std::lock_guard lock(mutex_);
        if (!fields_) {
            pending_.push_back(std::move(batch));
            return;
        }
        fields = *fields_;
    }
    apply_events(*shared_, conn_, sub_, fields.requested, fields.accepted, batch);
}

void EventSink::set_fields(FieldInfo fields) {
    std::vector<EventBatch> waiting;
    {
        std::lock_guard lock(mutex_);
        fields_ = fields;
        waiting = std::move(pending_);
        pending_.clear();
    }
    for (const auto& batch : waiting) apply_events(*shared_, conn_, sub_, fields.requested, fields.accepted, batch);
}

void EventSink::set_session(std::weak_ptr<ua::client::Session> session, asio::any_io_executor executor) {
    session_ = std::move(session);
    executor_ = std::move(executor);
}

void EventSink::refresh_conditions_again() {
    auto session = session_.lock();
    if (!session || !executor_) return;
    // The refresh records its own outcome in the record.
    asio::co_spawn(
        *executor_,
        [](std::shared_ptr<shared::Shared> shared, ConnId conn, SubId sub,
           std::shared_ptr<ua::client::Session> session) -> asio::awaitable<void> {
            (void)co_await refresh_conditions(*shared, conn, sub, *session);
        }(shared_, conn_, sub_, std::move(session)),
        hvx_core::logged(log_target, "condition refresh"));
}

void EventSink::on_change(const ua::client::SubscriptionChange& change) {
    using Kind = ua::client::SubscriptionChange::Kind;
    if (change.kind == Kind::RepublishFailed) return;
    if (change.kind == Kind::Failed || change.kind == Kind::Closed) {
        end_event_subscription(*shared_, conn_, sub_,
                               {fmt::format("the event subscription {} ended: {}", opc_engine::text(sub_),
                                            change.text.empty() ? "the server ended it" : change.text),
                                change.status ? std::optional(change.status) : std::nullopt});
        return;
    }
    // Made again without its event item (the server refused it): no event can come any more.
    if (change.kind == Kind::Recreated && !change.items.empty() && change.items.front().monitored_item_id == 0) {
        end_event_subscription(
            *shared_, conn_, sub_,
            {fmt::format("the event subscription {} ended: the server refused its event item when it was made again",
                         opc_engine::text(sub_)),
             ua::status::Bad_UnexpectedError});
        return;
    }
    shared_->write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn_);
        auto* event_sub = record ? record->subs.event_sub(sub_) : nullptr;
        if (!event_sub) return;
        event_sub->server_id = change.subscription_id;
        if (change.kind == Kind::Recreated && !change.items.empty())
            event_sub->server_item_id = change.items.front().monitored_item_id;
        record->subs.alarms.alarm_stamp = version;
        record->stamp = version;
    });
    // The events of the meantime went with the old subscription: the table is resynchronised.
    if (change.kind == Kind::Recreated && !change.items.empty()) refresh_conditions_again();
}

}  // namespace opc_engine::engine::alarms

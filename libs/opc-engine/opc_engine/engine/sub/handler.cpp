/*
 * Carries what the subscription layer reports into the shared connection records. Notifications
 * other than keep-alives go through the delivery code, and each notification is followed by a
 * check of the layer's loss counter. Changes to the subscription itself update its ids, state or
 * counters, or end in the common failure path. Records are looked up by id inside each write
 * section, so a report for a subscription that is no longer there changes no subscription record.
 */
#include <opc_engine/engine/sub/handler.hpp>

#include <opc_engine/engine/sub/delivery.hpp>
#include <opc_engine/engine/sub/log_target.hpp>
#include <opc_engine/stack/services.hpp>

#include <hvx_core/log.hpp>

#include <fmt/format.h>

namespace opc_engine::engine::sub {
// The early returns leave only the lambda, so the error at the end is reported even when the
// connection or the subscription is already gone.
void fail_subscription(shared::Shared& shared, ConnId conn, SubId sub, const shared::EngineError& error) {
    const auto status = error.status.value_or(ua::status::Bad_UnexpectedError);
    shared.write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn);
        if (!record) return;
        record->stamp = version;
        auto* subscription = record->subs.subscription(sub);
        if (!subscription) return;
        subscription->state = shared::RecordState::Failed;
        subscription->status = status;
        subscription->server_id.reset();  // a failed subscription names no server id
        for (auto& item : subscription->items) {
            item.state = shared::RecordState::Failed;
            item.status = status;
            item.stamp = version;
        }
        subscription->stamp = version;
    });
    shared.put_error(conn, error.text, error.status);
}

void NotificationHandler::on_notification(const ua::client::Notification& notification) {
    // A keep-alive carries no values, so it adds nothing to the items or the message log, yet it
    // still gives the loss counter below a chance to be mirrored.
    if (!notification.keep_alive)
        publish::deliver(*shared_, conn_, sub_, publish::to_published_message(notification), stats_window_);
    mirror_lost();
}

// The layer's counter is a running total, so only its growth since the last look is added: totals
// of 3 and then 5 add 3 and then 2. Before attach, or once the layer's object is gone, the weak
// pointer yields nothing and the count stays as it is.
void NotificationHandler::mirror_lost() {
    const auto subscription = subscription_.lock();
    if (!subscription) return;
    const auto lost = subscription->stats().lost;
    if (lost == lost_seen_) return;
    const auto grown = lost - lost_seen_;
    // Remembered before the record is looked up, so growth that finds no record is not counted
    // again later.
    lost_seen_ = lost;
    HVX_WARN(log_target, "the Republish queue is full; missing messages are not fetched",
             {"sub", opc_engine::text(sub_)}, {"dropped", std::to_string(grown)});
    shared_->write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn_);
        if (!record) return;
        record->stamp = version;
        if (auto* subscription_record = record->subs.subscription(sub_)) {
            subscription_record->lost_count += grown;
            subscription_record->stamp = version;
        }
    });
}

void NotificationHandler::on_change(const ua::client::SubscriptionChange& change) {
    using Kind = ua::client::SubscriptionChange::Kind;
    switch (change.kind) {
    case Kind::Transferred:
    case Kind::Recreated:
        shared_->write([&](shared::State& s, std::uint64_t version) {
            auto* record = s.connection(conn_);
            auto* subscription = record ? record->subs.subscription(sub_) : nullptr;
            if (!subscription) return;
            subscription->server_id = change.subscription_id;
            subscription->state = shared::RecordState::Active;
            for (const auto& made : change.items) {
                // Items are found by client handle, which the engine chose itself; server item ids
                // cannot serve here because they may have just changed.
                auto* item = subscription->item(ItemHandle{made.request.requested_parameters.client_handle});
                if (!item) continue;
                // An id of 0 means the item does not exist on the new session, so its old server
                // id is dropped and only this item fails while the subscription is active.
                if (made.monitored_item_id == 0) {
                    item->server_item_id.reset();
                    item->state = shared::RecordState::Failed;
                    item->status = made.status_code;
                } else {
                    item->server_item_id = made.monitored_item_id;
                    item->revised_sampling_ms = made.revised_sampling_interval;
                    item->revised_queue_size = made.revised_queue_size;
                    item->state = shared::RecordState::Active;
                }
                item->stamp = version;
            }
            subscription->stamp = version;
            record->stamp = version;
        });
        HVX_INFO(log_target, change.kind == Kind::Transferred ? "subscription transferred to the new session"
                                                              : "subscription made again on the new session",
                 {"sub", opc_engine::text(sub_)}, {"server_id", std::to_string(change.subscription_id)});
        break;
    case Kind::Failed:
    case Kind::Closed:
        // A zero status is passed on as no status, which makes the failure path fall back to
        // Bad_UnexpectedError instead of marking the records failed with a good code.
        fail_subscription(*shared_, conn_, sub_,
                          {fmt::format("the subscription {} ended: {}", opc_engine::text(sub_),
                                       change.text.empty() ? "the server ended it" : change.text),
                           change.status ? std::optional(change.status) : std::nullopt});
        break;
    case Kind::RepublishFailed:
        HVX_WARN(log_target, "Republish failed",
                 {"sub", opc_engine::text(sub_)}, {"sequence_number", std::to_string(change.sequence_number)},
                 {"error", change.text});
        // One message could not be fetched again; this is only counted, and the subscription and
        // its items keep their state.
        shared_->write([&](shared::State& s, std::uint64_t version) {
            auto* record = s.connection(conn_);
            if (!record) return;
            record->stamp = version;
            if (auto* subscription = record->subs.subscription(sub_)) {
                ++subscription->republish_failed_count;
                subscription->stamp = version;
            }
        });
        break;
    }
}

}  // namespace opc_engine::engine::sub

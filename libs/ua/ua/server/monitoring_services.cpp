// The monitored-item services beside creation: monitoring modes, triggering links and the
// transfer of subscriptions between sessions; with them the release of triggered items, the
// overflow event of a full event queue and the current values a transfer sends.
#include <ua/server/subscription_engine.hpp>

#include <ua/sec/crypto.hpp>
#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <shared_mutex>

namespace ua::server {

using namespace ua::wire;

Outcome<SetMonitoringModeResponse> SubscriptionEngine::set_monitoring_mode(const NodeId& session,
                                                                           const SetMonitoringModeRequest& r) {
    Subscription* sub = owned(session, r.subscription_id);
    if (!sub) return failure(status::Bad_SubscriptionIdInvalid);
    if (r.monitoring_mode < MonitoringMode::Disabled || r.monitoring_mode > MonitoringMode::Reporting)
        return failure(status::Bad_MonitoringModeInvalid);
    SetMonitoringModeResponse response;
    for (std::uint32_t id : r.monitored_item_ids) {
        const auto it = sub->items().find(id);
        if (it != sub->items().end()) it->second.set_mode(r.monitoring_mode, clock_.steady_ms());
        response.results.push_back(it != sub->items().end() ? status::Good : status::Bad_MonitoredItemIdInvalid);
    }
    return response;
}

Outcome<SetTriggeringResponse> SubscriptionEngine::set_triggering(const NodeId& session,
                                                                  const SetTriggeringRequest& r) {
    Subscription* sub = owned(session, r.subscription_id);
    if (!sub) return failure(status::Bad_SubscriptionIdInvalid);
    const auto trigger = sub->items().find(r.triggering_item_id);
    if (trigger == sub->items().end()) return failure(status::Bad_MonitoredItemIdInvalid);
    auto& links = trigger->second.links;
    SetTriggeringResponse response;
    // Removals first, so that one request can replace a link set.
    for (std::uint32_t id : r.links_to_remove)
        response.remove_results.push_back(links.erase(id) ? status::Good : status::Bad_MonitoredItemIdInvalid);
    for (std::uint32_t id : r.links_to_add) {
        std::uint32_t result = status::Good;
        if (!sub->items().contains(id))
            result = status::Bad_MonitoredItemIdInvalid;
        else if (!links.contains(id) && links.size() >= limits_.max_triggering_links)
            result = status::Bad_TooManyMonitoredItems;
        else
            links.insert(id);
        response.add_results.push_back(result);
    }
    return response;
}

void SubscriptionEngine::trigger(Subscription& sub, const MonitoredItem& item) {
    for (std::uint32_t id : item.links) {
        const auto it = sub.items().find(id);
        // A Reporting item reports anyway, a Disabled one holds nothing.
        if (it != sub.items().end() && it->second.mode == MonitoringMode::Sampling) it->second.release();
    }
}

std::vector<opc_core::Value> SubscriptionEngine::overflow_fields(const MonitoredItem& item) const {
    using opc_core::Value;
    using opc_core::Variant;
    Event event;
    event.event_type = ns0(id::EventQueueOverflowEventType);
    event.source_node = ns0(id::Server);
    const opc_core::DateTime now{clock_.utc_ticks()};
    event.fields["EventId"] = Value(Variant(opc_core::NullableByteString(sec::random_bytes(16))));
    event.fields["EventType"] = Value(Variant(event.event_type));
    event.fields["SourceNode"] = Value(Variant(event.source_node));
    event.fields["SourceName"] = Value(Variant(opc_core::NullableString("Internal/EventQueueOverflow")));
    event.fields["Time"] = Value(Variant(now));
    event.fields["ReceiveTime"] = Value(Variant(now));
    event.fields["Message"] = Value(Variant(opc_core::LocalizedText{std::string(""), std::string("Events were lost")}));
    event.fields["Severity"] = Value(Variant(std::uint16_t{1}));
    // Control information for the client: the where clause does not apply to it.
    return select_fields(space_, *item.filter, event);
}

void SubscriptionEngine::send_current_values(Subscription& sub) {
    const std::int64_t now = clock_.steady_ms();
    std::shared_lock lock(space_.mutex());
    for (auto& [id, item] : sub.items()) {
        if (item.is_event_item() || !item.reporting()) continue;
        item.forget_last_sample();
        item.restart_sampling(now);
        item.sample(space_, now, clock_.utc_ticks());
    }
}

void SubscriptionEngine::answer_notice(SessionState& state) {
    Waiting w = std::move(state.waiting.front());
    state.waiting.pop_front();
    Notice notice = std::move(state.transferred.front());
    state.transferred.pop_front();
    PublishResponse response;
    response.response_header = header(w.request_handle);
    response.subscription_id = notice.subscription_id;
    response.results = std::move(w.results);
    response.notification_message = std::move(notice.message);
    reply(w.channel_id, w.request_id, std::move(response));
}

TransferSubscriptionsResponse SubscriptionEngine::transfer_subscriptions(const NodeId& session,
                                                                         const TransferSubscriptionsRequest& r,
                                                                         const SameUser& same_user) {
    TransferSubscriptionsResponse response;
    std::set<NodeId> touched{session};
    auto& mine = sessions_[session];
    for (std::uint32_t id : r.subscription_ids) {
        TransferResult result;
        Subscription* sub = find(id);
        const bool moves = sub && sub->session() != session;
        if (!sub)
            result.status_code = status::Bad_SubscriptionIdInvalid;
        else if (moves && !same_user(sub->session()))
            result.status_code = status::Bad_UserAccessDenied;
        else if (moves && subscriptions_of(session).size() >= limits_.max_subscriptions_per_session)
            result.status_code = status::Bad_TooManySubscriptions;
        if (result.status_code != status::Good) {
            response.results.push_back(std::move(result));
            continue;
        }
        if (moves) {
            const NodeId from_id = sub->session();
            auto& from = sessions_[from_id];
            std::erase(from.subscriptions, id);
            // A closed session hears nothing more; a live one learns where its subscription went.
            if (!from.closed) from.transferred.push_back({id, sub->transferred(clock_.utc_ticks())});
            while (from.transferred.size() > limits_.max_subscriptions_per_session) from.transferred.pop_front();
            sub->move_to(session);
            mine.subscriptions.push_back(id);
            touched.insert(from_id);
            forget_if_done(from_id);
        }
        sub->reset_lifetime();
        if (r.send_initial_values) send_current_values(*sub);
        result.available_sequence_numbers = sub->available_sequence_numbers();
        response.results.push_back(std::move(result));
    }
    for (const auto& s : touched) serve_late(s);
    return response;
}

}  // namespace ua::server

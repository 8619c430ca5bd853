#include <ua/server/subscription_engine.hpp>

#include <ua/server/data_change_filter.hpp>

#include <ua/wire/numeric_range.hpp>
#include <ua/server/service_ops.hpp>
#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <algorithm>
#include <cmath>
#include <shared_mutex>

namespace ua::server {

using namespace ua::wire;

SubscriptionEngine::SubscriptionEngine(SubscriptionLimits limits, AddressSpace& space, Clock clock)
    : limits_(limits), space_(space), clock_(std::move(clock)) {}

ResponseHeader SubscriptionEngine::header(std::uint32_t request_handle, std::uint32_t result) const {
    ResponseHeader h;
    h.timestamp = {clock_.utc_ticks()};
    h.request_handle = request_handle;
    h.service_result = result;
    return h;
}

namespace {

// Up to the next multiple of the tick, within [low, high].
double on_tick_grid(double value, double low, double high, std::int64_t tick) {
    if (!(value >= low)) value = low;  // NaN too
    value = std::min(value, high);
    const double t = static_cast<double>(std::max<std::int64_t>(tick, 1));
    return std::ceil(value / t) * t;
}

}  // namespace

SubscriptionSettings SubscriptionEngine::revise(double interval, std::uint32_t lifetime, std::uint32_t keep_alive,
                                                std::uint32_t max_notifications, std::uint8_t priority) const {
    SubscriptionSettings s;
    s.publishing_ms = on_tick_grid(interval, limits_.min_publishing_ms, limits_.max_publishing_ms, limits_.tick_ms);
    s.keep_alive_count = std::clamp<std::uint32_t>(keep_alive, 1, limits_.max_keep_alive_count);
    // The lifetime covers at least three keep-alive periods, so that a client that hears
    // nothing has time to notice before the subscription goes.
    const std::uint64_t floor = std::uint64_t{3} * s.keep_alive_count;
    s.lifetime_count = static_cast<std::uint32_t>(
        std::max<std::uint64_t>(floor, std::min<std::uint64_t>(lifetime, limits_.max_lifetime_count)));
    const std::uint32_t server_max = limits_.max_notifications_per_publish;
    s.max_notifications = server_max == 0 ? max_notifications
                          : max_notifications == 0 ? server_max
                                                   : std::min(max_notifications, server_max);
    s.priority = priority;
    return s;
}

double SubscriptionEngine::revise_sampling(double requested, const Node& node, double publishing_ms) const {
    // A negative interval asks for the publishing interval; none is faster than the server's
    // fastest or the node's own minimum.
    if (requested < 0) requested = publishing_ms;
    const double floor = std::max(limits_.min_sampling_ms, node.minimum_sampling_interval);
    return on_tick_grid(requested, floor, std::max(floor, limits_.max_sampling_ms), limits_.tick_ms);
}

std::uint32_t SubscriptionEngine::revise_queue(std::uint32_t requested, bool events) const {
    if (requested == 0) return events ? limits_.default_event_queue_size : 1;
    return std::min(requested, limits_.max_queue_size);
}

Subscription* SubscriptionEngine::find(std::uint32_t subscription_id) {
    const auto it = subscriptions_.find(subscription_id);
    return it == subscriptions_.end() || expired_.contains(subscription_id) ? nullptr : &it->second;
}

Subscription* SubscriptionEngine::owned(const NodeId& session, std::uint32_t subscription_id) {
    Subscription* sub = find(subscription_id);
    return sub && sub->session() == session ? sub : nullptr;
}

std::vector<std::uint32_t> SubscriptionEngine::subscriptions_of(const NodeId& session) const {
    const auto it = sessions_.find(session);
    if (it == sessions_.end()) return {};
    std::vector<std::uint32_t> out;
    for (std::uint32_t id : it->second.subscriptions)
        if (!expired_.contains(id)) out.push_back(id);
    return out;
}

CreateSubscriptionResponse SubscriptionEngine::create_subscription(const NodeId& session,
                                                                   const CreateSubscriptionRequest& r) {
    CreateSubscriptionResponse response;
    auto& state = sessions_[session];
    if (subscriptions_of(session).size() >= limits_.max_subscriptions_per_session) {
        response.response_header.service_result = status::Bad_TooManySubscriptions;
        return response;
    }
    const auto settings = revise(r.requested_publishing_interval, r.requested_lifetime_count,
                                 r.requested_max_keep_alive_count, r.max_notifications_per_publish, r.priority);
    while (subscriptions_.contains(next_subscription_) || next_subscription_ == 0) ++next_subscription_;
    const std::uint32_t id = next_subscription_++;
    subscriptions_.emplace(id, Subscription(id, session, settings, r.publishing_enabled, clock_.steady_ms(),
                                            limits_.max_retransmission));
    state.subscriptions.push_back(id);
    response.subscription_id = id;
    response.revised_publishing_interval = settings.publishing_ms;
    response.revised_lifetime_count = settings.lifetime_count;
    response.revised_max_keep_alive_count = settings.keep_alive_count;
    return response;
}

Outcome<ModifySubscriptionResponse> SubscriptionEngine::modify_subscription(const NodeId& session,
                                                                            const ModifySubscriptionRequest& r) {
    Subscription* sub = owned(session, r.subscription_id);
    if (!sub) return failure(status::Bad_SubscriptionIdInvalid);
    const auto settings = revise(r.requested_publishing_interval, r.requested_lifetime_count,
                                 r.requested_max_keep_alive_count, r.max_notifications_per_publish, r.priority);
    sub->modify(settings, clock_.steady_ms());
    ModifySubscriptionResponse response;
    response.revised_publishing_interval = settings.publishing_ms;
    response.revised_lifetime_count = settings.lifetime_count;
    response.revised_max_keep_alive_count = settings.keep_alive_count;
    return response;
}

SetPublishingModeResponse SubscriptionEngine::set_publishing_mode(const NodeId& session,
                                                                  const SetPublishingModeRequest& r) {
    SetPublishingModeResponse response;
    for (std::uint32_t id : r.subscription_ids) {
        Subscription* sub = owned(session, id);
        if (sub) sub->set_publishing_enabled(r.publishing_enabled);
        response.results.push_back(sub ? status::Good : status::Bad_SubscriptionIdInvalid);
    }
    return response;
}

void SubscriptionEngine::remove(std::uint32_t subscription_id) {
    const auto it = subscriptions_.find(subscription_id);
    if (it == subscriptions_.end()) return;
    const NodeId owner = it->second.session();
    const auto state = sessions_.find(owner);
    if (state != sessions_.end()) std::erase(state->second.subscriptions, subscription_id);
    expired_.erase(subscription_id);
    subscriptions_.erase(it);
    forget_if_done(owner);
}

void SubscriptionEngine::forget_if_done(const NodeId& session) {
    const auto it = sessions_.find(session);
    if (it != sessions_.end() && it->second.closed && it->second.subscriptions.empty()) sessions_.erase(it);
}

DeleteSubscriptionsResponse SubscriptionEngine::delete_subscriptions(const NodeId& session,
                                                                     const DeleteSubscriptionsRequest& r) {
    DeleteSubscriptionsResponse response;
    for (std::uint32_t id : r.subscription_ids) {
        const bool mine = owned(session, id) != nullptr;
        if (mine) remove(id);
        response.results.push_back(mine ? status::Good : status::Bad_SubscriptionIdInvalid);
    }
    serve_late(session);
    return response;
}

std::uint32_t SubscriptionEngine::set_event_filter(MonitoredItem& item, const opc_core::ExtensionObject& filter,
                                                   opc_core::ExtensionObject& filter_result) {
    auto event_filter = from_extension_as<EventFilter>(filter);
    if (!event_filter)
        return has_filter(filter) ? status::Bad_MonitoredItemFilterUnsupported : status::Bad_MonitoredItemFilterInvalid;
    auto checked = check_event_filter(space_, catalog_, std::move(*event_filter));
    filter_result = to_extension(checked.result);
    if (checked.status == status::Good) item.filter = std::move(checked);
    return checked.status;
}

MonitoredItemCreateResult SubscriptionEngine::create_item(Subscription& sub, const MonitoredItemCreateRequest& r,
                                                          TimestampsToReturn timestamps) {
    MonitoredItemCreateResult result;
    const auto& target = r.item_to_monitor;
    const Node* node = space_.find(target.node_id);
    if (!node) return {status::Bad_NodeIdUnknown, 0, 0, 0, {}};
    if (r.monitoring_mode < MonitoringMode::Disabled || r.monitoring_mode > MonitoringMode::Reporting)
        return {status::Bad_MonitoringModeInvalid, 0, 0, 0, {}};
    if (target.index_range && !target.index_range->empty() && !wire::parse_numeric_range(*target.index_range))
        return {status::Bad_IndexRangeInvalid, 0, 0, 0, {}};
    if (target.data_encoding.name && !target.data_encoding.name->empty()) {
        if (target.attribute_id != attribute::Value) return {status::Bad_DataEncodingInvalid, 0, 0, 0, {}};
        if (target.data_encoding.namespace_index != 0 || *target.data_encoding.name != "Default Binary")
            return {status::Bad_DataEncodingUnsupported, 0, 0, 0, {}};
    }
    MonitoredItem item;
    item.target = target;
    item.mode = r.monitoring_mode;
    item.timestamps = timestamps;
    item.client_handle = r.requested_parameters.client_handle;
    item.discard_oldest = r.requested_parameters.discard_oldest;
    item.node = node;
    const auto& filter = r.requested_parameters.filter;
    if (item.is_event_item()) {
        if ((node->node_class != NodeClass::Object && node->node_class != NodeClass::View) ||
            !(node->event_notifier & 1))
            return {status::Bad_AttributeIdInvalid, 0, 0, 0, {}};
        result.status_code = set_event_filter(item, filter, result.filter_result);
        if (result.status_code != status::Good) return result;
        item.sampling_ms = 0;
        item.queue_size = revise_queue(r.requested_parameters.queue_size, true);
    } else {
        if (read_attribute(space_, *node, target.attribute_id).status == status::Bad_AttributeIdInvalid)
            return {status::Bad_AttributeIdInvalid, 0, 0, 0, {}};
        auto checked = check_data_change_filter(space_, *node, target.attribute_id, filter);
        if (checked.status != status::Good) return {checked.status, 0, 0, 0, {}};
        item.data_filter = checked.filter;
        item.sampling_ms = revise_sampling(r.requested_parameters.sampling_interval, *node, sub.settings().publishing_ms);
        item.queue_size = revise_queue(r.requested_parameters.queue_size, false);
    }
    item.id = next_item_++;
    result.monitored_item_id = item.id;
    result.revised_sampling_interval = item.sampling_ms;
    result.revised_queue_size = item.queue_size;
    // The first sample goes out with the next message: the client learns the current value.
    item.restart_sampling(clock_.steady_ms());
    item.sample(space_, clock_.steady_ms(), clock_.utc_ticks());
    sub.items().emplace(item.id, std::move(item));
    return result;
}

Outcome<Subscription*> SubscriptionEngine::items_of(const NodeId& session, std::uint32_t subscription_id,
                                                     TimestampsToReturn timestamps) {
    Subscription* sub = owned(session, subscription_id);
    if (!sub) return failure(status::Bad_SubscriptionIdInvalid);
    if (timestamps < TimestampsToReturn::Source || timestamps > TimestampsToReturn::Neither)
        return failure(status::Bad_TimestampsToReturnInvalid);
    return sub;
}

Outcome<CreateMonitoredItemsResponse> SubscriptionEngine::create_monitored_items(const NodeId& session,
                                                                                 const CreateMonitoredItemsRequest& r) {
    auto sub = items_of(session, r.subscription_id, r.timestamps_to_return);
    if (!sub) return std::unexpected(sub.error());
    CreateMonitoredItemsResponse response;
    std::shared_lock lock(space_.mutex());
    for (const auto& item : r.items_to_create) response.results.push_back(create_item(**sub, item, r.timestamps_to_return));
    return response;
}

MonitoredItemModifyResult SubscriptionEngine::modify_item(Subscription& sub, const MonitoredItemModifyRequest& r,
                                                          TimestampsToReturn timestamps) {
    const auto it = sub.items().find(r.monitored_item_id);
    if (it == sub.items().end()) return {status::Bad_MonitoredItemIdInvalid, 0, 0, {}};
    MonitoredItem& item = it->second;
    const auto& p = r.requested_parameters;
    MonitoredItemModifyResult result;
    if (item.is_event_item()) {
        result.status_code = set_event_filter(item, p.filter, result.filter_result);
        if (result.status_code != status::Good) return result;
    } else {
        auto checked = check_data_change_filter(space_, *item.node, item.target.attribute_id, p.filter);
        if (checked.status != status::Good) return {checked.status, 0, 0, {}};
        item.data_filter = checked.filter;
        const double sampling = revise_sampling(p.sampling_interval, *item.node, sub.settings().publishing_ms);
        if (sampling != item.sampling_ms) item.restart_sampling(clock_.steady_ms());
        item.sampling_ms = sampling;
    }
    item.client_handle = p.client_handle;
    item.timestamps = timestamps;
    item.discard_oldest = p.discard_oldest;
    item.resize_queue(revise_queue(p.queue_size, item.is_event_item()));
    result.revised_sampling_interval = item.sampling_ms;
    result.revised_queue_size = item.queue_size;
    return result;
}

Outcome<ModifyMonitoredItemsResponse> SubscriptionEngine::modify_monitored_items(const NodeId& session,
                                                                                 const ModifyMonitoredItemsRequest& r) {
    auto sub = items_of(session, r.subscription_id, r.timestamps_to_return);
    if (!sub) return std::unexpected(sub.error());
    ModifyMonitoredItemsResponse response;
    std::shared_lock lock(space_.mutex());
    for (const auto& item : r.items_to_modify) response.results.push_back(modify_item(**sub, item, r.timestamps_to_return));
    return response;
}

Outcome<DeleteMonitoredItemsResponse> SubscriptionEngine::delete_monitored_items(const NodeId& session,
                                                                                 const DeleteMonitoredItemsRequest& r) {
    Subscription* sub = owned(session, r.subscription_id);
    if (!sub) return failure(status::Bad_SubscriptionIdInvalid);
    DeleteMonitoredItemsResponse response;
    for (std::uint32_t id : r.monitored_item_ids)
        response.results.push_back(sub->items().erase(id) ? status::Good : status::Bad_MonitoredItemIdInvalid);
    // A link to an item that is gone goes with it.
    for (auto& [id, item] : sub->items())
        if (!item.links.empty())
            for (std::uint32_t gone : r.monitored_item_ids) item.links.erase(gone);
    return response;
}

Outcome<RepublishResponse> SubscriptionEngine::republish(const NodeId& session, const RepublishRequest& r) {
    Subscription* sub = owned(session, r.subscription_id);
    if (!sub) return failure(status::Bad_SubscriptionIdInvalid);
    sub->reset_lifetime();
    const NotificationMessage* message = sub->retransmission(r.retransmit_sequence_number);
    if (!message) return failure(status::Bad_MessageNotAvailable);
    sub->count_republished();
    RepublishResponse response;
    response.notification_message = *message;
    return response;
}

std::optional<Message> SubscriptionEngine::publish(const NodeId& session, std::uint32_t channel_id,
                                                   std::uint32_t request_id, const PublishRequest& r) {
    auto& state = sessions_[session];
    Waiting w{channel_id, request_id, r.request_header.request_handle, 0, {}};
    for (const auto& ack : r.subscription_acknowledgements) {
        Subscription* sub = owned(session, ack.subscription_id);
        w.results.push_back(!sub                               ? status::Bad_SubscriptionIdInvalid
                            : sub->acknowledge(ack.sequence_number) ? status::Good
                                                                    : status::Bad_SequenceNumberUnknown);
    }
    if (state.subscriptions.empty() && state.transferred.empty())
        return ServiceFault{header(w.request_handle, status::Bad_NoSubscription)};
    if (r.request_header.timeout_hint != 0) w.deadline_ms = clock_.steady_ms() + r.request_header.timeout_hint;
    // A request shows that the client is there: every subscription of the session lives on.
    for (std::uint32_t id : state.subscriptions) subscriptions_.at(id).reset_lifetime();
    state.waiting.push_back(std::move(w));
    if (state.waiting.size() > limits_.max_publish_requests) {
        fault(state.waiting.front(), status::Bad_TooManyPublishRequests);
        state.waiting.pop_front();
    }
    serve_late(session);
    return std::nullopt;
}

void SubscriptionEngine::reply(std::uint32_t channel_id, std::uint32_t request_id, Message message) {
    outgoing_[channel_id].push_back({request_id, std::move(message)});
}

void SubscriptionEngine::fault(const Waiting& w, std::uint32_t status) {
    reply(w.channel_id, w.request_id, ServiceFault{header(w.request_handle, status)});
}

void SubscriptionEngine::answer(SessionState& state, Subscription& sub, Subscription::Due due) {
    Waiting w = std::move(state.waiting.front());
    state.waiting.pop_front();
    PublishResponse response;
    response.response_header = header(w.request_handle);
    response.subscription_id = sub.id();
    response.results = std::move(w.results);
    const std::int64_t now = clock_.utc_ticks();
    const bool expired = expired_.contains(sub.id());
    if (expired)
        response.notification_message = sub.status_change(status::Bad_Timeout, now);
    else if (due == Subscription::Due::Notifications)
        response.notification_message = sub.next_message(now, response.more_notifications);
    else
        response.notification_message = sub.keep_alive(now);
    response.available_sequence_numbers = sub.available_sequence_numbers();
    const std::uint32_t id = sub.id();
    if (expired) remove(id);
    Delivery delivery = Delivery::Send;
    if (delivery_hook_ && !response.notification_message.notification_data.empty()) delivery = delivery_hook_(response);
    if (delivery == Delivery::Send) {
        reply(w.channel_id, w.request_id, std::move(response));
    } else if (delivery == Delivery::WithholdAndClose) {
        // Nothing after the withheld message goes out on that channel, as on a line that broke.
        closing_channels_.insert(w.channel_id);
        outgoing_[w.channel_id];
        std::erase_if(state.waiting, [&](const Waiting& other) { return other.channel_id == w.channel_id; });
    }
}

void SubscriptionEngine::serve_late(const NodeId& session) {
    auto state_it = sessions_.find(session);
    if (state_it == sessions_.end()) return;
    auto& state = state_it->second;
    while (!state.waiting.empty() && !state.transferred.empty()) answer_notice(state);
    if (state.subscriptions.empty()) {
        // Requests left waiting without a subscription to answer them would wait forever.
        for (const auto& w : state.waiting) fault(w, status::Bad_NoSubscription);
        state.waiting.clear();
        return;
    }
    while (!state.waiting.empty()) {
        // Expired subscriptions first (their status change), then the late ones by priority.
        Subscription* pick = nullptr;
        for (std::uint32_t id : state.subscriptions) {
            Subscription& sub = subscriptions_.at(id);
            if (expired_.contains(id)) {
                pick = &sub;
                break;
            }
            if (sub.late() && (!pick || sub.settings().priority > pick->settings().priority)) pick = &sub;
        }
        if (!pick) return;
        const auto due = expired_.contains(pick->id()) ? Subscription::Due::Nothing : pick->take_late();
        answer(state, *pick, due);
    }
}

void SubscriptionEngine::expire(Subscription& sub) {
    for (auto& [id, item] : sub.items()) item.clear();
    sub.items().clear();
    expired_.insert(sub.id());
}

void SubscriptionEngine::tick() {
    const std::int64_t now = clock_.steady_ms();
    const std::int64_t ticks = clock_.utc_ticks();
    for (auto& [session, state] : sessions_) {
        for (auto it = state.waiting.begin(); it != state.waiting.end();) {
            if (it->deadline_ms != 0 && now >= it->deadline_ms) {
                fault(*it, status::Bad_Timeout);
                it = state.waiting.erase(it);
            } else {
                ++it;
            }
        }
    }
    {
        std::shared_lock lock(space_.mutex());
        for (auto& [id, sub] : subscriptions_)
            for (auto& [item_id, item] : sub.items())
                if (item.sample(space_, now, ticks) && !item.links.empty()) trigger(sub, item);
    }
    std::set<NodeId> touched;
    std::vector<std::uint32_t> ran_out;  // kept by a closed session until their lifetime ended
    for (auto& [id, sub] : subscriptions_) {
        if (expired_.contains(id) || !sub.cycle_ended(now)) continue;
        auto& state = sessions_[sub.session()];
        const auto due = sub.end_cycle();
        if (state.waiting.empty()) {
            if (due != Subscription::Due::Nothing) sub.set_late(due);
            if (sub.count_lifetime()) {
                if (state.closed) ran_out.push_back(id);
                else expire(sub);
            }
            continue;
        }
        if (due == Subscription::Due::Nothing) continue;
        answer(state, sub, due);
        // What one message could not hold goes out at once while requests wait.
        while (!state.waiting.empty() && sub.publishing_enabled() && sub.has_notifications())
            answer(state, sub, Subscription::Due::Notifications);
        if (sub.has_notifications() && sub.publishing_enabled()) sub.set_late(Subscription::Due::Notifications);
        touched.insert(sub.session());
    }
    for (std::uint32_t id : ran_out) remove(id);
    for (const auto& session : touched) serve_late(session);
}

bool SubscriptionEngine::has_outgoing(std::uint32_t channel_id) const {
    const auto it = outgoing_.find(channel_id);
    return it != outgoing_.end() && (!it->second.empty() || closing_channels_.contains(channel_id));
}

std::vector<SubscriptionEngine::Outgoing> SubscriptionEngine::take_outgoing(std::uint32_t channel_id, bool& close) {
    close = closing_channels_.erase(channel_id) > 0;
    const auto it = outgoing_.find(channel_id);
    if (it == outgoing_.end()) return {};
    auto out = std::move(it->second);
    outgoing_.erase(it);
    return out;
}

void SubscriptionEngine::channel_closed(std::uint32_t channel_id) {
    outgoing_.erase(channel_id);
    closing_channels_.erase(channel_id);
    for (auto& [session, state] : sessions_)
        std::erase_if(state.waiting, [&](const Waiting& w) { return w.channel_id == channel_id; });
}

void SubscriptionEngine::session_closed(const NodeId& session, bool delete_subscriptions) {
    const auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    for (const auto& w : it->second.waiting) fault(w, status::Bad_SessionClosed);
    it->second.waiting.clear();
    it->second.transferred.clear();
    it->second.closed = true;
    // Expired ones have nobody left to hear their status change.
    const auto ids = it->second.subscriptions;
    for (std::uint32_t id : ids)
        if (delete_subscriptions || expired_.contains(id)) remove(id);
    forget_if_done(session);
}

std::vector<std::uint32_t> SubscriptionEngine::event_items(std::uint32_t subscription_id) const {
    std::vector<std::uint32_t> out;
    const auto it = subscriptions_.find(subscription_id);
    if (it == subscriptions_.end()) return out;
    for (const auto& [id, item] : it->second.items())
        if (item.is_event_item()) out.push_back(id);
    return out;
}

bool SubscriptionEngine::queue_event(std::uint32_t subscription_id, std::uint32_t item_id, const Event& event) {
    return queue_event(subscription_id, item_id, event, Where::Applied);
}

bool SubscriptionEngine::queue_event(std::uint32_t subscription_id, std::uint32_t item_id, const Event& event,
                                     Where where) {
    Subscription* sub = find(subscription_id);
    if (!sub) return false;
    const auto it = sub->items().find(item_id);
    if (it == sub->items().end() || !it->second.is_event_item() || !it->second.filter ||
        it->second.mode == MonitoringMode::Disabled)
        return false;
    MonitoredItem& item = it->second;
    if (where == Where::Applied && !event_passes(space_, *item.filter, event)) return false;
    item.queue_event(select_fields(space_, *item.filter, event), [&] { return overflow_fields(item); });
    if (!item.links.empty()) trigger(*sub, item);
    return true;
}

std::set<NodeId> SubscriptionEngine::notifiers_of(const NodeId& emitter) const {
    std::set<NodeId> seen{emitter, ns0(id::Server)};
    std::vector<NodeId> todo{emitter};
    while (!todo.empty()) {
        const Node* node = space_.find(todo.back());
        todo.pop_back();
        if (!node) continue;
        for (const auto& ref : node->references) {
            if (ref.forward || !space_.is_subtype(ref.type, ns0(id::HasEventSource))) continue;
            if (seen.insert(ref.target).second) todo.push_back(ref.target);
        }
    }
    return seen;
}

void SubscriptionEngine::notify_event(const NodeId& emitter, const Event& event) {
    const auto notifiers = notifiers_of(emitter);
    for (auto& [id, sub] : subscriptions_) {
        if (expired_.contains(id)) continue;
        for (auto& [item_id, item] : sub.items())
            if (item.is_event_item() && notifiers.contains(item.target.node_id)) queue_event(id, item_id, event);
    }
}

namespace {

// The start and the end of a refresh reach every event item whatever its where clause: a client
// that asks for alarms only still has to learn when the refresh begins and when it is over.
bool refresh_marker(const Event& event) {
    return event.event_type == ns0(id::RefreshStartEventType) || event.event_type == ns0(id::RefreshEndEventType);
}

}  // namespace

std::uint32_t SubscriptionEngine::condition_refresh(const NodeId& session, std::uint32_t subscription_id,
                                                    std::span<const Event> events) {
    if (subscriptions_of(session).empty()) return status::Bad_SessionIdInvalid;
    Subscription* sub = owned(session, subscription_id);
    if (!sub) return status::Bad_SubscriptionIdInvalid;
    const auto items = event_items(subscription_id);
    if (items.empty()) return status::Bad_NothingToDo;
    // A retained condition goes, as its live events do, only to the items that watch its source
    // or a notifier above it.
    std::vector<std::set<NodeId>> reached;
    for (const auto& event : events)
        reached.push_back(refresh_marker(event) ? std::set<NodeId>{} : notifiers_of(event.source_node));
    for (std::uint32_t item : items) {
        const NodeId& watched = sub->items().at(item).target.node_id;
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (refresh_marker(events[i]))
                queue_event(subscription_id, item, events[i], Where::Skipped);
            else if (reached[i].contains(watched))
                queue_event(subscription_id, item, events[i]);
        }
    }
    return status::Good;
}

}  // namespace ua::server

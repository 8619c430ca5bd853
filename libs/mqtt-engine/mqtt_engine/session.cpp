/*
 * Keeps a session's own tables and the connection's shared entry in step; packets are sent
 * elsewhere. Subscription changes edit `subs` and then the entry's list at the same index, while
 * publishes show up in the entry as request records whose status is later overwritten when they
 * fail. Entry writes go through change_entry, whose result is ignored here, so the session's
 * tables change even when the entry is gone.
 */
#include <mqtt_engine/session.hpp>

#include <algorithm>
#include <limits>

namespace mqtt_engine::session {
namespace {

std::string unacknowledged(std::string_view reason) { return std::string(reason) + " before the broker acknowledged it"; }

}  // namespace

// `settings.initial_subs` is only stored here: `subs` starts empty and is filled through
// add_subscription.
Session::Session(SessionSettings s, std::uint64_t gen, std::shared_ptr<shared::EngineShared> shared_state,
                 std::shared_ptr<const EngineLimits> engine_limits, hvx_core::Receiver<SessionCommand> rx)
    : settings(std::move(s)),
      generation(gen),
      last_sent_at(MonoClock::now()),
      shared(std::move(shared_state)),
      limits(std::move(engine_limits)),
      commands(std::move(rx)) {}

void Session::remove_subscription(std::string_view filter) {
    auto found = std::ranges::find(subs, filter, &SubRequest::filter);
    if (found == subs.end()) return;
    const auto index = static_cast<std::size_t>(found - subs.begin());
    // The index is taken before this erase, which invalidates `found`; the entry's list and
    // `pending_subacks` are then adjusted by it.
    subs.erase(found);
    change_entry([&](ConnState& c) {
        if (index < c.subscriptions.size()) c.subscriptions.erase(c.subscriptions.begin() + static_cast<std::ptrdiff_t>(index));
    });
    // A SUBACK still in transit for a later subscription must find it at its new position.
    std::erase_if(pending_subacks, [&](const auto& entry) { return entry.second == index; });
    // With index 1 removed, pending {7: 1, 8: 2} becomes {8: 1}: the entry for the removed
    // subscription goes and the later one moves down.
    for (auto& [pid, sub] : pending_subacks)
        if (sub > index) --sub;
}

void Session::note_unconfirmed_unsubscribe(const std::string& filter) {
    if (std::ranges::find(unconfirmed_unsubscribes, filter) == unconfirmed_unsubscribes.end())
        unconfirmed_unsubscribes.push_back(filter);
}

void Session::note_refused(std::optional<std::uint64_t> request, const Outgoing& outgoing, std::string text) {
    // The text becomes the record's status in place of a stage, which marks the request as ended.
    if (request) add_request(*request, outgoing, std::move(text));
}

void Session::add_request(std::uint64_t request, const Outgoing& outgoing, std::variant<RequestStage, std::string> status) {
    change_entry([&](ConnState& c) {
        while (!c.requests.empty() && c.requests.size() >= c.max_requests) c.requests.pop_front();
        PublishRequest record;
        record.request = request;
        record.topic = outgoing.topic;
        record.payload_len = outgoing.payload.size();
        record.qos = outgoing.qos;
        record.retain = outgoing.retain;
        record.status = std::move(status);
        c.requests.push_back(std::move(record));
    });
}

void Session::set_status(SessionStatus status, std::optional<Failure> failure) {
    const auto now = static_cast<std::uint64_t>(now_unix_ms());
    // Read before `status` is moved into the entry.
    const bool up = std::holds_alternative<SessionStatus::Up>(status.value);
    change_entry([&](ConnState& c) {
        c.status = std::move(status);
        c.status_since_ms = now;
        // Up without a failure assigns an empty optional and so clears the old failure.
        if (failure || up) c.last_failure = std::move(failure);
    });
}

void Session::mark_up(Negotiated values, bool again) {
    const auto now = static_cast<std::uint64_t>(now_unix_ms());
    // Only the entry receives the limits here; the session's own `negotiated` is not touched.
    change_entry([&](ConnState& c) {
        c.negotiated = std::move(values);
        c.up_since_ms = now;
        c.status = SessionStatus{SessionStatus::Up{}};
        c.status_since_ms = now;
        c.last_failure.reset();
        if (again) ++c.reconnects;
    });
}

void Session::add_subscription(SubRequest request) {
    // Otherwise a resumed broker session would be sent UNSUBSCRIBE for a filter that is wanted
    // again.
    std::erase(unconfirmed_unsubscribes, request.filter);
    auto found = std::ranges::find(subs, request.filter, &SubRequest::filter);
    if (found != subs.end()) {
        const auto index = static_cast<std::size_t>(found - subs.begin());
        // A repeated filter keeps its place in the list, and its old id unless the request brings
        // one.
        const std::optional<std::uint32_t> id = request.id ? request.id : found->id;
        *found = SubRequest{id, std::move(request.filter), request.opts};
        change_entry([&](ConnState& c) {
            if (index >= c.subscriptions.size()) return;
            auto& item = c.subscriptions[index];
            item.opts = found->opts;
            item.id = id;
            item.state = SubscriptionItem::not_sent;
        });
        return;
    }
    const std::uint32_t id = request.id.value_or(next_sub_id);
    constexpr auto largest = std::numeric_limits<std::uint32_t>::max();
    // With the counter at 3, a given id of 10 moves it to 11 and a given id of 2 leaves it at 3.
    // At the largest value it stays put, since id + 1 would wrap to 0.
    next_sub_id = std::max(next_sub_id, id == largest ? largest : id + 1);
    SubscriptionItem item;
    // Copied, because the move into `subs` below takes the string.
    item.filter = request.filter;
    item.id = id;
    item.opts = request.opts;
    subs.push_back(SubRequest{id, std::move(request.filter), request.opts});
    change_entry([&](ConnState& c) { c.subscriptions.push_back(std::move(item)); });
}

void Session::fail_pending(std::string_view reason) {
    // Request ids are gathered before the tables are cleared; publishes without one leave an empty
    // slot that is skipped below.
    std::vector<std::optional<std::uint64_t>> ended;
    for (const auto& [pid, publish] : inflight) ended.push_back(publish.request);
    for (const auto& publish : queue) ended.push_back(publish.request);
    inflight.clear();
    queue.clear();
    const std::string text = unacknowledged(reason);
    change_entry([&](ConnState& c) {
        // A record may be missing, since add_request drops the oldest ones.
        for (const auto& request : ended)
            if (request)
                if (auto* record = c.find_request(*request)) record->status = text;
        c.in_flight = 0;
        c.queued = 0;
    });
}

void Session::fail_unsent(std::uint64_t request, std::string_view reason) {
    change_entry([&](ConnState& c) {
        if (auto* record = c.find_request(request)) record->status = unacknowledged(reason);
    });
}

}  // namespace mqtt_engine::session

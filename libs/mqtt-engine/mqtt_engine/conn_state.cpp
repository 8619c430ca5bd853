/*
 * Looks up publish requests, enters received messages into a connection's topic table, and finds
 * the subscriptions a topic falls under. The lookups return pointers into the caller's containers,
 * so a result lasts only as long as its element.
 */
#include <mqtt_engine/conn_state.hpp>

#include <mqtt_core/topic.hpp>

#include <algorithm>

namespace mqtt_engine {

PublishRequest* ConnState::find_request(std::uint64_t request) {
    auto found = std::find_if(requests.rbegin(), requests.rend(), [&](const PublishRequest& r) { return r.request == request; });
    return found == requests.rend() ? nullptr : &*found;
}

const PublishRequest* ConnState::find_request(std::uint64_t request) const {
    // The cast is harmless because the other overload only searches, and the result becomes const
    // again.
    return const_cast<ConnState*>(this)->find_request(request);
}

TakenMessage take_message(ConnState& c, std::size_t max_topics, std::size_t samples_per_topic, const Arrival& arrival) {
    const auto [entry, fresh] = enter_arrival(c.topics, c.untracked_messages, max_topics, samples_per_topic, arrival);
    // With no entry nothing changed in the table, so neither list is notified.
    if (!entry) return {};
    if (fresh) c.new_topics.note(arrival.topic);
    c.changed_topics.note(arrival.topic);
    return {entry, fresh};
}

std::vector<const SubscriptionItem*> matching_subscriptions(const std::vector<SubscriptionItem>& subscriptions,
                                                            std::string_view topic) {
    std::vector<const SubscriptionItem*> out;
    for (const auto& item : subscriptions) {
        auto parsed = mqtt_core::topic::parse_filter(item.filter);
        // Matching uses the parsed filter, so "$share/g/a/#" is compared as "a/#".
        if (parsed && mqtt_core::topic::filter_matches(parsed->filter, topic)) out.push_back(&item);
    }
    return out;
}

}  // namespace mqtt_engine

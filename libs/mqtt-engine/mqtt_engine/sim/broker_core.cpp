/*
 * Fans each incoming message out to the sessions subscribed to it, and gathers the figures for the
 * status display. Routing has two phases under one hold of the state mutex: matching first
 * collects the copies to send, ordinary sessions before shared groups, and only then are they
 * handed to the sessions, which send, queue or refuse them. The background tasks are kept apart,
 * under a mutex of their own.
 */
#include <mqtt_engine/sim/broker_core.hpp>

#include <mqtt_core/topic.hpp>

#include <hvx_core/connection_cap.hpp>

#include <algorithm>

namespace mqtt_engine::sim::broker {
namespace {

namespace topic = mqtt_core::topic;

// Both pointers lead into the broker state, so sessions and subscriptions must stay in place until
// routing has finished with them.
struct SharedCandidate {
    BrokerSession* session;
    const BrokerSubscription* subscription;
};

// A copy of a message and the session it goes to.
struct Delivery {
    BrokerSession* session;
    BrokerMessage copy;
};

// A publisher's Topic Alias is left out because it means something only on the publisher's own
// connection; a Subscription Identifier is added later for each receiver.
bool is_forwardable(const mqtt_core::Property& p) {
    return p.get_if<mqtt_core::PayloadFormatIndicator>() || p.get_if<mqtt_core::MessageExpiryInterval>() ||
           p.get_if<mqtt_core::ContentType>() || p.get_if<mqtt_core::ResponseTopic>() ||
           p.get_if<mqtt_core::CorrelationData>() || p.get_if<mqtt_core::UserProperty>();
}

// The NUL keeps the two parts apart: without it, group "a" with filter "bc" and group "ab" with
// filter "c" would share one key. MQTT allows no NUL in either.
std::string shared_key(std::string_view group, std::string_view filter) {
    std::string key(group);
    key.push_back('\0');
    key.append(filter);
    return key;
}

// Rounds up, so 1500 ms gives (1500 + 999) / 1000 = 2. A deadline already reached returns early,
// as a negative count would wrap to a huge unsigned number.
std::uint64_t seconds_until(Clock::time_point deadline, Clock::time_point now) {
    if (deadline <= now) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<std::uint64_t>((ms + 999) / 1000);
}

}  // namespace

mqtt_core::Properties forwardable(const mqtt_core::Properties& props) {
    mqtt_core::Properties out;
    for (const auto& p : props)
        if (is_forwardable(p)) out.push_back(p);
    return out;
}

BrokerSession* BrokerState::find(std::string_view client_id) {
    auto it = sessions.find(client_id);
    return it == sessions.end() ? nullptr : &it->second;
}

BrokerCore::BrokerCore(SimConfig config_in, asio::ip::tcp::endpoint listen, asio::ip::tcp::endpoint clients)
    : config(std::move(config_in)),
      listen_address(listen),
      clients_address(clients),
      connection_cap(hvx_core::process_connection_cap(max_connections)) {}

void BrokerCore::handle(BrokerMessage message) {
    // The relative interval becomes a fixed deadline once, so the retained message and all queued
    // copies run out at the same moment. A deadline already set is kept.
    if (!message.expires_at)
        if (auto secs = message.props.first<mqtt_core::MessageExpiryInterval>())
            message.expires_at = Clock::now() + std::chrono::seconds(*secs);

    std::lock_guard lock(mutex);
    ++state.messages;
    // An empty retained payload clears the topic's entry but is still routed below. Otherwise the
    // store takes its own copy, which it needs because the payload is moved away at the end.
    if (message.retain) {
        if (message.payload.empty())
            state.retained.erase(message.topic);
        else
            state.retained.insert_or_assign(message.topic, message);
    }

    const mqtt_core::Properties base = forwardable(message.props);
    std::map<std::string, std::vector<SharedCandidate>> shared;
    // Every copy is made without the payload; the last one delivered takes the message's own.
    std::vector<Delivery> deliveries;

    // Overlapping subscriptions give a session one copy, at the highest QoS granted: for a QoS 1
    // message, matches at QoS 0 and 2 give max(min(0, 1), min(2, 1)) = 1.
    for (auto& [id, session] : state.sessions) {
        bool counted = false;
        std::uint8_t qos = 0;
        bool retain_as_published = false;
        std::vector<std::uint32_t> ids;
        for (const auto& [filter, sub] : session.subscriptions) {
            auto parsed = topic::parse_filter(filter);
            if (!parsed || !topic::filter_matches(parsed->filter, message.topic)) continue;
            if (parsed->share_group) {
                // Set aside without counting as a match, so a session can receive an ordinary copy
                // and a shared one of the same message.
                shared[shared_key(*parsed->share_group, parsed->filter)].push_back({&session, &sub});
                continue;
            }
            // Skips this subscription only; another match of the same client can still bring the
            // message back to it. With no publishing client, `from` is empty and equals no
            // identifier.
            if (sub.no_local && message.from == id) continue;
            counted = true;
            qos = std::max(qos, std::min(sub.qos, message.qos));
            retain_as_published = retain_as_published || sub.retain_as_published;
            if (sub.id) ids.push_back(*sub.id);
        }
        if (!counted) continue;
        BrokerMessage copy{message.topic, {}, {}, message.from, message.expires_at,
                           message.retain && retain_as_published, qos};
        // MQTT 3.1.1 packets have no properties, so those copies keep the empty set.
        if (session.version == Version::V5) {
            copy.props = base;
            for (std::uint32_t sid : ids) copy.props.push_back(mqtt_core::SubscriptionIdentifier{sid});
        }
        deliveries.push_back({&session, std::move(copy)});
    }

    for (auto& [key, candidates] : shared) {
        std::vector<SharedCandidate> eligible;
        for (const auto& c : candidates)
            if (c.session->link) eligible.push_back(c);
        // With every member offline the whole group is eligible again, so that a QoS 1 or 2 copy
        // can wait in one member's queue.
        if (eligible.empty()) eligible = candidates;
        // Incremented before use: with three eligible members a new group picks index 1, then 2, 0
        // and 1 again.
        const std::uint64_t cursor = ++state.shared_cursors[key];
        const SharedCandidate& chosen = eligible[cursor % eligible.size()];
        BrokerMessage copy{message.topic, {}, {}, message.from, message.expires_at, false,
                           std::min(chosen.subscription->qos, message.qos)};
        if (chosen.session->version == Version::V5) {
            copy.props = base;
            if (chosen.subscription->id) copy.props.push_back(mqtt_core::SubscriptionIdentifier{*chosen.subscription->id});
        }
        deliveries.push_back({chosen.session, std::move(copy)});
    }

    for (std::size_t i = 0; i < deliveries.size(); ++i) {
        auto& [session, copy] = deliveries[i];
        if (i + 1 < deliveries.size())
            copy.payload = message.payload;
        else
            copy.payload = std::move(message.payload);
        // Only a copy refused for want of room counts as dropped; an expired one, or QoS 0 to an
        // offline client, returns true.
        if (!session->deliver(std::move(copy), config.outbound_aliases)) ++state.dropped;
    }
}

// Offline sessions and shared subscriptions count too, and No Local is not considered.
bool BrokerCore::has_subscriber_locked(std::string_view name) const {
    for (const auto& [id, session] : state.sessions)
        for (const auto& [filter, sub] : session.subscriptions) {
            auto parsed = topic::parse_filter(filter);
            if (parsed && topic::filter_matches(parsed->filter, name)) return true;
        }
    return false;
}

BrokerStats BrokerCore::stats() {
    BrokerStats out;
    const auto now = Clock::now();
    std::lock_guard lock(mutex);
    // Reading the figures also ends a restart pause whose time is up.
    if (state.down_until) {
        if (now >= *state.down_until)
            state.down_until.reset();
        else
            out.restarting = true;
    }
    for (const auto& [id, s] : state.sessions) {
        if (!s.link) {
            // An offline session can give two rows, one or none: its delayed will and its expiry
            // are listed separately, and a session that never expires has no time to show.
            if (s.pending_will) out.waiting.push_back({id, seconds_until(s.pending_will->due, now), Waiting::WillDue});
            if (s.expires_at != never) out.waiting.push_back({id, seconds_until(s.expires_at, now), Waiting::SessionExpires});
            continue;
        }
        auto role = state.roles.find(id);
        out.clients.push_back({id, role == state.roles.end() ? std::string() : role->second,
                               s.version == Version::V5 ? "5.0" : "3.1.1", s.subscriptions.size(), s.in_flight_count(),
                               s.queued_count(), s.keep_alive, s.client_receive_maximum});
    }
    std::ranges::sort(out.clients, {}, &ClientRow::client_id);
    // Soonest first, with the client identifier deciding between equal times.
    std::ranges::sort(out.waiting, [](const WaitingRow& a, const WaitingRow& b) {
        return std::tie(a.seconds, a.client_id) < std::tie(b.seconds, b.client_id);
    });
    for (const auto& [name, message] : state.retained) out.retained_topics.push_back(name);
    out.messages = state.messages;
    out.dropped = state.dropped;
    return out;
}

void BrokerCore::add_task(engine::TaskHandle task) {
    std::lock_guard lock(tasks_mutex_);
    std::erase_if(tasks_, [](const engine::TaskHandle& t) { return t.finished(); });
    tasks_.push_back(std::move(task));
}

// The list is swapped out so that no abort runs with the mutex held: a call back into `add_task`
// would otherwise deadlock. A task added after the swap is not aborted by this call.
void BrokerCore::abort_tasks() {
    std::vector<engine::TaskHandle> tasks;
    {
        std::lock_guard lock(tasks_mutex_);
        tasks.swap(tasks_);
    }
    for (auto& t : tasks) t.abort();
}

}  // namespace mqtt_engine::sim::broker

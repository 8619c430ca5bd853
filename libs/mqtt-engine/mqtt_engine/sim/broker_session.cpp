#include <mqtt_engine/sim/broker_session.hpp>

#include <mqtt_core/encode.hpp>

#include <algorithm>

namespace mqtt_engine::sim::broker {
namespace {

using mqtt_core::QoS;

// The remaining lifetime in whole seconds, rounded up, within 1 and the largest Four Byte Integer.
std::uint32_t remaining_seconds(Clock::duration left) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    const auto secs = (ms + 999) / 1000;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(secs, 1, 4'294'967'295LL));
}

// Sets the Message Expiry Interval a copy goes out with to its remaining lifetime; false once it
// has expired.
bool refresh_expiry(BrokerMessage& copy) {
    if (!copy.expires_at) return true;
    const auto now = Clock::now();
    if (now >= *copy.expires_at) return false;
    const std::uint32_t left = remaining_seconds(*copy.expires_at - now);
    for (auto& p : copy.props.items)
        if (auto* e = std::get_if<mqtt_core::MessageExpiryInterval>(&p.value)) e->value = left;
    return true;
}

std::optional<std::uint16_t> known_alias(const SessionFlows* flows, const std::string& topic) {
    if (!flows) return std::nullopt;
    const auto it = flows->alias_by_topic.find(topic);
    if (it == flows->alias_by_topic.end()) return std::nullopt;
    return it->second;
}

}  // namespace

void LiveConnections::add(ConnectionIo& c) {
    std::lock_guard lock(mutex_);
    c.live_next_ = first_;
    if (first_) first_->live_prev_ = &c;
    first_ = &c;
    if (!last_) last_ = &c;
}

void LiveConnections::remove(ConnectionIo& c) {
    std::lock_guard lock(mutex_);
    if (c.live_prev_)
        c.live_prev_->live_next_ = c.live_next_;
    else if (first_ == &c)
        first_ = c.live_next_;
    if (c.live_next_)
        c.live_next_->live_prev_ = c.live_prev_;
    else if (last_ == &c)
        last_ = c.live_prev_;
    c.live_prev_ = c.live_next_ = nullptr;
}

void LiveConnections::stop_all() {
    std::vector<std::shared_ptr<ConnectionIo>> all;
    {
        std::lock_guard lock(mutex_);
        for (ConnectionIo* c = first_; c; c = c->live_next_)
            if (auto held = c->weak_from_this().lock()) all.push_back(std::move(held));
    }
    for (auto& c : all) c->stop();
}

void LiveConnections::expire_due(Clock::time_point now) {
    std::vector<std::shared_ptr<ConnectionIo>> due;
    {
        std::lock_guard lock(mutex_);
        for (ConnectionIo* c = first_; c; c = c->live_next_)
            if (c->deadline <= now || c->drain_deadline <= now)
                if (auto held = c->weak_from_this().lock()) due.push_back(std::move(held));
    }
    for (auto& c : due) {
        if (c->drain_deadline <= now) {
            c->drain_deadline = Clock::time_point::max();
            c->stall();
        } else {
            c->deadline = Clock::time_point::max();
            c->expire();
        }
    }
}

std::shared_ptr<ConnectionIo> LiveConnections::oldest_awaiting_connect() {
    std::lock_guard lock(mutex_);
    for (ConnectionIo* c = last_; c; c = c->live_prev_)
        if (c->awaiting_connect())
            if (auto held = c->weak_from_this().lock()) return held;
    return nullptr;
}

void BrokerSession::send(const mqtt_core::Packet& packet) const {
    if (!link) return;
    auto bytes = mqtt_core::encode_packet(packet, version);
    if (bytes) link->send(*bytes);
}

std::size_t BrokerSession::in_flight_count() const {
    const SessionFlows* f = flows.find();
    return f ? f->in_flight.size() : 0;
}

std::size_t BrokerSession::queued_count() const {
    const SessionFlows* f = flows.find();
    return f ? f->queue.size() : 0;
}

void BrokerSession::forget_aliases() {
    if (SessionFlows* f = flows.find()) {
        f->alias_by_topic.clear();
        f->topic_by_alias.clear();
        f->aliases_assigned = 0;
    }
    flows.release_if_empty();
}

bool BrokerSession::receive_qos2(std::uint16_t pid) { return flows.get().inbound_qos2.insert(pid).second; }

std::uint16_t BrokerSession::next_packet_id() {
    const SessionFlows* f = flows.find();
    std::uint16_t id = last_packet_id;
    do {
        id = id == 65535 ? 1 : static_cast<std::uint16_t>(id + 1);
    } while (f && f->in_flight.contains(id));
    last_packet_id = id;
    return id;
}

bool BrokerSession::deliver(BrokerMessage copy, bool outbound_aliases) {
    if (!refresh_expiry(copy)) return true;
    if (copy.qos == 0) return !link || send_publish(copy, std::nullopt, outbound_aliases) != SendOutcome::Full;
    // Behind a queue the copy waits its turn, so that the client sees the messages in order.
    if (queued_count() == 0 && window_open() &&
        send_publish(copy, next_packet_id(), outbound_aliases) != SendOutcome::Full)
        return true;
    if (queued_count() >= session_queue_limit) return false;
    flows.get().queue.push_back(std::move(copy));
    return true;
}

std::optional<std::vector<std::uint8_t>> BrokerSession::encode_publish(const mqtt_core::Packet& publish) const {
    auto bytes = mqtt_core::encode_packet(publish, version);
    if (!bytes || (client_maximum_packet_size && bytes->size() > *client_maximum_packet_size)) return std::nullopt;
    return std::move(*bytes);
}

// The PUBLISH is built inside the packet it is encoded from, so that its payload is copied once into
// it and once into the bytes: the Topic Alias it may go out with is taken off again before it is kept
// in flight, as a resent copy names its topic in full.
SendOutcome BrokerSession::send_publish(const BrokerMessage& copy, std::optional<std::uint16_t> pid, bool outbound_aliases) {
    mqtt_core::Packet packet{std::in_place_type<mqtt_core::Publish>};
    auto& publish = std::get<mqtt_core::Publish>(packet);
    publish.qos = static_cast<QoS>(copy.qos);
    publish.retain = copy.retain;
    publish.topic = copy.topic;
    publish.props = copy.props;
    publish.payload = copy.payload;
    publish.pid = pid.value_or(0);
    bool aliased = false;
    bool new_alias = false;
    if (outbound_aliases && version == Version::V5 && client_topic_alias_maximum > 0) {
        const SessionFlows* f = flows.find();
        const std::uint16_t assigned = f ? f->aliases_assigned : 0;
        if (auto known = known_alias(f, copy.topic)) {
            aliased = true;
            publish.props.push_back(mqtt_core::TopicAlias{*known});
            publish.topic.clear();
        } else if (assigned < client_topic_alias_maximum) {
            aliased = new_alias = true;
            publish.props.push_back(mqtt_core::TopicAlias{static_cast<std::uint16_t>(assigned + 1)});
        }
    }
    const auto drop_alias = [&] {
        publish.props.items.pop_back();
        if (publish.topic.empty()) publish.topic = copy.topic;
        aliased = false;
    };
    auto bytes = encode_publish(packet);
    if (!bytes && new_alias) {
        // A new alias goes out beside the full topic: a copy that fits only without it goes without
        // one, and the topic takes its alias on a later copy.
        new_alias = false;
        drop_alias();
        bytes = encode_publish(packet);
    }
    // A client never sees a packet above its Maximum Packet Size: the message is dropped as if it had
    // been delivered, so it neither holds a place in the in-flight window nor takes an alias the client
    // would not know.
    if (!bytes) return SendOutcome::Skipped;
    if (link && !link->can_take(bytes->size())) return SendOutcome::Full;
    if (new_alias) {
        SessionFlows& f = flows.get();
        f.alias_by_topic.emplace(copy.topic, ++f.aliases_assigned);
    }
    if (pid) {
        if (aliased) drop_alias();
        flows.get().in_flight[*pid] = InFlight{std::move(publish), copy.qos == 1 ? InFlight::AwaitPuback : InFlight::AwaitPubrec};
    }
    if (link) link->send(*bytes);
    return SendOutcome::Sent;
}

// Also gives the flows back once nothing is under way any more.
void BrokerSession::pump(bool outbound_aliases) {
    while (window_open() && queued_count() > 0) {
        BrokerMessage& next = flows.find()->queue.front();
        if (refresh_expiry(next) && send_publish(next, next_packet_id(), outbound_aliases) == SendOutcome::Full) return;
        flows.find()->queue.pop_front();
    }
    flows.release_if_empty();
}

void BrokerSession::on_puback(std::uint16_t pid, bool outbound_aliases) {
    if (SessionFlows* f = flows.find()) f->in_flight.erase(pid);
    pump(outbound_aliases);
}

void BrokerSession::on_pubcomp(std::uint16_t pid, bool outbound_aliases) { on_puback(pid, outbound_aliases); }

void BrokerSession::on_pubrec(std::uint16_t pid, std::uint8_t reason, bool outbound_aliases) {
    if (reason >= 0x80) return on_puback(pid, outbound_aliases);
    if (SessionFlows* f = flows.find())
        if (auto it = f->in_flight.find(pid); it != f->in_flight.end()) it->second.state = InFlight::AwaitPubcomp;
    send(mqtt_core::PubRel{{pid, 0x00, {}}});
}

void BrokerSession::on_pubrel(std::uint16_t pid) {
    SessionFlows* f = flows.find();
    const bool known = f && f->inbound_qos2.erase(pid) > 0;
    flows.release_if_empty();
    const std::uint8_t code = known || version == Version::V311 ? 0x00 : 0x92;
    send(mqtt_core::PubComp{{pid, code, {}}});
}

void BrokerSession::resend_in_flight(bool outbound_aliases) {
    SessionFlows* f = flows.find();
    if (!f) return;
    auto& in_flight = f->in_flight;
    for (auto it = in_flight.begin(); it != in_flight.end();) {
        const auto& [pid, entry] = *it;
        if (entry.state == InFlight::AwaitPubcomp) {
            send(mqtt_core::PubRel{{pid, 0x00, {}}});
            ++it;
            continue;
        }
        mqtt_core::Packet again{entry.publish};
        std::get<mqtt_core::Publish>(again).dup = true;
        // The client may have come back with a smaller Maximum Packet Size than before.
        auto bytes = encode_publish(again);
        if (!bytes) {
            it = in_flight.erase(it);
            continue;
        }
        if (link) link->send(*bytes);
        ++it;
    }
    pump(outbound_aliases);
}

}  // namespace mqtt_engine::sim::broker

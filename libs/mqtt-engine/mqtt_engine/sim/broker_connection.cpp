/*
 * Carries one bench broker client from its CONNECT to the end of its connection, working on
 * sessions that live in the shared core under its mutex. `open` checks the CONNECT and has
 * `accept` attach the connection to a session; after that `on_frame` decodes each packet and
 * `dispatch` passes it to a handler. `finish` detaches the session, then publishes its will, parks
 * it or leaves it to `session_timer`. A connection number, written into the session at attach,
 * tells handlers and timers whether the session is still theirs. Messages go to `core_->handle`
 * only after the block holding the mutex has closed.
 */
#include <mqtt_engine/sim/broker_connection.hpp>

#include <mqtt_engine/sim/credentials.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>
#include <mqtt_core/topic.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_engine::sim::broker {
namespace {

// Added to the running client number to form the hexadecimal part of an assigned client id, cut to
// 32 bits. With `next_client_number` at 0 the id is "auto-6C1F0A93-1".
constexpr std::uint32_t assigned_id_offset = 0x6C1F0A93;

}  // namespace

// For answers given before a session exists, so the packet goes straight to the stream. It takes
// the mutex itself and must be called without it. A packet that cannot be encoded is dropped
// without a word to the caller.
void Connection::send_direct(const mqtt_core::Packet& packet, Version version, ConnectionIo& io) {
    auto bytes = mqtt_core::encode_packet(packet, version);
    if (!bytes) return;
    std::lock_guard lock(core_->mutex);
    io.send(*bytes);
}

// Runs before `accept` and changes no broker state, so a refused CONNECT neither takes over a
// running connection nor touches a stored session.
bool Connection::check_connect(const mqtt_core::Connect& connect, ConnectionIo& io) {
    const auto& cfg = core_->config;
    // A will is published to its topic as it stands: one that is no topic name ("", "x/#") would
    // reach subscribers as a PUBLISH they must reject, and a retained one would come back on every
    // matching subscription. MQTT 3.1.1 has no return code for it: the connection just closes.
    if (connect.will) {
        if (auto valid = mqtt_core::topic::check_topic_name(connect.will->topic); !valid) {
            if (connect.version == Version::V5) refuse(connect, 0x90, 0, "will topic: " + valid.error().fmt(), io);
            return false;
        }
    }
    // Without configured credentials every user name and password passes. With them, a CONNECT
    // that leaves out either one fails just like one with a wrong value.
    if (cfg.credentials) {
        const bool ok = connect.username && connect.password &&
                        same_secret(*connect.username, cfg.credentials->first) &&
                        same_secret(std::string_view(reinterpret_cast<const char*>(connect.password->data()),
                                                     connect.password->size()),
                                    cfg.credentials->second);
        if (!ok) {
            refuse(connect, 0x86, 0x04, "bad user name or password", io);
            return false;
        }
    }
    // An empty id with a session to keep would give the client nothing to find that session by
    // later. MQTT 5 clients may send one, since `accept` assigns an id and the CONNACK reports it.
    if (connect.version == Version::V311 && connect.client_id.empty() && !connect.clean_start) {
        refuse(connect, 0x85, 0x02, "an empty client id needs clean session", io);
        return false;
    }
    return true;
}

// The two protocol versions number their refusals differently, so callers pass both codes. Only an
// MQTT 5 client gets the reason text, as a 3.1.1 CONNACK has no properties.
void Connection::refuse(const mqtt_core::Connect& connect, std::uint8_t v5_code, std::uint8_t v311_code,
                        std::string reason, ConnectionIo& io) {
    mqtt_core::ConnAck ack;
    if (connect.version == Version::V5) {
        ack.code = v5_code;
        ack.props.push_back(mqtt_core::ReasonString{std::move(reason)});
    } else {
        ack.code = v311_code;
    }
    send_direct(ack, connect.version, io);
}

// The id alone is not enough: after a takeover the same id leads to a session with a new link and
// another connection number. Null then tells the old connection that it has lost the session.
BrokerSession* Connection::attached_session() {
    BrokerSession* s = core_->state.find(client_id_);
    return s && s->link && s->connection_number == connection_number_ ? s : nullptr;
}

// Takes the mutex through `with_session`, so it must not be called while the mutex is held;
// handlers that already hold it call `send` on the session. Nothing is sent once the session
// belongs to another connection.
void Connection::send_to_session(const mqtt_core::Packet& packet) {
    with_session([&](BrokerSession& s) { s.send(packet); });
}

// Takeover, session choice and CONNACK happen under one hold of the mutex, so no other connection
// sees the session half attached.
void Connection::accept(mqtt_core::Connect& connect, ConnectionIo& io) {
    const auto& cfg = core_->config;
    // Drawn before the mutex is taken, so two clients racing for one id may attach in the other
    // order of their numbers. That does no harm, because the numbers are only compared for
    // equality.
    connection_number_ = core_->next_connection.fetch_add(1);
    version_ = connect.version;
    std::optional<BrokerMessage> orphan_will;
    {
        std::lock_guard lock(core_->mutex);
        auto& state = core_->state;
        bool assigned = false;
        client_id_ = connect.client_id;
        if (client_id_.empty()) {
            client_id_ = fmt::format("auto-{:08X}-{}", static_cast<std::uint32_t>(state.next_client_number + assigned_id_offset),
                                     static_cast<std::uint64_t>(state.next_client_number) + 1);
            ++state.next_client_number;
            assigned = true;
        }
        // The old link is taken out of the session before the old connection is kicked, so
        // `attached_session` gives that connection null from here on and its `finish` returns
        // without touching the session. The DISCONNECT is queued ahead of the kick, and only for
        // MQTT 5, as a 3.1.1 server has no such packet to send.
        if (BrokerSession* old = state.find(client_id_); old && old->link) {
            ConnectionLink link = std::move(*old->link);
            old->link.reset();
            if (old->version == Version::V5) {
                if (auto bytes = mqtt_core::encode_packet(mqtt_core::Disconnect{0x8E, {}}, Version::V5)) link.send(*bytes);
            }
            link.kick();
        }
        // A request for 7200 s under a configured maximum of 3600 s is granted 3600, which the
        // CONNACK then reports. A 3.1.1 client has no such property, so its clean session flag
        // alone decides whether the session is kept.
        const std::uint32_t requested = connect.props.first<mqtt_core::SessionExpiryInterval>().value_or(0);
        expiry_requested_ = requested != 0;
        const std::uint32_t granted = cfg.max_session_expiry ? std::min(requested, *cfg.max_session_expiry) : requested;
        const bool persistent = version_ == Version::V5 ? granted != 0 : !connect.clean_start;
        bool present = false;
        // Without clean start a stored session is resumed. With it the old one is erased, and a
        // will still waiting out its delay is saved first: its session ends now, so it is
        // published after the lock is released.
        if (!connect.clean_start && state.find(client_id_)) {
            present = true;
        } else if (auto it = state.sessions.find(client_id_); it != state.sessions.end()) {
            if (it->second.pending_will) orphan_will = std::move(it->second.pending_will->message);
            state.sessions.erase(it);
        }
        // A 3.1.1 client is never told of a server keep alive, so it is held to its own.
        keep_alive_ = cfg.server_keep_alive && version_ == Version::V5 ? *cfg.server_keep_alive : connect.keep_alive;

        // Creates the session or picks up the resumed one. Subscriptions and messages in flight of
        // a resumed session stay, while everything that belongs to a connection is overwritten
        // below.
        BrokerSession& s = state.sessions[client_id_];
        s.version = version_;
        s.keep_alive = keep_alive_;
        // An absent Receive Maximum means 65535. A value of 0 is raised to 1, so at least one
        // message can be in flight.
        s.client_receive_maximum =
            std::max<std::uint16_t>(connect.props.first<mqtt_core::ReceiveMaximum>().value_or(65535), 1);
        s.client_topic_alias_maximum = connect.props.first<mqtt_core::TopicAliasMaximum>().value_or(0);
        s.client_maximum_packet_size = connect.props.first<mqtt_core::MaximumPacketSize>();
        // Topic aliases hold for one network connection only, so a resumed session must not go on
        // using those of the last one.
        s.forget_aliases();
        s.will.reset();
        if (connect.will) {
            auto& w = *connect.will;
            s.will = std::make_unique<SessionWill>(SessionWill{
                BrokerMessage{w.topic, w.payload, forwardable(w.props), client_id_, std::nullopt, w.retain,
                              static_cast<std::uint8_t>(w.qos)},
                version_ == Version::V5 ? w.props.first<mqtt_core::WillDelayInterval>().value_or(0) : 0});
        }
        // A client that resumes its session within the will delay cancels the will: with a delay
        // of 30 s and a return after 10 s nobody receives it.
        s.pending_will.reset();
        s.expires_at = never;
        s.connection_number = connection_number_;
        s.session_expiry = granted;
        s.persistent = persistent;
        s.link = ConnectionLink{io.weak_from_this()};

        mqtt_core::ConnAck ack;
        ack.session_present = present;
        // Most limits are announced only where they differ from what MQTT 5 assumes when the
        // property is absent. For instance, Maximum QoS is left out at 2, and the expiry is left
        // out when it was granted as requested.
        if (version_ == Version::V5) {
            auto& p = ack.props;
            p.push_back(mqtt_core::ReceiveMaximum{std::max<std::uint16_t>(cfg.receive_maximum, 1)});
            if (cfg.maximum_qos < 2) p.push_back(mqtt_core::MaximumQos{cfg.maximum_qos});
            if (!cfg.retain_available) p.push_back(mqtt_core::RetainAvailable{0});
            if (granted != requested) p.push_back(mqtt_core::SessionExpiryInterval{granted});
            if (cfg.maximum_packet_size) p.push_back(mqtt_core::MaximumPacketSize{*cfg.maximum_packet_size});
            p.push_back(mqtt_core::TopicAliasMaximum{cfg.topic_alias_maximum});
            if (assigned) p.push_back(mqtt_core::AssignedClientIdentifier{client_id_});
            if (cfg.server_keep_alive) p.push_back(mqtt_core::ServerKeepAlive{*cfg.server_keep_alive});
            p.push_back(mqtt_core::WildcardSubscriptionAvailable{1});
            p.push_back(mqtt_core::SubscriptionIdentifierAvailable{1});
            p.push_back(mqtt_core::SharedSubscriptionAvailable{static_cast<std::uint8_t>(cfg.shared_subscriptions ? 1 : 0)});
        }
        // The CONNACK has to be the first packet the client sees, so it is queued before anything
        // left in flight from the last connection is sent again.
        s.send(ack);
        if (present) s.resend_in_flight(cfg.outbound_aliases);
    }
    if (orphan_will) core_->handle(std::move(*orphan_will));
    // From here a connection that ends without a proper DISCONNECT publishes its will. Until
    // `accepted_` is set, `finish` and `resume_queue` return at once, so they may be called on a
    // connection that never got this far.
    will_armed_ = true;
    accepted_ = true;
}

// False means the connection is to be closed. A CONNECT with an unknown protocol version gets a
// 3.1.1 CONNACK with code 1; other undecodable bytes, or a first packet that is no CONNECT, get no
// answer.
bool Connection::open(std::span<const std::uint8_t> bytes, ConnectionIo& io) {
    auto decoded = mqtt_core::decode_packet(bytes, {std::nullopt, Version::V5, false});
    if (!decoded) {
        if (mqtt_core::unsupported_version(decoded.error()))
            send_direct(mqtt_core::ConnAck{false, 0x01, {}}, Version::V311, io);
        return false;
    }
    auto* connect = std::get_if<mqtt_core::Connect>(&decoded->packet);
    if (!connect || !check_connect(*connect, io)) return false;
    accept(*connect, io);
    return true;
}

// Decodes with the version agreed in `accept`, so `open` must have returned true before. A
// malformed packet leaves the will armed, and `finish` then publishes it.
Connection::Step Connection::on_frame(std::span<const std::uint8_t> bytes) {
    auto packet = mqtt_core::decode_packet(bytes, {std::nullopt, version_, false});
    if (!packet) {
        if (version_ == Version::V5) send_to_session(mqtt_core::Disconnect{0x81, {}});
        return Step::End;
    }
    return dispatch(packet->packet);
}

Connection::Step Connection::dispatch(mqtt_core::Packet& packet) {
    const bool aliases = core_->config.outbound_aliases;
    // The exact packet types win over the generic lambda at the end, which ignores the rest. A
    // second CONNECT on the same connection ends it, while a DISCONNECT ends it after
    // `on_disconnect` has decided about the will.
    return std::visit(
        hvx_core::overloaded{
            [](mqtt_core::Connect&) { return Step::End; },
            [&](mqtt_core::Publish& p) { return on_publish(p); },
            [&](mqtt_core::PubAck& a) {
                with_session([&](BrokerSession& s) { s.on_puback(a.pid, aliases); });
                return Step::Continue;
            },
            [&](mqtt_core::PubRec& a) {
                with_session([&](BrokerSession& s) { s.on_pubrec(a.pid, a.reason, aliases); });
                return Step::Continue;
            },
            [&](mqtt_core::PubRel& a) {
                with_session([&](BrokerSession& s) { s.on_pubrel(a.pid); });
                return Step::Continue;
            },
            [&](mqtt_core::PubComp& a) {
                with_session([&](BrokerSession& s) { s.on_pubcomp(a.pid, aliases); });
                return Step::Continue;
            },
            [&](mqtt_core::Subscribe& s) { return on_subscribe(s); },
            [&](mqtt_core::Unsubscribe& u) {
                on_unsubscribe(u);
                return Step::Continue;
            },
            [&](mqtt_core::PingReq&) {
                send_to_session(mqtt_core::PingResp{});
                return Step::Continue;
            },
            [&](mqtt_core::Disconnect& d) {
                on_disconnect(d);
                return Step::End;
            },
            [](auto&) { return Step::Continue; },
        },
        packet);
}

// Resolves the topic alias, checks the limits, acknowledges, then routes. The mutex is released
// between the two locked steps, so the second one asks for the session again: a takeover may have
// happened in between.
Connection::Step Connection::on_publish(mqtt_core::Publish& publish) {
    const auto& cfg = core_->config;
    bool invalid = false;
    {
        std::lock_guard lock(core_->mutex);
        BrokerSession* s = attached_session();
        if (!s) return Step::EndWithoutWill;
        // With a maximum of 10, aliases 0 and 11 are invalid. Alias 3 sent with topic "a/b" is
        // remembered, and a later PUBLISH with alias 3 and an empty topic becomes "a/b". An empty
        // topic with an alias not yet set, or with none, ends the connection.
        if (auto alias = publish.props.first<mqtt_core::TopicAlias>()) {
            if (*alias > cfg.topic_alias_maximum || *alias == 0) {
                invalid = true;
            } else if (!publish.topic.empty()) {
                s->flows.get().topic_by_alias[*alias] = publish.topic;
            } else if (const SessionFlows* f = s->flows.find(); f && f->topic_by_alias.contains(*alias)) {
                publish.topic = f->topic_by_alias.at(*alias);
            } else {
                invalid = true;
            }
        } else if (publish.topic.empty()) {
            invalid = true;
        }
        if (invalid) {
            s->send(mqtt_core::Disconnect{0x94, {}});
            return Step::End;
        }
    }
    if (!mqtt_core::topic::check_topic_name(publish.topic)) return Step::End;
    const auto qos = static_cast<std::uint8_t>(publish.qos);
    std::uint8_t refusal = 0;
    if (qos > cfg.maximum_qos)
        refusal = 0x9B;
    else if (publish.retain && !cfg.retain_available)
        refusal = 0x9A;
    // A refused message is still acknowledged below, but it is not passed on to subscribers.
    bool route = refusal == 0;
    {
        std::lock_guard lock(core_->mutex);
        std::uint8_t code = 0;
        // Reason codes exist only in MQTT 5, so a 3.1.1 client gets a plain acknowledgement even
        // for a refused message. 0x10 tells an MQTT 5 publisher that nobody subscribes to the
        // topic at this moment.
        if (version_ == Version::V5) code = refusal ? refusal : core_->has_subscriber_locked(publish.topic) ? 0x00 : 0x10;
        BrokerSession* s = attached_session();
        if (!s) return Step::EndWithoutWill;
        // QoS 0 gets no answer. For QoS 2, `receive_qos2` returning false marks a repeat: if
        // packet 7 arrives again before its PUBREL, it gets another PUBREC but is not routed a
        // second time.
        if (qos == 1) {
            s->send(mqtt_core::PubAck{{publish.pid, code, {}}});
        } else if (qos == 2) {
            // A refused message never enters the table: the client sends no PUBREL after a failing
            // PUBREC, and a later message reusing the identifier would be taken for a duplicate.
            if (refusal == 0 && !s->receive_qos2(publish.pid)) route = false;
            s->send(mqtt_core::PubRec{{publish.pid, code, {}}});
        }
    }
    if (route)
        core_->handle(BrokerMessage{std::move(publish.topic), std::move(publish.payload), std::move(publish.props), client_id_,
                                    std::nullopt, publish.retain, qos});
    return Step::Continue;
}

Connection::Step Connection::on_subscribe(const mqtt_core::Subscribe& subscribe) {
    const auto& cfg = core_->config;
    const auto sub_id = subscribe.props.first<mqtt_core::SubscriptionIdentifier>();
    std::lock_guard lock(core_->mutex);
    auto& state = core_->state;
    const auto now = Clock::now();
    // Expired retained messages are cleared out here, when somebody subscribes, so the loop below
    // does not have to copy them.
    std::erase_if(state.retained, [&](const auto& kv) { return kv.second.expires_at && now >= *kv.second.expires_at; });
    BrokerSession* s = attached_session();
    if (!s) return Step::EndWithoutWill;
    mqtt_core::SubAck ack;
    ack.pid = subscribe.pid;
    std::vector<BrokerMessage> copies;
    // Each filter adds exactly one code, failing ones included, because the client matches SUBACK
    // codes to its filters by position. One bad filter does not stop the others from being
    // subscribed.
    for (const auto& f : subscribe.filters) {
        auto parsed = mqtt_core::topic::parse_filter(f.filter);
        if (!parsed) {
            ack.codes.push_back(version_ == Version::V5 ? 0x8F : 0x80);
            continue;
        }
        if (parsed->share_group && !cfg.shared_subscriptions) {
            ack.codes.push_back(version_ == Version::V5 ? 0x9E : 0x80);
            continue;
        }
        // A filter asking for QoS 2 under a maximum of 1 is granted 1. A retained message stored
        // with QoS 0 still goes out with 0, the lower of the two.
        const auto granted = std::min<std::uint8_t>(static_cast<std::uint8_t>(f.opts.qos), cfg.maximum_qos);
        ack.codes.push_back(granted);
        // Subscribing again to the same filter text replaces the earlier options. The flag
        // returned is true only for a filter the session did not have, which retain handling 1
        // depends on.
        const bool is_new = s->subscriptions.insert_or_assign(
            f.filter, BrokerSubscription{sub_id, f.opts.no_local, f.opts.retain_as_published, granted, f.opts.retain_handling});
        // Retain handling 0 sends retained messages on every SUBSCRIBE, 1 only for a new
        // subscription and 2 not at all. Shared subscriptions never get them.
        const bool send_retained = !parsed->share_group && (f.opts.retain_handling == 0 || (f.opts.retain_handling == 1 && is_new));
        if (!send_retained) continue;
        // Copies are gathered per filter, so a retained message that matches two filters of one
        // SUBSCRIBE is delivered twice, each copy with the QoS granted to its own filter.
        for (const auto& [name, msg] : state.retained) {
            if (!mqtt_core::topic::filter_matches(parsed->filter, name)) continue;
            if (msg.expires_at && now >= *msg.expires_at) continue;
            BrokerMessage copy{name, msg.payload, {}, msg.from, msg.expires_at, true, std::min(granted, msg.qos)};
            if (version_ == Version::V5) {
                copy.props = forwardable(msg.props);
                if (sub_id) copy.props.push_back(mqtt_core::SubscriptionIdentifier{*sub_id});
            }
            copies.push_back(std::move(copy));
        }
    }
    // The SUBACK goes out before the retained copies, which is why they were collected first.
    // Copies the session does not take are counted as dropped.
    s->send(ack);
    for (auto& c : copies)
        if (!s->deliver(std::move(c), cfg.outbound_aliases)) ++state.dropped;
    return Step::Continue;
}

// The filter must be the same text it was subscribed with, share prefix included, since that text
// is the key.
void Connection::on_unsubscribe(const mqtt_core::Unsubscribe& unsubscribe) {
    with_session([&](BrokerSession& s) {
        mqtt_core::UnsubAck ack;
        ack.pid = unsubscribe.pid;
        for (const auto& f : unsubscribe.filters) {
            ack.codes.push_back(s.subscriptions.erase(f) > 0 ? 0x00 : 0x11);
        }
        // A 3.1.1 UNSUBACK carries no codes, so they are discarded once the loop has removed the
        // subscriptions.
        if (version_ == Version::V311) ack.codes.clear();
        s.send(ack);
    });
}

void Connection::on_disconnect(const mqtt_core::Disconnect& disconnect) {
    const auto expiry = disconnect.props.first<mqtt_core::SessionExpiryInterval>();
    // A session that began without an expiry cannot be given one on the way out (MQTT 5.0
    // §3.14.2.2.2): such a DISCONNECT is a protocol error, and the connection ends as a lost one,
    // its will armed and its session not kept.
    if (expiry && *expiry != 0 && !expiry_requested_) {
        send_to_session(mqtt_core::Disconnect{0x82, {}});
        return;
    }
    // Only records the new expiry; `finish` acts on it. A session opened with 600 s and closed
    // with 0 is erased there instead of being kept.
    with_session([&](BrokerSession& s) {
        if (expiry) {
            s.session_expiry = *expiry;
            s.persistent = *expiry != 0;
        }
    });
    // A normal DISCONNECT discards the will. Reason 0x04 is the client's request to have it
    // published all the same.
    will_armed_ = disconnect.reason == 0x04;
}

void Connection::resume_queue() {
    if (!accepted_) return;
    with_session([&](BrokerSession& s) { s.pump(core_->config.outbound_aliases); });
}

// Detaches under the mutex and only notes what has to follow, then starts timers and publishes
// once it is released. A second call finds no link and does nothing.
void Connection::finish(const asio::any_io_executor& executor) {
    if (!accepted_) return;
    std::optional<BrokerMessage> will;
    std::vector<Clock::time_point> timers;
    bool stopped = false;
    {
        std::lock_guard lock(core_->mutex);
        auto& state = core_->state;
        auto it = state.sessions.find(client_id_);
        if (it == state.sessions.end()) return;
        BrokerSession& s = it->second;
        if (!s.link || s.connection_number != connection_number_) return;
        stopped = state.stopped;
        s.link.reset();
        std::uint32_t will_delay = 0;
        if (will_armed_ && s.will) {
            will = std::move(s.will->message);
            will_delay = s.will->delay;
            s.will.reset();
        }
        // A will delay counts only while the session lives on. With a delay of 30 s and an expiry
        // of 600 s two timers are set, one for each; a session that is not kept is erased and its
        // will goes out at once.
        if (s.persistent) {
            const auto now = Clock::now();
            if (will && will_delay > 0) {
                s.pending_will = std::make_unique<PendingWill>(PendingWill{std::move(*will), now + std::chrono::seconds(will_delay)});
                will.reset();
                timers.push_back(s.pending_will->due);
            }
            // 0xFFFFFFFF means the session does not expire, so no timer is set. A kept 3.1.1
            // session has no expiry either, and `expires_at` stays at `never`.
            if (s.version == Version::V5 && s.session_expiry != 0xFFFFFFFF) {
                s.expires_at = now + std::chrono::seconds(s.session_expiry);
                timers.push_back(s.expires_at);
            }
        } else {
            // `s` refers into the erased entry and must not be used after this.
            state.sessions.erase(it);
        }
    }
    for (auto due : timers) {
        // Once the broker has stopped, no further timer tasks are started.
        if (stopped) break;
        auto task = engine::spawn_task(executor, session_timer(core_, client_id_, connection_number_, due),
                                       "bench broker session timer");
        core_->add_task(std::move(task));
    }
    if (will) core_->handle(std::move(*will));
}

namespace {

// As `take_frame`, but an incomplete packet whose fixed header is complete comes with its length.
FrameTake frame_at(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) return {};
    std::size_t remaining = 0;
    std::size_t length_bytes = 0;
    for (;;) {
        if (1 + length_bytes >= bytes.size()) return {};  // the Remaining Length is not complete yet
        const std::uint8_t b = bytes[1 + length_bytes];
        remaining |= static_cast<std::size_t>(b & 0x7F) << (7 * length_bytes);
        ++length_bytes;
        if ((b & 0x80) == 0) break;
        // The Remaining Length has at most four bytes, so a fourth one that announces another is
        // malformed. This also bounds the shift and the sum.
        if (length_bytes == 4) return {FrameTake::Failure, 0};
    }
    const std::size_t length = 1 + length_bytes + remaining;
    // Tested before the body has arrived, so an oversized packet fails on its header and is never
    // collected.
    if (length > max_frame_size) return {FrameTake::Failure, 0};
    return {bytes.size() < length ? FrameTake::Incomplete : FrameTake::Packet, length};
}

}  // namespace

FrameTake take_frame(std::span<const std::uint8_t> bytes) {
    const FrameTake frame = frame_at(bytes);
    if (frame.kind == FrameTake::Incomplete) return {};
    return frame;
}

// With 100 bytes of a 324-byte packet received the answer is 224. While the length bytes are
// incomplete, `frame_at` reports length 0 and the result is 0.
std::size_t frame_lacking(std::span<const std::uint8_t> bytes) {
    const FrameTake frame = frame_at(bytes);
    return frame.kind == FrameTake::Incomplete ? frame.length - std::min(frame.length, bytes.size()) : 0;
}

// The arguments are taken by value because the coroutine outlives the call that starts it; its
// shared pointer keeps the core alive during the wait.
asio::awaitable<void> session_timer(std::shared_ptr<BrokerCore> core, std::string client_id,
                                    std::uint64_t connection_number, Clock::time_point due) {
    const bool slept = co_await hvx_core::async::sleep_for(due - Clock::now());
    if (!slept) co_return;
    std::optional<BrokerMessage> will;
    {
        std::lock_guard lock(core->mutex);
        auto it = core->state.sessions.find(client_id);
        if (it == core->state.sessions.end()) co_return;
        BrokerSession& s = it->second;
        // A link means the client is back. A different number means it came back and left again,
        // in which case that later connection's `finish` has set timers of its own.
        if (s.link || s.connection_number != connection_number) co_return;
        const auto now = Clock::now();
        const bool expired = s.expires_at != never && now >= s.expires_at;
        const bool will_due = s.pending_will && now >= s.pending_will->due;
        // Expiry also releases a will that is not due yet: with a delay of 600 s and an expiry of
        // 60 s it is published after 60 s, because the session ends then. Taking it out of the
        // session keeps the other timer from publishing it again.
        if (expired || will_due) {
            if (s.pending_will) will = std::move(s.pending_will->message);
            s.pending_will.reset();
        }
        if (expired) core->state.sessions.erase(it);
    }
    if (will) core->handle(std::move(*will));
}

}  // namespace mqtt_engine::sim::broker

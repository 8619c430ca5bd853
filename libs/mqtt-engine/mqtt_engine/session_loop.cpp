#include <mqtt_engine/session_loop.hpp>

#include <mqtt_engine/connect.hpp>
#include <mqtt_engine/inbound.hpp>
#include <mqtt_engine/reason_codes.hpp>
#include <mqtt_engine/send_path.hpp>
#include <mqtt_engine/session_wait.hpp>

#include <hvx_core/overloaded.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>
#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/topic.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/spawn.hpp>

#include <asio/co_spawn.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <array>
#include <random>

namespace mqtt_engine::session {

using namespace reason;

namespace {

namespace sp = mqtt_core::sparkplug;


// The read under way, shared with the task that performs it. The stream it reads from is kept alive
// by that task until the read has ended, however the loop itself ends.
struct PendingRead {
    WakeSlot slot;
    bool outstanding = false;
    std::error_code error;
    std::vector<std::uint8_t> chunk = std::vector<std::uint8_t>(read_chunk);
    std::size_t got = 0;
};

asio::awaitable<void> read_once(std::shared_ptr<Connection> link, std::shared_ptr<PendingRead> read) {
    auto [error, got] = co_await link->transport.read_some(read->chunk);
    read->error = error;
    read->got = got;
    read->outstanding = false;
    read->slot.ready = true;
    read->slot.wake();
}

void start_read(const std::shared_ptr<Connection>& link, const std::shared_ptr<PendingRead>& read, const asio::any_io_executor& ex) {
    if (read->outstanding || read->slot.ready) return;
    read->outstanding = true;
    asio::co_spawn(ex, read_once(link, read), hvx_core::logged("mqtt_engine::session", "read"));
}

// Closes the socket on every way out, so that the read under way ends and lets go of the stream.
struct CloseOnExit {
    std::shared_ptr<Connection> link;
    ~CloseOnExit() { link->transport.close(); }
};

std::uint16_t keep_alive_s(const Session& s) { return s.negotiated ? s.negotiated->keep_alive_s : 0; }

MonoClock::time_point keep_alive_deadline(const Session& s) {
    const std::uint16_t k = keep_alive_s(s);
    if (k == 0) return s.clock->now() + idle_ping_after;
    return (s.ping_sent_at ? *s.ping_sent_at : s.last_sent_at) + std::chrono::seconds(k);
}

// A Sparkplug host that leaves on request says so on its STATE topic, with the will's timestamp
// (Sparkplug 3.0 §5.5.2): a normal DISCONNECT discards the will, and edge nodes would otherwise keep
// taking the retained birth for a host that is there. Nothing waits for the PUBACK: the broker handles
// the PUBLISH before the DISCONNECT that follows it on the same stream.
asio::awaitable<void> publish_state_death(Session& s, Connection& link) {
    if (!s.settings.sparkplug_host_id || !s.state_timestamp_ms) co_return;
    Outgoing death;
    death.topic = sp::SparkplugTopic::state(*s.settings.sparkplug_host_id).fmt();
    const std::string payload = sparkplug_state_payload(false, *s.state_timestamp_ms);
    death.payload.assign(payload.begin(), payload.end());
    death.qos = mqtt_core::QoS::AtLeastOnce;
    death.retain = true;
    if (publish_refusal(s, death)) co_return;
    const auto pid = next_packet_id(s);
    if (!pid) co_return;
    mqtt_core::Publish p = build_publish(s, death);
    p.pid = *pid;
    (void)co_await send_packet(s, link, std::move(p));
}

// Leaves on request: the STATE death when the broker will not publish the will, DISCONNECT, the
// sending side shut; errors of these steps change nothing about how the run ends.
asio::awaitable<void> leave(Session& s, Connection& link, bool with_will) {
    const bool will_published = with_will && s.settings.mqtt5();
    if (!will_published) co_await publish_state_death(s, link);
    const std::uint8_t code = will_published ? disconnect_with_will : normal_disconnection;
    (void)co_await send_packet(s, link, mqtt_core::Disconnect{code, {}});
    co_await link.transport.shutdown_send();
}

asio::awaitable<std::optional<Failure>> release_held_acks(Session& s, Connection& link) {
    std::vector<HeldAck> held = std::move(s.held_acks);
    s.held_acks.clear();
    std::optional<Failure> failed;
    for (auto& ack : held) {
        auto sent = co_await send_packet(s, link, std::move(ack.packet), std::move(ack.topic), ack.answers);
        if (!sent) {
            failed = std::move(sent.error());
            break;
        }
    }
    publish_inbound_in_flight(s);
    co_return failed;
}

// A filter that does not parse was never sent, and a broker closes the connection on it: it is
// only forgotten. True when it was such a filter.
bool forget_unsent_filter(Session& s, const std::string& filter) {
    if (mqtt_core::topic::parse_filter(filter)) return false;
    s.remove_subscription(filter);
    return true;
}

struct CommandResult {
    std::optional<SessionEnd> end;
};

asio::awaitable<CommandResult> carry_out(Session& s, Connection& link, SessionCommand command) {
    auto fail = [](std::optional<Failure> f) { return f ? CommandResult{SessionEnd{std::move(*f)}} : CommandResult{}; };
    if (auto* c = std::get_if<SessionCommand::Subscribe>(&command.value)) {
        const std::string filter = c->request.filter;
        s.add_subscription(std::move(c->request));
        const auto found = std::ranges::find(s.subs, filter, &SubRequest::filter);
        if (found == s.subs.end()) co_return CommandResult{};
        co_return fail(co_await send_subscribe(s, link, static_cast<std::size_t>(found - s.subs.begin())));
    }
    if (auto* c = std::get_if<SessionCommand::Unsubscribe>(&command.value)) {
        if (forget_unsent_filter(s, c->filter)) co_return CommandResult{};
        co_return fail(co_await send_unsubscribe(s, link, c->filter));
    }
    if (auto* c = std::get_if<SessionCommand::Publish>(&command.value))
        co_return fail(co_await publish(s, link, std::move(c->outgoing), c->request));
    if (auto* c = std::get_if<SessionCommand::Rebirth>(&command.value))
        co_return fail(co_await publish(s, link, rebirth_request(c->group, c->node, s.clock->unix_ms()), c->request));
    if (auto* c = std::get_if<SessionCommand::HoldAcks>(&command.value)) {
        s.hold_acks = c->on;
        s.change_entry([&](ConnState& e) { e.hold_acks = c->on; });
        if (c->on) co_return CommandResult{};
        co_return fail(co_await release_held_acks(s, link));
    }
    const auto& d = std::get<SessionCommand::Disconnect>(command.value);
    co_await leave(s, link, d.with_will);
    co_return CommandResult{SessionEnd{SessionEnd::Disconnected{}}};
}

// The latest a command's writes may end: an idle session pings at the keep-alive deadline and gives
// the broker one period more, so a broker that takes no bytes for that long counts as gone the same way.
MonoClock::time_point write_deadline(const Session& s) {
    const auto deadline = keep_alive_deadline(s);
    if (s.ping_sent_at) return deadline;
    const std::uint16_t k = keep_alive_s(s);
    return deadline + (k == 0 ? idle_ping_after : std::chrono::seconds(k));
}

asio::awaitable<void> sleep_until(Session& s, MonoClock::time_point until) {
    co_await asio::this_coro::throw_if_cancelled(false);
    auto timer = std::make_shared<asio::steady_timer>(co_await asio::this_coro::executor, MonoClock::time_point::max());
    while (s.clock->now() < until) {
        s.clock->wake_at(timer, until);
        (void)co_await timer->async_wait(hvx_core::async::nothrow);
        if (co_await hvx_core::async::cancelled()) co_return;
    }
}

// A command whose write is stopped ends as one whose write failed: it runs to its end either way.
asio::awaitable<CommandResult> carry_out_whole(Session& s, Connection& link, SessionCommand command) {
    co_await asio::this_coro::throw_if_cancelled(false);
    co_return co_await carry_out(s, link, std::move(command));
}

// Carries out a command within the write deadline. A write that a dead link never takes (the socket
// buffers full, no reset) would otherwise hold the loop, and the keep-alive with it, until TCP gives up.
asio::awaitable<CommandResult> carry_out_in_time(Session& s, Connection& link, SessionCommand command) {
    using namespace asio::experimental::awaitable_operators;
    const bool leaving = std::holds_alternative<SessionCommand::Disconnect>(command.value);
    const auto until = write_deadline(s);
    auto raced = co_await (carry_out_whole(s, link, std::move(command)) || sleep_until(s, until));
    if (raced.index() == 0) co_return std::get<0>(std::move(raced));
    if (leaving) co_return CommandResult{SessionEnd{SessionEnd::Disconnected{}}};
    co_return CommandResult{SessionEnd{failures::keep_alive_timeout(keep_alive_s(s))}};
}

// Hands every whole packet in the buffer to the inbound handling; a failure ends the run. Bytes of a
// packet not yet complete stay at the front of the buffer.
asio::awaitable<std::optional<Failure>> drain(Session& s, Connection& link) {
    std::size_t at = 0;
    std::optional<Failure> failed;
    while (!failed) {
        const std::span<const std::uint8_t> rest = std::span<const std::uint8_t>(link.buffer).subspan(at);
        const FrameView frame = frame_at(rest, link.read_limit);
        if (frame.kind == Framed::Kind::NeedMore) break;
        if (frame.kind == Framed::Kind::TooLarge) {
            failed = co_await close_for_violation(s, link, failures::oversized_packet(frame.size, link.read_limit), packet_too_large);
            break;
        }
        if (frame.kind == Framed::Kind::Malformed) {
            failed = co_await close_for_violation(s, link, failures::malformed_length(), malformed_packet);
            break;
        }
        const auto bytes = rest.first(static_cast<std::size_t>(frame.size));
        at += bytes.size();
        // The buffer is not touched while the packet is handled (reads land in their own chunk),
        // so `bytes` stays valid across the handling's waits.
        const auto decoded = mqtt_core::decode_packet(bytes, mqtt_core::DecodeOptions{std::nullopt, s.settings.version, false});
        failed = co_await handle_inbound(s, link, bytes, decoded);
    }
    link.buffer.erase(link.buffer.begin(), link.buffer.begin() + static_cast<std::ptrdiff_t>(at));
    co_return failed;
}

asio::awaitable<SessionEnd> main_loop(Session& s, const std::shared_ptr<Connection>& link) {
    auto ex = co_await asio::this_coro::executor;
    auto read = std::make_shared<PendingRead>();
    std::minstd_rand order_draw(std::random_device{}());
    enum Event { Read, Command, Deadline };
    std::array<Event, 3> order{Read, Command, Deadline};
    for (;;) {
        auto failed = co_await drain(s, *link);
        if (failed) co_return SessionEnd{std::move(*failed)};
        start_read(link, read, ex);
        const auto deadline = keep_alive_deadline(s);
        const bool awake = co_await wait_for_event(s, deadline, &read->slot);
        if (!awake) co_return SessionEnd{SessionEnd::Closed{}};  // the task was aborted
        std::shuffle(order.begin(), order.end(), order_draw);
        for (const Event e : order) {
            if (e == Read && read->slot.ready) {
                read->slot.ready = false;
                if (read->got > 0) {
                    link->buffer.insert(link->buffer.end(), read->chunk.begin(), read->chunk.begin() + static_cast<std::ptrdiff_t>(read->got));
                    read->got = 0;
                    break;
                }
                if (!read->error || is_end_of_stream(read->error)) co_return SessionEnd{failures::broker_closed()};
                co_return SessionEnd{Failure::from_io_error(read->error)};
            }
            if (e == Command) {
                auto got = s.commands.try_recv();
                if (got.status == hvx_core::RecvStatus::Empty) continue;
                if (got.status == hvx_core::RecvStatus::Disconnected) {
                    co_await leave(s, *link, false);
                    co_return SessionEnd{SessionEnd::Closed{}};
                }
                CommandResult done = co_await carry_out_in_time(s, *link, std::move(*got.value));
                if (done.end) co_return std::move(*done.end);
                break;
            }
            if (e == Deadline && s.clock->now() >= deadline) {
                if (s.ping_sent_at) {
                    co_await link->transport.shutdown_send();
                    co_return SessionEnd{failures::keep_alive_timeout(keep_alive_s(s))};
                }
                auto sent = co_await send_packet(s, *link, mqtt_core::PingReq{});
                if (!sent) co_return SessionEnd{std::move(sent.error())};
                s.ping_sent_at = s.clock->now();
                s.ping_seq = *sent;
                break;
            }
        }
    }
}

}  // namespace

Outgoing rebirth_request(const std::string& group, const std::string& node, std::int64_t now_ms) {
    const auto now = static_cast<std::uint64_t>(std::max<std::int64_t>(now_ms, 0));
    sp::Payload payload;
    payload.timestamp = now;
    sp::Metric rebirth = sp::Metric::make("Node Control/Rebirth", sp::datatype::Boolean, sp::TypedValue{sp::TypedValue::Boolean{true}});
    rebirth.timestamp = now;
    payload.metrics.push_back(std::move(rebirth));
    Outgoing out;
    out.topic = sp::SparkplugTopic::node(group, sp::MessageType::NCmd, node).fmt();
    out.payload = sp::pb::encode_payload(payload);
    return out;
}

asio::awaitable<SessionEnd> session_loop(Session& s, bool& was_up) {
    auto opened = co_await connect_transport(s);
    if (!opened) co_return SessionEnd{std::move(opened.error())};
    auto link = std::make_shared<Connection>(std::move(*opened));
    CloseOnExit closer{link};
    auto failed = co_await connect_session(s, *link, was_up);
    if (failed) co_return SessionEnd{std::move(*failed)};
    co_return co_await main_loop(s, link);
}

}  // namespace mqtt_engine::session

#include <mqtt_engine/session_task.hpp>

#include <mqtt_engine/session_loop.hpp>
#include <mqtt_engine/session_wait.hpp>

#include <hvx_core/async_wait.hpp>

#include <mqtt_core/topic.hpp>

#include <limits>

namespace mqtt_engine::session {
namespace {

constexpr std::uint32_t longest_doubling = 20;
constexpr std::string_view not_connected = "not connected: nothing was sent";

// After every run: no PINGREQ is outstanding any more, nothing of the broker's waits for an answer on
// this connection, and subscriptions sent but not answered are to be sent again.
void after_run(Session& s) {
    s.ping_sent_at.reset();
    s.change_entry([](ConnState& c) {
        c.inbound_in_flight = 0;
        for (auto& item : c.subscriptions)
            if (item.state == SubscriptionItem::sent) item.state = SubscriptionItem::not_sent;
    });
}

void end_disconnected(Session& s) {
    s.fail_pending("disconnected");
    s.set_status(SessionStatus{SessionStatus::Disconnected{}}, std::nullopt);
}

enum class PauseEnd { Over, Disconnected, Closed };

// A command while the connection is down: what can be kept for the next connection is kept, and a
// message is refused at once rather than held for a connection that may never come.
std::optional<PauseEnd> take_while_down(Session& s, SessionCommand command) {
    if (auto* c = std::get_if<SessionCommand::Subscribe>(&command.value)) {
        s.add_subscription(std::move(c->request));
    } else if (auto* c = std::get_if<SessionCommand::Unsubscribe>(&command.value)) {
        s.remove_subscription(c->filter);
        // A broker session the next connection resumes still holds it; a filter that does not parse
        // is never sent (a broker closes the connection on it).
        if (mqtt_core::topic::parse_filter(c->filter)) s.note_unconfirmed_unsubscribe(c->filter);
    } else if (auto* c = std::get_if<SessionCommand::Publish>(&command.value)) {
        s.note_refused(c->request, c->outgoing, std::string(not_connected));
    } else if (auto* c = std::get_if<SessionCommand::Rebirth>(&command.value)) {
        Outgoing shown;
        shown.topic = "NCMD " + c->node;
        s.note_refused(c->request, shown, std::string(not_connected));
    } else if (auto* c = std::get_if<SessionCommand::HoldAcks>(&command.value)) {
        s.hold_acks = c->on;
        s.change_entry([&](ConnState& e) { e.hold_acks = c->on; });
    } else {
        return PauseEnd::Disconnected;
    }
    return std::nullopt;
}

asio::awaitable<PauseEnd> pause(Session& s, MonoClock::time_point until) {
    for (;;) {
        auto got = s.commands.try_recv();
        if (got.status == hvx_core::RecvStatus::Disconnected) co_return PauseEnd::Closed;
        if (got) {
            if (auto end = take_while_down(s, std::move(*got.value))) co_return *end;
            continue;
        }
        if (s.clock->now() >= until) co_return PauseEnd::Over;
        const bool awake = co_await wait_for_event(s, until);
        if (!awake) co_return PauseEnd::Closed;
    }
}

}  // namespace

std::uint64_t reconnect_delay_ms(std::uint32_t attempt, std::uint64_t base_ms, std::uint64_t cap_ms) {
    const std::uint32_t n = attempt == 0 ? 0 : attempt - 1;
    const std::uint32_t shift = std::min(n, longest_doubling);
    const std::uint64_t cap = cap_ms == 0 ? 1 : cap_ms;
    const std::uint64_t factor = std::uint64_t{1} << shift;
    const bool overflows = base_ms > std::numeric_limits<std::uint64_t>::max() / factor;
    const std::uint64_t d = overflows ? cap : base_ms * factor;
    return std::min(d, cap);
}

asio::awaitable<void> run_session(Session s) { co_await run_session_on(s); }

asio::awaitable<void> run_session_on(Session& s) {
    // An abort ends the waits of this task with a value, never with an exception thrown mid-step.
    co_await asio::this_coro::throw_if_cancelled(false);
    std::vector<SubRequest> initial = std::move(s.settings.initial_subs);
    s.settings.initial_subs.clear();
    for (auto& sub : initial) s.add_subscription(std::move(sub));

    std::uint32_t attempt = 0;
    bool was_up = false;
    for (;;) {
        s.set_status(SessionStatus{SessionStatus::Connecting{}}, std::nullopt);
        SessionEnd end = co_await session_loop(s, was_up);
        after_run(s);
        const bool aborted = co_await hvx_core::async::cancelled();
        if (aborted || std::holds_alternative<SessionEnd::Closed>(end.value)) co_return;
        if (std::holds_alternative<SessionEnd::Disconnected>(end.value)) {
            end_disconnected(s);
            co_return;
        }
        Failure failure = std::get<Failure>(std::move(end.value));
        if (failure.final || !was_up || !s.settings.reconnect) {
            s.fail_pending("the connection failed");
            s.set_status(SessionStatus{SessionStatus::Failed{}}, std::move(failure));
            co_return;
        }
        if (attempt < std::numeric_limits<std::uint32_t>::max()) ++attempt;
        const std::uint64_t delay = reconnect_delay_ms(attempt, s.settings.reconnect_base_ms, s.settings.reconnect_cap_ms);
        const auto until_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(s.clock->unix_ms(), 0)) + delay;
        failure.final = false;
        s.set_status(SessionStatus{SessionStatus::Reconnecting{attempt, until_ms}}, std::move(failure));
        const PauseEnd paused = co_await pause(s, s.clock->now() + std::chrono::milliseconds(delay));
        if (paused == PauseEnd::Closed) co_return;
        if (paused == PauseEnd::Disconnected) {
            end_disconnected(s);
            co_return;
        }
    }
}

}  // namespace mqtt_engine::session

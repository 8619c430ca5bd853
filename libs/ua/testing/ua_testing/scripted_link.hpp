// A session for the subscription layer whose answers the test writes: every request waits until
// the test answers it, so a test sees exactly what was sent, in order, and when.
#pragma once

#include <ua/client/subscription.hpp>

#include <asio/experimental/as_tuple.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <deque>
#include <memory>
#include <optional>

namespace ua_test {

class ScriptedLink : public ua::client::ServiceLink {
public:
    struct Call {
        explicit Call(asio::io_context& io, ua::wire::Message m) : request(std::move(m)), wake(io) {}
        ua::wire::Message request;
        std::optional<ua::Outcome<ua::wire::Message>> answer;
        asio::steady_timer wake;
    };

    explicit ScriptedLink(asio::io_context& io) : io_(io) {}

    asio::awaitable<ua::Outcome<ua::wire::Message>> request(ua::wire::Message request, std::uint32_t) override {
        auto call = std::make_shared<Call>(io_, std::move(request));
        sent.push_back(call->request);
        if (answers_at_once > 0) {  // as a broken channel does, without waiting
            --answers_at_once;
            co_return at_once;
        }
        waiting.push_back(call);
        while (!call->answer) {
            call->wake.expires_at(asio::steady_timer::time_point::max());
            co_await call->wake.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
        }
        co_return std::move(*call->answer);
    }
    bool connected() const override { return up; }
    std::uint32_t request_timeout_ms() const override { return 10'000; }
    void add_reconnect_listener(std::function<void(bool)> listener) override { listeners.push_back(std::move(listener)); }

    // The oldest unanswered request of type T, taken out of the waiting ones; none when there is none.
    template <class T>
    std::shared_ptr<Call> take() {
        io_.poll();
        io_.restart();
        for (auto it = waiting.begin(); it != waiting.end(); ++it)
            if (std::holds_alternative<T>((*it)->request)) {
                auto call = *it;
                waiting.erase(it);
                return call;
            }
        return nullptr;
    }
    template <class T>
    std::size_t count_waiting() {
        io_.poll();
        io_.restart();
        std::size_t n = 0;
        for (const auto& call : waiting) n += std::holds_alternative<T>(call->request);
        return n;
    }
    void answer(const std::shared_ptr<Call>& call, ua::Outcome<ua::wire::Message> answer) {
        call->answer = std::move(answer);
        call->wake.cancel();
        io_.poll();
        io_.restart();
    }
    // Answers the oldest waiting T; false when there was none.
    template <class T>
    bool answer_next(ua::Outcome<ua::wire::Message> response) {
        auto call = take<T>();
        if (!call) return false;
        answer(call, std::move(response));
        return true;
    }
    void reconnected(bool reactivated) {
        for (const auto& listener : listeners) listener(reactivated);
        io_.poll();
        io_.restart();
    }

    bool up = true;
    // While above zero, a request is answered at once with `at_once`, one fewer each time.
    std::size_t answers_at_once = 0;
    ua::Outcome<ua::wire::Message> at_once = std::unexpected(ua::Error{});
    std::vector<ua::wire::Message> sent;
    std::deque<std::shared_ptr<Call>> waiting;
    std::vector<std::function<void(bool)>> listeners;

private:
    asio::io_context& io_;
};

}  // namespace ua_test

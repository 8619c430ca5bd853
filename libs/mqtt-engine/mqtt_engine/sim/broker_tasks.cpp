#include <mqtt_engine/sim/broker_stream.hpp>
#include <mqtt_engine/sim/sim.hpp>

#include <hvx_core/async_wait.hpp>

#include <fmt/format.h>

namespace mqtt_engine::sim::broker {

using namespace std::chrono_literals;

BrokerMessage own_message(std::string topic, std::string_view payload, bool retain) {
    BrokerMessage m;
    m.topic = std::move(topic);
    m.payload.assign(payload.begin(), payload.end());
    m.retain = retain;
    return m;
}

namespace {

// Whether a connection just accepted is served, counted in `connections` when it is. Not during the
// restart pause. At the cap the oldest connection still awaiting its CONNECT makes room: connections
// that sit silent would otherwise keep every client out until their first-packet deadlines pass,
// while more of them keep coming. A client that sent its CONNECT keeps its place.
bool admit(BrokerCore& core) {
    {
        std::lock_guard lock(core.mutex);
        auto& state = core.state;
        if (state.down_until) {
            if (Clock::now() < *state.down_until) return false;
            state.down_until.reset();
        }
        if (state.connections < core.connection_cap) {
            ++state.connections;
            return true;
        }
    }
    const auto silent = core.live.oldest_awaiting_connect();
    if (!silent) return false;
    // Its count is given back once its last handler has run; its descriptor is free at once.
    silent->give_way();
    std::lock_guard lock(core.mutex);
    ++core.state.connections;
    return true;
}

}  // namespace

asio::awaitable<void> accept_loop(asio::io_context& runtime, asio::ip::tcp::acceptor listener,
                                  std::shared_ptr<BrokerCore> core, std::shared_ptr<asio::ssl::context> tls) {
    for (;;) {
        auto [ec, socket] = co_await listener.async_accept(runtime, hvx_core::async::nothrow);
        const bool stop = co_await hvx_core::async::cancelled();
        if (stop) co_return;
        if (ec) {
            const bool slept = co_await hvx_core::async::sleep_for(50ms);
            if (!slept) co_return;
            continue;
        }
        if (!admit(*core)) {
            std::error_code ignored;
            socket.close(ignored);
            continue;
        }
        std::error_code ignored;
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        if (tls)
            serve_tls(core, std::move(socket), tls);
        else
            serve_plain(core, std::move(socket));
    }
}

asio::awaitable<void> deadline_sweep(std::shared_ptr<BrokerCore> core) {
    for (;;) {
        const bool slept = co_await hvx_core::async::sleep_for(deadline_sweep_period);
        if (!slept) co_return;
        core->live.expire_due(core->now());
    }
}

asio::awaitable<void> sys_publisher(std::shared_ptr<BrokerCore> core) {
    const auto period = std::chrono::milliseconds(core->config.sys_interval_ms);
    for (;;) {
        const bool slept = co_await hvx_core::async::sleep_for(period);
        if (!slept) co_return;
        const BrokerStats stats = core->stats();
        core->handle(own_message("$SYS/broker/clients/connected", fmt::format("{}", stats.clients.size()), false));
        core->handle(own_message("$SYS/broker/retained messages/count", fmt::format("{}", stats.retained_topics.size()), false));
        core->handle(own_message("$SYS/broker/messages/routed", fmt::format("{}", stats.messages), false));
        core->handle(own_message("$SYS/broker/publish/messages/dropped", fmt::format("{}", stats.dropped), false));
    }
}

}  // namespace mqtt_engine::sim::broker

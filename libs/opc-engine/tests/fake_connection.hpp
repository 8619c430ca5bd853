// A stand-in for the connection task: it records how it was started and every command forwarded
// to it, and ends on Disconnect or when its command channel closes. One that `ignores_shutdown`
// holds on until it is cancelled, as a connection stuck in a server's handshake would.
#pragma once

#include <opc_engine/engine/debug_text.hpp>
#include <opc_engine/engine/tasks.hpp>

#include <hvx_core/async_wait.hpp>

#include <memory>
#include <string>
#include <vector>

namespace opc_engine_test {

struct ConnectionProbe {
    struct Started {
        opc_engine::ConnId conn;
        opc_engine::ConnectionProfile profile;
        bool persist = false;
    };
    std::vector<Started> started;
    std::vector<std::string> received;  // debug texts, in arrival order
    bool ignores_shutdown = false;
    int ended = 0;
    int cancelled = 0;
};

inline asio::awaitable<void> fake_connection(std::shared_ptr<ConnectionProbe> probe, opc_engine::engine::ConnectionStart start) {
    namespace async = hvx_core::async;
    co_await asio::this_coro::throw_if_cancelled(false);
    probe->started.push_back({start.conn, start.profile, start.persist});
    if (probe->ignores_shutdown) {
        const bool slept = co_await async::sleep_for(std::chrono::hours(1));
        if (!slept) ++probe->cancelled;
        co_return;
    }
    for (;;) {
        auto got = co_await async::receive(start.commands);
        if (got.status != hvx_core::RecvStatus::Value) break;
        probe->received.push_back(opc_engine::engine::debug_text(*got.value));
        if (std::holds_alternative<opc_engine::engine::Disconnect>(*got.value)) break;
    }
    ++probe->ended;
}

inline opc_engine::engine::EngineTasks fake_tasks(const std::shared_ptr<ConnectionProbe>& probe) {
    opc_engine::engine::EngineTasks tasks;
    tasks.connection = [probe](opc_engine::engine::ConnectionStart start) { return fake_connection(probe, std::move(start)); };
    return tasks;
}

}  // namespace opc_engine_test

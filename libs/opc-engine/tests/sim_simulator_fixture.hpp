// A whole bench simulator (front-end, supervisor, on-demand server) on the test's own runtime on a
// free loopback port, and sessions of our client that dial its front, as any client does.
#pragma once

#include "bench_fixture.hpp"

#include <opc_engine/sim/sim_start.hpp>

#include <ua/server/server.hpp>

#include <asio/detached.hpp>

#include <functional>
#include <optional>

namespace sim_test {

inline opc_engine::sim::SimConfig simulator_config() {
    opc_engine::sim::SimConfig config;
    config.port = 0;
    return config;
}

struct Simulator {
    asio::io_context io;
    std::optional<opc_engine::sim::SimHandle> handle;
    std::shared_ptr<opc_engine::sim::SimControl> control;
    std::string url;
    hvx_test::TempDir client_pki;  // the client's, trusting the server's certificate once one runs
    ua::client::ChunkTap tap;      // given to the channels of later sessions

    explicit Simulator(opc_engine::sim::SimConfig config = simulator_config(), opc_engine::sim::ServerHooks hooks = {}) {
        std::string error;
        bool done = false;
        asio::co_spawn(io, [&]() -> asio::awaitable<void> {
            auto started = co_await opc_engine::sim::start_simulator(std::move(config), std::move(hooks));
            if (started) handle = std::move(*started);
            else error = started.error();
            done = true;
        }, asio::detached);
        run_until([&] { return done; });
        if (!handle) throw std::runtime_error(error);
        control = handle->control;
        url = handle->url;
    }
    ~Simulator() { stop(); }

    void stop() {
        if (!handle) return;
        bool done = false;
        asio::co_spawn(io, [&, h = std::move(*handle)]() mutable -> asio::awaitable<void> {
            co_await opc_engine::sim::stop_simulator(std::move(h));
            done = true;
        }, asio::detached);
        handle.reset();
        run_until([&] { return done; });
    }

    // Runs the runtime until `done` holds; the bound only keeps a broken test from hanging.
    bool run_until(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        io.restart();
        while (!done() && std::chrono::steady_clock::now() < deadline) io.run_one_for(std::chrono::milliseconds(10));
        return done();
    }

    // Runs `body` to its end.
    template <class F>
    void client(F body) {
        bool finished = false;
        std::exception_ptr failure;
        asio::co_spawn(io, [&]() -> asio::awaitable<void> {
            co_await body();
            finished = true;
        }, [&](std::exception_ptr e) {
            failure = e;
            finished = true;
        });
        run_until([&] { return finished; }, std::chrono::seconds(60));
        if (failure) std::rethrow_exception(failure);
        EXPECT_TRUE(finished) << "the test coroutine did not finish";
    }

    opc_engine::sim::ServerStatus status() const { return control->server_status.subscribe().borrow(); }
    std::optional<asio::ip::tcp::endpoint> server_address() const { return control->server_link->server_state.subscribe().borrow(); }
    std::uint64_t clients() const { return control->server_link->client_count.subscribe().borrow(); }

    // Switches a fault as the engine does, and runs until the supervisor has dealt with it.
    bool switch_fault(opc_engine::sim::Fault fault, bool on) {
        if (!control->switch_fault(fault, on, wall_ms)) return false;
        return run_until([&] { return status().applied == control->switch_count.load(); });
    }

    asio::awaitable<std::vector<ua::wire::EndpointDescription>> endpoints() {
        const ua::client::ChannelOptions none;
        auto channel = co_await ua::client::Channel::open(io.get_executor(), url, none);
        if (!channel) co_return std::vector<ua::wire::EndpointDescription>{};
        auto answer = co_await (*channel)->get_endpoints(url);
        co_await (*channel)->close();
        co_return answer ? answer->endpoints : std::vector<ua::wire::EndpointDescription>{};
    }

    // The running server's certificate into the client's trusted folder.
    void trust_server() {
        const auto entry = control->server();
        if (!entry) return;
        const auto& cert = entry->server->config().identity->certificate;
        std::filesystem::create_directories(client_pki.path() / "trusted");
        (void)hvx_core::write_atomic(client_pki.path() / "trusted" / ua::pki::certificate_file_name(cert),
                                     std::as_bytes(std::span(cert.der())));
    }

    // A session on the endpoint of `mode`; null, with the failure's status, when it fails.
    asio::awaitable<std::shared_ptr<ua::client::Session>> connect(Mode mode = Mode::None, std::uint32_t* failed = nullptr) {
        const auto listed = co_await endpoints();
        trust_server();
        ua::client::SessionOptions options;
        options.url = url;
        for (const auto& e : listed)
            if (e.security_mode == mode) options.endpoint = e;
        options.channel.identity = client_identity();
        options.channel.pki_dir = client_pki.path();
        options.channel.tap = tap;
        options.application_uri = "urn:halvex:test:bench-client";
        options.retry_limit = 0;
        auto session = ua::client::Session::create(io.get_executor(), options);
        session->start();
        while (auto notice = co_await session->next_notice()) {
            if (notice->kind == ua::client::NoticeKind::Connected) co_return session;
            if (notice->kind == ua::client::NoticeKind::ConnectFailed) {
                if (failed) *failed = notice->status;
                break;
            }
        }
        co_return nullptr;
    }
};

}  // namespace sim_test

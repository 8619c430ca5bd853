// A bench run on a loopback port of its own with the plant's clocks in the test's hands, and
// sessions of our client on it.
#pragma once

#include <opc_engine_testing/sim_fixture.hpp>

#include <opc_engine/sim/bench.hpp>

#include <ua/client/session.hpp>
#include <ua/pki/trust.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <asio/co_spawn.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>

namespace sim_test {

using Mode = ua::wire::MessageSecurityMode;

inline std::shared_ptr<const ua::pki::Identity> client_identity() {
    static const auto made = [] {
        ua::pki::SelfSignedRequest request;
        request.common_name = "Halvex bench test client";
        request.organization = "Halvex";
        request.alt_names = {{ua::pki::AltName::Kind::Uri, "urn:halvex:test:bench-client"}};
        return std::make_shared<const ua::pki::Identity>(*ua::pki::create_self_signed(request));
    }();
    return made;
}

inline opc_engine::sim::BenchOptions test_options() {
    opc_engine::sim::BenchOptions options;
    options.port = 0;
    options.run_tasks = false;
    options.clock = fake_clock;
    return options;
}

struct Bench {
    asio::io_context io;
    std::shared_ptr<opc_engine::sim::FaultState> faults = std::make_shared<opc_engine::sim::FaultState>();
    std::unique_ptr<opc_engine::sim::BenchRun> run;
    hvx_test::TempDir client_pki;  // the client's, trusting the bench's certificate
    ua::client::ChunkTap tap;      // given to the channels of later sessions

    explicit Bench(opc_engine::sim::BenchOptions options = test_options(), std::int64_t start_ms = 1'700'000'000'000) {
        wall_ms = start_ms;
        steady_ms = 5'000'000;
        auto started = opc_engine::sim::BenchRun::start(io, std::move(options), faults);
        if (!started) throw std::runtime_error(started.error());
        run = std::move(*started);
        const auto& cert = run->server().server->config().identity->certificate;
        std::filesystem::create_directories(client_pki.path() / "trusted");
        (void)hvx_core::write_atomic(client_pki.path() / "trusted" / ua::pki::certificate_file_name(cert),
                                     std::as_bytes(std::span(cert.der())));
    }

    opc_engine::sim::nodes::PlantModel& model() const { return *run->server().plant->model(); }
    ua::server::AddressSpace& space() const { return run->server().services->address_space(); }

    // Runs `body` to its end (at most 30 s), then stops the bench.
    template <class F>
    void client(F body) {
        bool finished = false;
        std::exception_ptr failure;
        asio::co_spawn(
            io,
            [&]() -> asio::awaitable<void> {
                co_await body();
                finished = true;
                run->stop();
            },
            [&](std::exception_ptr e) {
                failure = e;
                run->stop();
            });
        io.run_for(std::chrono::seconds(30));
        if (failure) std::rethrow_exception(failure);
        EXPECT_TRUE(finished) << "the test coroutine did not finish";
    }

    asio::awaitable<std::vector<ua::wire::EndpointDescription>> endpoints() {
        const ua::client::ChannelOptions none;
        auto channel = co_await ua::client::Channel::open(io.get_executor(), run->url(), none);
        EXPECT_TRUE(channel);
        if (!channel) co_return std::vector<ua::wire::EndpointDescription>{};
        auto answer = co_await (*channel)->get_endpoints(run->url());
        co_await (*channel)->close();
        EXPECT_TRUE(answer);
        co_return answer ? answer->endpoints : std::vector<ua::wire::EndpointDescription>{};
    }

    // A session on the endpoint of `mode`; null, with the failure's status, when it fails.
    asio::awaitable<std::shared_ptr<ua::client::Session>> connect(
        ua::client::UserIdentity user = ua::client::AnonymousUser{}, Mode mode = Mode::None,
        std::uint32_t* failed = nullptr) {
        const auto listed = co_await endpoints();
        ua::client::SessionOptions options;
        options.url = run->url();
        for (const auto& e : listed)
            if (e.security_mode == mode) options.endpoint = e;
        options.channel.identity = client_identity();
        options.channel.pki_dir = client_pki.path();
        options.channel.tap = tap;
        options.user = std::move(user);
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

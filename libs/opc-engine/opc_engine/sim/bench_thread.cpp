#include <opc_engine/sim/bench_thread.hpp>

#include <opc_engine/sim/bench_settings.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/this_coro.hpp>

#include <chrono>

namespace opc_engine::sim {

namespace {

constexpr const char* log_target = "opc_engine::sim";
constexpr std::chrono::milliseconds stop_budget{2000};

}  // namespace

struct BenchThread::Kept {
    std::unique_ptr<BenchRun> run;
};

namespace {

asio::awaitable<void> bench_main(BenchOptions options, hvx_core::Sender<BenchStatus> status, std::function<void()> wake,
                                 hvx_core::Receiver<std::monostate> stop, std::shared_ptr<BenchThread::Kept> kept) {
    auto executor = co_await asio::this_coro::executor;
    auto& io = static_cast<asio::io_context&>(asio::query(executor, asio::execution::context));
    auto faults = new_fault_state(faults_from_env(), options.clock.wall_ms());
    auto started = BenchRun::start(io, std::move(options), faults);
    if (!started) {
        (void)status.send(BenchFailed{started.error()});
        if (wake) wake();
        co_return;
    }
    kept->run = std::move(*started);
    (void)status.send(BenchUp{kept->run->url(), kept->run->shared_setup(), faults});
    if (wake) wake();
    // A stop, or the owner gone: both end the bench.
    (void)co_await hvx_core::async::receive(stop);
    kept->run->stop();
    HVX_INFO(log_target, "simulator stopped", {"url", kept->run->url()});
}

}  // namespace

Tuning tuning_of(FaultSet faults) {
    return Tuning{faults.has(Fault::ReviseSampling), faults.has(Fault::ShortTokenLifetime),
                  faults.has(Fault::ExpiredCertificate), faults.has(Fault::RejectClientCertificates)};
}

BenchOptions bench_options(std::uint16_t port) {
    BenchOptions options;
    options.port = port;
    options.any_port_when_taken = true;
    options.endpoints = endpoints_from_env();
    options.tuning = tuning_of(faults_from_env());
    return options;
}

BenchThread::BenchThread(BenchOptions options, hvx_core::Sender<BenchStatus> status, std::function<void()> wake) {
    auto [stop_tx, stop_rx] = hvx_core::channel<std::monostate>();
    stop_ = std::move(stop_tx);
    auto kept = std::make_shared<Kept>();
    // The run goes after the runtime has stopped, with the server's own tasks no longer moving.
    thread_ = hvx_core::RuntimeThread(
        "opc-sim", log_target,
        [options = std::move(options), status = std::move(status), wake = std::move(wake), rx = std::make_shared<decltype(stop_rx)>(std::move(stop_rx)),
         kept]() mutable { return bench_main(std::move(options), std::move(status), std::move(wake), std::move(*rx), kept); },
        [kept] { kept->run.reset(); });
}

bool BenchThread::stop() {
    stop_ = {};
    return thread_.end_within(stop_budget);
}

BenchThread::~BenchThread() { stop(); }

}  // namespace opc_engine::sim

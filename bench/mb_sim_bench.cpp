// Requests served per second over Modbus TCP on loopback: the bench simulator against libmodbus's
// own server with a map of the same size, both driven by the same libmodbus client (FC3 for 100
// registers, one request at a time). `server_cpu` is the server thread's CPU time over the wall
// time of the run (1.0 is one core busy); the ratio of the two `items_per_second` is the figure.
// The simulator runs without (argument 0) and with (1) its publisher into the shared state.
#include <mb_engine/sim/sim.hpp>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <modbus.h>

#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <thread>

namespace {

constexpr int registers = 100;

double thread_cpu_seconds(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::shared_ptr<const mb_core::Map> holding_map() {
    mb_core::Map m;
    m.title = "Benchmark";
    for (int i = 0; i < registers; ++i) {
        mb_core::Register r;
        r.address = static_cast<std::uint16_t>(i);
        r.name = fmt::format("r{}", i);
        r.writable = true;
        m.registers.push_back(r);
    }
    return std::make_shared<const mb_core::Map>(std::move(m));
}

// The client's loop, shared by both servers.
void drive(benchmark::State& state, std::uint16_t port, clockid_t server_clock) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx || modbus_connect(ctx) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    modbus_set_slave(ctx, 1);
    std::uint16_t words[registers];
    const double cpu_before = thread_cpu_seconds(server_clock);
    const auto wall_before = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (modbus_read_registers(ctx, 0, registers, words) != registers) {
            state.SkipWithError("read failed");
            break;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    state.counters["server_cpu"] = (thread_cpu_seconds(server_clock) - cpu_before) / wall;
    state.SetItemsProcessed(state.iterations());
    modbus_close(ctx);
    modbus_free(ctx);
}

void BM_SimulatorServesFc3(benchmark::State& state) {
    asio::io_context context(1);
    auto work = asio::make_work_guard(context);
    std::promise<clockid_t> clock_promise;
    std::thread runtime([&] {
        clockid_t clock{};
        ::pthread_getcpuclockid(::pthread_self(), &clock);
        clock_promise.set_value(clock);
        context.run();
    });
    const clockid_t server_clock = clock_promise.get_future().get();
    // With the publisher on (argument 1), as the engine runs a simulator: every change wakes the
    // task that copies frames, readings and chart points into the shared state.
    const bool publisher = state.range(0) != 0;
    const auto map = holding_map();
    auto shared = std::make_shared<mb_engine::shared::Shared>();
    auto notice = std::make_shared<hvx_core::ChangeNotice>();
    asio::cancellation_signal stop_publisher;
    std::promise<hvx_core::Result<mb_engine::sim::SimHandle>> started;
    asio::post(context, [&] {
        std::function<void()> wake;
        if (publisher) {
            wake = [notice] { notice->notify(); };
            shared->publish([&](mb_engine::shared::EngineState& s) {
                mb_engine::model::ConnectionModel m;
                m.profile.id = "bench";
                m.units.push_back(mb_engine::model::UnitModel::make("bench", "bench.json", true, 1, 1000, map));
                s.connections.push_back(std::move(m));
            });
        }
        auto result = mb_engine::sim::start(context.get_executor(), "bench", map, 1, "127.0.0.1:0", false,
                                            mb_core::LineSettings{}, wake);
        if (publisher && result)
            asio::co_spawn(context, mb_engine::sim::publish_task(shared, "bench", *result, notice),
                           asio::bind_cancellation_slot(stop_publisher.slot(), asio::detached));
        started.set_value(std::move(result));
    });
    auto handle = started.get_future().get();
    if (!handle) {
        state.SkipWithError(handle.error().c_str());
    } else {
        const std::string address = *handle->shared->tcp_address;
        drive(state, static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1))), server_clock);
    }
    std::promise<void> stopped;
    asio::post(context, [&] {
        stop_publisher.emit(asio::cancellation_type::all);
        if (handle) mb_engine::sim::stop(*handle);
        handle = hvx_core::fail("stopped");
        stopped.set_value();
    });
    stopped.get_future().get();
    work.reset();
    context.stop();
    runtime.join();
}

void BM_LibmodbusServesFc3(benchmark::State& state) {
    modbus_mapping_t* mapping = modbus_mapping_new_start_address(0, 0, 0, 0, 0, registers, 0, 0);
    // libmodbus cannot tell which port it bound: pick a free one first.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::uint16_t port = ntohs(addr.sin_port);
    ::close(probe);
    modbus_t* server = modbus_new_tcp("127.0.0.1", port);
    const int listener = modbus_tcp_listen(server, 1);
    std::promise<clockid_t> clock_promise;
    std::atomic<bool> stop{false};
    std::thread thread([&] {
        clockid_t clock{};
        ::pthread_getcpuclockid(::pthread_self(), &clock);
        clock_promise.set_value(clock);
        int client = listener;
        modbus_tcp_accept(server, &client);
        std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        while (!stop) {
            const int n = modbus_receive(server, query);
            if (n > 0) modbus_reply(server, query, n, mapping);
            else if (n < 0) break;
        }
        ::close(client);
    });
    const clockid_t server_clock = clock_promise.get_future().get();
    drive(state, port, server_clock);
    stop = true;
    thread.join();
    ::close(listener);
    modbus_mapping_free(mapping);
    modbus_free(server);
}

BENCHMARK(BM_SimulatorServesFc3)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LibmodbusServesFc3)->UseRealTime()->MinTime(2.0);

}  // namespace

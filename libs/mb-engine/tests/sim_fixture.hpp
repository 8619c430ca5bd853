// Fixtures of the bench simulator tests: maps built in code, a simulator's shared state without
// its sides, a runtime on a thread of its own, and plain blocking clients for loopback and for the
// slave side of a pseudo-terminal.
#pragma once

#include <mb_engine/sim/sim.hpp>

#include <mb_core/map.hpp>
#include <mb_core/pdu.hpp>

#include <asio/io_context.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim_test {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::ValueType;

Register holding(std::uint16_t address, std::string name, ValueType type = ValueType::U16, bool writable = true);
Register coil(std::uint16_t address, std::string name, bool writable = true);
std::shared_ptr<const mb_core::Map> make_map(std::vector<Register> registers, std::string title = "Test device");

// A simulator state around a freshly built device, with fixed random states.
std::shared_ptr<mb_engine::sim::SimShared> make_sim(std::shared_ptr<const mb_core::Map> map, std::uint8_t unit = 1,
                                                    std::uint64_t seed = 42);

// The parts of one served request.
struct Served {
    mb_engine::sim::ServeOutcome outcome;
    Bytes reply;  // the reply frame; empty without one
};
// Serves a whole RTU frame (unit, PDU, CRC) or a whole MBAP frame.
Served serve_rtu(mb_engine::sim::SimShared& sim, const Bytes& frame);
Served serve_tcp(mb_engine::sim::SimShared& sim, const Bytes& frame);
Bytes rtu(std::uint8_t unit, const mb_core::pdu::Request& request);
// An RTU frame of unit and PDU given as hex, with its CRC.
Bytes rtu_frame_of(std::string_view hex);
Bytes mbap(std::uint16_t transaction, std::uint8_t unit, const mb_core::pdu::Request& request);

// A runtime on its own thread; `run` executes a call there and waits for its result.
class Runtime {
public:
    Runtime();
    ~Runtime();
    asio::any_io_executor executor() { return context_.get_executor(); }

    template <class F>
    auto run(F f) -> decltype(f()) {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        asio::post(context_, [&task] { task(); });
        return result.get();
    }

private:
    asio::io_context context_{1};
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread thread_;
};

// The port of a "127.0.0.1:N" address text.
std::uint16_t port_of(const std::string& address);

// A simulator started on the runtime's thread and stopped there at the end.
class RunningSim {
public:
    RunningSim(Runtime& rt, std::shared_ptr<const mb_core::Map> map, std::uint8_t unit, std::string bind, bool rtu,
               std::uint32_t baud = 9600, mb_engine::sim::StartOptions options = {});
    ~RunningSim();
    RunningSim(const RunningSim&) = delete;
    RunningSim& operator=(const RunningSim&) = delete;

    bool ok() const { return result_.has_value(); }
    const std::string& error() const { return result_.error(); }
    mb_engine::sim::SimShared& shared() const { return *result_->shared; }
    std::string tcp_address() const;
    std::string rtu_path() const;
    std::vector<mb_engine::FrameRecord> log() const;
    std::uint16_t port() const { return port_of(tcp_address()); }

private:
    Runtime& rt_;
    hvx_core::Result<mb_engine::sim::SimHandle> result_;
};

// A blocking client socket on 127.0.0.1.
class TcpClient {
public:
    explicit TcpClient(std::uint16_t port);
    ~TcpClient();
    bool connected() const { return fd_ >= 0; }
    void send(const Bytes& bytes);
    // Reads until `count` bytes came, the peer closed, or `limit` passed.
    Bytes read(std::size_t count, std::chrono::milliseconds limit = 2000ms);
    // True when the peer closed the connection within `limit`.
    bool closed_by_peer(std::chrono::milliseconds limit = 2000ms);

private:
    int fd_ = -1;
};

// The slave side of a pseudo-terminal, opened raw as an RTU master would.
class PtyClient {
public:
    explicit PtyClient(const std::string& path);
    ~PtyClient();
    bool opened() const { return fd_ >= 0; }
    void send(const Bytes& bytes);
    Bytes read(std::size_t count, std::chrono::milliseconds limit = 2000ms);

private:
    int fd_ = -1;
};

// Polls `done` every 2 ms until it holds or `limit` passes.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms);

}  // namespace sim_test

// Bytes from a Modbus device, as one engine exchange meets them: the first byte picks the framing
// (MBAP or RTU) and the request, the second how the bytes are cut; the rest is the device's answer,
// after which the stream ends. The exchange must end with an outcome or a lost link, without a
// crash, and a decoded reply must answer the request's function.
#include <mb_engine/conn.hpp>
#include <mb_engine/port.hpp>
#include <mb_engine/shared.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using mb_core::pdu::Request;
namespace transport = mb_engine::transport;

// The device's bytes, handed out in pieces of `piece`, then the end of the stream.
class DeviceBytes final : public transport::Stream {
public:
    DeviceBytes(std::span<const std::uint8_t> bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}

    asio::awaitable<transport::ReadResult> read_some(std::span<std::uint8_t> into) override {
        co_return transport::ReadResult{take(into), {}};
    }
    std::size_t read_ready(std::span<std::uint8_t> into, std::error_code& error) override {
        const std::size_t n = take(into);
        if (n == 0) error = asio::error::would_block;
        return n;
    }
    asio::awaitable<std::error_code> write_all(std::span<const std::uint8_t>) override { co_return std::error_code{}; }
    asio::awaitable<std::error_code> flush() override { co_return std::error_code{}; }
    void shutdown() override {}
    void close() override {}
    void cancel() override {}

private:
    std::size_t take(std::span<std::uint8_t> into) {
        const std::size_t n = std::min({piece_, into.size(), bytes_.size()});
        std::memcpy(into.data(), bytes_.data(), n);
        bytes_ = bytes_.subspan(n);
        return n;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t piece_;
};

const Request requests[] = {
    Request{Request::ReadCoils{0, 10}},
    Request{Request::ReadDiscreteInputs{0, 2000}},
    Request{Request::ReadHoldingRegisters{0, 125}},
    Request{Request::ReadInputRegisters{3, 2}},
    Request{Request::WriteSingleCoil{1, true}},
    Request{Request::WriteSingleRegister{7, 300}},
    Request{Request::WriteMultipleCoils{0, std::vector<bool>(10, true)}},
    Request{Request::WriteMultipleRegisters{1, {1, 2, 3}}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool rtu = data[0] & 1;
    const Request& request = requests[(data[0] >> 1) % std::size(requests)];
    const std::size_t piece = data[1] == 0 ? size : data[1];

    asio::io_context io;
    mb_engine::conn::Conn conn;
    conn.id = "fuzz";
    conn.shared = std::make_shared<mb_engine::shared::Shared>();
    conn.work = mb_engine::conn::Work::standard();
    conn.params.framing = rtu ? transport::Framing::Rtu : transport::Framing::Mbap;
    if (rtu) conn.params.line = mb_core::LineSettings{115200, 8, mb_core::Parity::Even, 1};
    conn.timeout_ms = 20;
    conn.shared->publish([&](mb_engine::shared::EngineState& s) {
        mb_engine::model::ConnectionModel m;
        m.profile.id = conn.id;
        s.connections.push_back(std::move(m));
    });
    conn.link.emplace(conn.params, std::make_unique<DeviceBytes>(std::span(data + 2, size - 2), piece),
                      mb_engine::port::Clock::now());
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            auto exchange = co_await mb_engine::port::transact(std::chrono::milliseconds(20), conn, request, false,
                                                               mb_engine::purpose::poll, 1);
            if (exchange && std::holds_alternative<mb_engine::FrameOutcome::Ok>(exchange->outcome.value) &&
                exchange->response.empty())
                std::abort();
        },
        asio::detached);
    io.run();
    return 0;
}

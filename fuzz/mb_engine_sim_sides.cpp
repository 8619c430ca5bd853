// Bytes from any Modbus master, through the simulator's own readers: the first byte picks the
// side, Modbus TCP (MBAP headers, the request handling and the replies) or Modbus RTU (framing by
// function code and by silence, the CRC, the request handling). The rest arrives on one end of a
// socket pair whose other end the side serves; replies are drained. The side must end at the end
// of the stream without a crash.
#include <mb_engine/sim/device.hpp>
#include <hvx_core/async_wait.hpp>
#include <mb_engine/sim/sides.hpp>

#include <mb_core/map.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/write.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

namespace sim = mb_engine::sim;

std::shared_ptr<const mb_core::Map> device_map() {
    mb_core::Map map;
    map.title = "fuzz";
    for (std::uint16_t address = 0; address < 8; ++address) {
        mb_core::Register r;
        r.address = address;
        r.name = "r" + std::to_string(address);
        r.kind = address < 4 ? mb_core::RegisterKind::Holding : mb_core::RegisterKind::Coil;
        r.type = address < 4 ? mb_core::ValueType::U16 : mb_core::ValueType::Bool;
        r.writable = true;
        map.registers.push_back(std::move(r));
    }
    return std::make_shared<const mb_core::Map>(std::move(map));
}

std::shared_ptr<sim::SimShared> make_simulator() {
    const auto seeds = sim::device::split_seed(7);
    auto device = sim::device::SimDevice::build(device_map(), 1, seeds.generator,
                                                sim::device::local_time(2026, 3, 31, 12, 30));
    return std::make_shared<sim::SimShared>("fuzz", nullptr, std::move(device), seeds.fault);
}

// Writes the input, ends the sending side, then reads the replies until the side closes.
asio::awaitable<void> master(asio::posix::stream_descriptor peer, std::vector<std::uint8_t> input) {
    co_await asio::async_write(peer, asio::buffer(input), hvx_core::async::nothrow);
    ::shutdown(peer.native_handle(), SHUT_WR);
    std::array<std::uint8_t, 4096> replies;
    for (;;) {
        auto [error, n] = co_await peer.async_read_some(asio::buffer(replies), hvx_core::async::nothrow);
        if (error) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
    asio::io_context io;
    auto shared = make_simulator();
    std::vector<std::uint8_t> input(data + 1, data + size);
    asio::co_spawn(io, master(asio::posix::stream_descriptor(io, pair[1]), std::move(input)), asio::detached);
    if (data[0] & 1) {
        asio::co_spawn(io, sim::rtu::run_line(asio::posix::stream_descriptor(io, pair[0]), 115200, shared, -1),
                       asio::detached);
    } else {
        asio::ip::tcp::socket socket(io);
        socket.assign(asio::ip::tcp::v4(), pair[0]);
        asio::co_spawn(io, sim::tcp::serve_client(std::make_shared<sim::tcp::Client>(std::move(socket)), shared),
                       asio::detached);
    }
    io.run();
    return 0;
}

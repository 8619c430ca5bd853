// Throughput of the RTU receive path: CRC speed in bytes/s, and whole replies checked and decoded
// in frames/s (check_rtu, then parse_response against the request).
#include <mb_core/frame.hpp>

#include <benchmark/benchmark.h>

#include <numeric>

namespace {

using mb_core::pdu::Request;

void BM_Crc16(benchmark::State& state) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)));
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{7});
    for (auto _ : state) benchmark::DoNotOptimize(mb_core::frame::crc16(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(8)->Arg(256)->Arg(64 * 1024);

// A read reply of `quantity` holding registers from unit 1, as the line delivers it.
std::vector<std::uint8_t> holding_reply(std::uint16_t quantity) {
    std::vector<std::uint8_t> pdu{0x03, static_cast<std::uint8_t>(2 * quantity)};
    for (std::uint16_t i = 0; i < quantity; ++i) {
        pdu.push_back(static_cast<std::uint8_t>(i >> 8));
        pdu.push_back(static_cast<std::uint8_t>(i));
    }
    return mb_core::frame::rtu_frame(1, pdu);
}

void BM_RtuCheckAndParse(benchmark::State& state) {
    const auto quantity = static_cast<std::uint16_t>(state.range(0));
    const Request request{Request::ReadHoldingRegisters{0, quantity}};
    const auto frame = holding_reply(quantity);
    for (auto _ : state) {
        auto checked = mb_core::frame::check_rtu(frame);
        auto reply = mb_core::pdu::parse_response(request, checked->pdu);
        benchmark::DoNotOptimize(reply);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));  // frames
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_RtuCheckAndParse)->Arg(1)->Arg(10)->Arg(125);

void BM_BuildRtuRequest(benchmark::State& state) {
    const Request request{Request::ReadHoldingRegisters{100, 10}};
    for (auto _ : state) benchmark::DoNotOptimize(mb_core::frame::build_rtu_frame(1, request));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_BuildRtuRequest);

}  // namespace


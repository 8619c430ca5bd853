// The MQTT packet decoder on a 3.1.1 PUBLISH (QoS 1, a 34-byte topic, a JSON payload of 46 or 1,000 bytes), with
// and without the explanation rows, beside mqtt-packet's parser (a node package under tests/peers)
// decoding the same bytes in the same run. Compare decodes per second; run with
// --benchmark_repetitions and --benchmark_enable_random_interleaving on a pinned core.
#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace mqtt_core;

// A JSON reading of `size` bytes: one value, padded with a note.
std::string json_payload(std::size_t size) {
    std::string text = R"({"value":21.47,"unit":"C","ts":1767000000000)";
    if (size > text.size() + 12) text += R"(,"note":")" + std::string(size - text.size() - 11, 'x') + "\"";
    return text + "}";
}

std::vector<std::uint8_t> publish_bytes(std::size_t payload_size) {
    Publish p;
    p.qos = QoS::AtLeastOnce;
    p.pid = 4711;
    p.topic = "plant/line-3/sensor-17/temperature";
    const std::string payload = json_payload(payload_size);
    p.payload.assign(payload.begin(), payload.end());
    auto bytes = encode_packet(p, Version::V311);
    if (!bytes) std::abort();
    return *bytes;
}

void decode(benchmark::State& state, bool annotate) {
    const auto bytes = publish_bytes(static_cast<std::size_t>(state.range(0)));
    const DecodeOptions options{std::nullopt, Version::V311, annotate};
    for (auto _ : state) {
        auto decoded = decode_packet(bytes, options);
        if (!decoded) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["decodes_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Plain(benchmark::State& state) { decode(state, false); }
void Explained(benchmark::State& state) { decode(state, true); }

// One run of the node script per iteration; its own clock gives the figure.
void MqttPacket(benchmark::State& state) {
    const auto bytes = publish_bytes(static_cast<std::size_t>(state.range(0)));
    std::string hex;
    for (auto b : bytes) hex += fmt::format("{:02x}", b);
    const std::string command = fmt::format("node {}/mqtt_packet_decode.js {} 4 1000", HVX_PEER_SCRIPTS, hex);
    double decodes = 0, seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<FILE, int (*)(FILE*)> out(::popen(command.c_str(), "r"), ::pclose);
        unsigned long long n = 0, ns = 0;
        if (!out || std::fscanf(out.get(), "%llu %llu", &n, &ns) != 2 || ns == 0) {
            state.SkipWithError("mqtt-packet's script did not answer (run scripts/setup)");
            return;
        }
        decodes += static_cast<double>(n);
        seconds += static_cast<double>(ns) / 1e9;
        state.SetIterationTime(static_cast<double>(ns) / 1e9 / static_cast<double>(n));
    }
    state.counters["decodes_per_second"] = decodes / seconds;
}

// Argument: the payload's size in bytes.
BENCHMARK(Plain)->Arg(46)->Arg(1000);
BENCHMARK(Explained)->Arg(46)->Arg(1000);
BENCHMARK(MqttPacket)->Arg(46)->Arg(1000)->Iterations(1)->UseManualTime();

}  // namespace

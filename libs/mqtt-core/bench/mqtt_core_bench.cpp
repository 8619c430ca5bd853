// Codec throughput: a stream of MQTT 5 PUBLISH packets decoded one after the other the way a session
// reads what it receives (annotate off) and the way the inspectors explain it (annotate on); the same
// packets encoded; and Sparkplug B payloads read with and without their explanation rows.
#include <mqtt_core_testing/pb_builder.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>
#include <mqtt_core/packet.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <benchmark/benchmark.h>

namespace {

using namespace mqtt_core;

std::vector<std::uint8_t> publish_stream(std::size_t count, std::size_t payload_size) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < count; ++i) {
        const Publish p{false, QoS::AtLeastOnce, false, "plant/line1/cell" + std::to_string(i % 16) + "/temperature",
                        static_cast<std::uint16_t>(i % 65535 + 1),
                        {{MessageExpiryInterval{60}, ContentType{"application/json"}, UserProperty{{"site", "north"}}}},
                        Bytes(payload_size, 'x')};
        const auto bytes = encode_packet(p, Version::V5).value();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

void BM_PublishStream(benchmark::State& state) {
    const bool annotate = state.range(0) != 0;
    const auto stream = publish_stream(1000, static_cast<std::size_t>(state.range(1)));
    const DecodeOptions options{std::nullopt, Version::V5, annotate};
    std::size_t packets = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size();) {
            auto d = decode_packet(std::span(stream).subspan(at), options);
            if (!d) {
                state.SkipWithError("a packet did not decode");
                return;
            }
            at += d->length;
            ++packets;
            benchmark::DoNotOptimize(d->packet);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["packets/s"] = benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PublishStream)->ArgNames({"annotate", "payload"})->Args({0, 64})->Args({1, 64})->Args({0, 1024})->Args({1, 1024});

// The sending side: the same PUBLISH packets encoded from the model, with and without the rows.
void BM_PublishEncode(benchmark::State& state) {
    const bool annotate = state.range(0) != 0;
    Publish p{false, QoS::AtLeastOnce, false, "plant/line1/cell3/temperature", 1,
              {{MessageExpiryInterval{60}, ContentType{"application/json"}, UserProperty{{"site", "north"}}}},
              Bytes(static_cast<std::size_t>(state.range(1)), 'x')};
    const Packet packet{std::move(p)};
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto e = encode_packet_annotated(packet, Version::V5, annotate);
        bytes += e->bytes.size();
        benchmark::DoNotOptimize(e);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PublishEncode)->ArgNames({"annotate", "payload"})->Args({0, 64})->Args({1, 64})->Args({0, 1024});

std::vector<std::uint8_t> sparkplug_payload(int metrics) {
    pb_test::Pb p;
    p.u(1, 1700000000000);
    for (int i = 0; i < metrics; ++i) {
        pb_test::Pb m;
        m.str(1, "line1/cell/temperature" + std::to_string(i)).u(2, static_cast<std::uint64_t>(i)).u(3, 1700000000000);
        m.u(4, 10).f64(13, 21.5 + i);
        p.msg(2, m);
    }
    p.u(3, 42);
    return p.bytes;
}

void BM_SparkplugRead(benchmark::State& state) {
    const bool explain = state.range(0) != 0;
    const auto bytes = sparkplug_payload(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        if (explain) {
            auto r = sparkplug::pb::read_payload(bytes);
            benchmark::DoNotOptimize(r);
        } else {
            auto r = sparkplug::pb::decode_payload(bytes);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["payloads/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SparkplugRead)->ArgNames({"explain", "metrics"})->Args({0, 50})->Args({1, 50});

}  // namespace

BENCHMARK_MAIN();

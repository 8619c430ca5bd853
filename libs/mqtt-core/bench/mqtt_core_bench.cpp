// Read throughput of the codec's field readers: a stream of MQTT 5 PUBLISH packets walked field by
// field (fixed header, Topic Name, Packet Identifier, properties, payload copy), the way a session
// reads what it receives, with and without the field explanation; and Sparkplug B payloads read with
// and without their explanation rows.
#include "../tests/pb_builder.hpp"

#include <mqtt_core/packet.hpp>
#include <mqtt_core/property_codec.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <benchmark/benchmark.h>

namespace {

using namespace mqtt_core;

std::vector<std::uint8_t> publish_stream(std::size_t count, std::size_t payload_size) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < count; ++i) {
        FieldWriter body(false);
        body.write_with_length(std::string_view("plant/line1/cell" + std::to_string(i % 16) + "/temperature"));
        body.write_u16(static_cast<std::uint16_t>(i % 65535 + 1));
        const std::vector<Property> props{MessageExpiryInterval{60}, ContentType{"application/json"},
                                          UserProperty{{"site", "north"}}};
        (void)encode_properties(props, body, "Properties");
        body.write_raw(std::vector<std::uint8_t>(payload_size, 'x'));
        FieldWriter packet(false);
        packet.write_u8(0x32);  // PUBLISH, QoS 1
        packet.write_variable_byte_integer(static_cast<std::uint32_t>(body.size()));
        packet.write_raw(body.bytes());
        out.insert(out.end(), packet.bytes().begin(), packet.bytes().end());
    }
    return out;
}

// Walks one packet at `at`; returns its length, or 0 when it does not read.
std::size_t read_publish(std::span<const std::uint8_t> stream, std::size_t at, bool annotate, Publish& out) {
    PacketReader r(stream, annotate);
    r.position = at + 1;
    auto remaining = r.read_variable_byte_integer("Remaining Length");
    if (!remaining) return 0;
    r.limit = std::min(stream.size(), r.position + *remaining);
    auto section = r.begin_section("Variable header", FieldKind::VariableHeader);
    auto topic = r.read_utf8_string("Topic Name");
    if (!topic) return 0;
    auto pid = r.read_packet_identifier();
    if (!pid) return 0;
    auto props = decode_properties(r, "Properties", 3);
    if (!props) return 0;
    r.end_section(section);
    out.topic = std::move(*topic);
    out.pid = *pid;
    out.props = std::move(*props);
    out.payload.assign(stream.begin() + static_cast<std::ptrdiff_t>(r.position),
                       stream.begin() + static_cast<std::ptrdiff_t>(r.limit));
    benchmark::DoNotOptimize(r.fields.data());
    return r.limit - at;
}

void BM_PublishStream(benchmark::State& state) {
    const bool annotate = state.range(0) != 0;
    const auto stream = publish_stream(1000, static_cast<std::size_t>(state.range(1)));
    std::size_t packets = 0;
    for (auto _ : state) {
        Publish p;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = read_publish(stream, at, annotate, p);
            if (n == 0) {
                state.SkipWithError("a packet did not read");
                return;
            }
            at += n;
            ++packets;
        }
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["packets/s"] = benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PublishStream)->ArgNames({"annotate", "payload"})->Args({0, 64})->Args({1, 64})->Args({0, 1024})->Args({1, 1024});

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

// One headless frame of an MQTT connection's packets view with the full 5,000-packet log while
// packets arrive (one new packet per frame, the oldest dropped, the view's copy brought up to date
// from the engine's entry), beside the same frame while the log stands still. Only the rows in
// view are drawn and the visible list is built once per change of the log, so a frame should cost
// a screenful of rows plus one pass over the log.
#include <mqtt_ui/packets/page.hpp>

#include <mqtt_core/encode.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

namespace {

using mqtt_engine::PacketRecord;

PacketRecord packet(std::uint64_t seq) {
    PacketRecord r;
    r.seq = seq;
    r.time_ms = 1'700'000'000'000 + seq * 7;
    if (seq % 5 == 4) {
        mqtt_core::PubAck ack;
        ack.pid = static_cast<std::uint16_t>(seq);
        r.bytes = *mqtt_core::encode_packet(mqtt_core::Packet{ack}, mqtt_core::Version::V5);
        r.packet_type = 4;
        r.packet_id = ack.pid;
        r.outbound = true;
        r.summary = "PUBACK";
    } else {
        mqtt_core::Publish p;
        p.topic = "spBv1.0/Bench/DDATA/edge-1/pump-" + std::to_string(seq % 8);
        p.qos = mqtt_core::QoS::AtLeastOnce;
        p.pid = static_cast<std::uint16_t>(seq);
        p.payload.assign(40, std::uint8_t(seq));
        r.bytes = *mqtt_core::encode_packet(mqtt_core::Packet{p}, mqtt_core::Version::V5);
        r.topic = p.topic;
        r.packet_type = 3;
        r.qos = 1;
        r.packet_id = p.pid;
        r.sparkplug_type = mqtt_core::sparkplug::MessageType::DData;
        r.attention = seq % 97 == 0;
    }
    r.mqtt5 = true;
    return r;
}

void frames(benchmark::State& state, bool arriving) {
    tessel_ui::testing::Harness h;
    mqtt_engine::ConnState entry;
    entry.conn_id = "bench";
    std::uint64_t seq = 0;
    for (; seq < 5'000; ++seq) entry.packets.push_back(packet(seq + 1));
    mqtt_ui::packets::PacketSession mirror;
    mqtt_ui::packets::PacketsViewState view;
    std::vector<mqtt_ui::views::ViewAction> actions;
    mqtt_ui::packets::PacketsPage page;
    page.salt = "bench";
    page.name = "Bench";
    page.session = &mirror;
    page.actions = &actions;
    const auto frame = [&](tessel_ui::Ui& ui) { mqtt_ui::packets::show(ui, page, view); };
    mqtt_ui::packets::sync(mirror, entry);
    h.frame(frame);
    h.frame(frame);
    for (auto _ : state) {
        if (arriving) {
            entry.packets.pop_front();
            entry.packets.push_back(packet(++seq));
        }
        mqtt_ui::packets::sync(mirror, entry);
        h.frame(frame);
    }
    state.counters["rows_built"] = double(view.visible.builds);
}

void BM_PacketsViewWhilePacketsArrive(benchmark::State& state) { frames(state, true); }
void BM_PacketsViewStill(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_PacketsViewWhilePacketsArrive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PacketsViewStill)->Unit(benchmark::kMicrosecond);

}  // namespace

// The plug-in's mirror of its sessions: a session's inbound rate is counted once per wall-clock
// second (the status bar and the explorer's row ask for it in every frame), and again at once for
// a new session of the same connection.
#include <mqtt_ui/plugin/session_mirror.hpp>

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t t0 = 1'800'000'000'000;

void arrive(mqtt_engine::ConnState& s, std::int64_t at) {
    mqtt_core::Publish p;
    p.payload = {'1'};
    mqtt_engine::record_arrival(s.topics, s.untracked_messages, 100, 1, mqtt_engine::Arrival{"a/b", &p, {}, at, 0, false});
}

TEST(SessionMirror, TheInboundRateIsCountedOncePerSecondAndSession) {
    mqtt_engine::ConnState s;
    s.conn_id = "c";
    s.generation = 1;
    for (int i = 0; i < 30; ++i) arrive(s, t0 - 100 * i);
    const mqtt_ui::plugin::SessionMirror mirror;
    EXPECT_DOUBLE_EQ(mirror.inbound_rate(s, t0), mqtt_engine::topic_rate(s, t0));
    EXPECT_DOUBLE_EQ(mirror.inbound_rate(s, t0), 1.0);

    // More messages within the same second: the kept figure stands until the next second.
    for (int i = 1; i <= 30; ++i) arrive(s, t0 + i);
    EXPECT_DOUBLE_EQ(mirror.inbound_rate(s, t0 + 999), 1.0);
    EXPECT_DOUBLE_EQ(mirror.inbound_rate(s, t0 + 1'000), 2.0);

    // A new session of the connection is counted at once.
    mqtt_engine::ConnState again;
    again.conn_id = "c";
    again.generation = 2;
    EXPECT_DOUBLE_EQ(mirror.inbound_rate(again, t0 + 1'000), 0.0);
}

}  // namespace

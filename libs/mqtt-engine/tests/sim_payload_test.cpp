// What the simulated clients publish, without a broker: the random numbers of a fixed seed, the JSON
// publishers' payloads, and the Sparkplug B births and data read back through the codec's decoder.
#include <mqtt_engine/sim/edge_node.hpp>
#include <mqtt_engine/sim/json_publisher.hpp>

#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <gtest/gtest.h>

namespace {

namespace sim = mqtt_engine::sim;
namespace sp = mqtt_core::sparkplug;
namespace dt = mqtt_core::sparkplug::datatype;

TEST(SimPrng, FixedSeedGivesFixedDraws) {
    // The exact values matter beyond this test: DeviceDataFromTheFixedSeed sees the same three
    // draws, so a change to the generator breaks both.
    sim::Prng prng(23);
    EXPECT_DOUBLE_EQ(prng.next(), 0.013220522749939456);
    EXPECT_DOUBLE_EQ(prng.next(), 0.4789984597961273);
    EXPECT_DOUBLE_EQ(prng.next(), 0.5951529634037668);
    // The state wraps modulo 2^64 and every draw stays below 1.
    sim::Prng wrap(~0ULL);
    // The seed is the largest 64-bit value, so any step upwards wraps at once.
    for (int i = 0; i < 1000; ++i) {
        const double r = wrap.next();
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
}

TEST(SimJsonPublisher, PayloadsOfTheFirstTicks) {
    const std::vector<std::string> temperature{R"({"t":21.48,"unit":"°C"})", R"({"t":21.46,"unit":"°C"})",
                                               R"({"t":21.56,"unit":"°C"})", R"({"t":21.56,"unit":"°C"})"};
    const std::vector<std::string> flow{R"({"lpm":12.76})", R"({"lpm":12.58})", R"({"lpm":12.48})", R"({"lpm":12.72})"};
    for (int n : {1, 2}) {
        const auto& publisher = sim::json_publisher_settings(n);
        sim::Prng prng(publisher.seed);
        const auto& expected = n == 1 ? temperature : flow;
        // Ticks count from 1 and use one draw each, in order. A skipped or extra draw would shift
        // all later payloads, even with the right tick number.
        for (std::uint64_t k = 1; k <= expected.size(); ++k)
            EXPECT_EQ(sim::json_payload(n, k, prng.next()), expected[k - 1]) << "publisher " << n << " tick " << k;
    }
    // Whole numbers have no fraction; the degree sign is UTF-8.
    EXPECT_EQ(sim::json_payload(2, 1, 0.9), R"({"lpm":12.84})");
    // The literal is split before "C" because a hex escape takes in every hex digit that follows,
    // and C is one. Tick 0 with the middle draw gives the plain 21.4.
    EXPECT_EQ(sim::json_payload(1, 0, 0.5), "{\"t\":21.4,\"unit\":\"\xC2\xB0" "C\"}");
    // A draw picked so that the value rounds to 12.80, which is printed without its trailing zero.
    EXPECT_EQ(sim::json_payload(2, 1, 1.0 / 1.2), R"({"lpm":12.8})");
}

TEST(SimJsonPublisher, PeriodsFollowTheTimeScale) {
    struct Case {
        std::uint64_t base;
        double scale;
        std::uint64_t ms;
    };
    // Two lower limits show here. The scale counts as at least 0.01: 5000 at 0.001 gives 50, not
    // 5, and zero or negative scales turn 2000 into 20. The result is then at least 20 ms: 1000 x
    // 0.0155 is 15.5 and becomes 20. Fractions are cut off, not rounded: 2000 x 0.33333 is 666.66
    // and gives 666.
    for (const Case& c : {Case{2000, 1.0, 2000}, Case{5000, 0.5, 2500}, Case{2000, 0.0, 20}, Case{2000, -3, 20},
                          Case{5000, 0.001, 50}, Case{1000, 0.0155, 20}, Case{2000, 0.33333, 666}})
        EXPECT_EQ(sim::scaled_period_ms(c.base, c.scale), c.ms) << c.base << " x " << c.scale;
}

// Checking the decoded copy tests what a subscriber would read, including which optional fields
// are absent. If decoding fails, the test is marked failed and goes on with an empty payload
// instead of dereferencing nothing.
sp::Payload round_trip(const sp::Payload& payload) {
    auto decoded = sp::pb::decode_payload(sp::pb::encode_payload(payload));
    EXPECT_TRUE(decoded);
    return decoded ? *decoded : sp::Payload{};
}

sim::NodeState bench_node() {
    sim::NodeState node;
    node.group_id = "Bench";
    node.edge_node_id = "bench-edge";
    return node;
}

TEST(SimEdgeNode, BirthsCarryBdSeqAliasesAndSeq) {
    sim::NodeState node = bench_node();
    node.bd_seq = 255;
    // A leftover number that the births must ignore: they restart at 0.
    node.seq = 77;
    const auto births = sim::birth_messages(node, 1'700'000'000'123);
    ASSERT_EQ(births.size(), 3u);
    EXPECT_EQ(births[0].topic, "spBv1.0/Bench/NBIRTH/bench-edge");
    EXPECT_EQ(births[1].topic, "spBv1.0/Bench/DBIRTH/bench-edge/pump-sim");
    EXPECT_EQ(births[2].topic, "spBv1.0/Bench/DBIRTH/bench-edge/tank-sim");
    // The three births used 0, 1 and 2, and the node is left with the number for its next message.
    EXPECT_EQ(node.seq, 3);

    const sp::Payload nbirth = round_trip(births[0].payload);
    EXPECT_EQ(nbirth.timestamp, 1'700'000'000'123u);
    EXPECT_EQ(nbirth.seq, 0u);
    ASSERT_EQ(nbirth.metrics.size(), 3u);
    EXPECT_EQ(sp::find_bd_seq(nbirth.metrics), 255u);
    struct Row {
        const char* name;
        std::uint64_t alias;
        sp::DataType type;
        sp::TypedValue value;
    };
    // The births must name, type and number each metric, since later data messages refer to
    // metrics by alias alone.
    const std::vector<Row> node_rows{{"bdSeq", 1, dt::Int64, {sp::TypedValue::Int{255}}},
                                     {"Node Control/Rebirth", 2, dt::Boolean, {sp::TypedValue::Boolean{false}}},
                                     {"Properties/Firmware", 3, dt::String, {sp::TypedValue::Text{"sim-1.0"}}}};
    for (std::size_t i = 0; i < node_rows.size(); ++i) {
        const auto& m = nbirth.metrics[i];
        EXPECT_EQ(m.name, node_rows[i].name);
        EXPECT_EQ(m.alias, node_rows[i].alias);
        EXPECT_EQ(m.datatype, node_rows[i].type);
        EXPECT_EQ(m.timestamp, 1'700'000'000'123u);
        // No type is supplied from outside, so the value has to be readable from the datatype that
        // the birth itself carries.
        EXPECT_EQ(sp::metric_typed_value(m, std::nullopt), node_rows[i].value) << node_rows[i].name;
    }

    // Aliases must be unique across the whole node, not just within a device: the node uses 1 to
    // 3, the pump starts at 16 and the tank at 32.
    const std::vector<std::vector<Row>> device_rows{
        {{"speed", 16, dt::Float, {sp::TypedValue::Float{1480.0f}}},
         {"running", 17, dt::Boolean, {sp::TypedValue::Boolean{true}}},
         {"current", 18, dt::Float, {sp::TypedValue::Float{11.8f}}}},
        {{"level", 32, dt::Double, {sp::TypedValue::Double{3.42}}},
         {"inlet_open", 33, dt::Boolean, {sp::TypedValue::Boolean{true}}},
         {"temperature", 34, dt::Int16, {sp::TypedValue::Int{18}}}}};
    for (std::size_t d = 0; d < 2; ++d) {
        // births[0] is the node's own, so device d is found at d + 1, which is also its seq.
        const sp::Payload dbirth = round_trip(births[d + 1].payload);
        EXPECT_EQ(dbirth.seq, d + 1);
        ASSERT_EQ(dbirth.metrics.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& m = dbirth.metrics[i];
            EXPECT_EQ(m.name, device_rows[d][i].name);
            EXPECT_EQ(m.alias, device_rows[d][i].alias);
            EXPECT_EQ(m.datatype, device_rows[d][i].type);
            EXPECT_EQ(sp::metric_typed_value(m, std::nullopt), device_rows[d][i].value) << device_rows[d][i].name;
        }
    }
}

TEST(SimEdgeNode, DeathWillNamesTheBdSeqOnly) {
    sim::NodeState node = bench_node();
    node.bd_seq = 7;
    const auto death = sim::death_message(node, 42);
    EXPECT_EQ(death.topic, "spBv1.0/Bench/NDEATH/bench-edge");
    const sp::Payload p = round_trip(death.payload);
    EXPECT_EQ(p.timestamp, 42u);
    // The will is handed to the broker when connecting and published at some later time, so it has
    // no place in the node's sequence. The bdSeq is what ties it to its birth.
    EXPECT_FALSE(p.seq);
    ASSERT_EQ(p.metrics.size(), 1u);
    EXPECT_EQ(p.metrics[0].name, "bdSeq");
    EXPECT_FALSE(p.metrics[0].alias);
    EXPECT_FALSE(p.metrics[0].timestamp);
    EXPECT_EQ(sp::find_bd_seq(p.metrics), 7u);
}

TEST(SimEdgeNode, DeviceDataFromTheFixedSeed) {
    sim::NodeState node = bench_node();
    // The last value before the wrap: the message goes out with 255 and the node moves on to 0.
    node.seq = 255;
    const sp::Payload pump = round_trip(sim::device_data_message(node, 0, 5).payload);
    EXPECT_EQ(pump.seq, 255u);
    EXPECT_EQ(node.seq, 0);  // wraps
    // Draws 0.0132 (speed), 0.479 (running: not reported), 0.595 (current).
    ASSERT_EQ(pump.metrics.size(), 2u);
    // Data metrics have no name, just the alias given at birth. A metric that is not reported
    // still uses up its draw, which is why the current gets the third draw and not the second.
    EXPECT_FALSE(pump.metrics[0].name);
    EXPECT_EQ(pump.metrics[0].alias, 16u);
    // The draw moves the value around the one given at birth: 0.0132 lies below the middle and
    // turns 1480 into 1468.32, while 0.595 lies above it and turns 11.8 into 11.88.
    EXPECT_EQ(sp::metric_typed_value(pump.metrics[0], std::nullopt), (sp::TypedValue{sp::TypedValue::Float{1468.32f}}));
    EXPECT_EQ(pump.metrics[1].alias, 18u);
    EXPECT_EQ(sp::metric_typed_value(pump.metrics[1], std::nullopt), (sp::TypedValue{sp::TypedValue::Float{11.88f}}));

    // Many DDATA later every value stays within its band and "temperature" never moves.
    for (int i = 0; i < 400; ++i) {
        const sp::Payload tank = round_trip(sim::device_data_message(node, 1, 5).payload);
        // A message may leave metrics out, so they are recognised by alias and not by position.
        for (const auto& m : tank.metrics) {
            const auto v = sp::metric_typed_value(m, std::nullopt);
            ASSERT_TRUE(v);
            if (m.alias == 32u) {
                ASSERT_TRUE(v->get_if<sp::TypedValue::Double>());
                // The tolerance is a band of 0.05 plus 0.0005 for rounding to three decimals.
                EXPECT_NEAR(v->get_if<sp::TypedValue::Double>()->value, 3.42, 0.0505);
            }
            if (m.alias == 34u) {
                EXPECT_EQ(*v, (sp::TypedValue{sp::TypedValue::Int{18}}));
            }
        }
    }
}

TEST(SimEdgeNode, ValueConversionByDataType) {
    using V = sp::TypedValue;
    // Floats are rounded to two decimals. The expectation repeats the calculation because 1.005
    // has no exact binary form: times 100 it falls just short of 100.5, so the result is 1.0 and
    // not 1.01.
    EXPECT_EQ(sim::convert_value(1.005, dt::Float), (V{V::Float{static_cast<float>(std::round(1.005 * 100) / 100)}}));
    // Doubles keep three decimals: 3420.5 thousandths round up to 3421.
    EXPECT_EQ(sim::convert_value(3.4205, dt::Double), (V{V::Double{3.421}}));
    // The limit itself counts as true.
    EXPECT_EQ(sim::convert_value(0.5, dt::Boolean), (V{V::Boolean{true}}));
    EXPECT_EQ(sim::convert_value(0.49, dt::Boolean), (V{V::Boolean{false}}));
    // Halves round away from zero, so -2.5 gives -3 and not -2.
    EXPECT_EQ(sim::convert_value(-2.5, dt::Int16), (V{V::Int{-3}}));
    // Values beyond the integer range stop at its limit. A plain cast of such a value, or of the
    // NaN below, would be undefined behaviour in C++.
    EXPECT_EQ(sim::convert_value(1e300, dt::Int64), (V{V::Int{INT64_MAX}}));
    EXPECT_EQ(sim::convert_value(std::nan(""), dt::Int32), (V{V::Int{0}}));
}

TEST(SimEdgeNode, RebirthOnlyForTrue) {
    // Builds the encoded bytes of a one-metric payload, because asks_rebirth takes the raw message
    // and decodes it itself.
    auto payload_with = [](sp::Metric m) {
        sp::Payload p;
        p.metrics.push_back(std::move(m));
        return sp::pb::encode_payload(p);
    };
    EXPECT_TRUE(sim::asks_rebirth(payload_with(sp::Metric::make("Node Control/Rebirth", dt::Boolean, {sp::TypedValue::Boolean{true}}))));
    EXPECT_FALSE(sim::asks_rebirth(payload_with(sp::Metric::make("Node Control/Rebirth", dt::Boolean, {sp::TypedValue::Boolean{false}}))));
    // The value true is not enough; the metric name has to match as well.
    EXPECT_FALSE(sim::asks_rebirth(payload_with(sp::Metric::make("Node Control/Reboot", dt::Boolean, {sp::TypedValue::Boolean{true}}))));
    // Without a datatype the value reads as a Boolean.
    sp::Metric untyped = sp::Metric::make("Node Control/Rebirth", dt::Boolean, {sp::TypedValue::Boolean{true}});
    // Drops the type but keeps the value, as in a command from a sender that omits the datatype.
    untyped.datatype.reset();
    EXPECT_TRUE(sim::asks_rebirth(payload_with(untyped)));
    const std::string text = "rebirth please";
    // Bytes that are not a Sparkplug payload count as no request, so a stray message on the
    // command topic does not trigger births.
    EXPECT_FALSE(sim::asks_rebirth(std::vector<std::uint8_t>(text.begin(), text.end())));
}

}  // namespace

// The bench simulator's signal table: the texts of each row, and the rows read from a running
// plant on the server's address space (no socket).
#include <opc_ui/simulator/bench_rows.hpp>

#include <opc_engine_testing/sim_fixture.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using opc_ui::live::BenchSignal;
using opc_ui::simulator::behaviour_text;
using opc_ui::simulator::bench_signal_rows;
using opc_ui::simulator::signal_row;
using opc_ui::simulator::signal_value_text;
namespace sim = opc_engine::sim;

// Fixes the texts of the signal table from the smallest piece to the whole. Generator and value
// formatting are checked alone, then one row is put together from a signal made by hand, and last
// the rows are read from a plant that has been ticked once and handed to the control as its
// server.
TEST(BenchRows, BehaviourOfEachKind) {
    // Numbers are rounded to two decimals and lose their trailing zeros: 0.126 becomes 0.13, 1.999
    // becomes 2 and 30.004 becomes 30. Whether the noise part appears is decided before rounding,
    // so 0.001 still reads "noise 0" while an exact 0 leaves the part out.
    const std::pair<sim::SignalGenerator, const char*> cases[] = {
        {sim::gen::Sine{1, 0.5, 60, 0.05}, "sine 1 ±0.5 / 60 s + noise 0.05"},
        {sim::gen::Sine{2.5, 3, 900, 0}, "sine 2.5 ±3 / 900 s"},
        {sim::gen::SineWhileRunning{0, 21.4, 0.9, 7, 0.6}, "sine 21.4 ±0.9 / 7 s while running"},
        {sim::gen::PumpRunning{0}, "Start and Stop"},
        {sim::gen::BackwashActive{1}, "StartBackwash"},
        {sim::gen::HoursSinceStart{12840.5}, "12840.5 h + hours since start"},
        {sim::gen::Fixed{3.42}, "static"},
        {sim::gen::Setpoint{1.2}, "written value"},
        {sim::gen::Sine{0.126, 1.999, 30.004, 0.001}, "sine 0.13 ±2 / 30 s + noise 0"},
    };
    for (const auto& [generator, want] : cases) EXPECT_EQ(behaviour_text(generator), want);
}

TEST(BenchRows, ValueTextByType) {
    using opc_core::Value;
    using opc_core::Variant;
    // Unlike the behaviour text, floating values keep two decimals, so 2.5 reads 2.50. The float
    // nearest 1.005 lies just below it and so gives 1.00, not 1.01. 4000000000 is past the signed
    // 32-bit range and would turn negative in such a type. A missing value and an empty one read
    // alike.
    const std::pair<std::optional<Value>, const char*> cases[] = {
        {std::nullopt, "-"},
        {Value{}, "-"},
        {Value{Variant{true}}, "true"},
        {Value{Variant{false}}, "false"},
        {Value{Variant{std::uint16_t{7}}}, "7"},
        {Value{Variant{std::uint32_t{4'000'000'000u}}}, "4000000000"},
        {Value{Variant{1.005f}}, "1.00"},
        {Value{Variant{2.5}}, "2.50"},
        {Value{Variant{std::int32_t{-3}}}, "-3"},
    };
    for (const auto& [value, want] : cases) EXPECT_EQ(signal_value_text(value), want) << want;
}

TEST(BenchRows, RowOfOneSignal) {
    sim::Signal signal;
    signal.path = "Intake.P101.Speed";
    signal.node_id = opc_core::NodeId{2, std::string("Intake.P101.Speed")};
    signal.description = "Pump speed";
    signal.name = "Speed";
    signal.unit = sim::EngineeringUnit{"rpm", "RPM"};
    signal.value_type = sim::SignalType::Double;
    signal.writable = true;
    signal.generator = sim::gen::Sine{1480, 12, 20, 0};
    // The reading and its status come from the arguments, not from the signal. The group is the
    // path's first part, "Intake" out of "Intake.P101.Speed".
    const BenchSignal row = signal_row(signal, opc_core::Value{opc_core::Variant{1481.25}}, 0x40900000);
    EXPECT_EQ(row, (BenchSignal{"Pump speed", "Intake", "ns=2;s=Intake.P101.Speed", "Double", "rpm", "1481.25",
                                "sine 1480 ±12 / 20 s", 0x40900000, true, "Speed"}));

    signal.path = "Online";
    signal.node_id = opc_core::NodeId{0, std::uint32_t{2259}};
    signal.unit.reset();
    // The same non-zero status goes in as before, so the 0 expected below shows that it is dropped
    // when there is no value.
    const BenchSignal bare = signal_row(signal, std::nullopt, 0x40900000);
    EXPECT_EQ(bare.group, "") << "a path without a dot";
    EXPECT_EQ(bare.node, "i=2259") << "namespace 0 has no prefix";
    EXPECT_EQ(bare.unit, "");
    EXPECT_EQ(bare.value, "-");
    EXPECT_EQ(bare.status, 0u) << "no value, no status";
}

TEST(BenchRows, ReadsTheRunningPlant) {
    sim_test::Plant plant;
    plant.tick(sim_test::wall_ms, true);
    sim::SimControl control;
    // A control without a server is a normal state and gives an empty table, not an error.
    EXPECT_TRUE(bench_signal_rows(control).empty()) << "no server runs";

    auto entry = std::make_shared<sim::ServerEntry>();
    entry->services = plant.services;
    entry->plant = plant.nodes;
    control.set_server(entry);
    const auto rows = bench_signal_rows(control);
    ASSERT_EQ(rows.size(), plant.model().signals.size());
    // Rows are found by node id, so the test does not depend on their order.
    const auto running = std::find_if(rows.begin(), rows.end(),
                                      [](const auto& r) { return r.node == "ns=2;s=Intake.P101.Running"; });
    ASSERT_NE(running, rows.end());
    EXPECT_EQ(running->value, "true");
    EXPECT_EQ(running->group, "Intake");
    EXPECT_EQ(running->data_type, "Boolean");
    EXPECT_EQ(running->behaviour, "Start and Stop");
    EXPECT_EQ(running->status, 0u);
    const auto flow = std::find_if(rows.begin(), rows.end(),
                                   [](const auto& r) { return r.node == "ns=2;s=Devices.RTU7.OutletFlow"; });
    ASSERT_NE(flow, rows.end());
    // This signal has a static generator, so its exact text can be expected whatever time the
    // plant was ticked with.
    EXPECT_EQ(flow->value, "412.60");
    EXPECT_EQ(flow->behaviour, "static");
}

}  // namespace

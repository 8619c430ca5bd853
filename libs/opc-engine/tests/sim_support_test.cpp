// The bench simulator's support: the start of its fault state, the sampling of watched signals,
// and the texts of its start failures.
#include <opc_engine/sim/sampling.hpp>
#include <opc_engine/sim/sim_error.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine::sim;
using opc_engine::engine::Fault;

std::int64_t clock_at_12345() { return 1'700'000'012'345; }
std::int64_t clock_before_1970() { return -20; }

TEST(SimSupport, AFaultStateStartsFromTheGivenBits) {
    const auto both = new_fault_state(0b11, clock_at_12345);
    EXPECT_EQ(both->freeze_ms, 1'700'000'012'300) << "rounded down to 50 ms";
    EXPECT_EQ(both->faults.load(), 0b11);

    const auto past_bit_six = new_fault_state(0x80 | 0x40, clock_at_12345);
    EXPECT_EQ(past_bit_six->faults.load(), 0x40) << "bit 7 stays clear";
    EXPECT_EQ(past_bit_six->freeze_ms, 0) << "no freeze without frozen timestamps";

    EXPECT_EQ(new_fault_state(0b10, clock_before_1970)->freeze_ms, 0);
    EXPECT_TRUE(new_fault_state(1u << unsigned(Fault::RejectClientCertificates), clock_at_12345)
                    ->on(Fault::RejectClientCertificates));
}

TEST(SimSupport, OnlyWatchedSignalsAreSampled) {
    const auto table = build_signals(2);
    const PlantState state{1'700'000'000'000, {1, 0}, {0, 0}};
    const std::vector<WatchedSignal> watched{{&table[0], 0}, {&table[1], 2}, {&table[2], 0}};
    const auto sampled = sampled_items(watched, 1'700'000'001'000, 1'700'000'001'005, state);
    ASSERT_EQ(sampled.size(), 1u);
    EXPECT_EQ(sampled[0].first, table[1].node_id);
    EXPECT_EQ(sampled[0].second, table[1].data_value(1'700'000'001'000, 1'700'000'001'005, state));
}

TEST(SimSupport, StartFailuresRead) {
    const std::vector<std::pair<SimError, std::string>> cases{
        {sim_error::TruncatedInput{"the chunk header", 6, 2}, "input ends at byte 6: the chunk header needs 2 more bytes"},
        {sim_error::SimulatorStart{"no port"}, "simulator could not start: no port"},
        {sim_error::SimulatorIo{"creating the PKI directory", "Permission denied"},
         "simulator I/O error while creating the PKI directory: Permission denied"},
        {sim_error::EngineStart{"Resource temporarily unavailable"}, "engine could not start: Resource temporarily unavailable"},
    };
    for (const auto& [error, expected] : cases) EXPECT_EQ(text(error), expected);
}

}  // namespace

// The bench simulator's support: the sampling of watched signals and the texts of its start
// failures.
#include <opc_engine/sim/sampling.hpp>
#include <opc_engine/sim/sim_error.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine::sim;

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

#include <hvx_core/connection_cap.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ConnectionCap, LeavesDescriptorsForTheRestOfTheProgram) {
    struct Case {
        std::size_t configured;
        std::optional<std::uint64_t> limit;
        std::size_t cap;
    };
    const std::vector<Case> cases{
        {4096, std::nullopt, 4096},  // no limit
        {4096, 1'048'576, 4096},     // a server's limit: the configured cap
        {4096, 20'000, 4096},
        {4096, 4096, 3072},  // a quarter kept
        {4096, 1024, 768},   // a desktop session's usual limit: 256 kept
        {4096, 600, 344},
        {4096, 300, 150},  // never more than half kept
        {4096, 1, 1},
        {4096, 0, 0},
        {100, 1024, 100},  // the configured cap is smaller
        {100, 64, 32},     // a tight limit: half of it
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvx_core::connection_cap(c.configured, c.limit), c.cap) << c.configured << " within " << c.limit.value_or(0);
}

}  // namespace

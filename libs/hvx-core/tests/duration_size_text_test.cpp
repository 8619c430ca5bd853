// Duration and byte-size texts at each boundary where the unit or the rounding changes.
#include <hvx_core/duration_size_text.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct DurationCase {
    std::int64_t ms;
    const char* text;
};

const DurationCase duration_cases[] = {
    {0, "0 s"},
    {499, "0 s"},
    {500, "1 s"},
    {59'499, "59 s"},
    {59'500, "1 min"},
    {89'499, "1 min"},
    {89'500, "2 min"},
    {3'569'499, "59 min"},
    {3'569'500, "60 min"},
    {3'599'499, "60 min"},
    {3'599'500, "1 h 00 min"},
    {3'659'500, "1 h 01 min"},
    {5'400'000, "1 h 30 min"},
    {7'530'000, "2 h 05 min"},
    {86'399'999, "24 h 00 min"},
    {360'300'000, "100 h 05 min"},
    {-400, "0 s"},
    {-1'600, "-1 s"},
    {-120'000, "-119 s"},
    {std::numeric_limits<std::int64_t>::max(), "2562047788015 h 12 min"},
};

TEST(FormatDuration, RoundsToTheUnitItShows) {
    for (const auto& c : duration_cases) EXPECT_EQ(hvx_core::format_duration(c.ms), c.text) << c.ms << " ms";
}

struct BytesCase {
    std::uint64_t bytes;
    const char* text;
};

const BytesCase bytes_cases[] = {
    {0, "0 B"},
    {1'023, "1023 B"},
    {1'024, "1.0 KB"},
    {1'126, "1.1 KB"},
    {1'280, "1.2 KB"},  // exactly 1.25: ties to even
    {1'536, "1.5 KB"},
    {1'048'575, "1024.0 KB"},
    {1'048'576, "1.0 MB"},
    {3'355'443, "3.2 MB"},
    {1'073'741'823, "1024.0 MB"},
    {1'073'741'824, "1.0 GB"},
    {2'199'023'255'552, "2048.0 GB"},
    {std::numeric_limits<std::uint64_t>::max(), "17179869184.0 GB"},
};

TEST(FormatBytes, OneDecimalInPowersOf1024) {
    for (const auto& c : bytes_cases) EXPECT_EQ(hvx_core::format_bytes(c.bytes), c.text) << c.bytes << " bytes";
}

}  // namespace

#include <hvx_core/thousands.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using hvx_core::thousands::grouped;
using hvx_core::thousands::grouped_digits;

TEST(Thousands, ACommaBeforeEveryGroupOfThreeFromTheRight) {
    struct Case {
        const char* digits;
        const char* text;
    };
    for (const Case c : {Case{"", ""}, Case{"7", "7"}, Case{"999", "999"}, Case{"1000", "1,000"},
                         Case{"12345", "12,345"}, Case{"123456", "123,456"}, Case{"1048576", "1,048,576"},
                         Case{"100000000000000000000", "100,000,000,000,000,000,000"}})
        EXPECT_EQ(grouped_digits(c.digits), c.text) << c.digits;

    EXPECT_EQ(grouped(0), "0");
    EXPECT_EQ(grouped(4096), "4,096");
    EXPECT_EQ(grouped(std::numeric_limits<std::uint64_t>::max()), "18,446,744,073,709,551,615");
    EXPECT_EQ(hvx_core::thousands::grouped_signed(-1000), "-1,000");
    EXPECT_EQ(hvx_core::thousands::grouped_signed(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
}

}  // namespace

#include <mqtt_core/errors.hpp>
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { EXPECT_TRUE(mqtt_core::parse_hex_bytes("")); }

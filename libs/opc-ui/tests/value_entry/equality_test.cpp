// Numeric equality across the ten numeric types, on top of exact equality: what a write's
// read-back accepts as the value it wrote.
#include <opc_ui/value_entry/prepared_write.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using opc_core::NullableString;
using opc_core::Variant;
using opc_ui::value_entry::numerically_equal;

// Runs a table of value pairs through `numerically_equal`, each with the answer it should give.
// Numbers of different types can be equal, while booleans, strings, status codes and structures
// match only their exact like. `cases` builds the rows, and the parameterised test asks about each
// pair in both orders.
struct NumericCase {
    const char* name;
    Variant a;
    Variant b;
    bool equal;
};

std::vector<NumericCase> cases() {
    // Each NaN is kept in a variable so that a row can use it on both sides. A plain == says a NaN
    // differs from itself, yet a NaN read back in the same type has to count as equal; a float NaN
    // against a double NaN does not.
    const float float_nan = std::numeric_limits<float>::quiet_NaN();
    const double double_nan = std::numeric_limits<double>::quiet_NaN();
    // Mixed pairs meet as doubles: 0.1f widens to about 0.1000000015 and differs from 0.1, while
    // 0.5 is exact in both types. The largest UInt64, 2^64 - 1, rounds to 2^64 and so equals that
    // double. Byte 255 and SByte -1 share their bits but not their value, and must differ.
    return {
        {"int32_and_double", Variant{std::int32_t{5}}, Variant{5.0}, true},
        {"uint16_and_float", Variant{std::uint16_t{7}}, Variant{7.0f}, true},
        {"sbyte_and_int64", Variant{std::int8_t{-3}}, Variant{std::int64_t{-3}}, true},
        {"float_tenth_and_double_tenth", Variant{0.1f}, Variant{0.1}, false},
        {"float_and_double_of_the_same_value", Variant{0.5f}, Variant{0.5}, true},
        {"same_float_nan", Variant{float_nan}, Variant{float_nan}, true},
        {"float_nan_and_double_nan", Variant{float_nan}, Variant{double_nan}, false},
        {"same_double_nan", Variant{double_nan}, Variant{double_nan}, true},
        {"signed_zeros_of_one_type", Variant{0.0}, Variant{-0.0}, true},
        {"signed_zeros_across_types", Variant{-0.0f}, Variant{std::int32_t{0}}, true},
        {"uint64_max_and_its_nearest_double", Variant{std::numeric_limits<std::uint64_t>::max()}, Variant{18446744073709551616.0}, true},
        // Integers compare exactly: as doubles these two would be one number.
        {"int64_past_2_to_53_differs_from_its_neighbour", Variant{std::int64_t{9007199254740993}}, Variant{std::int64_t{9007199254740992}}, false},
        {"uint64_and_int64_past_2_to_53", Variant{std::uint64_t{9007199254740993}}, Variant{std::int64_t{9007199254740993}}, true},
        {"byte_255_and_sbyte_minus_1", Variant{std::uint8_t{255}}, Variant{std::int8_t{-1}}, false},
        {"int32_minus_1_and_uint32_max", Variant{std::int32_t{-1}}, Variant{std::uint32_t{4294967295u}}, false},
        {"boolean_is_no_number", Variant{true}, Variant{std::int32_t{1}}, false},
        {"booleans", Variant{true}, Variant{true}, true},
        {"string_is_no_number", Variant{NullableString{"5"}}, Variant{std::int32_t{5}}, false},
        {"equal_strings", Variant{NullableString{"5"}}, Variant{NullableString{"5"}}, true},
        {"null_and_empty_strings", Variant{NullableString{}}, Variant{NullableString{""}}, false},
        {"status_code_is_no_number", Variant{opc_core::StatusCode{0}}, Variant{std::uint32_t{0}}, false},
        {"structures_exactly", Variant{opc_core::Structure{"R", {{"v", Variant{1.0}}}}},
         Variant{opc_core::Structure{"R", {{"v", Variant{1.0}}}}}, true},
        {"structures_hold_no_numeric_comparison", Variant{opc_core::Structure{"R", {{"v", Variant{1.0}}}}},
         Variant{opc_core::Structure{"R", {{"v", Variant{std::int32_t{1}}}}}}, false},
    };
}

class NumericallyEqual : public testing::TestWithParam<NumericCase> {};

TEST_P(NumericallyEqual, ComparesNumbersAsDoubles) {
    EXPECT_EQ(numerically_equal(GetParam().a, GetParam().b), GetParam().equal);
    // The swapped order catches a comparison that converts only one side or handles a type on one
    // side only.
    EXPECT_EQ(numerically_equal(GetParam().b, GetParam().a), GetParam().equal);
}

// GoogleTest copies the rows out of the temporary vector, so nothing has to keep it alive.
INSTANTIATE_TEST_SUITE_P(Pairs, NumericallyEqual, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

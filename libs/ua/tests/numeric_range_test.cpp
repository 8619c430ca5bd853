// NumericRange texts as they parse (or not), and what a range selects of arrays, matrices and
// strings.
#include <ua/wire/numeric_range.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua;
using namespace ua::wire;
using opc_core::BuiltinType;
using opc_core::Value;
using opc_core::Variant;
using opc_core::VariantArray;

TEST(NumericRange, ParsesIndexesAndRangesPerDimension) {
    struct Case {
        std::string text;
        std::vector<IndexBounds> dimensions;  // empty: refused
    };
    // A single index is stored with equal bounds, "7" as {7, 7}, while the text "7:7" style is
    // refused, as "4:4" shows; each range thus has one spelling. 4294967295 is the largest 32-bit
    // index and the next number up is refused instead of wrapping to 0.
    const std::vector<Case> cases{
        {"0", {{0, 0}}},
        {"7", {{7, 7}}},
        {"2:4", {{2, 4}}},
        {"1:2,0:1", {{1, 2}, {0, 1}}},
        {"0,3:5,2", {{0, 0}, {3, 5}, {2, 2}}},
        {"4294967295", {{4294967295u, 4294967295u}}},
        {"", {}},
        {"abc", {}},
        {" 1", {}},
        {"1 ", {}},
        {"-1", {}},
        {"4:4", {}},  // the first must be below the last
        {"5:2", {}},
        {"1:", {}},
        {":3", {}},
        {"1:2:3", {}},
        {"1,", {}},
        {",1", {}},
        {"4294967296", {}},
        {"+1", {}},
    };
    for (const auto& c : cases) {
        auto range = parse_numeric_range(c.text);
        if (c.dimensions.empty()) {
            ASSERT_FALSE(range) << c.text;
            EXPECT_EQ(range.error().status, status::Bad_IndexRangeInvalid);
            // The error quotes the text as it was given, spaces included.
            EXPECT_EQ(range.error().text, "Bad_IndexRangeInvalid: `" + c.text + "` is not a valid IndexRange");
        } else {
            ASSERT_TRUE(range) << c.text;
            EXPECT_EQ(range->dimensions, c.dimensions) << c.text;
            // Writing the parsed range back must give the input again, which works for {7, 7}
            // because it prints as one index.
            EXPECT_EQ(to_text(*range), c.text);
        }
    }
}

// Matrix elements are listed row by row, and the product of `dims` must equal their number;
// without `dims` the value is a plain array.
Value ints(std::vector<std::int32_t> values, std::optional<std::vector<std::int32_t>> dims = std::nullopt) {
    std::vector<Variant> elements;
    for (auto v : values) elements.emplace_back(v);
    return Value{VariantArray{BuiltinType::Int32, std::move(elements), std::move(dims)}};
}

Value texts(std::vector<std::string> values) {
    std::vector<Variant> elements;
    for (auto& v : values) elements.emplace_back(opc_core::NullableString{v});
    return Value{VariantArray{BuiltinType::String, std::move(elements), std::nullopt}};
}

Value text(std::string value) { return Value{Variant{opc_core::NullableString{std::move(value)}}}; }

TEST(NumericRange, SelectsPartsOfArraysMatricesAndStrings) {
    struct Case {
        std::string name;
        Value value;
        std::string range;
        Outcome<Value> expected;
    };
    const Value array = ints({10, 11, 12, 13, 14});
    const Value matrix = ints({0, 1, 2, 3, 4, 5}, std::vector<std::int32_t>{2, 3});  // rows [0 1 2] [3 4 5]
    const auto no_data = failure(status::Bad_IndexRangeNoData);
    const auto invalid = failure(status::Bad_IndexRangeInvalid);
    // In the 2 by 3 matrix, "0:1,1:2" takes columns 1 and 2 of both rows, giving 1, 2, 4, 5 with
    // dimensions 2 by 2. A single row keeps both dimensions, 1 by 3. An upper bound past the end
    // is cut, a lower one past it is no data. A dimension count that does not fit is invalid,
    // except that one extra dimension on a String array selects characters: "1:2,0:1" gives "be"
    // and "ga".
    const std::vector<Case> cases{
        {"one element", array, "2", ints({12})},
        {"a slice", array, "1:3", ints({11, 12, 13})},
        {"a slice cut at the end", array, "3:9", ints({13, 14})},
        {"past the end", array, "5", no_data},
        {"a matrix block", matrix, "0:1,1:2", ints({1, 2, 4, 5}, std::vector<std::int32_t>{2, 2})},
        {"a matrix row", matrix, "1,0:2", ints({3, 4, 5}, std::vector<std::int32_t>{1, 3})},
        {"a matrix with one dimension", matrix, "1", invalid},
        {"a matrix row past the end", matrix, "2,0", no_data},
        {"an array with three dimensions", array, "0,0,0", invalid},
        {"a substring", text("halvex"), "1:3", text("alv")},
        {"a substring past the end", text("abc"), "3", no_data},
        {"characters of array elements", texts({"alpha", "beta", "gamma"}), "1:2,0:1", texts({"be", "ga"})},
        {"a scalar that is no string", Value{Variant{std::int32_t{5}}}, "0", invalid},
        {"a null value", Value{}, "0", no_data},
    };
    for (const auto& c : cases) {
        auto range = parse_numeric_range(c.range);
        // The range texts here are all well formed, so an expected error can come only from
        // applying the range to the value.
        ASSERT_TRUE(range) << c.name;
        auto got = apply_numeric_range(c.value, *range);
        // Checked first and fatally, because the lines below read the value or the error of both
        // sides and need them to agree on which one exists.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) EXPECT_EQ(*got, *c.expected) << c.name;
        else EXPECT_EQ(got.error().status, c.expected.error().status) << c.name << ": " << got.error().text;
    }
}

}  // namespace

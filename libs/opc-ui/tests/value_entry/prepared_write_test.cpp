// What a typed write would send: the value, its IndexRange, its bytes and type label, the errors
// that block it (value text, IndexRange forms and counts, encoding limits) and the EURange warning
// that does not.
#include <opc_ui/value_entry/prepared_write.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using opc_ui::value_entry::EngineeringRange;
using opc_ui::value_entry::PreparedWrite;
using ScalarKind = opc_core::BuiltinType;
using opc_ui::value_entry::WriteInput;

// One row holds the input for prepare_write and what must come back. error and index_range are
// compared as whole optionals, so std::nullopt demands that the field is absent, not merely that
// it goes unchecked. warns states only whether a warning exists; its wording has a test of its own
// further down.
struct PrepareCase {
    const char* name;
    WriteInput input;
    const char* type_label;
    std::optional<std::string> error;
    std::optional<std::string> index_range;
    bool warns = false;
};

// The braces fill WriteInput by position: kind, array flag, value text, IndexRange text, EURange,
// unit. Value text and range text lie next to each other and take the same kind of argument, so
// swapping them would still compile and only show up as wrong expectations.
WriteInput scalar_input(ScalarKind kind, const char* text) { return {kind, false, text, "", std::nullopt, ""}; }
WriteInput array_input(ScalarKind kind, const char* text, const char* range) { return {kind, true, text, range, std::nullopt, ""}; }
// The unit is fixed to "%" here, which is where the percent sign in the expected EURange warning
// comes from.
WriteInput ranged(ScalarKind kind, const char* text, double low, double high) {
    return {kind, false, text, "", EngineeringRange{low, high}, "%"};
}

// Which sentence is expected depends on the comma: a refused text without one gets the first
// wording, while "0:1," and "0:1,x" hold more than one piece and get the second.
const char* const one_dimension = "IndexRange is n or n:m, with n lower than m";
const char* const per_dimension = "IndexRange is n or n:m for each dimension";

// The label carries a count only once both the values and the range could be read. "1,2,3" with
// 2:5 is still Double[3], although 5 - 2 + 1 = 4 elements do not match the 3 given; a refused
// range or value text leaves Double[] or Int16[]. Counts are compared for one dimension only, so
// 0:1,2:3 passes with 3 values. Ranges are sent rewritten from their numbers, as "02" going out as
// "2" shows, and Element 1 in "1,,3" is the second one, counted from 0.
const PrepareCase prepare_cases[] = {
    {"int32_scalar", scalar_input(ScalarKind::Int32, "12"), "Int32", std::nullopt, std::nullopt},
    {"scalar_ignores_the_range", {ScalarKind::Int32, false, "12", "x", std::nullopt, ""}, "Int32", std::nullopt, std::nullopt},
    {"scalar_text_refused", scalar_input(ScalarKind::Byte, "256"), "Byte", "Byte is 0 \u2026 255", std::nullopt},
    {"double_array_range", array_input(ScalarKind::Double, "1,2,3", "2:4"), "Double[3]", std::nullopt, "2:4"},
    {"range_trimmed", array_input(ScalarKind::Double, "1", "  2 "), "Double[1]", std::nullopt, "2"},
    {"range_sides_trimmed", array_input(ScalarKind::Double, "1,2,3", "2 : 4"), "Double[3]", std::nullopt, "2:4"},
    {"range_pieces_sent_without_blanks", array_input(ScalarKind::Int32, "1,2,3", " 0 : 1 , 02 "), "Int32[3]", std::nullopt,
     "0:1,2"},
    {"covers_more", array_input(ScalarKind::Double, "1,2,3", "2:5"), "Double[3]", "IndexRange 2:5 covers 4 elements, 3 given",
     std::nullopt},
    {"one_index_one_value", array_input(ScalarKind::Double, "1", "3"), "Double[1]", std::nullopt, "3"},
    {"one_index_two_values", array_input(ScalarKind::Double, "1,2", "3"), "Double[2]", "IndexRange 3 covers 1 element, 2 given",
     std::nullopt},
    {"range_backwards", array_input(ScalarKind::Double, "1", "4:2"), "Double[]", one_dimension, std::nullopt},
    {"range_empty_span", array_input(ScalarKind::Double, "1", "2:2"), "Double[]", one_dimension, std::nullopt},
    {"range_negative", array_input(ScalarKind::Double, "1", "-1"), "Double[]", one_dimension, std::nullopt},
    {"range_plus", array_input(ScalarKind::Double, "1", "+1"), "Double[]", one_dimension, std::nullopt},
    {"range_open_start", array_input(ScalarKind::Double, "1", ":3"), "Double[]", one_dimension, std::nullopt},
    {"range_word", array_input(ScalarKind::Double, "1", "a"), "Double[]", one_dimension, std::nullopt},
    {"range_past_64_bits", array_input(ScalarKind::Double, "1", "18446744073709551616"), "Double[]", one_dimension, std::nullopt},
    {"two_dimensions_not_counted", array_input(ScalarKind::Int32, "1,2,3", "0:1,2:3"), "Int32[3]", std::nullopt, "0:1,2:3"},
    {"trailing_comma", array_input(ScalarKind::Int32, "1", "0:1,"), "Int32[]", per_dimension, std::nullopt},
    {"bad_second_dimension", array_input(ScalarKind::Int32, "1", "0:1,x"), "Int32[]", per_dimension, std::nullopt},
    {"whole_array", array_input(ScalarKind::Int32, "1,2", "   "), "Int32[2]", std::nullopt, std::nullopt},
    {"array_text_refused", array_input(ScalarKind::Int16, "1,,3", "0:2"), "Int16[]", "Element 1: Int16 takes a whole number",
     std::nullopt},
    {"array_blank", array_input(ScalarKind::Int16, " ", ""), "Int16[]", "Enter at least one value, separated by commas",
     std::nullopt},
    {"above_eu_range", ranged(ScalarKind::Float, "150", 0, 100), "Float", std::nullopt, std::nullopt, true},
    {"eu_range_bound_inside", ranged(ScalarKind::Float, "100", 0, 100), "Float", std::nullopt, std::nullopt, false},
    {"below_eu_range", ranged(ScalarKind::Int64, "-1", 0, 100), "Int64", std::nullopt, std::nullopt, true},
    {"array_element_outside", {ScalarKind::Double, true, "5,101", "", EngineeringRange{0, 100}, ""}, "Double[2]",
     std::nullopt, std::nullopt, true},
    {"boolean_never_compared", ranged(ScalarKind::Boolean, "true", 5, 6), "Boolean", std::nullopt, std::nullopt, false},
    {"string_never_compared", ranged(ScalarKind::String, "500", 0, 100), "String", std::nullopt, std::nullopt, false},
};

// Each row becomes a test of its own, so one failing row does not hide the others.
class Prepare : public testing::TestWithParam<PrepareCase> {};

TEST_P(Prepare, LabelErrorRangeAndWarning) {
    const PrepareCase& c = GetParam();
    const PreparedWrite got = opc_ui::value_entry::prepare_write(c.input);
    EXPECT_EQ(got.type_label, c.type_label);
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.index_range, c.index_range);
    // Only the presence is compared; the streamed text shows an unexpected warning in the failure
    // message.
    EXPECT_EQ(got.warning.has_value(), c.warns) << got.warning.value_or("");
    // An error blocks the write: nothing to encode, nothing to send.
    EXPECT_EQ(got.bytes.empty(), c.error.has_value());
    // value and error exclude each other: exactly one of them is set in each row, warnings
    // included, because a warning leaves the write possible.
    EXPECT_EQ(got.value.has_value(), !c.error.has_value());
}

// The name of a row becomes the suffix of its test name, so names have to be unique and made of
// letters, digits and underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Writes, Prepare, testing::ValuesIn(prepare_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreparedWrite, AnInt32IsItsVariantBytes) {
    const PreparedWrite got = opc_ui::value_entry::prepare_write(scalar_input(ScalarKind::Int32, "12"));
    // The first byte is the Int32 type number 6 with no array bit. The value follows as four
    // bytes, lowest first, so 12 is 0C 00 00 00.
    EXPECT_EQ(got.bytes, (std::vector<std::uint8_t>{0x06, 0x0C, 0x00, 0x00, 0x00}));
    // The decoded value is kept beside the bytes and has to be an Int32, not just some number
    // equal to 12.
    EXPECT_EQ(got.value, opc_core::Value{opc_core::Variant{std::int32_t{12}}});
}

TEST(PreparedWrite, AnArrayIsSentWithoutDimensions) {
    const PreparedWrite got = opc_ui::value_entry::prepare_write(array_input(ScalarKind::Byte, "1,2", ""));
    // Encoding byte 0x03 (Byte) with the array bit 0x80, the Int32 count 2, then the two bytes.
    EXPECT_EQ(got.bytes, (std::vector<std::uint8_t>{0x83, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02}));
}

TEST(PreparedWrite, TheEuRangeWarningNamesTheRangeAndUnit) {
    const PreparedWrite got = opc_ui::value_entry::prepare_write(ranged(ScalarKind::Float, "150", 0, 100));
    EXPECT_EQ(got.warning, "Outside EURange 0 \u2026 100 %. EURange is the instrument range, not a write limit; the "
                           "server decides.");
    // -0.5 lies below the low bound, so this also covers the lower side of the wording. The bounds
    // print in their short form, 0 and 2.5.
    WriteInput no_unit = ranged(ScalarKind::Double, "-0.5", 0, 2.5);
    // With an empty unit the full stop has to follow the bound directly, without the blank that
    // otherwise separates the unit.
    no_unit.unit = "";
    EXPECT_EQ(opc_ui::value_entry::prepare_write(no_unit).warning,
              "Outside EURange 0 \u2026 2.5. EURange is the instrument range, not a write limit; the server decides.");
}

TEST(PreparedWrite, AStringPastTheByteLimitCannotBeEncoded) {
    // One byte past 16 MiB, that is 16,777,217 bytes. The text itself is a valid String, so the
    // refusal can only come from the encoding step.
    const std::string huge(16 * 1024 * 1024 + 1, 'x');
    const PreparedWrite got = opc_ui::value_entry::prepare_write({ScalarKind::String, false, huge, "", std::nullopt, ""});
    // An ASSERT, because the next line dereferences the error.
    ASSERT_TRUE(got.error);
    // Only the opening of the sentence is fixed here; the reason after the colon is free to
    // change.
    EXPECT_TRUE(got.error->starts_with("The value cannot be encoded: ")) << *got.error;
    // A failed encoding still names the type, but hands out neither bytes nor a value, the same
    // rule the table checks for refused text.
    EXPECT_EQ(got.type_label, "String");
    EXPECT_TRUE(got.bytes.empty());
    EXPECT_FALSE(got.value);

    // Exactly 16,777,216 characters must pass, which makes the limit inclusive.
    const std::string at_limit(16 * 1024 * 1024, 'x');
    EXPECT_FALSE(opc_ui::value_entry::prepare_write({ScalarKind::String, false, at_limit, "", std::nullopt, ""}).error);
}

// parse_range_part reads the piece for a single dimension and gives both bounds, inclusive. A lone
// index n comes back as the pair n, n, so a caller can count high - low + 1 in either form.
TEST(PreparedWrite, RangePieces) {
    using opc_ui::value_entry::parse_range_part;
    using Part = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
    EXPECT_EQ(parse_range_part(" 7 "), (Part{{7, 7}}));
    EXPECT_EQ(parse_range_part("2 : 4"), (Part{{2, 4}}));
    // The largest number 64 bits hold is still a valid bound; the table row with
    // 18446744073709551616 is one more and is refused.
    EXPECT_EQ(parse_range_part("0:18446744073709551615"), (Part{{0, 18446744073709551615u}}));
    // A span must grow: 3:3 is refused although the plain index 3 yields the same pair of bounds.
    EXPECT_EQ(parse_range_part("3:3"), std::nullopt);
    EXPECT_EQ(parse_range_part("1:2:3"), std::nullopt);
    // A missing side is an error and does not mean "up to the end".
    EXPECT_EQ(parse_range_part("1:"), std::nullopt);
    EXPECT_EQ(parse_range_part(""), std::nullopt);
}

}  // namespace

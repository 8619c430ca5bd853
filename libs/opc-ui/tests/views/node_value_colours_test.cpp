// The text and tone of a node's value by its status and its type: a status that is not Good wins
// over every type, numbers named by an annotation look like keywords, and what has no own tone
// (null, arrays, other types) is muted.
#include <opc_ui/views/texts.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using opc_core::Value;
using opc_core::Variant;
using opc_ui::views::coloured_value_text;
using opc_ui::views::ValueTone;

// In an OPC UA status code the top two bits carry the severity: 00 is good, 01 uncertain and 10
// bad. Shifted right by 30, the codes below give 1, 2 and 3, and the last one, with both bits set,
// is expected to count as bad too.
constexpr std::uint32_t colours_good = 0;
constexpr std::uint32_t colours_uncertain = 0x408F0000;
constexpr std::uint32_t colours_bad = 0x80340000;
constexpr std::uint32_t bad_high_bits = 0xC0000000;

// The wrapped string is present even when the text is empty, so it never stands for a null string.
Value text_value(std::string text) { return Value{Variant{opc_core::NullableString{std::move(text)}}}; }

struct ColourToneCase {
    const char* what;
    Value value;
    std::uint32_t status;
    bool annotated;
    ValueTone tone;
};

TEST(NodeValueColours, ToneByStatusThenType) {
    // One value for each numeric type. The braces name the exact type, because the type of the
    // literal picks the alternative the variant holds.
    const Value numbers[] = {
        Value{Variant{std::int8_t{-1}}},   Value{Variant{std::uint8_t{1}}},  Value{Variant{std::int16_t{-2}}},
        Value{Variant{std::uint16_t{2}}},  Value{Variant{std::int32_t{-3}}}, Value{Variant{std::uint32_t{3}}},
        Value{Variant{std::int64_t{-4}}},  Value{Variant{std::uint64_t{4}}}, Value{Variant{1.5f}},
        Value{Variant{2.5}},
    };
    // The same number turns from Number to Keyword just by the annotated flag, which shows that
    // the flag matters for each numeric type.
    for (const Value& number : numbers) {
        EXPECT_EQ(coloured_value_text(number, "", colours_good, false).tone, ValueTone::Number);
        EXPECT_EQ(coloured_value_text(number, "", colours_good, true).tone, ValueTone::Keyword) << "named by its annotation";
    }
    // The annotation changes nothing for booleans, strings and null. An uncertain or bad status
    // replaces the tone of each type tried, null included, and "bad number" shows it winning over
    // an annotation. 0x00000400 has bits set but its top two are 00, so the value keeps its tone
    // as a number.
    const ColourToneCase cases[] = {
        {"boolean", Value{Variant{true}}, colours_good, false, ValueTone::Keyword},
        {"annotated boolean", Value{Variant{false}}, colours_good, true, ValueTone::Keyword},
        {"string", text_value("run"), colours_good, false, ValueTone::String},
        {"annotated string", text_value("run"), colours_good, true, ValueTone::String},
        {"null", Value{}, colours_good, false, ValueTone::Muted},
        {"annotated null", Value{}, colours_good, true, ValueTone::Muted},
        {"array", Value{opc_core::VariantArray{opc_core::BuiltinType::Double, std::vector<Variant>{Variant{1.0}}, std::nullopt}}, colours_good,
         false, ValueTone::Muted},
        {"date", Value{Variant{opc_core::DateTime{}}}, colours_good, false, ValueTone::Muted},
        {"node id", Value{Variant{opc_core::NodeId{2, std::uint32_t{7}}}}, colours_good, false, ValueTone::Muted},
        {"uncertain number", Value{Variant{2.5}}, colours_uncertain, false, ValueTone::Warning},
        {"uncertain string", text_value("run"), colours_uncertain, false, ValueTone::Warning},
        {"uncertain null", Value{}, colours_uncertain, false, ValueTone::Warning},
        {"bad number", Value{Variant{2.5}}, colours_bad, true, ValueTone::Bad},
        {"bad boolean", Value{Variant{true}}, colours_bad, false, ValueTone::Bad},
        {"bad null", Value{}, colours_bad, false, ValueTone::Bad},
        {"both top bits", Value{Variant{2.5}}, bad_high_bits, false, ValueTone::Bad},
        {"good with low bits", Value{Variant{2.5}}, 0x00000400, false, ValueTone::Number},
    };
    for (const ColourToneCase& c : cases) EXPECT_EQ(coloured_value_text(c.value, "", c.status, c.annotated).tone, c.tone) << c.what;
}

// The expected text also labels a failure, so a case needs no name of its own.
struct ColourTextCase {
    Value value;
    const char* display;
    const char* text;
};

TEST(NodeValueColours, ThePreparedTextElseTheValuesOwn) {
    // A prepared text is taken as it is: "21.50" keeps its trailing zero, while an empty one falls
    // back to "21.5". It wins over null as well, which otherwise reads "null". An array's elements
    // are joined with a comma and a space, and a string appears without the quotes that value_text
    // puts around it.
    const ColourTextCase cases[] = {
        {Value{Variant{21.5}}, "21.50", "21.50"},
        {Value{Variant{21.5}}, "", "21.5"},
        {Value{Variant{true}}, "", "true"},
        {text_value("run"), "", "run"},
        {Value{}, "", "null"},
        {Value{}, "(not read)", "(not read)"},
        {Value{opc_core::VariantArray{opc_core::BuiltinType::Int32,
                                      std::vector<Variant>{Variant{std::int32_t{1}}, Variant{std::int32_t{2}}}, std::nullopt}},
         "", "1, 2"},
    };
    // Each case runs under a good and a bad status, because the text must not depend on the
    // severity.
    for (const ColourTextCase& c : cases) {
        EXPECT_EQ(coloured_value_text(c.value, c.display, colours_good, false).text, c.text) << c.text;
        EXPECT_EQ(coloured_value_text(c.value, c.display, colours_bad, false).text, c.text) << "the status changes only the tone";
    }
}

}  // namespace

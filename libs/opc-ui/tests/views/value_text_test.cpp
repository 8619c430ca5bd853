// An item value's cell text and style for every kind of value.
#include <opc_ui/views/texts.hpp>

#include <gtest/gtest.h>

namespace {

using opc_core::Value;
using opc_core::Variant;
using opc_ui::views::value_text;
using opc_ui::views::ValueText;
using opc_ui::views::ValueTextKind;
using K = ValueTextKind;

TEST(ValueText, EveryKindOfValue) {
    struct Case {
        const char* name;
        Value value;
        // No override and an empty override differ: the first formats the value, the second shows
        // an empty text.
        std::optional<std::string> text_override;
        std::uint8_t decimals;
        ValueText expected;
    };
    // An override replaces a number and turns its kind from Number to Text, while a boolean
    // ignores it. Rounding comes before grouping, so 1234.56 without decimals is "1,235". A null
    // string looks like an empty one, a pair of quotes, whereas a null value is spelled out as a
    // placeholder. Dates and arrays are not written out here but shortened to "...".
    const Case cases[] = {
        {"grouped with decimals", Variant{1234.5}, std::nullopt, 2, {"1,234.50", K::Number}},
        {"rounded to none", Variant{1234.56}, std::nullopt, 0, {"1,235", K::Number}},
        {"no minus on zeros", Variant{-0.001}, std::nullopt, 2, {"0.00", K::Number}},
        {"negative integer", Variant{std::int32_t{-7}}, std::nullopt, 0, {"-7", K::Number}},
        {"float", Variant{2.5f}, std::nullopt, 1, {"2.5", K::Number}},
        {"byte", Variant{std::uint8_t{200}}, std::nullopt, 0, {"200", K::Number}},
        {"override", Variant{3.0}, std::string("Running"), 2, {"Running", K::Text}},
        {"empty override", Variant{3.0}, std::string(), 2, {"", K::Text}},
        {"boolean", Variant{true}, std::string("ignored"), 2, {"true", K::Text}},
        {"string", Variant{opc_core::NullableString{"abc"}}, std::nullopt, 0, {"\"abc\"", K::Quoted}},
        {"null string", Variant{opc_core::NullableString{}}, std::nullopt, 0, {"\"\"", K::Quoted}},
        {"date time", Variant{opc_core::DateTime{0}}, std::nullopt, 0, {"...", K::Placeholder}},
        {"null", Value{}, std::nullopt, 0, {"null", K::Placeholder}},
        {"array", opc_core::VariantArray{}, std::nullopt, 0, {"...", K::Placeholder}},
    };
    // Text and kind are compared together, so the right text with the wrong style fails too.
    for (const auto& c : cases) EXPECT_EQ(value_text(c.value, c.text_override, c.decimals), c.expected) << c.name;
}

}  // namespace

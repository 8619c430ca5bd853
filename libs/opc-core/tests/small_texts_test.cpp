// The browse-path text, the short number text and a value encoded as a whole Variant.
#include <opc_core/codec/text/short_number.hpp>
#include <opc_core/codec/variant_bytes.hpp>
#include <opc_core/nodeid/browse_path.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace opc_core;

TEST(BrowsePath, SegmentsAndEscapes) {
    struct Case {
        std::vector<QualifiedName> segments;
        const char* text;
    };
    // A segment in namespace 0 drops its "0:" prefix, except when the name is empty or null, where
    // the prefix keeps the segment visible. Each reserved character gets a "&" before it, so
    // "Pump.1" becomes "Pump&.1".
    const Case cases[] = {
        {{}, "/Objects"},
        {{{2, "Plant"}, {0, "Pump.1"}}, "/Objects/2:Plant/Pump&.1"},
        {{{0, "a!b#c&d/e:f<g>h"}}, "/Objects/a&!b&#c&&d&/e&:f&<g&>h"},
        {{{0, ""}, {3, std::nullopt}}, "/Objects/0:/3:"},
    };
    for (const auto& c : cases) {
        std::string out;
        nodeid::text::write_browse_path(c.segments, out);
        EXPECT_EQ(out, c.text);
    }
}

TEST(ShortNumberText, TwoDecimalsAtMost) {
    struct Case {
        double value;
        const char* text;
    };
    // Values are rounded to two decimals and trailing zeros dropped: -3.456 gives "-3.46" and
    // 0.004 gives "0". A negative value that rounds to zero loses its sign too.
    const Case cases[] = {
        {1.5, "1.5"}, {2, "2"}, {1.25, "1.25"}, {0, "0"}, {10, "10"}, {0.004, "0"}, {-0.004, "0"},
        {-3.456, "-3.46"}, {1e6, "1000000"}, {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(codec::text::short_number_text(c.value), c.text) << c.value;
}

TEST(EncodeVariantBytes, AWholeVariantWithinTheNestingLimit) {
    // 06 is the type id of Int32, followed by the value 5 in little-endian order; a null Variant
    // is the single byte 00.
    EXPECT_EQ(codec::writer::encode_variant_bytes(Value{Variant{std::int32_t{5}}}), hvx_test::bytes("06 05 00 00 00"));
    EXPECT_EQ(codec::writer::encode_variant_bytes(Value{}), hvx_test::bytes("00"));

    Value nested{Variant{true}};
    // Forty wrappers around the Boolean go well beyond the limit of 32, so encoding must return an
    // error.
    for (int i = 0; i < 40; ++i) nested = Value{Variant{Box<Value>{nested}}};
    const auto deep = codec::writer::encode_variant_bytes(nested);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().text(), "nesting is deeper than the limit of 32");
}

}  // namespace

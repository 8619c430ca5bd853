/*
 * Pins the exact display text that the codec's text functions give for decoded values, from
 * strings, byte runs and timestamps up to variants, arrays and extension object type names. The
 * values are built in memory, so no decoder takes part and a failure points at the formatting
 * alone. Size limits are checked at the last value that fits and the first that does not. Larger
 * tests loop over a table and stream the expected text or id, which tells which row failed.
 */
#include <opc_core/codec/text/decoded.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::codec;
using namespace opc_core::codec::text;

const std::string ellipsis = "\u2026";

// The limit counts characters, while the number in parentheses is the byte length of the whole
// string. 256 characters pass unchanged; the 257th brings the ellipsis inside the quotes and the
// count after them.
TEST(QuotedText, CutsAfter256CharactersAndCountsBytes) {
    const std::string exact(256, 'a');
    EXPECT_EQ(quoted_text(exact, "null"), "\"" + exact + "\"");
    const std::string longer(257, 'a');
    EXPECT_EQ(quoted_text(longer, "null"), "\"" + exact + ellipsis + "\" (257 bytes)");
    // Each of these characters takes two bytes in UTF-8, so 300 of them make 600 bytes. The cut
    // after 256 characters keeps 512 bytes; a cut after 256 bytes would show only half as much.
    std::string two_byte;
    for (int i = 0; i < 300; ++i) two_byte += "\u00e9";
    const std::string head = two_byte.substr(0, 512);
    EXPECT_EQ(quoted_text(two_byte, "null"), "\"" + head + ellipsis + "\" (600 bytes)");
    // The second argument is the text for an absent string and comes back as given, without
    // quotes.
    EXPECT_EQ(quoted_text(std::nullopt, "null (-1)"), "null (-1)");
    EXPECT_EQ(truncated_text(longer), exact + ellipsis);
}

// 32 bytes give 64 hexadecimal digits and no count. Byte 33 is not shown; it only adds the
// ellipsis and the total size.
TEST(HexPreview, ShowsThe32FirstBytes) {
    const std::vector<std::uint8_t> exact(32, 0xAB);
    std::string expected;
    for (int i = 0; i < 32; ++i) expected += "AB";
    EXPECT_EQ(hex_preview(exact), expected);
    std::vector<std::uint8_t> longer(33, 0xAB);
    EXPECT_EQ(hex_preview(longer), expected + ellipsis + " (33 bytes)");
}

// Ticks are 100 ns steps since 1601-01-01 UTC, and 0 stands for null, not for that date. Tick 1 is
// therefore the first printable time, and its 100 ns vanish in the milliseconds.
TEST(DateTimeText, Boundaries) {
    EXPECT_EQ(date_time_text(0), "null (0)");
    EXPECT_EQ(date_time_text(1), "1601-01-01 00:00:00.000Z");
    EXPECT_EQ(date_time_text(-5), "before 1601 (ticks -5)");
    // The last tick before year 10000 has the fraction .9999999. Rounding it would carry into a
    // five-digit year, so truncation matters here; one tick more takes the "after 9999" form.
    EXPECT_EQ(date_time_text(2'650'467'743'999'999'999), "9999-12-31 23:59:59.999Z");
    EXPECT_EQ(date_time_text(2'650'467'744'000'000'000), "after 9999 (ticks 2650467744000000000)");
    // 2024-03-01 12:00:00.1239999Z: milliseconds are truncated.
    EXPECT_EQ(date_time_text(133'537'680'001'239'999), "2024-03-01 12:00:00.123Z");
}

// A null name reads as plain "null" only in namespace 0; any other index is kept in front, as in
// "3:null".
TEST(QualifiedNameText, NamespaceAndNullName) {
    EXPECT_EQ(qualified_name_text(QualifiedName{0, "Objects"}), "0:Objects");
    EXPECT_EQ(qualified_name_text(QualifiedName{0, std::nullopt}), "null");
    EXPECT_EQ(qualified_name_text(QualifiedName{3, std::nullopt}), "3:null");
}

TEST(HintedNumberText, EnumerationsAttributesAndSizes) {
    struct Case {
        std::int64_t number;
        bool is_unsigned;
        DisplayHint hint;
        const char* text;
    };
    // An enumeration number without a name keeps its digits and gets "(?)", so nothing is lost.
    // Signedness takes part in the choice: 13 names the attribute Value when unsigned but gives
    // "13 (?)" when signed. Zero means "no limit" for message sizes and chunk counts.
    const Case cases[] = {
        {2, false, DisplayHint::TimestampsToReturn, "2 (Both)"},
        {7, false, DisplayHint::TimestampsToReturn, "7 (?)"},
        {-1, false, DisplayHint::BrowseDirection, "-1 (?)"},
        {128, false, DisplayHint::NodeClass, "128 (View)"},
        {3, false, DisplayHint::MessageSecurityMode, "3 (SignAndEncrypt)"},
        {2, true, DisplayHint::DeadbandType, "2 (Percent)"},
        {13, true, DisplayHint::AttributeId, "13 (Value)"},
        {27, true, DisplayHint::AttributeId, "27 (AccessLevelEx)"},
        {28, true, DisplayHint::AttributeId, "28 (?)"},
        {13, false, DisplayHint::AttributeId, "13 (?)"},
        {65536, true, DisplayHint::ByteSize, "65536 bytes"},
        {0, true, DisplayHint::MessageSize, "0 (no limit)"},
        {4096, true, DisplayHint::MessageSize, "4096 bytes"},
        {0, true, DisplayHint::ChunkCount, "0 (no limit)"},
        {5, true, DisplayHint::ChunkCount, "5"},
        {-7, false, DisplayHint::Plain, "-7"},
    };
    for (const auto& c : cases) EXPECT_EQ(hinted_number_text(c.number, c.is_unsigned, c.hint), c.text) << c.text;
}

TEST(DecodedText, AttributeNamesById) {
    // Ids 0 and 28 lie just outside the named ids 1 and 27 and must give no name.
    const std::pair<std::uint32_t, std::optional<std::string_view>> cases[] = {
        {0, std::nullopt}, {1, "NodeId"}, {13, "Value"}, {27, "AccessLevelEx"}, {28, std::nullopt},
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(attribute_name(id), name) << id;
}

TEST(HintedText, SchemaFieldForms) {
    EXPECT_EQ(hinted_text(Variant{StatusCode{0x80340000}}, DisplayHint::Plain), "0x80340000 Bad_NodeIdUnknown");
    // This family shows the size of a byte string, not its content, and a null as "null (-1)";
    // variant_text below gives hexadecimal digits and plain "null" for the same types.
    EXPECT_EQ(hinted_text(Variant{NullableByteString{ByteString(5)}}, DisplayHint::Plain), "5 bytes");
    EXPECT_EQ(hinted_text(Variant{NullableByteString{}}, DisplayHint::Plain), "null (-1)");
    // The locale "de" is left out here, whereas variant_text appends a non-empty locale in
    // parentheses.
    EXPECT_EQ(hinted_text(Variant{LocalizedText{"de", "Pumpe"}}, DisplayHint::Plain), "\"Pumpe\"");
    EXPECT_EQ(hinted_text(Variant{std::uint32_t{65536}}, DisplayHint::ByteSize), "65536 bytes");
    EXPECT_EQ(hinted_text(Variant{std::int32_t{0}}, DisplayHint::TimestampsToReturn), "0 (Source)");
    EXPECT_EQ(hinted_text(Variant{true}, DisplayHint::Plain), "true");
}

TEST(VariantText, CompactForms) {
    Guid guid{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}};
    DiagnosticInfo some;
    // One field set is enough to make the value non-empty, so it prints "present" while a default
    // DiagnosticInfo prints "null".
    some.locale = 1;
    struct Case {
        Variant variant;
        std::string text;
    };
    // An extension object is shown by its type: a schema name for a known id in namespace 0, the
    // id text for others, or the name of the decoded structure. A DataValue puts its value in
    // parentheses, or says that it has none.
    const Case cases[] = {
        {Variant{std::int8_t{-3}}, "-3"},
        {Variant{1.5f}, "1.5"},
        {Variant{NullableString{}}, "null"},
        {Variant{XmlElement{"<a/>"}}, "\"<a/>\""},
        {Variant{guid}, "72962B91-FA75-4AE6-8D28-B404DC7DAF63"},
        {Variant{NullableByteString{ByteString{0x01, 0xFE}}}, "01FE"},
        {Variant{NodeId{2, std::string("Pump")}}, "ns=2;s=Pump"},
        {Variant{StatusCode{0x00000480}}, "Good, Overflow"},
        {Variant{LocalizedText{"", "x"}}, "\"x\""},
        {Variant{LocalizedText{"en-US", "x"}}, "\"x\" (en-US)"},
        {Variant{LocalizedText{"en", std::nullopt}}, "null (en)"},
        {Variant{Box<ExtensionObject>{}}, "null"},
        {Variant{Box<ExtensionObject>{ExtensionObject{NodeId{0, 324u}, ExtensionObject::Binary{ByteString{}}}}},
         "UserNameIdentityToken"},
        {Variant{Box<ExtensionObject>{ExtensionObject{NodeId{2, 5001u}, ExtensionObject::Binary{ByteString{}}}}},
         "ns=2;i=5001"},
        {Variant{Box<ExtensionObject>{ExtensionObject{NodeId{}, Structure{"Range", {}}}}}, "Range"},
        {Variant{Box<DataValue>{}}, "(no value)"},
        {Variant{Box<DataValue>{DataValue{Value{Variant{std::int32_t{4}}}, {}, {}, {}, {}, {}}}}, "(Int32 4)"},
        {Variant{Box<Value>{Value{Variant{true}}}}, "Boolean true"},
        {Variant{Box<DiagnosticInfo>{}}, "null"},
        {Variant{Box<DiagnosticInfo>{some}}, "present"},
        {Variant{VariantList{}}, "null"},
        {Variant{VariantList{std::vector<Variant>{Variant{true}}}}, "1 items"},
    };
    for (const auto& c : cases) EXPECT_EQ(variant_text(c.variant), c.text) << c.text;
}

// The bracketed size is the array's own length, not the number of element texts passed in. Length
// 3 with two texts therefore ends in an ellipsis, and dimensions replace the length, as in [1x2].
// A null array has no brackets, which keeps it apart from the empty [0].
TEST(ArrayText, SizesAndEllipsis) {
    const std::vector<std::string> two = {"1", "2"};
    EXPECT_EQ(array_text(BuiltinType::Int32, false, 0, std::nullopt, {}), "Int32 null");
    EXPECT_EQ(array_text(BuiltinType::Int32, true, 0, std::nullopt, {}), "Int32 [0]");
    EXPECT_EQ(array_text(BuiltinType::Int32, true, 2, std::nullopt, two), "Int32 [2] 1, 2");
    EXPECT_EQ(array_text(BuiltinType::Int32, true, 3, std::nullopt, two), "Int32 [3] 1, 2, " + ellipsis);
    EXPECT_EQ(array_text(BuiltinType::Byte, true, 2, std::vector<std::int32_t>{1, 2}, two), "Byte [1x2] 1, 2");
    EXPECT_EQ(value_text(Value{VariantArray{BuiltinType::Boolean, std::vector<Variant>{Variant{true}}, std::nullopt}}),
              "Boolean [1] true");
    EXPECT_EQ(value_text(Value{}), "null");
}

// The name lookup applies to namespace 0 alone: 631 is ReadRequest there but stays "ns=1;i=631" in
// namespace 1. An id without a name, such as 628, falls back to its id text.
TEST(ExtensionObjectTypeText, SchemaNameOrNodeIdText) {
    EXPECT_EQ(extension_object_type_text(NodeId{0, 631u}), "ReadRequest");
    EXPECT_EQ(extension_object_type_text(NodeId{0, 628u}), "i=628");
    EXPECT_EQ(extension_object_type_text(NodeId{1, 631u}), "ns=1;i=631");
}

}  // namespace

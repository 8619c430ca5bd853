/*
 * Checks the writer functions against exact wire bytes and exact error texts, from single Variants
 * and NodeIds up to whole Structures. The table tests pass a value through a helper that owns a
 * fresh Writer and compare the result with a hex string. The other tests drive a Writer directly,
 * because successive writes append to one buffer and some checks are about that. Besides the
 * bytes, the Writer's depth counter is the state to watch: the Variant helper sets it to 1 first,
 * while the NodeId, DiagnosticInfo, ExtensionObject and Structure tests leave it at its initial
 * value.
 */
#include <opc_core/codec/writer.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::codec::writer;
using hvx_test::bytes;

Value scalar(Variant v) { return Value{std::move(v)}; }

// Leaving out dimensions gives an array without ArrayDimensions, which is not the same as passing
// an empty vector: the first encodes with type byte 86, the second is refused in the Failures test
// below.
Value int32_array(std::vector<std::int32_t> values, std::optional<std::vector<std::int32_t>> dimensions = std::nullopt) {
    std::vector<Variant> elements;
    for (auto v : values) elements.emplace_back(v);
    return Value{VariantArray{BuiltinType::Int32, std::move(elements), std::move(dimensions)}};
}

// A whole Variant as the callers that write one do: depth starts at 1.
std::expected<std::vector<std::uint8_t>, EncodeError> encode(const Value& value) {
    Writer w;
    // A fresh Writer is at depth 0, so the outermost Variant is counted here by hand. The nesting
    // test depends on it: 1 plus 31 inner levels is exactly the limit of 32.
    w.depth = 1;
    auto written = write_variant(w, value);
    if (!written) return std::unexpected(written.error());
    return w.bytes;
}

// The Writer lives only for this call, so the result holds this id's bytes and nothing from an
// earlier case.
std::expected<std::vector<std::uint8_t>, EncodeError> encode_node_id(const NodeId& id) {
    Writer w;
    auto written = write_node_id(w, id);
    if (!written) return std::unexpected(written.error());
    return w.bytes;
}

struct BytesCase {
    // Becomes the last part of the generated test's name, so it must be unique in its table and
    // hold only letters, digits and underscores.
    const char* name;
    Value value;
    // Spaces only group the digits for the reader, so a case can be split by field or by byte.
    std::string hex;
};

class WriteVariantBytes : public testing::TestWithParam<BytesCase> {};

TEST_P(WriteVariantBytes, GivesTheWireBytes) {
    const auto& c = GetParam();
    auto got = encode(c.value);
    // Ends the test on an error, because reading the value of an expected that holds an error is
    // undefined.
    ASSERT_TRUE(got) << got.error().text();
    EXPECT_EQ(*got, bytes(c.hex));
}

// The first byte is the builtin type, plus 80 for an array and 40 for dimensions: Int32 is 06, its
// array 86, its matrix C6. Counts and numbers are little-endian, and a count of FFFFFFFF (-1)
// means null, unlike an empty value. The matrix writes its elements first, then the dimension
// count 2 and the dimensions 2 and 1. In the DataValue, mask 3F marks six parts, and each
// timestamp is followed by its own picoseconds: source 1 and 2, then server 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Values, WriteVariantBytes,
    testing::Values(BytesCase{"null", Value{}, "00"},
                    BytesCase{"boolean_true", scalar(Variant{true}), "01 01"},
                    BytesCase{"int32_minus_one", scalar(Variant{std::int32_t{-1}}), "06 FF FF FF FF"},
                    BytesCase{"string_ab", scalar(Variant{NullableString{"ab"}}), "0C 02 00 00 00 61 62"},
                    BytesCase{"null_string", scalar(Variant{NullableString{}}), "0C FF FF FF FF"},
                    BytesCase{"double_one", scalar(Variant{1.0}), "0B 00 00 00 00 00 00 F0 3F"},
                    BytesCase{"int32_array", int32_array({1, 2}), "86 02000000 01000000 02000000"},
                    BytesCase{"int32_matrix", int32_array({1, 2}, std::vector<std::int32_t>{2, 1}),
                              "C6 02000000 01000000 02000000 02000000 02000000 01000000"},
                    BytesCase{"null_array", Value{VariantArray{BuiltinType::Int32, std::nullopt, std::nullopt}}, "86 FFFFFFFF"},
                    BytesCase{"localized_text", scalar(Variant{LocalizedText{"en", "Hi"}}),
                              "15 03 02000000 656E 02000000 4869"},
                    BytesCase{"qualified_name", scalar(Variant{QualifiedName{1, "A"}}), "14 0100 01000000 41"},
                    BytesCase{"data_value_every_part",
                              scalar(Variant{Box<DataValue>{DataValue{scalar(Variant{std::uint8_t{7}}), 0x80000000u, 1, 2,
                                                                      3, 4}}}),
                              "17 3F 03 07 00000080 0100000000000000 0200 0300000000000000 0400"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NodeIdCase {
    const char* name;
    NodeId id;
    std::string hex;
};

class WriteNodeId : public testing::TestWithParam<NodeIdCase> {};

// The form is chosen from the values alone, so the cases sit on both sides of each numeric
// boundary.
TEST_P(WriteNodeId, PicksTheSmallestForm) {
    const auto& c = GetParam();
    auto got = encode_node_id(c.id);
    ASSERT_TRUE(got) << got.error().text();
    EXPECT_EQ(*got, bytes(c.hex));
}

// Form 00 holds one id byte and implies namespace 0; form 01 holds a one-byte namespace and a
// two-byte id; form 02 has room for two and four bytes. Passing either bound of form 01 is enough
// to need form 02: namespace 256 with id 1, or namespace 0 with id 65536. In the Guid the first
// three numbers are little-endian (72962B91 becomes 912B9672), while the last eight bytes keep
// their order.
INSTANTIATE_TEST_SUITE_P(
    Forms, WriteNodeId,
    testing::Values(NodeIdCase{"two_byte", NodeId{0, 255u}, "00 FF"},
                    NodeIdCase{"four_byte", NodeId{1, 255u}, "01 01 FF 00"},
                    NodeIdCase{"four_byte_largest", NodeId{255, 65535u}, "01 FF FF FF"},
                    NodeIdCase{"numeric_for_namespace_256", NodeId{256, 1u}, "02 00 01 01 00 00 00"},
                    NodeIdCase{"numeric_for_65536", NodeId{0, 65536u}, "02 00 00 00 00 01 00"},
                    NodeIdCase{"string", NodeId{2, std::string("ab")}, "03 0200 02000000 6162"},
                    NodeIdCase{"guid",
                               NodeId{0, Guid{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}}},
                               "04 0000 912B9672 75FA E64A 8D28B404DC7DAF63"},
                    NodeIdCase{"opaque", NodeId{3, ByteString{0xDE, 0xAD}}, "05 0300 02000000 DEAD"}),
    [](const auto& info) { return std::string(info.param.name); });

// The flags are added to the first byte of the NodeId: 80 for the URI and 40 for the server index,
// so the two-byte form 00 becomes C0. The URI and then the index follow the id.
TEST(WriteExpandedNodeId, FlagsFollowUriAndServerIndex) {
    Writer w;
    ASSERT_TRUE(write_expanded_node_id(w, ExpandedNodeId{NodeId{0, 5u}, std::string("u"), 2}));
    // The namespace index stays as the NodeId holds it, URI or not.
    EXPECT_EQ(w.bytes, bytes("C0 05 01000000 75 02000000"));
    // Without a URI and with server index 0 neither flag is set, and the bytes are those of the
    // plain NodeId.
    Writer plain;
    ASSERT_TRUE(write_expanded_node_id(plain, ExpandedNodeId{NodeId{0, 5u}, std::nullopt, 0}));
    EXPECT_EQ(plain.bytes, bytes("00 05"));
}

TEST(WriteVariant, Failures) {
    struct Case {
        const char* name;
        Value value;
        std::string text;
    };
    // The second element is a Double in an array declared as Int32. The array's type byte is
    // written once for all elements, so a mixed array has no encoding.
    std::vector<Variant> mixed{Variant{std::int32_t{1}}, Variant{2.0}};
    // The dimensions must multiply to the element count, but that alone is not enough. -1 times 0
    // is 0, which equals the count of the empty array, yet the negative dimension is refused; a
    // null array is refused with dimensions even when their product is 0.
    const Case cases[] = {
        {"dimensions_too_few", int32_array({1, 2}, std::vector<std::int32_t>{3}),
         "ArrayDimensions do not match the array elements"},
        {"dimensions_empty", int32_array({1, 2}, std::vector<std::int32_t>{}), "ArrayDimensions do not match the array elements"},
        {"dimensions_negative", int32_array({}, std::vector<std::int32_t>{-1, 0}),
         "ArrayDimensions do not match the array elements"},
        {"dimensions_of_null_array",
         Value{VariantArray{BuiltinType::Int32, std::nullopt, std::vector<std::int32_t>{0}}},
         "ArrayDimensions do not match the array elements"},
        {"element_of_other_type", Value{VariantArray{BuiltinType::Int32, mixed, std::nullopt}},
         "Variant array element: expected Int32, found Double"},
        {"structure_scalar", scalar(Variant{Structure{"ReadValueId", {}}}), "Variant scalar cannot be encoded on its own"},
        {"array_scalar", scalar(Variant{VariantList{}}), "Variant scalar cannot be encoded on its own"},
        {"structure_inside_variant", scalar(Variant{Box<Value>{scalar(Variant{Structure{"X", {}}})}}),
         "Variant scalar cannot be encoded on its own"},
    };
    for (const auto& c : cases) {
        auto got = encode(c.value);
        // A row that encodes by mistake ends the whole test, so later rows do not run until it is
        // mended. The name in the message tells which row it was.
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error().text(), c.text) << c.name;
    }
}

TEST(WriteVariantBody, StructureAndArrayAreNotStandalone) {
    Writer w;
    // Called directly, the body writer names the offending type, whereas write_variant above
    // reports the same values as a Variant scalar.
    EXPECT_EQ(write_variant_body(w, Variant{Structure{"A", {}}}).error().text(), "Structure cannot be encoded on its own");
    EXPECT_EQ(write_variant_body(w, Variant{VariantList{}}).error().text(), "Array cannot be encoded on its own");
}

// Builds from the inside out. With levels 0 the result is the plain Int32; with 2 it is a Variant
// in a Variant around the Int32, so the depth reached is levels plus one.
Value nested_variants(int levels) {
    Value value = scalar(Variant{std::int32_t{7}});
    for (int i = 0; i < levels; ++i) value = scalar(Variant{Box<Value>{std::move(value)}});
    return value;
}

TEST(WriteVariant, NestingIsBoundedByTheDepthLimit) {
    // The outermost value plus 31 nested levels fit the limit of 32; one more does not.
    auto fits = encode(nested_variants(31));
    ASSERT_TRUE(fits) << fits.error().text();
    // Each of the 31 wrappers costs one type byte, then come the Int32's type byte and its four
    // value bytes: 36 in all.
    EXPECT_EQ(fits->size(), 31 + 1 + 4u);
    auto deep = encode(nested_variants(32));
    ASSERT_FALSE(deep);
    // The kind carries the limit itself, so a changed limit shows here as well as in the text.
    EXPECT_EQ(deep.error().kind, EncodeError::Kind{EncodeError::TooDeep{32}});
    EXPECT_EQ(deep.error().text(), "nesting is deeper than the limit of 32");
}

TEST(WriteVariant, DepthIsRestoredAfterAFailure) {
    Writer w;
    w.depth = 1;
    // The limit is hit with many levels still open, so the levels must undo their count on the
    // error path too. Otherwise a Writer used again would start too deep and refuse values that
    // fit.
    ASSERT_FALSE(write_variant(w, nested_variants(40)));
    EXPECT_EQ(w.depth, 1u);
}

TEST(WriteDiagnosticInfo, EveryPartInWireOrderAndDepthPerLevel) {
    DiagnosticInfo inner;
    inner.inner_status_code = 0x80010000u;
    // symbolic id 1, namespace 2, localized text 3, locale 4: the locale goes before the text.
    DiagnosticInfo info{1, 2, 3, 4, std::string("x"), std::nullopt, Box<DiagnosticInfo>{inner}};
    Writer w;
    ASSERT_TRUE(write_diagnostic_info(w, info));
    // Mask 5F has a bit for each part present: 01, 02, 04, 08 and 10 for the first five, 40 for
    // the inner info. Bit 20, the inner status code, is missing because the outer info has none.
    // The inner info has only that part, hence 20 and the little-endian 80010000.
    EXPECT_EQ(w.bytes, bytes("5F 01000000 02000000 04000000 03000000 01000000 78  20 00000180"));

    DiagnosticInfo chain;
    // Each round wraps the chain so far in a new outer info, so 32 rounds around the empty one
    // give 33 levels.
    for (int i = 0; i < 32; ++i) {
        DiagnosticInfo outer;
        outer.inner_diagnostic_info = Box<DiagnosticInfo>{chain};
        chain = std::move(outer);
    }
    Writer deep;  // 33 levels from depth 0
    EXPECT_EQ(write_diagnostic_info(deep, chain).error().text(), "nesting is deeper than the limit of 32");
    Writer fits;
    // Taking off the outermost info leaves 32 levels, which is exactly the limit.
    ASSERT_TRUE(write_diagnostic_info(fits, *chain.inner_diagnostic_info.value()));
}

// Other tests rely on the order of these fields: the Structure failures drop the last one,
// EncryptionAlgorithm, and overwrite index 1, UserName.
Structure user_name_token() {
    return Structure{"UserNameIdentityToken",
                     {{"PolicyId", Variant{NullableString{"u"}}},
                      {"UserName", Variant{NullableString{"bob"}}},
                      {"Password", Variant{NullableByteString{ByteString{1, 2}}}},
                      {"EncryptionAlgorithm", Variant{NullableString{}}}}};
}

TEST(WriteExtensionObject, StructureBodyCarriesItsExactLength) {
    Writer w;
    ASSERT_TRUE(write_extension_object(w, ExtensionObject{NodeId{0, 324u}, user_name_token()}));
    // TypeId i=324 (four-byte form), binary body, then the 4 + 1 + 4 + 3 + 4 + 2 + 4 = 22 body bytes.
    EXPECT_EQ(w.bytes, bytes("01 00 4401  01  16000000  01000000 75  03000000 626F62  02000000 0102  FFFFFFFF"));
}

TEST(WriteExtensionObject, RawAndEmptyBodies) {
    // One Writer takes the four objects in turn, so the expected string is their encodings end to
    // end. NoBody ends at encoding byte 00 with no length, while a null Binary keeps 01 and writes
    // the length -1.
    Writer w;
    ASSERT_TRUE(write_extension_object(w, ExtensionObject{NodeId{}, ExtensionObject::NoBody{}}));
    ASSERT_TRUE(write_extension_object(w, ExtensionObject{NodeId{2, 5001u}, ExtensionObject::Binary{ByteString{9}}}));
    ASSERT_TRUE(write_extension_object(w, ExtensionObject{NodeId{}, ExtensionObject::Xml{std::string("<a/>")}}));
    ASSERT_TRUE(write_extension_object(w, ExtensionObject{NodeId{}, ExtensionObject::Binary{std::nullopt}}));
    EXPECT_EQ(w.bytes, bytes("00 00 00   01 02 8913 01 01000000 09   00 00 02 04000000 3C612F3E   00 00 01 FFFFFFFF"));
}

TEST(WriteStructure, Failures) {
    struct Case {
        const char* name;
        Structure structure;
        std::string text;
    };
    Structure missing = user_name_token();
    missing.fields.pop_back();
    Structure wrong_type = user_name_token();
    wrong_type.fields[1].value = Variant{std::int32_t{3}};
    // RequestHeader has no fields, so the expected error comes from inside it and not from the
    // scalar in NodesToRead. ArrayFieldNeedsAnArray covers a scalar in an array field.
    Structure scalar_for_array{"ReadRequest",
                               {{"RequestHeader", Variant{Structure{"RequestHeader", {}}}},
                                {"MaxAge", Variant{0.0}},
                                {"TimestampsToReturn", Variant{std::int32_t{0}}},
                                {"NodesToRead", Variant{std::int32_t{0}}}}};
    // The value is a Structure as the field requires, but of another schema, so the check must
    // compare schema names and not just the kind of value.
    Structure wrong_schema{"ServiceFault", {{"ResponseHeader", Variant{Structure{"RequestHeader", {}}}}}};
    const Case cases[] = {
        {"missing_field", missing, "UserNameIdentityToken has no value for EncryptionAlgorithm"},
        {"unknown_schema", Structure{"NoSuchThing", {}}, "no schema named NoSuchThing"},
        {"wrong_builtin", wrong_type, "UserName: expected String, found Int32"},
        {"wrong_structure", wrong_schema, "ResponseHeader: expected ResponseHeader, found RequestHeader"},
        {"nested_missing", scalar_for_array, "RequestHeader has no value for AuthenticationToken"},
    };
    for (const auto& c : cases) {
        // A new Writer for each row keeps output or depth from a failed write out of the next one.
        Writer w;
        auto got = write_structure(w, c.structure);
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error().text(), c.text) << c.name;
    }
}

TEST(WriteStructure, ArrayFieldNeedsAnArray) {
    // The header is complete, so the only thing left to refuse is the scalar in SubscriptionIds.
    Structure request{"DeleteSubscriptionsRequest",
                      {{"RequestHeader", Variant{Structure{"RequestHeader",
                                                           {{"AuthenticationToken", Variant{NodeId{}}},
                                                            {"Timestamp", Variant{DateTime{}}},
                                                            {"RequestHandle", Variant{std::uint32_t{1}}},
                                                            {"ReturnDiagnostics", Variant{std::uint32_t{0}}},
                                                            {"AuditEntryId", Variant{NullableString{}}},
                                                            {"TimeoutHint", Variant{std::uint32_t{0}}},
                                                            {"AdditionalHeader", Variant{Box<ExtensionObject>{}}}}}}},
                       {"SubscriptionIds", Variant{std::uint32_t{5}}}}};
    Writer w;
    EXPECT_EQ(write_structure(w, request).error().text(), "SubscriptionIds: expected UInt32[], found UInt32");

    request.fields[1].value = Variant{VariantList{std::vector<Variant>{Variant{std::uint32_t{5}}}}};
    Writer ok;
    ASSERT_TRUE(write_structure(ok, request));
    // The header's empty ExtensionObject box is written as 00 00 00, a null TypeId with no body.
    // The list follows as its count 1 and the element 5.
    EXPECT_EQ(ok.bytes, bytes("00 00  0000000000000000  01000000 00000000 FFFFFFFF 00000000  00 00 00  01000000 05000000"));

    request.fields[1].value = Variant{VariantList{}};
    Writer null_list;
    ASSERT_TRUE(write_structure(null_list, request));
    // The header is unchanged, so only the last four bytes matter: a default VariantList is a null
    // list and gives count -1, not 0.
    EXPECT_EQ(std::vector<std::uint8_t>(null_list.bytes.end() - 4, null_list.bytes.end()), bytes("FFFFFFFF"));
}

// The errors are built by hand, because these kinds are not raised by the writer calls tested
// above.
TEST(EncodeError, TextsOfTheKindsOthersRaise) {
    EXPECT_EQ(EncodeError{EncodeError::NoEncodingId{"ReadValueId"}}.text(), "ReadValueId has no encoding id");
    EXPECT_EQ(EncodeError{EncodeError::Unsupported{"a thing"}}.text(), "cannot encode: a thing");
    EXPECT_EQ(EncodeError{EncodeError::TooLong{"String"}}.text(), "String is longer than an Int32 can count");
    // The text of a RoundTrip is a fixed lead followed by the decoder's description of the kind;
    // the 3 does not appear in it.
    codec::DecodeError failure{"", codec::DecodeErrorKind{codec::DecodeErrorKind::InvalidUtf8{}}, 3};
    EXPECT_EQ(EncodeError{EncodeError::RoundTrip{failure}}.text(),
              "the encoded bytes do not decode: the string is not valid UTF-8");
}

}  // namespace

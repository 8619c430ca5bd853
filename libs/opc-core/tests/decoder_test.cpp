// Primitive reads, limits, error paths and Variant decoding.
#include <opc_core/codec/decode.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::codec;
using hvx_test::bytes;
using K = DecodeErrorKind;

// With the defaults a decoder records no field tree but builds values. The limits are the default
// ones, so the numbers expected in the tests below are those defaults.
Decoder decoder_for(const std::vector<std::uint8_t>& input, bool record = false, bool build = true) {
    return Decoder(input, Limits{}, record, build);
}

// Writes the number in little-endian order, lowest byte first, as the decoder reads it. The shifts
// work on the unsigned copy, so negative lengths get their two's complement bytes: -2 becomes FE
// FF FF FF.
std::vector<std::uint8_t> int32_bytes(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}

// NeedMore holds the missing byte count and the position where the input ends: four bytes wanted
// and two present give {2, 2}. The position stays at 0, so the same read can be tried again from
// its start.
TEST(PrimitiveReads, ShortInputNeedsMoreAndKeepsThePosition) {
    auto input = bytes("01 02");
    auto d = decoder_for(input);
    auto got = read_uint32(d);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, (K{K::NeedMore{2, 2}}));
    EXPECT_EQ(got.error().text(), "needs 2 more byte(s), the input ends at byte 2");
    EXPECT_EQ(got.error().offset, 0u);
    EXPECT_EQ(d.position, 0u);
}

TEST(PrimitiveReads, StringLengths) {
    struct Case {
        std::int32_t length;
        std::optional<K::Data> error;
    };
    // Only -1 means null; other negative lengths are errors. 16777217 is one past the limit and is
    // refused for its size, although its content is absent too, so the limit is checked before the
    // input is. For length 3 the four prefix bytes are present and no content follows, hence 3
    // missing at end 4.
    const Case cases[] = {
        {-1, std::nullopt},
        {-2, K::InvalidLength{-2}},
        {16'777'217, K::TooLong{16'777'217, 16'777'216}},
        {3, K::NeedMore{3, 4}},
    };
    for (const auto& c : cases) {
        auto input = int32_bytes(c.length);
        auto d = decoder_for(input);
        auto got = read_string(d);
        if (!c.error) {
            ASSERT_TRUE(got) << c.length;
            EXPECT_EQ(*got, std::nullopt);
            continue;
        }
        ASSERT_FALSE(got) << c.length;
        EXPECT_EQ(got.error().kind.data, *c.error) << c.length;
        // The four length bytes could be read, yet a failed string read must leave the position
        // before them, not after.
        EXPECT_EQ(d.position, 0u) << c.length;
    }
    EXPECT_EQ((K{K::TooLong{16'777'217, 16'777'216}}.text()), "length 16777217 exceeds the limit of 16777216 bytes");
    EXPECT_EQ((K{K::InvalidLength{-2}}.text()), "length -2 is not valid");
}

TEST(PrimitiveReads, StringMustBeUtf8) {
    // The length 2 is correct, but C3 opens a two-byte sequence and 28 is not a continuation byte.
    auto input = bytes("02000000 C3 28");
    auto d = decoder_for(input);
    auto got = read_string(d);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, (K{K::InvalidUtf8{}}));
    EXPECT_EQ(got.error().text(), "the string is not valid UTF-8");
}

TEST(PrimitiveReads, ArrayLengths) {
    // One element past the limit. The limit is reported even though no elements follow, so it is
    // tested before the fit in the remaining input.
    auto too_long = int32_bytes(1'000'001);
    auto d1 = decoder_for(too_long);
    auto got1 = read_array_length(d1, 1);
    EXPECT_EQ(got1.error().kind, (K{K::ArrayTooLong{1'000'001, 1'000'000}}));
    EXPECT_EQ(got1.error().text(), "array length 1000001 exceeds the limit of 1000000");

    // The second argument of read_array_length is the smallest size of one element in bytes. Ten
    // elements of 4 bytes need 40, but only 12 follow the prefix, so a false count is refused
    // before elements are read.
    auto ten = int32_bytes(10);
    ten.resize(4 + 12);
    auto d2 = decoder_for(ten);
    auto got2 = read_array_length(d2, 4);
    EXPECT_EQ(got2.error().kind, (K{K::ArrayDoesNotFit{10, 12}}));
    EXPECT_EQ(got2.error().text(), "array of 10 elements cannot fit in the 12 remaining bytes");

    // Both bounds are met exactly: the largest allowed count, with one byte left for each element.
    // Neither check may refuse the equal case.
    auto million = int32_bytes(1'000'000);
    million.resize(4 + 1'000'000);
    auto d3 = decoder_for(million);
    auto got3 = read_array_length(d3, 1);
    ASSERT_TRUE(got3);
    EXPECT_EQ(**got3, 1'000'000u);
}

TEST(PrimitiveReads, NodeIdEncodingByte) {
    auto bad = bytes("06 00");
    auto d = decoder_for(bad);
    auto got = read_node_id(d);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, (K{K::BadNodeIdEncoding{6}}));
    EXPECT_EQ(got.error().text(), "NodeId encoding 0x06 is not defined");

    // Encoding 05 is the opaque form: namespace 1 in two little-endian bytes, then a byte string
    // with length -1.
    auto opaque = bytes("05 0100 FFFFFFFF");
    auto d2 = decoder_for(opaque);
    auto ok = read_node_id(d2);
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (NodeId{1, ByteString{}}));  // a null identifier reads as an empty one
}

TEST(PrimitiveReads, WindowEndBoundsEveryRead) {
    auto input = bytes("01 02 03 04 05 06");
    auto d = decoder_for(input);
    // Narrows the readable window to three bytes although the input has six. A four-byte read is
    // then one byte short, and the error names the window end 3, not the input size.
    d.end = 3;
    auto got = read_uint32(d);
    EXPECT_EQ(got.error().kind, (K{K::NeedMore{1, 3}}));
    d.position = 5;  // past the window end: nothing is left
    // The end lies before the position, so a plain unsigned subtraction would wrap to a huge
    // number. The result must be 0, and a one-byte read still reports one missing byte.
    EXPECT_EQ(d.remaining(), 0u);
    EXPECT_EQ(read_byte(d).error().kind, (K{K::NeedMore{1, 3}}));
}

TEST(FieldPath, JoinsNamesWithDotsAndIndexesInBrackets) {
    auto input = bytes("");
    auto d = decoder_for(input);
    // A path element is a name or a number. Names after the first are joined with a dot, while an
    // index goes in brackets directly behind its name.
    d.path = {std::string_view("Results"), std::uint64_t{2}, std::string_view("Value")};
    EXPECT_EQ(field_path(d, K::InvalidUtf8{}).path, "Results[2].Value");
    d.path = {std::string_view("Foo")};
    EXPECT_EQ(field_path(d, K::InvalidUtf8{}).path, "Foo");
}

// Without recording, push_field gives no index, so callers must cope with an absent one. Decoding
// itself must still return the full value.
TEST(FieldTree, NothingIsRecordedWithTheTreeOff) {
    auto input = bytes("06 2A000000");
    auto d = decoder_for(input, false);
    EXPECT_EQ(push_field(d, std::string_view("A"), Label("B")), std::nullopt);
    auto got = decode_builtin(d, std::string_view("V"), BuiltinType::Variant, DisplayHint::Plain);
    ASSERT_TRUE(got);
    EXPECT_TRUE(d.fields.empty());
    // A Variant field comes back boxed as a Value inside the outer variant, so it is unwrapped
    // before the comparison.
    const Value& value = *std::get<Box<Value>>(*got);
    EXPECT_EQ(value, Value{Variant{std::int32_t{42}}});
}

// Collapsing turns an open container into a single leaf: its children go, the given text becomes
// its value, and it leaves the stack of open fields.
TEST(FieldTree, CollapseRemovesChildren) {
    auto input = bytes("00 00");
    auto d = decoder_for(input, true);
    auto index = push_field(d, std::string_view("Outer"), Label("X"));
    ASSERT_TRUE(index);
    push_leaf(d, std::uint64_t{0}, 0, Label("Byte"), "a");
    // Moved by hand, because the leaf above was pushed without reading input. collapse_field takes
    // the field's end from the current position.
    d.position = 2;
    collapse_field(d, *index, "one line");
    ASSERT_EQ(d.fields.size(), 1u);
    EXPECT_FALSE(d.fields[0].is_container);
    EXPECT_EQ(d.fields[0].end, 2u);
    EXPECT_EQ(d.fields[0].value_text, "one line");
    EXPECT_TRUE(d.open.empty());
}

// ---- Variants ----

Decoded<DecodedValue> variant_of(const std::vector<std::uint8_t>& input) {
    auto d = decoder_for(input);
    return decode_variant(d, true);
}

// In the mask byte the low six bits give the type, 0x80 marks an array and 0x40 marks dimensions.
// So 06 is a single Int32, 86 an array of Int32, C6 the same with dimensions, and 8C an array of
// type 12, String.
TEST(DecodeVariant, NullScalarAndArray) {
    auto null = variant_of(bytes("00"));
    ASSERT_TRUE(null);
    EXPECT_TRUE(null->value.is_null());
    EXPECT_EQ(null->text, "null");

    auto answer = variant_of(bytes("06 2A000000"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value, Value{Variant{std::int32_t{42}}});
    EXPECT_EQ(answer->text, "Int32 42");

    auto null_array = variant_of(bytes("86 FFFFFFFF"));
    ASSERT_TRUE(null_array);
    EXPECT_EQ(null_array->value, (Value{VariantArray{BuiltinType::Int32, std::nullopt, std::nullopt}}));
    EXPECT_EQ(null_array->text, "Int32 null");

    // Six elements follow their count, then two dimensions, 2 and 3, whose product 6 must equal
    // the element count. The elements stay one flat list; only the text and the dimensions show
    // the shape.
    auto matrix = variant_of(bytes("C6 06000000 01000000 02000000 03000000 04000000 05000000 06000000 02000000 02000000 03000000"));
    ASSERT_TRUE(matrix) << matrix.error().text();
    EXPECT_EQ(matrix->text, "Int32 [2x3] 1, 2, 3, 4, 5, 6");
    EXPECT_EQ(matrix->value.array()->dimensions, (std::vector<std::int32_t>{2, 3}));

    // The first string has length -1 and stays null within the array; the second has length 1.
    // Null elements print without quotes, which tells them from a string with that content.
    auto strings = variant_of(bytes("8C 02000000 FFFFFFFF 01000000 61"));
    ASSERT_TRUE(strings);
    EXPECT_EQ(strings->text, "String [2] null, \"a\"");
}

TEST(DecodeVariant, BadMasksAndDimensions) {
    struct Case {
        const char* name;
        std::string hex;
        K::Data kind;
    };
    // 1A is type 26, past the last built-in type 25, and 46 asks for dimensions without the array
    // bit. A null array may not carry dimensions, not even a single 0. A negative dimension needs
    // its own check, since -1 times 0 gives 0 and would match the empty array. In the last row
    // five Int32 need 20 bytes and 4 remain.
    const Case cases[] = {
        {"type_26", "1A", K::BadVariantMask{0x1A}},
        {"type_0", "40", K::BadVariantMask{0x40}},
        {"scalar_with_dimensions", "46 00000000", K::BadVariantMask{0x46}},
        {"null_array_with_dimensions", "C6 FFFFFFFF 01000000 00000000", K::DimensionsMismatch{0}},
        {"dimensions_too_small", "C6 06000000 010000000200000003000000040000000500000006000000 01000000 04000000",
         K::DimensionsMismatch{6}},
        {"dimensions_empty", "C6 06000000 010000000200000003000000040000000500000006000000 00000000",
         K::DimensionsMismatch{6}},
        {"dimension_negative", "C6 00000000 02000000 FFFFFFFF 00000000", K::DimensionsMismatch{0}},
        {"array_too_long_for_input", "86 05000000 01000000", K::ArrayDoesNotFit{5, 4}},
    };
    for (const auto& c : cases) {
        auto got = variant_of(bytes(c.hex));
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error().kind.data, c.kind) << c.name;
    }
    EXPECT_EQ((K{K::DimensionsMismatch{6}}.text()), "ArrayDimensions do not match the 6 array elements");
    EXPECT_EQ((K{K::BadVariantMask{0x1A}}.text()), "Variant mask 0x1A is not valid");
}

// The limit of 32 elements applies to the text only; the value must keep all 100.
TEST(DecodeVariant, LongArrayShowsThe32FirstElements) {
    std::vector<std::uint8_t> input = {0x86};
    auto count = int32_bytes(100);
    input.insert(input.end(), count.begin(), count.end());
    std::string expected = "Int32 [100] ";
    for (int i = 0; i < 100; ++i) {
        auto v = int32_bytes(i);
        input.insert(input.end(), v.begin(), v.end());
        // The separator is left out after element 31, because the ellipsis added after the loop
        // brings its own.
        if (i < 32) expected += std::to_string(i) + (i < 31 ? ", " : "");
    }
    expected += ", \u2026";
    auto got = variant_of(input);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text, expected);
    EXPECT_EQ(got->value.array()->values->size(), 100u);
}

// A Variant field holding a chain of `levels` Variants, the innermost an Int32.
std::vector<std::uint8_t> variant_chain(int levels) {
    // Byte 0x18 is type 24, a Variant within a Variant. One such byte stands for each outer level
    // and the Int32 is the last level, so levels must be at least 1; with 0 the count would turn
    // into a huge size.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(levels - 1), 0x18);
    out.push_back(0x06);
    auto v = int32_bytes(1);
    out.insert(out.end(), v.begin(), v.end());
    return out;
}

// The outermost Variant counts as a level: 32 levels pass and 33 fail. Bytes of a single level are
// this small, so the depth has to be limited apart from any size.
TEST(DecodeVariant, ChainsFromAFieldMayBe32Deep) {
    auto fits = variant_chain(32);
    auto d = decoder_for(fits, true);
    auto ok = decode_builtin(d, std::string_view("V"), BuiltinType::Variant, DisplayHint::Plain);
    ASSERT_TRUE(ok) << ok.error().text();
    EXPECT_EQ(d.depth, 0u);
    EXPECT_EQ(d.suppress, 0u);
    ASSERT_EQ(d.fields.size(), 1u);  // a Variant is one node, whatever it holds

    auto deep = variant_chain(33);
    auto d2 = decoder_for(deep, true);
    auto failed = decode_builtin(d2, std::string_view("V"), BuiltinType::Variant, DisplayHint::Plain);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, (K{K::TooDeep{32}}));
    EXPECT_EQ(failed.error().offset, 0u);  // the field's first byte
    // Both counters must return to 0 on the failing path as well, or a later read with this
    // decoder would start with less depth or with recording still suppressed.
    EXPECT_EQ(d2.depth, 0u);
    EXPECT_EQ(d2.suppress, 0u);
}

TEST(DecodeScalar, NullStringTextDependsOnTheFamily) {
    // Length -1 is the only input here. The fourth argument of decode_scalar picks the wording:
    // false gives "null (-1)" and true gives "null".
    auto input = bytes("FFFFFFFF");
    auto d = decoder_for(input);
    EXPECT_EQ(decode_scalar(d, BuiltinType::String, DisplayHint::Plain, false, std::string_view("S"), true)->text,
              "null (-1)");
    // The first call consumed the four bytes, so the position goes back for the second read.
    d.position = 0;
    EXPECT_EQ(decode_scalar(d, BuiltinType::String, DisplayHint::Plain, true, std::string_view("S"), true)->text, "null");
}

TEST(DecodeScalar, ExpandedNodeIdEncodingByte) {
    // 0x40 is the server index flag and the remaining 06 is no defined encoding. The error must
    // hold the whole byte 0x46 as it stood in the input.
    auto bad = bytes("46 00");
    auto d = decoder_for(bad);
    auto got = decode_scalar(d, BuiltinType::ExpandedNodeId, DisplayHint::Plain, true, std::string_view("E"), true);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, (K{K::BadNodeIdEncoding{0x46}}));

    // 0x80 announces a namespace URI after a two-byte id with identifier 5. The URI has length -1,
    // so it reads as absent rather than empty, and the server index stays 0.
    auto null_uri = bytes("80 05 FFFFFFFF");
    auto d2 = decoder_for(null_uri);
    auto ok = decode_scalar(d2, BuiltinType::ExpandedNodeId, DisplayHint::Plain, true, std::string_view("E"), true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::get<ExpandedNodeId>(ok->value), (ExpandedNodeId{NodeId{0, 5u}, std::nullopt, 0}));
}

// Without building, the read must still pass over the whole string: 4 length bytes and 3
// characters put the position at 7. The value is an empty string and not null, so presence is
// still visible although the characters are not kept.
TEST(DecodeScalar, ValuesWithoutBuildKeepNoCopies) {
    auto input = bytes("03000000 616263");
    auto d = decoder_for(input, false, false);
    auto got = decode_scalar(d, BuiltinType::String, DisplayHint::Plain, true, std::string_view("S"), false);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::get<NullableString>(got->value), std::string());
    EXPECT_TRUE(got->text.empty());
    EXPECT_EQ(d.position, 7u);
}

}  // namespace

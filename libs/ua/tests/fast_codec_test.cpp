/*
 * Holds the fast codec to the results of opc-core's general codec: the same input goes through
 * both, and where the fast side takes it the two must agree. The read tables run through
 * expect_read_as_general, which gives the two readers a decoder each over the same bytes, while
 * the write comparisons start two writers from the same buffer and compare the bytes. Declining is
 * part of the contract too. A declined call must leave the output value, the decoder position and
 * the buffer as they were, so that a caller can pass the same state on to the general codec.
 */
#include <ua/wire/fast_codec.hpp>

#include <opc_core/codec/decode.hpp>
#include <opc_core/nodeid/text.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

namespace c = opc_core::codec;
namespace w = opc_core::codec::writer;
namespace fast = ua::wire::fast;
using opc_core::DataValue;
using opc_core::NodeId;
using opc_core::Variant;

// One row of a read table. Rows that give only three entries get the default byte limit; the "over
// the limit" rows set a smaller one, one below the length they announce.
struct ReadCase {
    const char* name;
    const char* hex;
    bool fast;  // taken in place; otherwise declined and left to the general reader
    std::uint64_t max_byte_len = c::Limits{}.max_byte_len;
};

// Builds a decoder at position 0 with only the byte limit changed, so that both readers in a
// comparison run under the same limits.
c::Decoder decoder_of(const std::vector<std::uint8_t>& bytes, std::uint64_t max_byte_len) {
    c::Limits limits;
    limits.max_byte_len = max_byte_len;
    return c::Decoder(bytes, limits, false, true);
}

// Reads each case with the fast reader into a copy of `before` and with the general reader
// (`general` gives its value, or none when it refuses): what the fast one takes it reads as the
// general one does, to the same position; what it declines it leaves untouched, decoder included.
template <class T, class FastRead, class GeneralRead>
void expect_read_as_general(std::span<const ReadCase> cases, const T& before, FastRead fast_read,
                            GeneralRead general) {
    // Inside this loop c is the table row and hides the namespace alias of the same name for
    // expressions such as c.hex.
    for (const auto& c : cases) {
        const auto bytes = hvx_test::bytes(c.hex);
        // Reading moves a decoder's position, so the readers can't share one: the second would
        // start where the first stopped.
        auto fast_decoder = decoder_of(bytes, c.max_byte_len);
        auto general_decoder = decoder_of(bytes, c.max_byte_len);
        // Starting from a filled value shows up a reader that sets only the fields present in the
        // input and leaves old content in the others.
        T value = before;
        const bool took = fast_read(fast_decoder, value);
        // The general reader runs on declined rows as well, but its result counts only if the fast
        // one took the input. A declined row may therefore be decodable, like the Guid NodeId, or
        // malformed, like a string cut short.
        const std::optional<T> expected = general(general_decoder);
        EXPECT_EQ(took, c.fast) << c.name;
        if (took) {
            // Guards the dereference below. A failed ASSERT returns from this helper only: the
            // rest of the table is skipped, but the calling test goes on.
            ASSERT_TRUE(expected) << c.name;
            EXPECT_EQ(value, *expected) << c.name;
            // An equal value is not enough: a reader that consumed one byte too few would make the
            // next field in a message start at the wrong place.
            EXPECT_EQ(fast_decoder.position, general_decoder.position) << c.name;
        } else {
            EXPECT_EQ(value, before) << c.name;
            // Position 0 is where decoder_of started, so the general reader could begin again at
            // the first byte.
            EXPECT_EQ(fast_decoder.position, 0u) << c.name;
        }
    }
}

// Whatever the fast reader takes, it reads as opc-core's reader does, over a value that held
// something else; what it declines it does not touch.
TEST(FastCodec, NodeIdsReadAsTheGeneralReaderOrAreLeftToIt) {
    // The first byte picks the form and numbers are little-endian: "01 02 34 12" is namespace 2,
    // id 0x1234, and "02 05 01 ..." has the two-byte namespace 0x0105. In the first string row the
    // length 0x12 announces the 18 bytes of Storage.T301.Level. Length 0 is taken as an empty
    // string, while length -1, a null string, is declined here although fast::read_string takes
    // it.
    const ReadCase cases[] = {
        {"two-byte", "00 55", true},
        {"four-byte", "01 02 34 12", true},
        {"numeric", "02 05 01 78 56 34 12", true},
        {"string", "03 02 00 12 00 00 00 53 74 6F 72 61 67 65 2E 54 33 30 31 2E 4C 65 76 65 6C", true},
        {"string in UTF-8", "03 01 00 05 00 00 00 46 C3 B6 72 64", true},
        {"empty string", "03 01 00 00 00 00 00", true},
        {"null string", "03 01 00 FF FF FF FF", false},
        {"invalid UTF-8", "03 01 00 02 00 00 00 C3 28", false},
        {"string cut short", "03 01 00 0A 00 00 00 41 42 43", false},
        {"string over the limit", "03 01 00 05 00 00 00 41 42 43 44 45", false, 4},
        {"negative length", "03 01 00 FE FF FF FF", false},
        {"guid", "04 01 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", false},
        {"byte string", "05 01 00 02 00 00 00 AB CD", false},
        {"unknown form", "06 00", false},
        {"four-byte cut short", "01 02 34", false},
        {"numeric cut short", "02 05 01 78 56", false},
        {"encoding byte only", "00", false},
    };
    // Namespace 9 and this text occur in none of the rows, so a leftover of either part would make
    // the comparison fail.
    expect_read_as_general<NodeId>(cases, NodeId{9, std::string("held before")}, fast::read_node_id,
                                   [](c::Decoder& d) -> std::optional<NodeId> {
                                       auto read = c::read_node_id(d);
                                       if (!read) return std::nullopt;
                                       return *read;
                                   });
}

TEST(FastCodec, StringsReadAsTheGeneralReaderOrAreLeftToIt) {
    // The length is a signed 32-bit number: -1 (FF FF FF FF) means null, 0 means empty, and -2 is
    // declined. It counts bytes, not characters, so the single character E2 82 AC has length 3.
    const ReadCase cases[] = {
        {"null", "FF FF FF FF", true},
        {"empty", "00 00 00 00", true},
        {"text", "05 00 00 00 31 3A 35 2C 32", true},
        {"UTF-8", "03 00 00 00 E2 82 AC", true},
        {"invalid UTF-8", "02 00 00 00 C3 28", false},
        {"cut short", "05 00 00 00 31", false},
        {"over the limit", "03 00 00 00 41 42 43", false, 2},
        {"negative length", "FE FF FF FF", false},
        {"length cut short", "FF FF FF", false},
    };
    // Two starting values cover both transitions: the null row has to clear a held string, and the
    // text rows have to create one where there was none.
    for (const opc_core::NullableString& before : {opc_core::NullableString{}, opc_core::NullableString{"held"}})
        expect_read_as_general<opc_core::NullableString>(
            cases, before, fast::read_string,
            [](c::Decoder& d) -> std::optional<opc_core::NullableString> {
                auto read = c::read_string(d);
                if (!read) return std::nullopt;
                // Both branches have type NullableString, so a null string comes back as a present
                // result holding null. The plain nullopt above means that the general reader
                // refused the input; mixing up the two would make the null row fail.
                return read->has_value() ? opc_core::NullableString(std::string(**read)) : std::nullopt;
            });
}

// Leaves status and picoseconds unset. The timestamps differ by one, so a codec that swapped
// source and server would be caught.
DataValue stamped(Variant value) {
    DataValue out;
    out.value = opc_core::Value(std::move(value));
    out.source_timestamp = 133'485'408'000'000'001;
    out.server_timestamp = 133'485'408'000'000'002;
    return out;
}

// Every DataValue the fast writer takes comes out as opc-core's writer writes it, after what the
// buffer already held.
TEST(FastCodec, DataValuesWriteAsTheGeneralWriterOrAreLeftToIt) {
    // Sets the optional fields to distinct values, so that a field written in the wrong place or
    // left out changes the bytes.
    DataValue all_fields = stamped(Variant(99.5));
    all_fields.status = 0x80320000u;
    all_fields.source_picoseconds = 17;
    all_fields.server_picoseconds = 4711;
    DataValue status_only;
    status_only.status = 0x80340000u;
    DataValue null_value;
    // A value that is present but null, unlike the "nothing" row, where there is no value at all.
    // The fast writer declines it, although the fast reader takes its encoding, "01 00".
    null_value.value = opc_core::Value{};
    struct Case {
        const char* name;
        DataValue value;
        bool fast;
    };
    // Scalars of fixed size are taken, from Boolean to Double; the String, DateTime and array rows
    // are left to the general writer. The Double is -0.0 because it compares equal to 0.0 as a
    // number, while its bytes differ in the sign bit, which the byte comparison sees.
    const Case cases[] = {
        {"nothing", DataValue{}, true},
        {"every field", all_fields, true},
        {"status only", status_only, true},
        {"Boolean true", stamped(Variant(true)), true},
        {"Boolean false", stamped(Variant(false)), true},
        {"SByte", stamped(Variant(std::int8_t{-5})), true},
        {"Byte", stamped(Variant(std::uint8_t{200})), true},
        {"Int16", stamped(Variant(std::int16_t{-300})), true},
        {"UInt16", stamped(Variant(std::uint16_t{60000})), true},
        {"Int32", stamped(Variant(std::int32_t{-70000})), true},
        {"UInt32", stamped(Variant(std::uint32_t{4000000000u})), true},
        {"Int64", stamped(Variant(std::int64_t{-5'000'000'000})), true},
        {"UInt64", stamped(Variant(std::uint64_t{18'000'000'000'000'000'000u})), true},
        {"Float", stamped(Variant(1.25f)), true},
        {"Double", stamped(Variant(-0.0)), true},
        {"null value", null_value, false},
        {"String", stamped(Variant(opc_core::NullableString{"text"})), false},
        {"DateTime", stamped(Variant(opc_core::DateTime{5})), false},
        {"array", DataValue{opc_core::Value(opc_core::VariantArray{opc_core::BuiltinType::Double, std::vector<Variant>{Variant(1.0)}, std::nullopt}),
                            {}, {}, {}, {}, {}},
         false},
    };
    // A non-empty buffer shows that the writers append and that declining doesn't clear what was
    // there.
    const std::vector<std::uint8_t> before{0xAA, 0xBB};
    for (const auto& c : cases) {
        w::Writer fast_writer{before, {}, 0};
        w::Writer general_writer{before, {}, 0};
        const bool took = fast::write_data_value(fast_writer, c.value);
        // The general writer must succeed on declined rows too: they are valid values that the
        // fast path doesn't cover, not bad input.
        ASSERT_TRUE(w::write_data_value(general_writer, c.value)) << c.name;
        EXPECT_EQ(took, c.fast) << c.name;
        // On a declined row the buffer must still be exactly AA BB, so a mask byte written before
        // the refusal would fail here.
        EXPECT_EQ(fast_writer.bytes, took ? general_writer.bytes : before) << c.name;
    }
}

// At the nesting limit the value is the general writer's to refuse.
TEST(FastCodec, DataValueAtTheNestingLimitIsLeftToTheGeneralWriter) {
    w::Writer writer;
    // A value needs one more nesting level, and at max_depth there is none left.
    writer.depth = writer.limits.max_depth;
    EXPECT_FALSE(fast::write_data_value(writer, stamped(Variant(1.0))));
    // Checked before the general writer gets the same writer, so anything found here could come
    // only from the fast one.
    EXPECT_TRUE(writer.bytes.empty());
    EXPECT_FALSE(w::write_data_value(writer, stamped(Variant(1.0))));
}

// The numeric ids sit on the borders between the encodings. Namespace 0 with id 255 still fits the
// two-byte form and 256 doesn't; namespace 255 with id 65535 is the last to fit the four-byte
// form, and either 256 as namespace or 65536 as id forces the full numeric form. The last string
// has four characters in five bytes, which shows whether the length counts bytes.
const NodeId node_ids[] = {
    NodeId{0, std::uint32_t{255}},       NodeId{0, std::uint32_t{256}},     NodeId{1, std::uint32_t{0}},
    NodeId{255, std::uint32_t{65'535}}, NodeId{256, std::uint32_t{5}},     NodeId{3, std::uint32_t{65'536}},
    NodeId{65'535, std::uint32_t{0xFFFF'FFFFu}}, NodeId{2, std::string("Storage.T301.Level")},
    NodeId{0, std::string()},           NodeId{7, std::string("F\xC3\xB6rd")},
};

// Numeric and string NodeIds come out as opc-core's writer writes them, after what the buffer
// held; the other forms are left to it.
TEST(FastCodec, NodeIdsWriteAsTheGeneralWriterOrAreLeftToIt) {
    const std::vector<std::uint8_t> before{0xAA, 0xBB};
    for (const auto& id : node_ids) {
        w::Writer fast_writer{before, {}, 0};
        w::Writer general_writer{before, {}, 0};
        ASSERT_TRUE(fast::write_node_id(fast_writer, id)) << opc_core::nodeid::text::node_id_text(id);
        ASSERT_TRUE(w::write_node_id(general_writer, id));
        EXPECT_EQ(fast_writer.bytes, general_writer.bytes) << opc_core::nodeid::text::node_id_text(id);
    }
    // Guid and ByteString identifiers are valid but not covered by the fast writer, which must
    // return false without adding a byte.
    const NodeId others[] = {NodeId{1, opc_core::Guid{}}, NodeId{1, opc_core::ByteString{1, 2}}};
    for (const auto& id : others) {
        w::Writer writer{before, {}, 0};
        EXPECT_FALSE(fast::write_node_id(writer, id));
        EXPECT_EQ(writer.bytes, before);
    }
}

// A ReadValueId's fields in one append are the general writer's four writes.
TEST(FastCodec, ReadValueIdsWriteAsTheGeneralWriter) {
    // Null and empty are separate rows because they differ on the wire: length -1 against length
    // 0.
    const opc_core::NullableString ranges[] = {std::nullopt, std::string(), std::string("1:3")};
    const opc_core::QualifiedName encodings[] = {{}, {0, std::string("Default Binary")}, {3, std::string()}};
    const std::vector<std::uint8_t> before{0xAA};
    // Ten ids, three ranges and three encodings make 90 combinations, so parts of variable length
    // meet in every pairing.
    for (const auto& id : node_ids)
        for (const auto& range : ranges)
            for (const auto& encoding : encodings) {
                w::Writer fast_writer{before, {}, 0};
                w::Writer general_writer{before, {}, 0};
                ASSERT_TRUE(fast::write_read_value_id(fast_writer, id, 13, range, encoding));
                // The order of these four writes is the wire order the fast call must match: node
                // id, attribute id, index range, data encoding.
                ASSERT_TRUE(w::write_node_id(general_writer, id));
                w::write_uint32(general_writer, 13);
                ASSERT_TRUE(w::write_string(general_writer, range));
                ASSERT_TRUE(w::write_qualified_name(general_writer, encoding));
                EXPECT_EQ(fast_writer.bytes, general_writer.bytes) << opc_core::nodeid::text::node_id_text(id) << " " << range.value_or("null");
            }
    // An id the fast writer doesn't cover declines the whole structure; the attribute id and the
    // strings must not be appended either.
    w::Writer writer{before, {}, 0};
    EXPECT_FALSE(fast::write_read_value_id(writer, NodeId{1, opc_core::Guid{}}, 13, std::nullopt, {}));
    EXPECT_EQ(writer.bytes, before);
}

// What the fast reader takes it reads as opc-core's reader does, into a DataValue that held every
// field before; what it declines it does not touch, and the general reader decodes or refuses.
TEST(FastCodec, DataValuesReadAsTheGeneralReaderOrAreLeftToIt) {
    // The first byte is a mask: 0x01 value, 0x02 status, 0x04 source timestamp, 0x08 server
    // timestamp, 0x10 and 0x20 their picoseconds. Fields don't follow in bit order, as each
    // picoseconds field comes right after its timestamp: in the 3F row 11 00 (17) precedes the
    // server timestamp and 67 12 (4711) ends the input. In the Variant's byte 0x80 marks an array,
    // so 8B is an array of Double (0B). The rows cut short after a complete value show that
    // nothing may be stored before the whole input has been checked.
    const ReadCase cases[] = {
        {"nothing", "00", true},
        {"Double with both timestamps", "0D 0B 00 00 00 00 00 E0 58 40 01 00 B0 5D 3B 36 DA 01 02 00 B0 5D 3B 36 DA 01", true},
        {"every field", "3F 0B 00 00 00 00 00 E0 58 40 00 00 32 80 01 00 B0 5D 3B 36 DA 01 11 00 02 00 B0 5D 3B 36 DA 01 67 12", true},
        {"status only", "02 00 00 34 80", true},
        {"null Variant", "01 00", true},
        {"Boolean true", "01 01 01", true},
        {"Boolean from any other byte", "01 01 07", true},
        {"Boolean false", "01 01 00", true},
        {"SByte", "01 02 FB", true},
        {"Byte", "01 03 C8", true},
        {"Int16", "01 04 D4 FE", true},
        {"UInt16", "01 05 60 EA", true},
        {"Int32", "01 06 90 EE FE FF", true},
        {"UInt32", "01 07 00 28 6B EE", true},
        {"Int64", "01 08 00 0E FA D5 FE FF FF FF", true},
        {"UInt64", "01 09 00 00 D0 2A 2F 9E CD F9", true},
        {"Float", "01 0A 00 00 A0 3F", true},
        {"unused mask bits", "C1 0B 00 00 00 00 00 00 F0 3F", true},
        {"String", "01 0C 02 00 00 00 6F 6B", false},
        {"DateTime", "01 0D 05 00 00 00 00 00 00 00", false},
        {"array of Double", "01 8B 01 00 00 00 00 00 00 00 00 00 F0 3F", false},
        {"Variant flag 0x40", "01 4B 00 00 00 00 00 00 F0 3F", false},
        {"unknown Variant type", "01 3F", false},
        {"value cut short", "01 0B 00 00 00 00", false},
        {"timestamp cut short", "05 0B 00 00 00 00 00 00 F0 3F 01 00 B0", false},
        {"picoseconds cut short", "15 0B 00 00 00 00 00 00 F0 3F 01 00 B0 5D 3B 36 DA 01 11", false},
        {"empty", "", false},
    };
    // With all six fields set, a row must also clear what its mask leaves out; "00" has to empty
    // the whole DataValue.
    DataValue before = stamped(Variant(std::string("held")));
    before.status = 1;
    before.source_picoseconds = 2;
    before.server_picoseconds = 3;
    expect_read_as_general<DataValue>(cases, before, fast::read_data_value,
                                      [](c::Decoder& d) -> std::optional<DataValue> {
                                          auto read = c::decode_data_value(d, std::string_view("Value"));
                                          if (!read) return std::nullopt;
                                          return *read;
                                      });
}

// Every DataValue the fast writer takes, cut at every byte: the reader declines each cut.
TEST(FastCodec, DataValueCutAtAnyByteIsLeftToTheGeneralReader) {
    // With every field present the encoding has 34 bytes: mask 1, Variant type 1, Double 8, status
    // 4, two timestamps of 8 and two picoseconds of 2. The loop thus tries the lengths 0 to 33,
    // with cuts at the field borders as well as inside fields.
    DataValue full = stamped(Variant(-2.5));
    full.status = 0x80320000u;
    full.source_picoseconds = 17;
    full.server_picoseconds = 4711;
    w::Writer writer;
    ASSERT_TRUE(fast::write_data_value(writer, full));
    for (std::size_t cut = 0; cut < writer.bytes.size(); ++cut) {
        const std::vector<std::uint8_t> prefix(writer.bytes.begin(), writer.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        auto decoder = decoder_of(prefix, c::Limits{}.max_byte_len);
        DataValue value;
        EXPECT_FALSE(fast::read_data_value(decoder, value)) << cut;
        EXPECT_EQ(decoder.position, 0u) << cut;
    }
    // The uncut bytes must be taken; otherwise a reader that declined everything would pass the
    // loop above.
    auto decoder = decoder_of(writer.bytes, c::Limits{}.max_byte_len);
    DataValue value;
    ASSERT_TRUE(fast::read_data_value(decoder, value));
    EXPECT_EQ(value, full);
}

// At the nesting limit a value is the general reader's to refuse; a DataValue without one is not.
TEST(FastCodec, DataValueAtTheNestingLimitIsLeftToTheGeneralReader) {
    const auto with_value = hvx_test::bytes("01 0B 00 00 00 00 00 00 F0 3F");
    auto decoder = decoder_of(with_value, c::Limits{}.max_byte_len);
    decoder.depth = decoder.limits.max_depth;
    DataValue value;
    EXPECT_FALSE(fast::read_data_value(decoder, value));
    // Uses the decoder the fast reader has just declined, as a real fallback would.
    EXPECT_FALSE(c::decode_data_value(decoder, std::string_view("Value")));
    // The mask 02 announces no value, so no nesting level is needed and the depth limit doesn't
    // matter.
    const auto status_only = hvx_test::bytes("02 00 00 34 80");
    auto status_decoder = decoder_of(status_only, c::Limits{}.max_byte_len);
    status_decoder.depth = status_decoder.limits.max_depth;
    EXPECT_TRUE(fast::read_data_value(status_decoder, value));
}

}  // namespace

#include <ua/wire/fast_codec.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace c = opc_core::codec;
namespace w = opc_core::codec::writer;
namespace fast = ua::wire::fast;
using opc_core::DataValue;
using opc_core::NodeId;
using opc_core::Variant;

struct ReadCase {
    const char* name;
    const char* hex;
    bool fast;  // taken in place; otherwise declined and left to the general reader
    std::uint64_t max_byte_len = c::Limits{}.max_byte_len;
};

c::Decoder decoder_of(const std::vector<std::uint8_t>& bytes, std::uint64_t max_byte_len) {
    c::Limits limits;
    limits.max_byte_len = max_byte_len;
    return c::Decoder(bytes, limits, false, true);
}

// Whatever the fast reader takes, it reads as opc-core's reader does, over a value that held
// something else; what it declines it does not touch.
TEST(FastCodec, NodeIdsReadAsTheGeneralReaderOrAreLeftToIt) {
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
    for (const auto& c : cases) {
        const auto bytes = hvx_test::bytes(c.hex);
        auto fast_decoder = decoder_of(bytes, c.max_byte_len);
        auto general_decoder = decoder_of(bytes, c.max_byte_len);
        NodeId value{9, std::string("held before")};
        const bool took = fast::read_node_id(fast_decoder, value);
        const auto general = c::read_node_id(general_decoder);
        EXPECT_EQ(took, c.fast) << c.name;
        if (took) {
            ASSERT_TRUE(general) << c.name;
            EXPECT_EQ(value, *general) << c.name;
            EXPECT_EQ(fast_decoder.position, general_decoder.position) << c.name;
        } else {
            EXPECT_EQ(value, (NodeId{9, std::string("held before")})) << c.name;
            EXPECT_EQ(fast_decoder.position, 0u) << c.name;
        }
    }
}

TEST(FastCodec, StringsReadAsTheGeneralReaderOrAreLeftToIt) {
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
    for (const auto& c : cases) {
        const auto bytes = hvx_test::bytes(c.hex);
        for (const opc_core::NullableString& before : {opc_core::NullableString{}, opc_core::NullableString{"held"}}) {
            auto fast_decoder = decoder_of(bytes, c.max_byte_len);
            auto general_decoder = decoder_of(bytes, c.max_byte_len);
            auto value = before;
            const bool took = fast::read_string(fast_decoder, value);
            const auto general = c::read_string(general_decoder);
            EXPECT_EQ(took, c.fast) << c.name;
            if (took) {
                ASSERT_TRUE(general) << c.name;
                EXPECT_EQ(value, general->has_value() ? opc_core::NullableString(std::string(**general)) : std::nullopt)
                    << c.name;
                EXPECT_EQ(fast_decoder.position, general_decoder.position) << c.name;
            } else {
                EXPECT_EQ(value, before) << c.name;
                EXPECT_EQ(fast_decoder.position, 0u) << c.name;
            }
        }
    }
}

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
    DataValue all_fields = stamped(Variant(99.5));
    all_fields.status = 0x80320000u;
    all_fields.source_picoseconds = 17;
    all_fields.server_picoseconds = 4711;
    DataValue status_only;
    status_only.status = 0x80340000u;
    DataValue null_value;
    null_value.value = opc_core::Value{};
    struct Case {
        const char* name;
        DataValue value;
        bool fast;
    };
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
    const std::vector<std::uint8_t> before{0xAA, 0xBB};
    for (const auto& c : cases) {
        w::Writer fast_writer{before, {}, 0};
        w::Writer general_writer{before, {}, 0};
        const bool took = fast::write_data_value(fast_writer, c.value);
        ASSERT_TRUE(w::write_data_value(general_writer, c.value)) << c.name;
        EXPECT_EQ(took, c.fast) << c.name;
        EXPECT_EQ(fast_writer.bytes, took ? general_writer.bytes : before) << c.name;
    }
}

// At the nesting limit the value is the general writer's to refuse.
TEST(FastCodec, DataValueAtTheNestingLimitIsLeftToTheGeneralWriter) {
    w::Writer writer;
    writer.depth = writer.limits.max_depth;
    EXPECT_FALSE(fast::write_data_value(writer, stamped(Variant(1.0))));
    EXPECT_TRUE(writer.bytes.empty());
    EXPECT_FALSE(w::write_data_value(writer, stamped(Variant(1.0))));
}

}  // namespace

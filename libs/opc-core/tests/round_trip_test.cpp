// Writer -> decoder round trips for every built-in type, every NodeId form and the
// ExpandedNodeId flags.
#include <opc_core_testing/samples.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::codec;

// The three leading numbers read differently backwards and the eight bytes all differ, so a writer
// and a reader that disagree on byte order or on a field's place cannot produce an equal Guid.
const Guid guid{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}};

// Two scalars of each built-in type, in type order: the edges of its range or its parts.
std::vector<std::pair<Variant, Variant>> two_of_each_type() {
    // Every part is filled, and the last four numbers are distinct, so two parts swapped between
    // writer and decoder show up as an inequality.
    DataValue full{Value{Variant{std::int32_t{5}}}, 0x80340000u, 1, 2, 3, 4};
    DiagnosticInfo inner;
    inner.inner_status_code = 0x80000000u;
    // The four indexes differ for the same reason, and the inner object, which carries nothing but
    // a status code, sends both writer and decoder through one level of recursion.
    DiagnosticInfo info{1, 2, 3, 4, std::string("more"), 0x00000480u, Box<DiagnosticInfo>{inner}};
    // A row's position is meaningful: the test derives the expected type as index + 1, so row 0
    // must be type 1 (Boolean) and the last row type 25 (DiagnosticInfo). Inserting or moving a
    // row breaks that mapping for the rows after it. Where a type has a null or default form, that
    // comes first and a filled value second.
    return {
        {Variant{true}, Variant{false}},
        {Variant{std::int8_t{-128}}, Variant{std::int8_t{127}}},
        {Variant{std::uint8_t{0}}, Variant{std::uint8_t{255}}},
        {Variant{std::int16_t{-32768}}, Variant{std::int16_t{32767}}},
        {Variant{std::uint16_t{0}}, Variant{std::uint16_t{65535}}},
        {Variant{std::numeric_limits<std::int32_t>::min()}, Variant{std::numeric_limits<std::int32_t>::max()}},
        {Variant{std::uint32_t{0}}, Variant{std::numeric_limits<std::uint32_t>::max()}},
        {Variant{std::numeric_limits<std::int64_t>::min()}, Variant{std::numeric_limits<std::int64_t>::max()}},
        {Variant{std::uint64_t{0}}, Variant{std::numeric_limits<std::uint64_t>::max()}},
        {Variant{-1.5f}, Variant{std::numeric_limits<float>::infinity()}},
        {Variant{5e-324}, Variant{-0.0}},
        {Variant{NullableString{}}, Variant{NullableString{"Pumpe \u00fc"}}},
        {Variant{DateTime{0}}, Variant{DateTime{133'537'680'000'000'000}}},
        {Variant{Guid{}}, Variant{guid}},
        {Variant{NullableByteString{}}, Variant{NullableByteString{ByteString{0, 1, 255}}}},
        {Variant{XmlElement{std::nullopt}}, Variant{XmlElement{"<a b=\"1\"/>"}}},
        {Variant{NodeId{}}, Variant{NodeId{7, std::string("x")}}},
        {Variant{ExpandedNodeId{}}, Variant{ExpandedNodeId{NodeId{1, guid}, std::string("urn:a"), 3}}},
        {Variant{StatusCode{0}}, Variant{StatusCode{0x80340480}}},
        {Variant{QualifiedName{}}, Variant{QualifiedName{65535, "Speed"}}},
        {Variant{LocalizedText{}}, Variant{LocalizedText{"en", "Pump"}}},
        {Variant{Box<ExtensionObject>{}},
         Variant{Box<ExtensionObject>{ExtensionObject{NodeId{0, 811u},
                                                      samples::make("DataChangeNotification",
                                                                    {{"MonitoredItems", samples::list({})},
                                                                     {"DiagnosticInfos", Variant{VariantList{}}}})}}}},
        {Variant{Box<DataValue>{}}, Variant{Box<DataValue>{full}}},
        {Variant{Box<Value>{}}, Variant{Box<Value>{Value{VariantArray{BuiltinType::Byte, std::vector<Variant>{}, std::nullopt}}}}},
        {Variant{Box<DiagnosticInfo>{}}, Variant{Box<DiagnosticInfo>{info}}},
    };
}

// Writes the value as a Variant and decodes the bytes again, with or without recording the field
// tree. The decode result is handed back so that the caller compares the value; only the write and
// the number of bytes consumed are checked here.
Decoded<DecodedValue> round_trip(const Value& value, bool record_tree) {
    codec::writer::Writer w;
    w.depth = 1;
    auto written = codec::writer::write_variant(w, value);
    // A fatal ASSERT cannot be used because this function returns a value, so a failed write is
    // reported and the decode still runs on whatever bytes exist.
    EXPECT_TRUE(written) << (written ? std::string() : written.error().text());
    // The last argument makes the decoder build values; without it there would be nothing to
    // compare with the input.
    Decoder d(w.bytes, Limits{}, record_tree, true);
    auto got = decode_variant(d, record_tree);
    if (got) {
        // An equal value alone would not reveal bytes left over at the end, so the decoder must
        // also stop exactly where the writer did.
        EXPECT_EQ(d.position, w.bytes.size());
    }
    return got;
}

TEST(RoundTrip, EveryBuiltinTypeAsScalarAndArray) {
    const auto pairs = two_of_each_type();
    // Fatal, since the index-to-type cast below only covers the built-in types if there is one row
    // for each of the 25.
    ASSERT_EQ(pairs.size(), 25u);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& [a, b] = pairs[i];
        // Type ids start at 1, so pairs[0] is type 1 and pairs[24] is type 25.
        const auto type = static_cast<BuiltinType>(i + 1);
        ASSERT_EQ(a.builtin_type(), type);
        ASSERT_EQ(b.builtin_type(), type);
        // Five shapes per type: both scalars, a flat array of two, a 2x2 matrix whose four
        // elements match the product of its dimensions, and a null array, which has no element
        // list at all and must not come back as an empty one.
        for (const Value& value : {Value{a}, Value{b},
                                   Value{VariantArray{type, std::vector<Variant>{a, b}, std::nullopt}},
                                   Value{VariantArray{type, std::vector<Variant>{a, b, b, a}, std::vector<std::int32_t>{2, 2}}},
                                   Value{VariantArray{type, std::nullopt, std::nullopt}}}) {
            // Recording the tree must not change the decoded value, so each shape runs in both
            // modes; display text is expected only when recording is on.
            for (bool record : {false, true}) {
                auto got = round_trip(value, record);
                ASSERT_TRUE(got) << "type " << i + 1 << ": " << got.error().path << " " << got.error().text();
                EXPECT_EQ(got->value, value) << "type " << i + 1;
                if (record) {
                    EXPECT_FALSE(got->text.empty());
                }
            }
        }
    }
}

TEST(RoundTrip, NaNKeepsItsBits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto got = round_trip(Value{Variant{nan}}, true);
    ASSERT_TRUE(got);
    // NaN compares unequal even to itself, so the result is tested with isnan instead of being
    // compared with the input.
    EXPECT_TRUE(std::isnan(std::get<double>(*got->value.scalar())));
    EXPECT_EQ(got->text, "Double NaN");
}

TEST(RoundTrip, EveryNodeIdForm) {
    struct Case {
        NodeId id;
        std::uint8_t encoding;
    };
    // The writer picks the smallest numeric form that holds both parts. With namespace 0, id 255
    // fits the one-byte form 0x00, while 256 needs 0x01. Form 0x01 has one byte for the namespace
    // and two for the id, so namespace 256 or id 65536 moves on to 0x02. Strings, Guids and
    // ByteStrings have one form each, whatever their length.
    const Case cases[] = {
        {NodeId{0, 0u}, 0x00},
        {NodeId{0, 255u}, 0x00},
        {NodeId{0, 256u}, 0x01},
        {NodeId{255, 65535u}, 0x01},
        {NodeId{256, 1u}, 0x02},
        {NodeId{0, 65536u}, 0x02},
        {NodeId{65535, 4'294'967'295u}, 0x02},
        {NodeId{2, std::string("")}, 0x03},
        {NodeId{2, std::string("Plant/Pump \u00fc")}, 0x03},
        {NodeId{0, guid}, 0x04},
        {NodeId{9, ByteString{}}, 0x05},
        {NodeId{9, ByteString{0xDE, 0xAD, 0xBE, 0xEF}}, 0x05},
    };
    for (const auto& c : cases) {
        codec::writer::Writer w;
        ASSERT_TRUE(codec::writer::write_node_id(w, c.id));
        // The decoder accepts a small id in a wider form too, so only this look at the first byte
        // proves that the compact form was chosen.
        EXPECT_EQ(w.bytes[0], c.encoding);
        Decoder d(w.bytes, Limits{}, false, true);
        auto got = read_node_id(d);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.id);
        EXPECT_EQ(d.position, w.bytes.size());
    }
}

TEST(RoundTrip, ExpandedNodeIdFlags) {
    struct Case {
        ExpandedNodeId id;
        std::uint8_t flags;
    };
    // Flag 0x80 announces a namespace URI and 0x40 a server index. An empty URI still sets 0x80,
    // because it differs from an absent one, whereas server index 0 counts as absent and leaves
    // 0x40 clear.
    const Case cases[] = {
        {ExpandedNodeId{NodeId{0, 85u}, std::nullopt, 0}, 0x00},
        {ExpandedNodeId{NodeId{0, 85u}, std::string("urn:plant"), 0}, 0x80},
        {ExpandedNodeId{NodeId{0, 85u}, std::nullopt, 7}, 0x40},
        {ExpandedNodeId{NodeId{4, std::string("s")}, std::string(""), 4'294'967'295u}, 0xC0},
        {ExpandedNodeId{NodeId{300, ByteString{1}}, std::string("urn:x"), 1}, 0xC0},
    };
    for (const auto& c : cases) {
        codec::writer::Writer w;
        ASSERT_TRUE(codec::writer::write_expanded_node_id(w, c.id));
        // The low bits hold the NodeId form and are masked out: a string id with both flags starts
        // with 0xC3, and 0xC3 & 0xC0 is 0xC0.
        EXPECT_EQ(w.bytes[0] & 0xC0, c.flags);
        Decoder d(w.bytes, Limits{}, false, true);
        auto got = read_expanded_node_id(d);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.id);
        EXPECT_EQ(d.position, w.bytes.size());
    }
}

TEST(RoundTrip, ServiceBodies) {
    for (const Structure& body : {samples::read_request(), samples::read_response(20), samples::publish_response()}) {
        const auto bytes = samples::encode(body);
        Decoder d(bytes, Limits{}, false, true);
        auto got = decode_structure(d, *structure_by_name(body.type_name));
        ASSERT_TRUE(got) << body.type_name << ": " << got.error().path << " " << got.error().text();
        EXPECT_EQ(*got, body);
        // Encoding the decoded structure again must reproduce the same bytes, which also covers
        // differences that the comparison of structures might not notice.
        EXPECT_EQ(samples::encode(*got), bytes);
    }
}

}  // namespace

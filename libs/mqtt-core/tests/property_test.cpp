// The property table, the value texts and the property list codec.
#include <mqtt_core/packet.hpp>
#include <mqtt_core/property_codec.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_core;

// Dereferences the lookup directly, so it may be called only with identifiers that the table
// defines.
PlacementMask placements_of(std::uint8_t id) { return property_info_by_id(id)->placements; }

// The numbers are bit positions in the mask. 1 to 15 are the MQTT control packet types, such as 1
// for CONNECT and 3 for PUBLISH. Bit 16 stands for the Will Properties, the one place where a Will
// Delay Interval may appear.
TEST(PropertyTable, PlacementsFollowTheStandard) {
    const struct {
        std::uint8_t id;
        std::initializer_list<int> placements;
    } cases[] = {
        {0x1F, {2, 4, 5, 6, 7, 9, 11, 14, 15}},                     // Reason String
        {0x26, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16}},    // User Property
        {0x18, {16}},                                               // Will Delay Interval
        {0x0B, {3, 8}},                                             // Subscription Identifier
        {0x11, {1, 2, 14}},                                         // Session Expiry Interval
        {0x01, {3, 16}},                                            // Payload Format Indicator
        {0x15, {1, 2, 15}},                                         // Authentication Method
        {0x1C, {2, 14}},                                            // Server Reference
    };
    for (const auto& c : cases) {
        PlacementMask mask = 0;
        // Sets one bit per placement: {3, 8} gives 8 + 256 = 264. Since 16 is among them, the mask
        // type needs more than 16 bits.
        for (int b : c.placements) mask |= PlacementMask{1} << b;
        EXPECT_EQ(placements_of(c.id), mask) << "identifier " << int(c.id);
    }
}

TEST(PropertyTable, ExactlyTheStandardsIdentifiersExist) {
    const std::vector<int> defined = {0x01, 0x02, 0x03, 0x08, 0x09, 0x0B, 0x11, 0x12, 0x13, 0x15, 0x16, 0x17, 0x18, 0x19,
                                      0x1A, 0x1C, 0x1F, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A};
    // The counter is an int because a std::uint8_t would wrap at 255 and the loop would not end.
    // Each of the 256 possible values is tried, so an extra entry in the table fails just as a
    // missing one does.
    for (int id = 0; id < 256; ++id) {
        const bool expected = std::find(defined.begin(), defined.end(), id) != defined.end();
        const PropertyInfo* info = property_info_by_id(static_cast<std::uint8_t>(id));
        EXPECT_EQ(info != nullptr, expected) << "identifier " << id;
        if (info) {
            // Guards against an entry filed under the wrong index, which a check for presence
            // alone would miss.
            EXPECT_EQ(info->identifier, id);
        }
    }
    EXPECT_EQ(Property(TopicAlias{1}).name(), "Topic Alias");
    EXPECT_EQ(Property(MaximumQos{1}).name(), "Maximum QoS");
}

struct TextCase {
    Property property;
    const char* text;
};

// The special texts depend on exact values. 4294967295 means that the session never expires, while
// one less is an ordinary number of seconds. For the yes/no and format bytes any value other than
// 0 reads as 1 does, though the number shown stays as sent. Sizes in bytes get thousands
// separators, and a Subscription Identifier does not. Quotes inside a string are not escaped.
TEST(PropertyValueText, EveryForm) {
    const TextCase cases[] = {
        {SessionExpiryInterval{4294967295u}, "4294967295 (never expires)"},
        {SessionExpiryInterval{4294967294u}, "4294967294 s"},
        {MessageExpiryInterval{60}, "60 s"},
        {ServerKeepAlive{30}, "30 s"},
        {PayloadFormatIndicator{0}, "0 unspecified bytes"},
        {PayloadFormatIndicator{1}, "1 UTF-8 text"},
        {PayloadFormatIndicator{7}, "7 UTF-8 text"},
        {MaximumPacketSize{999}, "999 bytes"},
        {MaximumPacketSize{1000}, "1,000 bytes"},
        {MaximumPacketSize{1048576}, "1,048,576 bytes"},
        {MaximumPacketSize{268435455}, "268,435,455 bytes"},
        {UserProperty{{"a", "b"}}, "\"a\" = \"b\""},
        {ContentType{"say \"hi\""}, "\"say \"hi\"\""},
        {CorrelationData{{0x0A, 0x1B, 0xFF}}, "0A 1B FF"},
        {RetainAvailable{0}, "0 no"},
        {RetainAvailable{2}, "2 yes"},
        {TopicAlias{7}, "7"},
        {SubscriptionIdentifier{268435455}, "268435455"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.property.value_text(), c.text) << c.property.name();
}

// The accessors return the first property of their kind and nothing when there is none, so a
// repeated Reason String does not hide the earlier one.
TEST(Properties, FirstReasonStringAndAssignedIdentifier) {
    Properties p{{ReasonString{"first"}, AssignedClientIdentifier{"auto-1"}, ReasonString{"second"}}};
    EXPECT_EQ(p.reason_string(), "first");
    EXPECT_EQ(p.assigned_client_identifier(), "auto-1");
    EXPECT_EQ(Properties{}.reason_string(), std::nullopt);
}

// Decodes a property block that starts at byte 0 of `hex` under `placement`.
Decoded<Properties> decode(std::string_view hex, std::uint8_t placement, bool annotate = false,
                           std::vector<WireField>* rows = nullptr) {
    // Static, so the bytes outlive the call that reads them. The next call overwrites them.
    static std::vector<std::uint8_t> input;
    input = hvx_test::bytes(hex);
    PacketReader r(input, annotate);
    auto got = decode_properties(r, "Properties", placement);
    // Rows are handed out only on success. After a failure they travel in the error, which
    // ErrorCarriesTheRowsSoFar checks.
    if (got && rows) *rows = r.fields;
    if (got) {
        EXPECT_EQ(r.position, input.size()) << "stands after the last property";
    }
    return got;
}

// The block as hex, the placement to read it under, and the three parts of the refusal: sentence,
// offset and kind.
struct RefusalCase {
    const char* name;
    const char* hex;
    std::uint8_t placement;
    const char* message;
    std::size_t offset;
    DecodeErrorKind kind;
};

// A property that is not allowed, comes twice or has a forbidden value is a ProtocolError at its
// identifier byte. Bytes that cannot be parsed are Malformed. There the offset is the start of the
// value that runs over, or the first byte of the text when its content is wrong: in 05 03 00 02 C3
// 28 the text begins at byte 4. In several cases the missing bytes do exist in the input but lie
// beyond the Property Length, and the reader must not borrow them.
const RefusalCase refusals[] = {
    {"topic_alias_in_connect", "03 23 00 05", 1, "Topic Alias (0x23) is not allowed in CONNECT", 1,
     DecodeErrorKind::ProtocolError},
    {"will_delay_in_connect", "05 18 00 00 00 05", 1, "Will Delay Interval (0x18) is not allowed in CONNECT", 1,
     DecodeErrorKind::ProtocolError},
    {"reason_string_in_will", "03 1F 00 00", 0, "Reason String (0x1F) is not allowed in the Will Properties", 1,
     DecodeErrorKind::ProtocolError},
    {"unknown_identifier", "02 04 00", 3, "0x04 at offset 1 is not a v5 property identifier", 1,
     DecodeErrorKind::Malformed},
    {"identifier_zero", "01 00", 3, "0x00 at offset 1 is not a v5 property identifier", 1, DecodeErrorKind::Malformed},
    {"two_subscription_ids_in_subscribe", "04 0B 01 0B 02", 8, "Subscription Identifier appears twice (Protocol Error)",
     3, DecodeErrorKind::ProtocolError},
    {"two_topic_aliases", "06 23 00 01 23 00 02", 3, "Topic Alias appears twice (Protocol Error)", 4,
     DecodeErrorKind::ProtocolError},
    {"subscription_id_zero", "02 0B 00", 3, "Subscription Identifier 0 is not allowed", 1,
     DecodeErrorKind::ProtocolError},
    {"two_byte_value_past_block", "02 23 00 00", 3, "Topic Alias runs past the Property Length", 2,
     DecodeErrorKind::Malformed},
    {"string_length_past_block", "02 03 00", 3, "Content Type runs past the Property Length", 2,
     DecodeErrorKind::Malformed},
    {"pair_value_past_block", "05 26 00 01 61 00 00 01", 3, "User Property runs past the Property Length", 5,
     DecodeErrorKind::Malformed},
    {"vbi_past_block", "02 0B 80 01", 3, "Subscription Identifier runs past the Property Length", 2,
     DecodeErrorKind::Malformed},
    {"vbi_too_long", "06 0B FF FF FF FF 01", 3, "Subscription Identifier: a Variable Byte Integer has at most 4 bytes",
     2, DecodeErrorKind::Malformed},
    {"invalid_utf8", "05 03 00 02 C3 28", 3, "Content Type is not valid UTF-8", 4, DecodeErrorKind::Malformed},
    {"nul_in_pair_name", "07 26 00 01 00 00 01 61", 3, "User Property name contains U+0000", 4,
     DecodeErrorKind::Malformed},
    {"block_past_packet", "05 23 00", 3, "Properties: needs 5 bytes at offset 1, the packet ends at 3", 1,
     DecodeErrorKind::Malformed},
    {"no_property_length", "", 3, "Property Length: the Variable Byte Integer runs past the end", 0,
     DecodeErrorKind::Malformed},
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, SaysWhyAndWhere) {
    const auto& c = GetParam();
    auto got = decode(c.hex, c.placement);
    // Stops here on an unexpected success, because the lines below read the error.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, c.message);
    EXPECT_EQ(got.error().offset, c.offset);
    EXPECT_EQ(got.error().kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusal, testing::ValuesIn(refusals), [](const auto& i) { return std::string(i.param.name); });

TEST(DecodeProperties, ValuesOfEveryType) {
    // The length adds up as 2 + 5 + 3 + 2 + 5 + 7 + 7 = 31 bytes. 80 01 is 0 + 1 × 128. Under
    // placement 3 (PUBLISH) the Subscription Identifier may repeat, while the refusals above show
    // that SUBSCRIBE allows one.
    auto got = decode(
        "1F"              // Property Length 31
        " 01 01"          // Payload Format Indicator 1
        " 02 00 00 00 3C" // Message Expiry Interval 60
        " 0B 80 01"       // Subscription Identifier 128
        " 0B 02"          // a second one: allowed in PUBLISH
        " 09 00 02 CA FE" // Correlation Data
        " 26 00 01 61 00 01 62 26 00 01 61 00 01 63",  // two User Properties with one name
        3);
    ASSERT_TRUE(got) << got.error().message;
    const Properties expected{{PayloadFormatIndicator{1}, MessageExpiryInterval{60}, SubscriptionIdentifier{128},
                               SubscriptionIdentifier{2}, CorrelationData{{0xCA, 0xFE}}, UserProperty{{"a", "b"}},
                               UserProperty{{"a", "c"}}}};
    // The order on the wire is kept, including the order of the two User Properties that share a
    // name.
    EXPECT_EQ(*got, expected);
}

// Two limits apply at once. In 02 23 00 the block is complete, so its Topic Alias can't be
// finished by later bytes and the error is final. In 05 23 00 the block announces 5 bytes and 2
// have come, so waiting for more makes sense.
TEST(DecodeProperties, BlockOverrunIsMalformedEvenWhenThePacketWasCutShort) {
    const struct {
        const char* hex;
        DecodeErrorKind kind;
        const char* message;  // checked when given
        const char* why;
    } cases[] = {
        {"02 23 00", DecodeErrorKind::Malformed, "Topic Alias runs past the Property Length",
         "more of the packet may come, but not more of this block"},
        {"05 23 00", DecodeErrorKind::Incomplete, nullptr,
         "a block that announces more than the input holds may still arrive"},
    };
    for (const auto& c : cases) {
        auto input = hvx_test::bytes(c.hex);
        PacketReader r(input, false);
        // Tells the reader that the input is only the front of a packet. Running out of input then
        // counts as Incomplete and not as Malformed.
        r.truncated = true;
        auto got = decode_properties(r, "Properties", 3);
        ASSERT_FALSE(got) << c.hex;
        EXPECT_EQ(got.error().kind, c.kind) << c.why;
        if (c.message) {
            EXPECT_EQ(got.error().message, c.message) << c.why;
        }
    }
}

// 200 is outside the range of the mask and has to be refused, not used as a shift. The User
// Property is cut short as well, so getting ProtocolError shows that the placement is checked
// before the value is read.
TEST(DecodeProperties, NoPlacementAllowsNothing) {
    auto got = decode("02 26 00", 200);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, DecodeErrorKind::ProtocolError);
}

TEST(DecodeProperties, EmptyListRow) {
    std::vector<WireField> rows;
    auto got = decode("00", 14, true, &rows);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty());
    // Even an empty list gives two rows, the section and its length. Both cover the single length
    // byte, 0 to 1, and the length sits one level deeper.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (WireField{"Properties", "", "none", 0, 1, true, FieldKind::Properties, 1}));
    EXPECT_EQ(rows[1], (WireField{"Property Length", "Variable Byte Integer", "0", 0, 1, false, FieldKind::Properties, 2}));
}

TEST(DecodeProperties, RestoresTheLimitAndTruncatedFlag) {
    // The block is the first four bytes, and AA BB belong to whatever follows it. Reading the
    // properties narrows the reader to the block, so the caller's limit and flag must be back
    // afterwards or the rest of the packet could not be read.
    auto input = hvx_test::bytes("03 23 00 05 AA BB");
    PacketReader r(input, false);
    r.limit = 6;
    r.truncated = true;
    ASSERT_TRUE(decode_properties(r, "Properties", 3));
    EXPECT_EQ(r.position, 4u);
    EXPECT_EQ(r.limit, 6u);
    EXPECT_TRUE(r.truncated);
}

// The second Topic Alias is refused before it adds a row of its own, so the error carries exactly
// what was understood up to that point.
TEST(DecodeProperties, ErrorCarriesTheRowsSoFar) {
    auto input = hvx_test::bytes("06 23 00 01 23 00 02");
    PacketReader r(input, true);
    auto got = decode_properties(r, "Properties", 3);
    ASSERT_FALSE(got);
    ASSERT_EQ(got.error().fields.size(), 3u);  // section, Property Length, the first Topic Alias
    EXPECT_EQ(got.error().fields[0].value, "") << "the section row is left uncompleted";
    EXPECT_EQ(got.error().fields[2].name, "Topic Alias");
}

// The Property Length is written even when there is nothing to count, because a reader expects it
// in any case.
TEST(EncodeProperties, EmptyListIsOneZeroByte) {
    FieldWriter w(true);
    ASSERT_TRUE(encode_properties({}, w, "Properties"));
    EXPECT_EQ(w.bytes(), std::vector<std::uint8_t>{0});
    ASSERT_EQ(w.fields().size(), 2u);
    EXPECT_EQ(w.fields()[0].value, "none");
    EXPECT_EQ(w.fields()[0].end, 1u);
}

TEST(EncodeProperties, AnnotatedWriteAndReadGiveTheSameRows) {
    const std::vector<Property> list{PayloadFormatIndicator{1}, MessageExpiryInterval{3600}, ContentType{"text/plain"},
                                     ResponseTopic{"r/1"}, CorrelationData{{1, 2, 3}}, SubscriptionIdentifier{300},
                                     TopicAlias{9}, UserProperty{{"k", "v"}}, UserProperty{{"k", "w"}}};
    FieldWriter w(true);
    w.write_u8(0x30);  // something in front, so that the shift of appended rows shows
    ASSERT_TRUE(encode_properties(list, w, "Properties"));

    auto bytes = w.bytes();
    PacketReader r(bytes, true);
    // Skips the byte in front, so that the reader's offsets match those that the writer recorded.
    r.position = 1;
    auto got = decode_properties(r, "Properties", 3);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->items, list);
    // Compares names, texts, offsets and depths together, so the annotations of the two directions
    // can't drift apart.
    EXPECT_EQ(r.fields, w.fields());
    // The size shown leaves out the byte in front and the Property Length, which takes one byte
    // because the block is shorter than 128.
    EXPECT_EQ(w.fields()[0].value, "9 · " + std::to_string(bytes.size() - 2) + " bytes");
    // Rows 0 and 1 are the section and the Property Length, so property i has row i + 2. Row 8 is
    // therefore the seventh property, the Topic Alias.
    EXPECT_EQ(w.fields()[2].encoding, "0x01 Byte");
    EXPECT_EQ(w.fields()[8].encoding, "0x23 Two Byte Integer");
}

// The reader refuses an identifier of 0 and a second Topic Alias, but the writer does not look at
// either. Following the protocol's rules is up to the caller.
TEST(EncodeProperties, WritesWhatItIsGivenUnchecked) {
    FieldWriter w(false);
    ASSERT_TRUE(encode_properties(std::vector<Property>{SubscriptionIdentifier{0}, TopicAlias{1}, TopicAlias{2}}, w,
                                  "Properties"));
    EXPECT_EQ(w.bytes(), hvx_test::bytes("08 0B 00 23 00 01 23 00 02"));
    EXPECT_TRUE(w.fields().empty());
}

// Four bytes with 7 bits each hold at most 2^28 - 1 = 268435455, written FF FF FF 7F. One more has
// no encoding.
TEST(EncodeProperties, SubscriptionIdentifierLimit) {
    FieldWriter ok(false);
    ASSERT_TRUE(encode_properties(std::vector<Property>{SubscriptionIdentifier{268435455}}, ok, "Properties"));
    EXPECT_EQ(ok.bytes(), hvx_test::bytes("05 0B FF FF FF 7F"));

    FieldWriter w(true);
    // A byte already in the writer shows that a failure leaves earlier output as it was.
    w.write_u8(0xAB);
    auto e = encode_properties(std::vector<Property>{SubscriptionIdentifier{268435456}}, w, "Properties");
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().fmt(), "Subscription Identifier is above 268,435,455, the largest Variable Byte Integer");
    EXPECT_EQ(w.bytes(), std::vector<std::uint8_t>{0xAB}) << "nothing appended on failure";
    EXPECT_TRUE(w.fields().empty());
}

// Strings and binary data carry a two-byte length, which ends at 65535, so one byte more has to
// fail before anything is written. When both halves of a User Property are too long, the name is
// the one reported.
TEST(EncodeProperties, LengthLimits) {
    const std::string big(65536, 'x');
    struct Case {
        Property p;
        const char* text;
    } cases[] = {
        {ContentType{big}, "a property string is 65536 bytes: a UTF-8 String or Binary Data holds at most 65,535"},
        {CorrelationData{Bytes(65536)},
         "a property's Binary Data is 65536 bytes: a UTF-8 String or Binary Data holds at most 65,535"},
        {UserProperty{{big, big}},
         "a User Property name is 65536 bytes: a UTF-8 String or Binary Data holds at most 65,535"},
        {UserProperty{{"n", big}},
         "a User Property value is 65536 bytes: a UTF-8 String or Binary Data holds at most 65,535"},
    };
    for (const auto& c : cases) {
        FieldWriter w(false);
        auto e = encode_properties(std::vector<Property>{c.p}, w, "Properties");
        ASSERT_FALSE(e) << c.text;
        EXPECT_EQ(e.error().fmt(), c.text);
        EXPECT_TRUE(w.bytes().empty()) << c.text;
    }
    // The limit itself is allowed. The block is then 65538 bytes long, so its Property Length
    // takes three bytes.
    FieldWriter exact(false);
    EXPECT_TRUE(encode_properties(std::vector<Property>{ContentType{std::string(65535, 'x')}}, exact, "Properties"));
}

TEST(PropertyDebugText, VariantNamesAndValues) {
    Properties p{{TopicAlias{5}, UserProperty{{"a", "b\"c"}}, CorrelationData{{1, 2}}}};
    // Unlike value_text, the debug text escapes the quote inside a string, and it lists binary
    // data as decimal numbers instead of hex.
    EXPECT_EQ(debug_text(p), "Properties([TopicAlias(5), UserProperty(\"a\", \"b\\\"c\"), CorrelationData([1, 2])])");
}

}  // namespace

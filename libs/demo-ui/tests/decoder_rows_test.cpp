// The demo decoder's rows for the sample frames and for frames built to reach its edges: what each
// decoder reads, where it stops, and that no length read off the wire takes a read past the end.
#include "decoder_samples.hpp"

#include <halvex/demo/decoder/decode.hpp>
#include <halvex/demo/decoder/modbus.hpp>
#include <halvex/demo/decoder/mqtt.hpp>
#include <halvex/demo/decoder/sparkplug.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace decode = halvex::demo::decode;
using demo_decoder_test::hex;
using demo_decoder_test::lines;
using demo_decoder_test::sample;
using Lines = std::vector<std::string>;

// One frame, the decoder it is forced through and the complete list of expected rows, each written
// as "name: value". The decoder is named and not detected, so a frame can also be given to one
// that does not suit it.
struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* decoder;
    Lines rows;
};

// Compares whole lists, so an extra, missing or misplaced row fails the case. EXPECT lets the
// remaining cases run.
void expect_rows(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(lines(decode::decode(c.decoder, c.bytes)), c.rows) << c.what << " as " << c.decoder;
}

// The first row is the verdict, and a bad one does not by itself stop the decoding: a wrong CRC or
// an MBAP length that is off still gets its field rows. Only a frame too short for its header or
// its CRC ends after the verdict.
TEST(DemoDecoderRows, ModbusFramesAndTheirPdus) {
    // The TCP sample read as RTU shows how fields shift. Its first bytes are 00 2A 00 00 00 11, so
    // 00 becomes the unit, 2A the function 42, 00 00 the address and 00 11 the value 17, while the
    // last register, 04 EC, is taken for the CRC. In the frame whose length is off, 9 is announced
    // but 6 bytes follow the length field.
    expect_rows({
        {"mb-rtu-resp", sample("mb-rtu-resp"), "mb-rtu",
         {"result: RTU frame · CRC ok", "unit: 10", "function: 03 Read Holding Registers", "byte count: 40",
          "registers: 20 · FF47 FF07 7FFF FF4C 0014 0003 0000 0006 0050 001E 0000 47A6 4581 C5BA 02EE 0013 000A 001A 000C 0018",
          "CRC: E0 15"}},
        {"mb-rtu-exc", sample("mb-rtu-exc"), "mb-rtu",
         {"result: RTU frame · CRC ok", "unit: 30", "function: 03 Read Holding Registers", "exception: 02 Illegal Data Address",
          "CRC: F1 37"}},
        {"mb-rtu-exc", sample("mb-rtu-exc"), "mb-tcp", {"result: too short for an MBAP header"}},
        {"mb-rtu-req", sample("mb-rtu-req"), "mb-rtu",
         {"result: RTU frame · CRC ok", "unit: 10", "function: 16 Write Multiple Registers", "start: 15", "quantity: 5",
          "values: 0013 000A 001A 000C 001F", "CRC: D2 FC"}},
        {"mb-tcp-resp", sample("mb-tcp-resp"), "mb-tcp",
         {"result: Modbus TCP ADU", "transaction: 42", "protocol: 0", "length: 17", "unit: 1", "function: 03 Read Holding Registers",
          "byte count: 14", "registers: 7 · 0003 072B 072B 0264 02CA 00E9 04EC"}},
        {"mb-tcp-resp", sample("mb-tcp-resp"), "mb-rtu",
         {"result: RTU frame · CRC wrong", "unit: 0", "function: 42 unknown function", "address: 0", "value / quantity: 17",
          "CRC: 04 EC  (expected other)"}},
        {"an MBAP length that is off", hex("00 01 00 00 00 09 11 06 00 01 00 03"), "mb-tcp",
         {"result: MBAP length does not match the bytes", "transaction: 1", "protocol: 0", "length: 9", "unit: 17",
          "function: 06 Write Single Register", "address: 1", "value / quantity: 3"}},
        {"the MBAP header alone", hex("00 01 00 00 00 00"), "mb-tcp",
         {"result: Modbus TCP ADU", "transaction: 1", "protocol: 0", "length: 0"}},
        {"an RTU frame of four bytes", hex("01 07 41 E2"), "mb-rtu",
         {"result: RTU frame · CRC ok", "unit: 1", "function: 07 unknown function", "CRC: 41 E2"}},
        {"three bytes", hex("01 03 00"), "mb-rtu", {"result: too short for an RTU frame"}},
        {"nothing", {}, "mb-rtu", {"result: too short for an RTU frame"}},
        {"nothing", {}, "mb-tcp", {"result: too short for an MBAP header"}},
    });
}

// The top bit of the function code marks an exception: 84 is shown as function 04, and the byte
// after it is the exception code. When that byte is absent, as in the lone 83, the function is
// named without an exception row.
TEST(DemoDecoderRows, PduRowsByCodeAndLength) {
    // Lengths decide the rows. In 03 00 6B 00 03 the 00 cannot be a byte count, as three bytes
    // follow it, so 00 6B is read as address 107. Three register bytes make one register, with the
    // odd byte shown by itself. Code 01 gets a byte count but no registers, because coils are not
    // words. The last full write announces 4 data bytes and brings 2, so only 000A is listed.
    const struct {
        std::vector<std::uint8_t> pdu;
        Lines rows;
    } cases[] = {
        {hex("7F"), {"function: 127 unknown function"}},
        {hex("FF 01"), {"function: 127 unknown function", "exception: 01 Illegal Function"}},
        {hex("84 0B"), {"function: 04 Read Input Registers", "exception: 0B Gateway Target Device Failed to Respond"}},
        {hex("81 07"), {"function: 01 Read Coils", "exception: 07 unknown exception"}},
        {hex("83 FF"), {"function: 03 Read Holding Registers", "exception: FF unknown exception"}},
        {hex("83"), {"function: 03 Read Holding Registers"}},
        {hex("03 00"), {"function: 03 Read Holding Registers", "byte count: 0", "registers: 0 · "}},
        {hex("04 03 01 02 03"), {"function: 04 Read Input Registers", "byte count: 3", "registers: 1 · 0102 03"}},
        {hex("01 02 CD 01"), {"function: 01 Read Coils", "byte count: 2"}},
        {hex("02"), {"function: 02 Read Discrete Inputs"}},
        // A request of codes 1 to 4 is not a read response: its byte after the code is an address.
        {hex("03 00 6B 00 03"), {"function: 03 Read Holding Registers", "address: 107", "value / quantity: 3"}},
        {hex("05 00 AC FF 00"), {"function: 05 Write Single Coil", "address: 172", "value / quantity: 65280"}},
        {hex("0F 00 13 00"), {"function: 15 Write Multiple Coils"}},
        {hex("10 00 01 00 02"), {"function: 16 Write Multiple Registers", "start: 1", "quantity: 2"}},
        {hex("10 00 01 00 02 04 00 0A"), {"function: 16 Write Multiple Registers", "start: 1", "quantity: 2", "values: 000A"}},
        {hex("10 00 01"), {"function: 16 Write Multiple Registers"}},
    };
    for (const auto& c : cases) {
        // Starts empty for each case, because explain_pdu writes into the list it is given and the
        // comparison covers the whole list.
        decode::Rows rows;
        decode::explain_pdu(rows, c.pdu);
        // The table has no labels, so the PDU's own bytes name a failing case.
        EXPECT_EQ(lines(rows), c.rows) << hvx_core::hex::spaced(c.pdu);
    }
}

// Chunks are read as far as their bytes go. ua-broken has 70 of 133 bytes, yet its four numbers
// all lie in the first 24 and are shown. The cut ACK has 14 bytes: the version fills 8 to 11, and
// the two bytes left are too few for the next field, which gets no row. Bytes beyond the announced
// size do not spoil the verdict, as the ERR with size 16 and 18 bytes shows.
TEST(DemoDecoderRows, UaChunkHeaders) {
    const std::vector<std::uint8_t> hello = sample("ua-hello");
    // Taken from the sample, so the expected row follows its host name. The chunk has 63 bytes,
    // which leaves 31 for the URL after offset 32.
    const std::string url(hello.begin() + 32, hello.end());
    // A string length past the end is handled in two ways. For a HEL the URL row is dropped: with
    // the length FFFFFFF0, an end of 32 plus that would come out as 16 in 32-bit arithmetic. For
    // an ERR the reason becomes whatever bytes are left, here "OK", and the null length FFFFFFFF
    // gives the same. A length of 0 keeps the row with an empty text.
    expect_rows({
        {"ua-broken", sample("ua-broken"), "ua",
         {"result: truncated: 70 of 133 bytes", "MessageType: MSG", "ChunkType: F (final)", "MessageSize: 133",
          "SecureChannelId: 7", "TokenId: 1", "SequenceNumber: 12100", "RequestId: 6120"}},
        {"ua-read", sample("ua-read"), "ua",
         {"result: UA TCP chunk", "MessageType: MSG", "ChunkType: F (final)", "MessageSize: 133", "SecureChannelId: 7",
          "TokenId: 1", "SequenceNumber: 12100", "RequestId: 6120"}},
        {"ua-publish", sample("ua-publish"), "ua",
         {"result: UA TCP chunk", "MessageType: MSG", "ChunkType: F (final)", "MessageSize: 326", "SecureChannelId: 7",
          "TokenId: 1", "SequenceNumber: 12759", "RequestId: 6378"}},
        {"ua-err", sample("ua-err"), "ua",
         {"result: UA TCP chunk", "MessageType: ERR", "ChunkType: F (final)", "MessageSize: 45", "Error: 0x80130000",
          "Reason: Certificate validation failed"}},
        {"ua-hello", hello, "ua",
         {"result: UA TCP chunk", "MessageType: HEL", "ChunkType: F (final)", "MessageSize: 63", "ProtocolVersion: 0",
          "ReceiveBufferSize: 65535", "SendBufferSize: 65535", "MaxMessageSize: 0", "MaxChunkCount: 0", "EndpointUrl: " + url}},
        {"an abort with any other byte", hex("4D 53 47 58 0C 00 00 00 09 00 00 00"), "ua",
         {"result: UA TCP chunk", "MessageType: MSG", "ChunkType: A (abort)", "MessageSize: 12", "SecureChannelId: 9"}},
        {"an intermediate ACK cut short", hex("41 43 4B 43 1C 00 00 00 00 00 00 00 00 01"), "ua",
         {"result: truncated: 14 of 28 bytes", "MessageType: ACK", "ChunkType: C (intermediate)", "MessageSize: 28",
          "ProtocolVersion: 0"}},
        // Lengths near 2^32 must neither wrap round nor read past the end.
        {"a HEL whose URL length is past the end", hex("48 45 4C 46 24 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                                       "00 00 00 00 F0 FF FF FF 61 62 63 64"),
         "ua",
         {"result: UA TCP chunk", "MessageType: HEL", "ChunkType: F (final)", "MessageSize: 36", "ProtocolVersion: 0",
          "ReceiveBufferSize: 0", "SendBufferSize: 0", "MaxMessageSize: 0", "MaxChunkCount: 0"}},
        {"an ERR with a null reason", hex("45 52 52 46 12 00 00 00 02 00 7C 80 FF FF FF FF 4F 4B"), "ua",
         {"result: UA TCP chunk", "MessageType: ERR", "ChunkType: F (final)", "MessageSize: 18", "Error: 0x807C0002", "Reason: OK"}},
        {"an ERR whose reason is longer than the bytes", hex("45 52 52 46 40 00 00 00 02 00 7C 80 F0 FF FF FF 4F 4B"), "ua",
         {"result: truncated: 18 of 64 bytes", "MessageType: ERR", "ChunkType: F (final)", "MessageSize: 64", "Error: 0x807C0002",
          "Reason: OK"}},
        {"an ERR with an empty reason", hex("45 52 52 46 10 00 00 00 02 00 7C 80 00 00 00 00 4F 4B"), "ua",
         {"result: UA TCP chunk", "MessageType: ERR", "ChunkType: F (final)", "MessageSize: 16", "Error: 0x807C0002", "Reason: "}},
        {"a type that is not UTF-8", hex("FF 53 47 46 08 00 00 00"), "ua",
         {"result: UA TCP chunk", "MessageType: \uFFFDSG", "ChunkType: F (final)", "MessageSize: 8"}},
        {"seven bytes", hex("48 45 4C 46 08 00 00"), "ua", {"result: too short for a UA TCP header"}},
    });
}

// Sends the same bytes through both versions. The fixed header rows are shared; the differences
// are the properties row of a PUBLISH and the name of a CONNACK's code, "reason" in version 5 and
// "return" in 3.1.1.
TEST(DemoDecoderRows, MqttPacketsUnderBothVersions) {
    constexpr const char* refused = "result: not a whole MQTT packet: fixed header or Remaining Length do not match";
    const Lines publish_head{"result: PUBLISH packet", "type: 3 PUBLISH", "flags: DUP 0 · QoS 1 · retain 0", "Remaining Length: 142",
                             "topic: cold/line-a/compressor/c1/status", "packet id: 18321"};
    // The 142 bytes split as 2 for the topic length, 32 for the topic and 2 for the packet id,
    // which leaves 106. Version 5 reads one of them as the property length, then 49 bytes of
    // properties and 56 of payload; 3.1.1 has no properties and counts all 106 as payload.
    Lines publish_v5 = publish_head;
    publish_v5.insert(publish_v5.end(), {"properties: 49 bytes", "payload: 56 bytes"});
    Lines publish_311 = publish_head;
    publish_311.push_back("payload: 106 bytes");
    // Stops at the packet id, which comes before the point where the versions differ, so one list
    // serves both.
    const Lines sub{"result: SUBSCRIBE packet", "type: 8 SUBSCRIBE", "flags: 0010", "Remaining Length: 35", "packet id: 3106"};
    // Lengths inside a packet may exceed it even when the fixed header is right. In the retained
    // PUBLISH, 78 is read as 120 bytes of properties with one byte left, so the payload is 0 and
    // not a negative number wrapped round. The 2^64 - 1 case checks the same at the widest varint.
    // A topic length past the end, 255 with 4 bytes left, drops the topic and packet id rows but
    // keeps the payload row.
    expect_rows({
        {"mq-pub", sample("mq-pub"), "mqtt5", publish_v5},
        {"mq-pub", sample("mq-pub"), "mqtt311", publish_311},
        {"mq-connack", sample("mq-connack"), "mqtt5",
         {"result: CONNACK packet", "type: 2 CONNACK", "flags: 0000", "Remaining Length: 28", "session present: 0", "reason code: 0x00"}},
        {"mq-connack", sample("mq-connack"), "mqtt311",
         {"result: CONNACK packet", "type: 2 CONNACK", "flags: 0000", "Remaining Length: 28", "session present: 0", "return code: 0x00"}},
        {"mq-sub", sample("mq-sub"), "mqtt5", sub},
        {"mq-sub", sample("mq-sub"), "mqtt311", sub},
        {"mq-ddata", sample("mq-ddata"), "mqtt5", {refused}},
        {"nothing", {}, "mqtt5", {refused}},
        {"nothing", {}, "mqtt311", {refused}},
        {"a retained QoS 0 PUBLISH", hex("31 07 00 03 61 2F 62 78 79"), "mqtt5",
         {"result: PUBLISH packet", "type: 3 PUBLISH", "flags: DUP 0 · QoS 0 · retain 1", "Remaining Length: 7", "topic: a/b",
          "properties: 120 bytes", "payload: 0 bytes"}},
        {"a topic length past the end", hex("3A 06 00 FF 61 62 63 64"), "mqtt5",
         {"result: PUBLISH packet", "type: 3 PUBLISH", "flags: DUP 1 · QoS 1 · retain 0", "Remaining Length: 6", "payload: 0 bytes"}},
        {"a PUBLISH without a whole topic length", hex("30 01 00"), "mqtt5",
         {"result: PUBLISH packet", "type: 3 PUBLISH", "flags: DUP 0 · QoS 0 · retain 0", "Remaining Length: 1"}},
        {"a property length of 2^64 - 1", hex("32 11 00 01 74 00 07 FF FF FF FF FF FF FF FF FF 01 41 42"), "mqtt5",
         {"result: PUBLISH packet", "type: 3 PUBLISH", "flags: DUP 0 · QoS 1 · retain 0", "Remaining Length: 17", "topic: t",
          "packet id: 7", "properties: 18446744073709551615 bytes", "payload: 0 bytes"}},
        {"a CONNACK without its two bytes", hex("20 01 01"), "mqtt5",
         {"result: CONNACK packet", "type: 2 CONNACK", "flags: 0000", "Remaining Length: 1"}},
        {"an AUTH under 3.1.1", hex("F0 00"), "mqtt311", {"result: AUTH packet", "type: 15 AUTH", "flags: 0000", "Remaining Length: 0"}},
        {"a PUBACK", hex("40 02 00 05"), "mqtt5", {"result: PUBACK packet", "type: 4 PUBACK", "flags: 0000", "Remaining Length: 2"}},
    });
}

// The header is accepted only if the type is known, the flags suit it and the Remaining Length
// covers exactly the bytes after it. PUBREL, SUBSCRIBE and UNSUBSCRIBE need the flags 0010, so 60
// and 80 are refused where 62 and A2 pass; 36 fails because both QoS bits are set.
TEST(DemoDecoderRows, MqttFixedHeaderAcceptsExactlyOneWholePacket) {
    // 80 01 encodes 128, the smallest length that needs two bytes. The resize adds the 128 zero
    // bytes of the body, without which the packet would be refused as cut short.
    std::vector<std::uint8_t> long_one = hex("30 80 01");
    long_one.resize(3 + 128);
    // 80 80 80 01 is 1 times 128 cubed, or 2^21, the smallest length that needs all four bytes, so
    // the body has to be 2 MiB long.
    std::vector<std::uint8_t> longest = hex("30 80 80 80 01");
    longest.resize(5 + (std::size_t(1) << 21));
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // The values stand in the order Remaining Length, type, flags, header size. 3D 00 gives 0,
        // 3, 13, 2: the high half of the first byte is the type, the low half the flags, and the
        // header is two bytes long.
        std::optional<decode::FixedHeader> header;
    } cases[] = {
        {"a PINGREQ", hex("C0 00"), decode::FixedHeader{0, 12, 0, 2}},
        {"a two-byte Remaining Length", long_one, decode::FixedHeader{128, 3, 0, 3}},
        {"a four-byte Remaining Length", longest, decode::FixedHeader{1u << 21, 3, 0, 5}},
        {"PUBREL with its flags", hex("62 02 00 01"), decode::FixedHeader{2, 6, 2, 2}},
        {"UNSUBSCRIBE with its flags", hex("A2 00"), decode::FixedHeader{0, 10, 2, 2}},
        {"PUBLISH DUP, QoS 2, retained", hex("3D 00"), decode::FixedHeader{0, 3, 13, 2}},
        {"nothing", {}, std::nullopt},
        {"type 0", hex("00 00"), std::nullopt},
        {"PUBREL without its flags", hex("60 02 00 01"), std::nullopt},
        {"SUBSCRIBE with flags 0", hex("80 00"), std::nullopt},
        {"PUBLISH at QoS 3", hex("36 00"), std::nullopt},
        {"CONNECT with a flag", hex("11 00"), std::nullopt},
        {"one byte", hex("C0"), std::nullopt},
        {"a Remaining Length cut short", hex("30 80"), std::nullopt},
        {"a fifth length byte", hex("30 FF FF FF FF 01"), std::nullopt},
        {"a byte too many", hex("C0 00 00"), std::nullopt},
        {"a byte too few", hex("40 02 00"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(decode::mqtt_fixed_header(c.bytes), c.header) << c.what;
}

// The payload is walked field by field, and the rows found before a break are kept. The metric
// count comes last, after good and broken payloads alike.
TEST(DemoDecoderRows, SparkplugPayloads) {
    constexpr const char* broken = "result: not a whole protobuf message";
    // A key holds the field number times 8 plus the wire type. So 09 and 15 are fields 1 and 2 in
    // fixed widths, and are skipped without a timestamp row or a metric. mq-pub starts with 32,
    // field 6 with a length of 142 that fits exactly, so a whole MQTT packet passes as a message
    // with no metrics. A metric counts once its length is read: 12 05 with one byte left still
    // makes it 2.
    expect_rows({
        {"mq-ddata", sample("mq-ddata"), "spb",
         {"result: Sparkplug B payload", "timestamp: 2026-10-19T15:31:04.798Z", "seq: 214", "metrics: 2"}},
        {"mq-pub, one length-delimited field", sample("mq-pub"), "spb", {"result: Sparkplug B payload", "metrics: 0"}},
        {"mq-connack", sample("mq-connack"), "spb", {broken, "metrics: 0"}},
        {"nothing", {}, "spb", {"result: Sparkplug B payload", "metrics: 0"}},
        {"repeated fields, fixed widths", hex("18 01 09 01 02 03 04 05 06 07 08 18 02 15 01 02 03 04 12 00"), "spb",
         {"result: Sparkplug B payload", "seq: 1", "seq: 2", "metrics: 1"}},
        {"a metric longer than the bytes", hex("12 00 12 05 01"), "spb", {broken, "metrics: 2"}},
        {"a length of 2^64 - 1", hex("12 FF FF FF FF FF FF FF FF FF 01 18 05"), "spb", {broken, "metrics: 1"}},
        {"a fixed64 past the end", hex("18 07 09 01 02"), "spb", {broken, "seq: 7", "metrics: 0"}},
        {"a group", hex("18 07 0B 0C"), "spb", {broken, "seq: 7", "metrics: 0"}},
        {"wire type 7", hex("0F"), "spb", {broken, "metrics: 0"}},
        {"a key cut short", hex("12 00 80"), "spb", {broken, "metrics: 1"}},
        {"a value cut short", hex("08 FF"), "spb", {broken, "metrics: 0"}},
    });
}

// Each byte gives seven bits, lowest group first: 96 01 is 22 plus 1 times 128, or 150. Nine bytes
// give 63 bits, so only the lowest bit of a tenth fits into 64.
TEST(DemoDecoderRows, VarintsEndWithinTenBytes) {
    const struct {
        std::vector<std::uint8_t> bytes;
        std::size_t offset;
        // The value and the number of bytes it took, counted from the offset: AA 96 01 read at 1
        // gives 150 and 2. An offset at or past the end yields nothing.
        std::optional<decode::Varint> varint;
    } cases[] = {
        {hex("00"), 0, decode::Varint{0, 1}},
        {hex("7F"), 0, decode::Varint{127, 1}},
        {hex("96 01"), 0, decode::Varint{150, 2}},
        {hex("AA 96 01"), 1, decode::Varint{150, 2}},
        {hex("FF FF FF FF FF FF FF FF FF 01"), 0, decode::Varint{~std::uint64_t(0), 10}},
        {hex("FF FF FF FF FF FF FF FF FF 7F"), 0, decode::Varint{~std::uint64_t(0), 10}},  // bits past the 64th dropped
        {hex("80 80 80 80 80 80 80 80 80 80 01"), 0, std::nullopt},                          // a tenth byte with bit 7
        {hex("96"), 0, std::nullopt},
        {hex("01"), 1, std::nullopt},
        {hex("01"), 7, std::nullopt},
        {{}, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode::read_varint(c.bytes, c.offset), c.varint) << hvx_core::hex::spaced(c.bytes) << " at " << c.offset;

    const std::vector<std::uint8_t> four = hex("01 02 03 04 05");
    // The five bytes allow offsets 0 and 1; offset 2 would need a sixth. The last case uses the
    // largest offset there is, where offset + 4 wraps round to 3 and would look as if it fitted.
    EXPECT_EQ(decode::read_u32_le(four, 0), 0x04030201u);
    EXPECT_EQ(decode::read_u32_le(four, 1), 0x05040302u);
    EXPECT_EQ(decode::read_u32_le(four, 2), std::nullopt);
    EXPECT_EQ(decode::read_u32_le(four, std::size_t(-1)), std::nullopt);
}

// Covers both signs and the ends of the 64-bit range. The time -1 must round down to the day
// before, not towards zero. Years are padded to four digits, as in 0001, but longer ones are
// written in full, and years before 0 carry a minus sign.
TEST(DemoDecoderRows, UtcMillisecondTexts) {
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {1792423864798, "2026-10-19T15:31:04.798Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
        {-62135596800000, "0001-01-01T00:00:00.000Z"},
        {253402300799999, "9999-12-31T23:59:59.999Z"},
        {std::numeric_limits<std::int64_t>::max(), "292278994-08-17T07:12:55.807Z"},
        {std::numeric_limits<std::int64_t>::min(), "-292275055-05-16T16:47:04.192Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode::utc_millis_text(c.ms), c.text) << c.ms;
}

// An unknown id gives a single verdict row and no exception, so callers may still read the first
// row. The failure rule works on the verdict's wording: changing a decoder's text can turn a
// failure into a success. The start alone does not settle it, since the good and the bad CRC
// verdicts both begin with "RTU frame".
TEST(DemoDecoderRows, AnUnknownIdAndTheFailureRule) {
    EXPECT_EQ(lines(decode::decode("mb-ascii", hex("3A 30 31"))), (Lines{"result: unknown mode mb-ascii"}));
    EXPECT_EQ(lines(decode::decode("", {})), (Lines{"result: unknown mode "}));
    const struct {
        const char* verdict;
        bool failure;
    } cases[] = {
        {"RTU frame · CRC ok", false},
        {"RTU frame · CRC wrong", true},
        {"MBAP length does not match the bytes", true},
        {"truncated: 70 of 133 bytes", true},
        {"too short for an RTU frame", true},
        {"not a whole protobuf message", true},
        {"unknown mode x", true},  // nothing was decoded: not a success
        {"UA TCP chunk", false},
        {"PUBLISH packet", false},
        {"Sparkplug B payload", false},
        {"a note that is not a failure", false},  // "not" counts only at the start
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(decode::is_failure(c.verdict), c.failure) << c.verdict;
}

}  // namespace

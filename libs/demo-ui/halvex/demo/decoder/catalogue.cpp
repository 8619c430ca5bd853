/*
 * Holds the two fixed lists behind the decoder page: the decoders of each protocol kind, and the
 * sample frames of all kinds together. decoders_of builds a new vector on each call, while
 * sample_frames hands out a view of one static array. Each sample carries its protocol kind, so a
 * caller that wants the samples of one kind has to filter the span. The decoder ids are shared
 * with decode and detect and have to change together with them.
 */
#include <halvex/demo/decoder/catalogue.hpp>

#include <array>

namespace halvex::demo::decode {

std::vector<DecoderInfo> decoders_of(ProtocolKind kind) {
    switch (kind) {
        // Each pair is the decoder's id and its display name. An id that decode does not compare
        // against would end in its "unknown mode" verdict.
        case ProtocolKind::Modbus: return {{"mb-rtu", "Modbus RTU"}, {"mb-tcp", "Modbus TCP"}};
        case ProtocolKind::OpcUa: return {{"ua", "OPC UA TCP"}};
        // "spb" has to be chosen explicitly: detect gives only "mqtt5" or "mqtt311" for this kind.
        case ProtocolKind::Mqtt: return {{"mqtt5", "MQTT 5"}, {"mqtt311", "MQTT 3.1.1"}, {"spb", "Sparkplug B payload"}};
    }
    // Reached only by a value that no case names. The switch has no default, so compilers that
    // warn about unhandled enumerators can point here when a kind is added.
    return {};
}

// Each entry is an id, a protocol kind, a title and the bytes as two-digit hex pairs separated by
// blanks. Adjacent literals are joined with nothing between them, so every line of a longer frame
// except its last ends in a blank; without it, "EE " and "00" would run together as "EE00". The
// array's size is written out: one entry too many does not compile, but one too few leaves an
// empty sample at the end. An edited RTU sample needs a new CRC, or detect no longer recognises
// it, and an edit to the start of "ua-read" has to be repeated in "ua-broken".
std::span<const fixture::SampleFrame> sample_frames() {
    // The RTU samples carry correct CRCs. "ua-publish" is a final MSG chunk of 326 bytes whose body is
    // a PublishResponse with data-change notifications; "ua-hello" names the bench server's endpoint;
    // "ua-broken" is the first 70 bytes of "ua-read".
    static constexpr std::array<fixture::SampleFrame, 13> samples{{
        {"mb-rtu-resp", ProtocolKind::Modbus, "RTU response, unit 10 cold room",
         "0A 03 28 FF 47 FF 07 7F FF FF 4C 00 14 00 03 00 00 00 06 00 50 00 1E 00 00 47 A6 45 81 C5 BA 02 EE "
         "00 13 00 0A 00 1A 00 0C 00 18 E0 15"},
        {"mb-tcp-resp", ProtocolKind::Modbus, "TCP response, unit 1 irrigation PLC",
         "00 2A 00 00 00 11 01 03 0E 00 03 07 2B 07 2B 02 64 02 CA 00 E9 04 EC"},
        {"mb-rtu-exc", ProtocolKind::Modbus, "RTU exception 02, unit 30",
         "1E 83 02 F1 37"},
        {"mb-rtu-req", ProtocolKind::Modbus, "RTU request FC16, controller clock",
         "0A 10 00 0F 00 05 0A 00 13 00 0A 00 1A 00 0C 00 1F D2 FC"},
        {"ua-publish", ProtocolKind::OpcUa, "PublishResponse",
         "4D 53 47 46 46 01 00 00 07 00 00 00 01 00 00 00 D7 31 00 00 EA 18 00 00 01 00 3D 03 60 86 52 DB DE "
         "5F DD 01 EA 18 00 00 00 00 00 00 00 FF FF FF FF 00 00 00 03 00 00 00 01 00 00 00 D8 31 00 00 00 D7 "
         "31 00 00 D8 72 52 DB DE 5F DD 01 01 00 00 00 01 00 2B 03 01 E4 00 00 00 07 00 00 00 01 00 00 00 0D "
         "0B CD CC CC CC CC CC 10 40 40 38 52 DB DE 5F DD 01 50 5F 52 DB DE 5F DD 01 02 00 00 00 0D 0B 66 66 "
         "66 66 66 66 1D 40 3F 38 52 DB DE 5F DD 01 4F 5F 52 DB DE 5F DD 01 03 00 00 00 0D 0B 66 66 66 66 66 "
         "E6 32 40 3E 38 52 DB DE 5F DD 01 4E 5F 52 DB DE 5F DD 01 04 00 00 00 0D 0B 7B 14 AE 47 E1 7A E4 3F "
         "3D 38 52 DB DE 5F DD 01 4D 5F 52 DB DE 5F DD 01 05 00 00 00 0D 0B 00 00 00 00 00 00 02 40 3C 38 52 "
         "DB DE 5F DD 01 4C 5F 52 DB DE 5F DD 01 06 00 00 00 0D 0B 00 00 00 00 00 80 4B 40 3B 38 52 DB DE 5F "
         "DD 01 4B 5F 52 DB DE 5F DD 01 07 00 00 00 0D 0C 0E 00 00 00 44 6F 73 69 6E 67 3A 20 70 61 75 73 65 "
         "64 40 38 52 DB DE 5F DD 01 50 5F 52 DB DE 5F DD 01 FF FF FF FF 00 00 00 00 FF FF FF FF"},
        {"ua-read", ProtocolKind::OpcUa, "ReadRequest",
         "4D 53 47 46 85 00 00 00 07 00 00 00 01 00 00 00 44 2F 00 00 E8 17 00 00 01 00 77 02 00 01 E0 EF B9 "
         "DA DE 5F DD 01 E8 17 00 00 00 00 00 00 FF FF FF FF 10 27 00 00 00 00 00 00 00 00 00 00 00 00 00 02 "
         "00 00 00 02 00 00 00 03 02 00 15 00 00 00 44 6F 73 69 6E 67 2E 44 6F 73 69 6E 67 53 65 74 70 6F 69 "
         "6E 74 0D 00 00 00 FF FF FF FF 00 00 FF FF FF FF 01 00 D2 08 0D 00 00 00 FF FF FF FF 00 00 FF FF FF "
         "FF"},
        {"ua-hello", ProtocolKind::OpcUa, "HEL",
         "48 45 4C 46 3F 00 00 00 00 00 00 00 FF FF 00 00 FF FF 00 00 00 00 00 00 00 00 00 00 1F 00 00 00 6F "
         "70 63 2E 74 63 70 3A 2F 2F 6C 6F 63 61 6C 68 6F 73 74 3A 34 38 34 31 2F 68 61 6C 76 65 78"},
        {"ua-err", ProtocolKind::OpcUa, "ERR Bad_SecurityChecksFailed",
         "45 52 52 46 2D 00 00 00 00 00 13 80 1D 00 00 00 43 65 72 74 69 66 69 63 61 74 65 20 76 61 6C 69 64 "
         "61 74 69 6F 6E 20 66 61 69 6C 65 64"},
        {"ua-broken", ProtocolKind::OpcUa, "Truncated chunk",
         "4D 53 47 46 85 00 00 00 07 00 00 00 01 00 00 00 44 2F 00 00 E8 17 00 00 01 00 77 02 00 01 E0 EF B9 "
         "DA DE 5F DD 01 E8 17 00 00 00 00 00 00 FF FF FF FF 10 27 00 00 00 00 00 00 00 00 00 00 00 00 00 02 "
         "00 00 00 02"},
        {"mq-pub", ProtocolKind::Mqtt, "v5 PUBLISH QoS 1 with properties",
         "32 8E 01 00 20 63 6F 6C 64 2F 6C 69 6E 65 2D 61 2F 63 6F 6D 70 72 65 73 73 6F 72 2F 63 31 2F 73 74 "
         "61 74 75 73 47 91 31 01 01 02 00 00 03 84 03 00 10 61 70 70 6C 69 63 61 74 69 6F 6E 2F 6A 73 6F 6E "
         "26 00 06 73 6F 75 72 63 65 00 0A 6C 69 6E 65 2D 61 2D 70 6C 63 0B 03 7B 22 72 75 6E 6E 69 6E 67 22 "
         "3A 74 72 75 65 2C 22 73 75 63 74 69 6F 6E 5F 62 61 72 22 3A 31 2E 34 32 2C 22 64 69 73 63 68 61 72 "
         "67 65 5F 62 61 72 22 3A 31 34 2E 38 7D"},
        {"mq-connack", ProtocolKind::Mqtt, "CONNACK with properties",
         "20 1C 00 00 19 11 00 00 07 08 21 00 14 27 00 04 00 00 22 00 0A 13 00 1E 28 01 29 01 2A 01"},
        {"mq-sub", ProtocolKind::Mqtt, "SUBSCRIBE, shared, QoS 2",
         "82 23 0C 22 02 0B 05 00 1B 24 73 68 61 72 65 2F 74 65 73 73 65 6C 2F 63 6F 6C 64 2F 61 6C 61 72 6D "
         "73 2F 23 02"},
        {"mq-ddata", ProtocolKind::Mqtt, "Sparkplug DDATA payload (protobuf)",
         "08 DE D3 A6 A6 95 34 12 10 10 10 18 BE CD A6 A6 95 34 20 09 65 66 66 92 C1 12 10 10 16 18 BE CD A6 "
         "A6 95 34 20 09 65 00 1C 81 45 18 D6 01"},
    }};
    // The span points into the static array and stays valid for the rest of the run. Without
    // `static` it would dangle as soon as the function returns.
    return samples;
}

}  // namespace halvex::demo::decode

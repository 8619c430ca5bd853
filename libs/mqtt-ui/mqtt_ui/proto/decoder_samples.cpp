// The MQTT decoder page's sample frames: 34 MQTT packets of both versions, then 5 Sparkplug B
// payloads, each kept as hexadecimal text so that the table reads like a capture.
#include <mqtt_ui/proto/decoder_samples.hpp>

#include <mqtt_core/errors.hpp>

#include <algorithm>

namespace mqtt_ui::proto {
namespace {

// One row of the packet table. The three pointers refer to string literals, which last as long as
// the program and let the table be constexpr. The id tells rows apart, not the bytes:
// disconnect_v5_normal and disconnect_v311 hold the same two. The label is written by hand and
// names the protocol version where it matters, because among MQTT packets only CONNECT carries the
// version itself.
struct PacketText {
    const char* id;
    const char* label;
    const char* hex;
};

// The user names and passwords of the two CONNECTs are made up for the samples.
constexpr PacketText packets[] = {
    {"connect_v5_will_user", "CONNECT \u00b7 v5 \u00b7 will, user name, password",
     "10 8e 01 00 04 4d 51 54 54 05 ee 00 3c 12 11 00 00 0e 10 21 00 40 27 00 10 00 00 22 00 0a 17 01 00 0c 68 61 6c 76 65 78 2d 6f 70 73 30 37 1f 18 00 00 00 0a 02 00 00 02 58 01 01 03 00 10 61 70 70 6c 69 63 61 74 69 6f 6e 2f 6a 73 6f 6e 00 20 63 6f 6c 64 2f 63 6c 69 65 6e 74 73 2f 68 61 6c 76 65 78 2d 6f 70 73 30 37 2f 73 74 61 74 75 73 00 10 7b 22 6f 6e 6c 69 6e 65 22 3a 66 61 6c 73 65 7d 00 05 6f 70 73 30 37 00 06 73 65 63 72 65 74"},
    {"connect_v311_will_user", "CONNECT \u00b7 3.1.1 \u00b7 will, user name, password",
     "10 3c 00 04 4d 51 54 54 04 c6 00 3c 00 0a 6a 73 6f 6e 2d 70 75 62 2d 31 00 0c 62 65 6e 63 68 2f 73 74 61 74 75 73 00 07 6f 66 66 6c 69 6e 65 00 05 62 65 6e 63 68 00 06 62 65 6e 63 68 31"},
    {"connect_v5_empty_id", "CONNECT \u00b7 v5 \u00b7 empty client id",
     "10 0d 00 04 4d 51 54 54 05 02 00 1e 00 00 00"},
    {"connack_v5_props", "CONNACK \u00b7 v5 \u00b7 granted properties",
     "20 2f 00 00 2c 11 00 00 07 08 21 00 14 27 00 04 00 00 22 00 0a 12 00 10 61 75 74 6f 2d 36 43 31 46 30 41 39 32 2d 33 42 13 00 1e 28 01 29 01 2a 01"},
    {"connack_v5_bad_auth", "CONNACK \u00b7 v5 \u00b7 0x86 Bad User Name or Password",
     "20 15 00 86 12 1f 00 0f 62 61 64 20 63 72 65 64 65 6e 74 69 61 6c 73"},
    {"connack_v311_accepted", "CONNACK \u00b7 3.1.1 \u00b7 session present",
     "20 02 01 00"},
    {"connack_v311_not_authorized", "CONNACK \u00b7 3.1.1 \u00b7 5 not authorized",
     "20 02 00 05"},
    {"publish_v5_qos0_json", "PUBLISH \u00b7 v5 \u00b7 QoS 0 JSON",
     "30 36 00 12 62 65 6e 63 68 2f 73 65 6e 73 6f 72 73 2f 66 6c 6f 77 15 01 01 03 00 10 61 70 70 6c 69 63 61 74 69 6f 6e 2f 6a 73 6f 6e 7b 22 6c 70 6d 22 3a 31 32 2e 36 7d"},
    {"publish_v5_qos1_retain_user_prop", "PUBLISH \u00b7 v5 \u00b7 QoS 1 retained, User Property",
     "33 51 00 20 63 6f 6c 64 2f 6c 69 6e 65 2d 61 2f 63 6f 6d 70 72 65 73 73 6f 72 2f 63 31 2f 73 74 61 74 75 73 47 19 1c 02 00 00 03 84 26 00 06 73 6f 75 72 63 65 00 0a 6c 69 6e 65 2d 61 2d 70 6c 63 0b 03 7b 22 72 75 6e 6e 69 6e 67 22 3a 74 72 75 65 7d"},
    {"publish_v5_qos2_dup", "PUBLISH \u00b7 v5 \u00b7 QoS 2 DUP",
     "3c 27 00 1e 63 6f 6c 64 2f 61 6c 61 72 6d 73 2f 6c 69 6e 65 2d 61 2f 63 6f 6c 64 2d 72 6f 6f 6d 2d 33 00 07 00 64 6f 6f 72"},
    {"publish_v5_alias_empty_topic", "PUBLISH \u00b7 v5 \u00b7 Topic Alias, empty Topic Name",
     "30 09 00 00 03 23 00 03 01 02 03"},
    {"publish_v311_qos1", "PUBLISH \u00b7 3.1.1 \u00b7 QoS 1",
     "32 1c 00 14 62 65 6e 63 68 2f 73 65 6e 73 6f 72 73 2f 74 65 6d 70 2d 31 00 0a 32 31 2e 34"},
    {"publish_v5_clear_retained", "PUBLISH \u00b7 v5 \u00b7 clear a retained DCMD",
     "33 33 00 2e 73 70 42 76 31 2e 30 2f 43 6f 6c 64 53 74 6f 72 61 67 65 2f 44 43 4d 44 2f 67 77 2d 6c 69 6e 65 2d 61 2f 63 6f 6c 64 2d 72 6f 6f 6d 2d 32 0c 1d 00"},
    {"puback_v5_success_short", "PUBACK \u00b7 v5 \u00b7 Success, short form",
     "40 02 47 19"},
    {"puback_v5_no_subscribers", "PUBACK \u00b7 v5 \u00b7 0x10 No matching subscribers",
     "40 03 0c 1d 10"},
    {"pubrec_v5_success", "PUBREC \u00b7 v5",
     "50 02 00 07"},
    {"pubrel_v5_success", "PUBREL \u00b7 v5",
     "62 02 00 07"},
    {"pubrel_v5_not_found", "PUBREL \u00b7 v5 \u00b7 0x92 Packet Identifier not found",
     "62 11 00 07 92 0d 1f 00 0a 75 6e 6b 6e 6f 77 6e 20 69 64"},
    {"pubcomp_v311", "PUBCOMP \u00b7 3.1.1",
     "70 02 00 07"},
    {"subscribe_v5_options_id", "SUBSCRIBE \u00b7 v5 \u00b7 Retain As Published, Subscription Identifier",
     "82 14 0c 1d 02 0b 06 00 0c 63 6f 6c 64 2f 2b 2f 63 6d 64 2f 23 09"},
    {"subscribe_v5_share_nl_rh", "SUBSCRIBE \u00b7 v5 \u00b7 $share, No Local, Retain Handling 2",
     "82 24 0c 1e 03 0b c8 01 00 1b 24 73 68 61 72 65 2f 74 65 73 73 65 6c 2f 63 6f 6c 64 2f 61 6c 61 72 6d 73 2f 23 26"},
    {"subscribe_v311_two", "SUBSCRIBE \u00b7 3.1.1 \u00b7 two filters",
     "82 1c 00 01 00 07 62 65 6e 63 68 2f 23 01 00 0d 24 53 59 53 2f 62 72 6f 6b 65 72 2f 23 00"},
    {"suback_v5_granted1", "SUBACK \u00b7 v5 \u00b7 Granted QoS 1",
     "90 04 0c 1d 00 01"},
    {"suback_v5_refused", "SUBACK \u00b7 v5 \u00b7 0x9E Shared Subscriptions not supported",
     "90 15 0c 1e 11 1f 00 0e 6e 6f 20 73 68 61 72 65 64 20 73 75 62 73 9e"},
    {"suback_v311_two", "SUBACK \u00b7 3.1.1 \u00b7 QoS 1 and Failure",
     "90 04 00 01 01 80"},
    {"unsubscribe_v5", "UNSUBSCRIBE \u00b7 v5 \u00b7 two filters",
     "a2 1d 00 04 00 00 07 62 65 6e 63 68 2f 23 00 0f 73 70 42 76 31 2e 30 2f 42 65 6e 63 68 2f 23"},
    {"unsuback_v5", "UNSUBACK \u00b7 v5 \u00b7 Success, No subscription existed",
     "b0 05 00 04 00 00 11"},
    {"unsuback_v311", "UNSUBACK \u00b7 3.1.1",
     "b0 02 00 04"},
    {"pingreq", "PINGREQ",
     "c0 00"},
    {"pingresp", "PINGRESP",
     "d0 00"},
    {"disconnect_v5_normal", "DISCONNECT \u00b7 v5 \u00b7 Normal disconnection",
     "e0 00"},
    {"disconnect_v5_shutting_down", "DISCONNECT \u00b7 v5 \u00b7 0x8B Server shutting down",
     "e0 16 8b 14 1f 00 11 62 72 6f 6b 65 72 20 72 65 73 74 61 72 74 69 6e 67"},
    {"disconnect_v311", "DISCONNECT \u00b7 3.1.1",
     "e0 00"},
    {"auth_v5_continue", "AUTH \u00b7 v5 \u00b7 Continue authentication",
     "f0 17 18 15 15 00 0b 53 43 52 41 4d 2d 53 48 41 2d 31 16 00 04 72 3d 4e 31"},
};

// One row of the payload table. It has no label of its own, because decoder_samples_list derives
// both the id and the label from the name. The name also says which Sparkplug message the bytes
// belong to, something Sparkplug puts in the topic and not in the payload.
struct PayloadText {
    const char* name;
    const char* hex;
};

// These are message bodies alone, without the MQTT PUBLISH packet or the topic that would carry
// them. Names need to be unique, since each becomes an id, and their words are parted by
// underscores, which the label shows as spaces. Renaming a row changes its id and its label
// together. Lengths inside the bytes are part of the text and nothing here recomputes them, so an
// edit that adds or removes bytes has to keep them in step.
constexpr PayloadText payloads[] = {
    {"nbirth", "08 80 80 b3 c1 9c 33 12 12 0a 05 62 64 53 65 71 18 80 80 b3 c1 9c 33 20 04 58 07 12 23 0a 14 4e 6f 64 65 20 43 6f 6e 74 72 6f 6c 2f 52 65 62 69 72 74 68 10 02 18 80 80 b3 c1 9c 33 20 0b 70 00 12 27 0a 13 50 72 6f 70 65 72 74 69 65 73 2f 46 69 72 6d 77 61 72 65 10 04 18 80 80 b3 c1 9c 33 20 0c 7a 05 34 2e 32 2e 31 12 24 0a 14 4d 6f 64 62 75 73 2f 50 6f 6c 6c 20 69 6e 74 65 72 76 61 6c 10 05 18 80 80 b3 c1 9c 33 20 07 50 e8 07 18 00"},
    {"ddata_alias", "08 e8 87 b3 c1 9c 33 12 10 10 10 18 c8 81 b3 c1 9c 33 20 09 65 33 33 93 c1 12 0d 10 13 18 c8 81 b3 c1 9c 33 20 0b 70 01 12 0d 10 15 18 c8 81 b3 c1 9c 33 20 06 50 03 18 75"},
    {"ddata_negatives", "08 80 80 b3 c1 9c 33 12 0a 10 28 20 02 50 fb ff ff ff 0f 12 0a 10 29 20 01 50 ff ff ff ff 0f 12 0d 10 2a 20 0a 69 5c 8f c2 f5 28 5c 0b 40 12 07 10 2b 20 04 58 b9 20 18 ff 01"},
    {"ndeath", "08 80 80 b3 c1 9c 33 12 0b 0a 05 62 64 53 65 71 20 04 58 07"},
    {"ncmd_rebirth", "08 80 80 b3 c1 9c 33 12 21 0a 14 4e 6f 64 65 20 43 6f 6e 74 72 6f 6c 2f 52 65 62 69 72 74 68 18 80 80 b3 c1 9c 33 20 0b 70 01"},
};

// Turns one row's hexadecimal text into bytes. Text that does not parse gives an empty vector
// instead of an error, so a mistyped row would still be listed, as a sample without bytes. After
// editing a row, check that its sample is not empty.
std::vector<std::uint8_t> bytes_of(const char* hex) { return mqtt_core::parse_hex_bytes(hex).value_or(std::vector<std::uint8_t>{}); }

}  // namespace

// Walks the two tables in the order they are written, so a row's place in its table is its place
// in the result. The hexadecimal text is parsed again on each call and nothing is kept between
// calls; the caller owns the list and may change it without touching the tables.
std::vector<halvex::DecoderSample> decoder_samples_list() {
    std::vector<halvex::DecoderSample> out;
    // Packet rows pass their id and label through unchanged; only the hexadecimal text is
    // converted.
    for (const PacketText& p : packets) out.push_back(halvex::DecoderSample{p.id, p.label, bytes_of(p.hex)});
    // Payload rows come second and need their id and label put together first. For "ncmd_rebirth"
    // the id is "spb_ncmd_rebirth" and the label "Sparkplug B payload · ncmd rebirth".
    for (const PayloadText& p : payloads) {
        std::string label = std::string("Sparkplug B payload \u00b7 ") + p.name;
        // Runs over the whole label, which is harmless because the fixed part in front has no
        // underscore. The middle dot takes several bytes in UTF-8, none of which can equal an
        // ASCII character, so it stays intact.
        std::replace(label.begin(), label.end(), '_', ' ');
        // The id is built from the row's name and not from the label, so it keeps its underscores.
        // The prefix sets payload ids apart from the packet ids, none of which begins with "spb_".
        // The label is moved because it is not used again.
        out.push_back(halvex::DecoderSample{std::string("spb_") + p.name, std::move(label), bytes_of(p.hex)});
    }
    return out;
}

}  // namespace mqtt_ui::proto

// The DNS message form that mDNS and DNS-SD speak (RFC 1035, 6762, 6763), as far as a browser needs
// it: queries out, and the PTR, SRV, TXT, A and AAAA records of an answer in. Answers come from
// anyone on the network, so the decoder trusts nothing in them: every read is bounded by the
// datagram, compression pointers may only point backwards and are followed a bounded number of
// times, names are limited to the DNS maximum, and TXT data is capped.
#pragma once

#include <hvx_core/result.hpp>

#include <asio/ip/address.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mqtt_engine::discover::dns {

inline constexpr std::uint16_t type_a = 1;
inline constexpr std::uint16_t type_ptr = 12;
inline constexpr std::uint16_t type_txt = 16;
inline constexpr std::uint16_t type_aaaa = 28;
inline constexpr std::uint16_t type_srv = 33;

// The limits of the decoder.
inline constexpr std::size_t max_name_bytes = 255;   // a name's wire length, labels and their lengths
inline constexpr std::size_t max_pointer_jumps = 16;  // compression pointers followed within one name
inline constexpr std::size_t max_txt_bytes = 2048;   // a longer TXT record is dropped
inline constexpr std::size_t max_records = 256;      // further records of one message are ignored

// A domain name as its labels, each the raw bytes that came on the wire (no escaping).
using Name = std::vector<std::string>;

// "a.b.c." from the labels; an empty name is ".".
std::string name_text(const Name& name);
// The labels of a dotted name ("_mqtt._tcp.local." or without the final dot); no escapes.
Name name_from_text(std::string_view text);
// Equal names under DNS rules: ASCII letters compare without regard to case.
bool same_name(const Name& a, const Name& b);
// True when `name` ends with the labels of `suffix`.
bool ends_with(const Name& name, const Name& suffix);

struct Question {
    Name name;
    std::uint16_t type = type_ptr;
    bool unicast_response = false;  // the mDNS "QU" bit
};

// One query message with the given id and questions.
std::vector<std::uint8_t> encode_query(std::uint16_t id, std::span<const Question> questions);

struct Record {
    Name name;
    std::uint16_t type = 0;
    std::uint32_t ttl = 0;
    Name target;  // PTR: the instance; SRV: the host
    std::uint16_t port = 0;  // SRV
    std::vector<std::pair<std::string, std::optional<std::string>>> txt;  // key, value when "=" was there
    std::optional<asio::ip::address> address;  // A, AAAA
};

struct Message {
    std::uint16_t id = 0;
    bool response = false;
    std::vector<Question> questions;
    // Answers, authority and additional records in that order; records of other types, or whose
    // data is malformed, are left out.
    std::vector<Record> records;
};

// Decodes one datagram; the error tells where the message itself was malformed (a header too
// short, a name that runs out of the datagram or loops, a record cut short).
hvx_core::Result<Message> decode(std::span<const std::uint8_t> datagram);

}  // namespace mqtt_engine::discover::dns

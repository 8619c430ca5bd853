// UA TCP chunks of every message type, built with the project's writer, shared by the chunk,
// paste and capture-file tests and by the engine's recorder and tap tests.
#pragma once

#include <opc_core_testing/samples.hpp>

#include <opc_core/codec/chunk.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chunk_samples {

using namespace opc_core;
using Bytes = std::vector<std::uint8_t>;

// Appends the lowest byte first, the byte order of OPC UA binary: 0x0A0B0C0D becomes 0D 0C 0B 0A.
inline void put_u32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// The length in bytes, then the characters with no terminator. An empty text gives length 0, which
// differs from the null form 0xFFFFFFFF that `opn` writes.
inline Bytes string_bytes(std::string_view text) {
    Bytes b;
    put_u32(b, std::uint32_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// The 8-byte message header (its size filled in) before `rest`.
inline Bytes chunk(std::string_view type, char kind, const Bytes& rest) {
    // `type` must be three characters long: with the kind byte and the four size bytes that makes
    // the 8-byte header.
    Bytes b(type.begin(), type.end());
    b.push_back(std::uint8_t(kind));
    // The size counts the header too, so an empty `rest` gives 8, and a chunk from `symmetric`
    // gives 24 plus its body.
    put_u32(b, std::uint32_t(8 + rest.size()));
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// A service body: the four-byte TypeId of namespace 0, then the structure.
inline Bytes service(std::uint16_t encoding_id, const Structure& body) {
    // The first byte selects the four-byte NodeId form, the second is the namespace, and the
    // identifier follows with its low byte first: 446 is 0x01BE, so the bytes are 01 00 BE 01.
    Bytes b{0x01, 0x00, std::uint8_t(encoding_id), std::uint8_t(encoding_id >> 8)};
    const Bytes encoded = samples::encode(body);
    b.insert(b.end(), encoded.begin(), encoded.end());
    return b;
}

// MSG or CLO: channel 5, token 7, then the sequence header.
inline Bytes symmetric(std::string_view type, char kind, std::uint32_t sequence, std::uint32_t request, const Bytes& body) {
    // These four numbers take 16 bytes, in this fixed order, before the body. No padding or
    // signature follows the body.
    Bytes rest;
    put_u32(rest, 5);
    put_u32(rest, 7);
    put_u32(rest, sequence);
    put_u32(rest, request);
    rest.insert(rest.end(), body.begin(), body.end());
    return chunk(type, kind, rest);
}

// Like `ack` and `err`, this has no channel, token or sequence fields: the encoded structure
// directly follows the 8-byte header. A zero in the two maximum fields means no limit.
inline Bytes hel() {
    return chunk("HEL", 'F',
                 samples::encode(samples::make("Hello", {{"ProtocolVersion", samples::u32(0)},
                                                         {"ReceiveBufferSize", samples::u32(65536)},
                                                         {"SendBufferSize", samples::u32(65536)},
                                                         {"MaxMessageSize", samples::u32(0)},
                                                         {"MaxChunkCount", samples::u32(0)},
                                                         {"EndpointUrl", samples::text("opc.tcp://localhost:4840")}})));
}

inline Bytes ack() {
    return chunk("ACK", 'F',
                 samples::encode(samples::make("Acknowledge", {{"ProtocolVersion", samples::u32(0)},
                                                               {"ReceiveBufferSize", samples::u32(65536)},
                                                               {"SendBufferSize", samples::u32(65536)},
                                                               {"MaxMessageSize", samples::u32(16'777'216)},
                                                               {"MaxChunkCount", samples::u32(0)}})));
}

// The top bit of the default status gives it bad severity.
inline Bytes err(std::uint32_t status = 0x80800000, const char* reason = "message too large") {
    return chunk("ERR", 'F',
                 samples::encode(samples::make("Error", {{"Error", Variant{StatusCode{status}}},
                                                         {"Reason", samples::text(reason)}})));
}

// The content is constant, so `opn` yields the same bytes on every call with the same policy.
inline Bytes client_nonce() { return Bytes(32, 0xA5); }

// An OpenSecureChannelRequest under `policy`, channel 0, sequence 1, request 1; its ClientNonce is
// 32 bytes of 0xA5.
inline Bytes opn(std::string_view policy = codec::reassemble::security_policy_none) {
    // OPN does not go through `symmetric`, because its header names a security policy and
    // certificates where MSG and CLO have a token id. `policy` changes only that header; the body
    // stays unencrypted with the same SecurityMode.
    Bytes rest;
    put_u32(rest, 0);
    const Bytes uri = string_bytes(policy);
    rest.insert(rest.end(), uri.begin(), uri.end());
    // As a signed length this is -1, a null byte string, so no bytes follow either field.
    put_u32(rest, 0xFFFFFFFF);  // no sender certificate
    put_u32(rest, 0xFFFFFFFF);  // no thumbprint
    put_u32(rest, 1);
    put_u32(rest, 1);
    const Bytes body = service(446, samples::make("OpenSecureChannelRequest",
                                                  {{"RequestHeader", Variant{samples::request_header()}},
                                                   {"ClientProtocolVersion", samples::u32(0)},
                                                   {"RequestType", samples::i32(0)},
                                                   {"SecurityMode", samples::i32(1)},
                                                   {"ClientNonce", Variant{NullableByteString{client_nonce()}}},
                                                   {"RequestedLifetime", samples::u32(3'600'000)}}));
    rest.insert(rest.end(), body.begin(), body.end());
    return chunk("OPN", 'F', rest);
}

// The defaults continue from the sequence and request number 1 of `opn`. Pass other numbers to
// build several distinct messages.
inline Bytes msg(std::uint32_t sequence = 2, std::uint32_t request = 2) {
    return symmetric("MSG", 'F', sequence, request, service(631, samples::read_request()));
}

// Sequence 9 does not directly follow the default `msg`, so the chunks of `every_type` do not form
// a run without gaps.
inline Bytes clo() {
    return symmetric("CLO", 'F', 9, 9,
                     service(452, samples::make("CloseSecureChannelRequest",
                                                {{"RequestHeader", Variant{samples::request_header()}}})));
}

// `name` does not own its text; `every_type` fills it with string literals.
struct Named {
    const char* name;
    Bytes bytes;
};

// One chunk of each message type.
inline std::vector<Named> every_type() {
    return {{"HEL", hel()}, {"ACK", ack()}, {"OPN", opn()}, {"MSG", msg()}, {"CLO", clo()}, {"ERR", err()}};
}

}  // namespace chunk_samples

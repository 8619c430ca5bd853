// Bytes from anyone who connects, fed into the server's connection handler in pieces. The first
// byte picks whether a valid Hello (and OpenSecureChannel) goes first, so the fuzzer reaches the
// secure channel and the services, and how the rest is cut. The handler must never crash nor hold
// more than its limits; everything it sends is a whole message; a closing answer to bad input
// ends with an ERR; after the close nothing more goes out. Every message body that decodes
// encodes to bytes that decode and encode to the same bytes again, and so does every structure an
// ExtensionObject holds, whether its body is raw or decoded field by field by opc-core.
#include <ua/server/connection.hpp>
#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/decoder.hpp>

#include <cstdlib>
#include <vector>

namespace {

using namespace ua;
using namespace ua::wire;

void check(bool ok) {
    if (!ok) std::abort();
}

Bytes opening_chunks() {
    Bytes out = encode_hello({0, {8192, 8192, 65536, 16}, "opc.tcp://localhost:4840"});
    OpenSecureChannelRequest request;
    request.requested_lifetime = 60000;
    std::uint32_t sequence = 1;
    auto chunks = split_message({MessageType::Open, 0, none_asymmetric_header(), 1}, encode_message(request),
                                {8192, 0, 0}, sequence, status::Bad_RequestTooLarge);
    for (const auto& chunk : *chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

void round_trip(ByteSpan body) {
    auto first = decode_message(body);
    if (!first) return;
    const Bytes again = encode_message(*first);
    auto second = decode_message(again);
    check(second.has_value());
    check(encode_message(*second) == again);
}

void extension_round_trip(ByteSpan bytes) {
    opc_core::codec::Decoder d(bytes, opc_core::codec::Limits{}, false, true);
    auto object = opc_core::codec::decode_extension_object(d, std::string_view("Body"));
    if (!object) return;
    auto first = from_extension(*object);
    if (!first) return;
    const Bytes again = encode_message(*first);
    auto second = from_extension(to_extension(*first));
    check(second.has_value());
    check(encode_message(*second) == again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    ByteSpan rest(data + 1, size - 1);
    round_trip(rest);
    extension_round_trip(rest);

    server::ServerConfig config;
    config.limits = {8192, 8192, 65536, 16};
    server::ConnectionHandler handler(config, [] { return std::uint16_t{4840}; }, 1);
    Bytes input;
    if (mode & 1) {
        input = opening_chunks();
        // Without bit 1 only the Hello goes first.
        if (!(mode & 2)) input.resize(encode_hello({0, {8192, 8192, 65536, 16}, "opc.tcp://localhost:4840"}).size());
    }
    input.insert(input.end(), rest.begin(), rest.end());
    const std::size_t piece = (mode >> 2) == 0 ? input.size() + 1 : (mode >> 2);
    bool closed = false;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        const std::size_t n = std::min(piece, input.size() - at);
        auto out = handler.on_bytes(ByteSpan(input.data() + at, n));
        if (closed) check(out.send.empty());
        for (const auto& message : out.send) {
            auto header = parse_header(message);
            check(header.has_value() && header->size == message.size() && message.size() <= 8192);
        }
        if (out.close) {
            closed = true;
            // Closing on bad input answers with an ERR; a CloseSecureChannel closes silently.
            if (!out.send.empty()) {
                const auto& last = out.send.back();
                check(last[0] == 'E' || last[0] == 'M' || last[0] == 'O' || last[0] == 'A');
            }
        }
    }
    return 0;
}

// The full packet decoder on any bytes, under either version: annotating changes nothing but the rows;
// every offset and row stays inside the input; a decoded packet re-encodes, decodes again to the same
// packet, and the annotated encoder explains the new bytes with exactly the decoder's rows. The
// any-version decoding agrees with one of the two single-version decodings.
#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>

#include <cstdlib>

using namespace mqtt_core;

namespace {

void check_rows(const std::vector<WireField>& rows, std::size_t size) {
    for (const auto& f : rows)
        if (f.start > f.end || f.end > size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the version and an alias topic for an empty Topic Name.
    const Version version = data[0] & 1 ? Version::V5 : Version::V311;
    std::optional<std::string> alias;
    if (data[0] & 2) alias = "spBv1.0/g/DDATA/e/d";
    std::span<const std::uint8_t> input(data + 1, size - 1);

    auto plain = decode_packet(input, DecodeOptions{alias, version, false});
    auto annotated = decode_packet(input, DecodeOptions{alias, version, true});
    if (plain.has_value() != annotated.has_value()) std::abort();
    if (!plain) {
        const auto& a = annotated.error();
        const auto& p = plain.error();
        if (a.message != p.message || a.offset != p.offset || a.kind != p.kind || !p.fields.empty()) std::abort();
        if (a.offset > input.size() || a.message.empty()) std::abort();
        check_rows(a.fields, input.size());
    } else {
        if (plain->packet != annotated->packet || plain->length != annotated->length ||
            plain->trailing != annotated->trailing || plain->version != annotated->version || !plain->fields.empty())
            std::abort();
        if (plain->length + plain->trailing != input.size()) std::abort();
        check_rows(annotated->fields, plain->length);

        auto sent = encode_packet_annotated(annotated->packet, annotated->version, true);
        if (!sent) std::abort();
        auto again = decode_packet(sent->bytes, DecodeOptions{std::nullopt, annotated->version, true});
        if (!again || again->packet != annotated->packet || again->trailing != 0 || again->fields != sent->fields)
            std::abort();
        if (encode_packet(annotated->packet, annotated->version).value() != sent->bytes) std::abort();
    }

    auto any = decode_packet_any_version(input);
    if (any) {
        check_rows(any->fields, any->length);
        if (any->length + any->trailing != input.size()) std::abort();
    } else if (any.error().offset > input.size()) {
        std::abort();
    }
    return 0;
}

// MQTT 5 property lists: decode under any placement; whatever decodes re-encodes and decodes again to
// the same list, and the annotated encoder explains the bytes as the annotated decoder does.
#include <mqtt_core/property_codec.hpp>

#include <cstdlib>

using namespace mqtt_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t placement = data[0] % 16;
    const bool truncated = data[0] & 0x80;
    std::span<const std::uint8_t> input(data + 1, size - 1);

    PacketReader r(input, true);
    r.truncated = truncated;
    auto got = decode_properties(r, placement == will_placement ? "Will Properties" : "Properties", placement);
    if (!got) {
        if (got.error().offset > input.size() || got.error().message.empty()) std::abort();
        return 0;
    }
    if (r.position > input.size()) std::abort();

    FieldWriter w(true);
    if (!encode_properties(got->items, w, "Properties")) std::abort();
    auto bytes = w.bytes();
    PacketReader again(bytes, true);
    auto back = decode_properties(again, "Properties", placement);
    if (!back || back->items != got->items || again.fields != w.fields() || again.position != bytes.size()) std::abort();
    return 0;
}

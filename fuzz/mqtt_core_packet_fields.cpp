// The field primitives, driven in an order the input chooses: every read either succeeds inside the
// limit or fails with an offset inside the input.
#include <mqtt_core/property_codec.hpp>

#include <cstdlib>

using namespace mqtt_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte picks the packet's declared end inside the input, the second the truncated flag.
    std::span<const std::uint8_t> input(data + 2, size - 2);
    PacketReader r(input, data[1] & 1);
    r.limit = std::min<std::size_t>(input.size(), data[0] * 4u);
    r.truncated = data[1] & 2;
    for (int step = 0; step < 64 && r.position < r.limit; ++step) {
        const std::uint8_t op = input[r.position] % 9;
        ++r.position;
        bool ok = true;
        std::size_t offset = 0;
        auto check = [&](const auto& v) {
            ok = v.has_value();
            if (!ok) offset = v.error().offset;
        };
        switch (op) {
            case 0: check(r.read_u8("Byte")); break;
            case 1: check(r.read_u16("Two Byte Integer")); break;
            case 2: check(r.read_u32("Four Byte Integer")); break;
            case 3: check(r.read_variable_byte_integer("Remaining Length")); break;
            case 4: check(r.read_utf8_string("Topic Name")); break;
            case 5: check(r.read_binary_data("Password")); break;
            case 6: check(r.read_packet_identifier()); break;
            case 7: check(r.read_reason_code("Reason Code", static_cast<std::uint8_t>(step % 16), step & 1)); break;
            default: check(decode_properties(r, "Properties", static_cast<std::uint8_t>(step % 16))); break;
        }
        if (!ok) {
            if (offset > input.size()) std::abort();
            return 0;
        }
        if (r.position > r.limit) std::abort();
    }
    for (const auto& f : r.fields)
        if (f.start > f.end || f.end > input.size()) std::abort();
    return 0;
}

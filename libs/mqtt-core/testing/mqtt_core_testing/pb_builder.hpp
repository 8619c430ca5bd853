// A few lines of protobuf writing for building Sparkplug B test payloads by field.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pb_test {

// Builds a protobuf message byte by byte: a field writer puts the tag in front of the value and
// returns the same object, so calls chain and fields land in call order. Nothing is patched
// afterwards, so a nested message is finished in its own object first and then copied in behind
// its length.
struct Pb {
    std::vector<std::uint8_t> bytes;

    Pb& varint(std::uint64_t v) {
        do {
            std::uint8_t b = v & 0x7F;
            v >>= 7;
            // v is already shifted here, so it tells whether another group follows: 300 gives AC,
            // then 02. Zero still writes one byte, 00.
            bytes.push_back(v ? b | 0x80 : b);
        } while (v);
        return *this;
    }
    Pb& tag(std::uint64_t field, int wire) { return varint(field << 3 | static_cast<unsigned>(wire)); }
    Pb& u(std::uint64_t field, std::uint64_t v) { return tag(field, 0).varint(v); }
    Pb& ld(std::uint64_t field, const std::vector<std::uint8_t>& data) {
        tag(field, 2).varint(data.size());
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    Pb& str(std::uint64_t field, std::string_view s) { return ld(field, {s.begin(), s.end()}); }
    Pb& msg(std::uint64_t field, const Pb& m) { return ld(field, m.bytes); }
    Pb& fixed(std::uint64_t field, std::uint64_t v, int size) {
        // Sizes other than 4 get the eight-byte wire type, so callers pass 4 or 8.
        tag(field, size == 4 ? 5 : 1);
        // Least significant byte first, as protobuf stores fixed-width values.
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Pb& f32(std::uint64_t field, float v) { return fixed(field, std::bit_cast<std::uint32_t>(v), 4); }
    Pb& f64(std::uint64_t field, double v) { return fixed(field, std::bit_cast<std::uint64_t>(v), 8); }
};

}  // namespace pb_test

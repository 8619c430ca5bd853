// The codec's other error values and their one-line texts: cutting a byte stream into packets
// (FrameError) and encoding (EncodeError); and the reader of hexadecimal byte text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mqtt_core {

// The failure of finding the next packet in a received byte stream.
struct FrameError {
    // The fourth Remaining Length byte still has its continuation bit set (MQTT 5.0 §1.5.5).
    struct RemainingLengthTooLong {
        friend bool operator==(const RemainingLengthTooLong&, const RemainingLengthTooLong&) = default;
    };
    // The whole packet is larger than the Maximum Packet Size in force (MQTT 5.0 §3.1.2.11.4).
    struct PacketTooLarge {
        std::uint64_t size = 0;  // fixed header byte, Remaining Length bytes and the Remaining Length
        std::uint64_t max = 0;
        friend bool operator==(const PacketTooLarge&, const PacketTooLarge&) = default;
    };
    std::variant<RemainingLengthTooLong, PacketTooLarge> error;

    std::string fmt() const;
    friend bool operator==(const FrameError&, const FrameError&) = default;
};

// The only failure of the packet and property encoders; its text is shown to the user unchanged.
struct EncodeError {
    enum class Kind : std::uint8_t {
        TooLong,         // a UTF-8 String or Binary Data over 65,535 bytes
        PacketTooLarge,  // a body over 268,435,455 bytes
        ValueTooLarge,   // a Variable Byte Integer value over 268,435,455
    };
    Kind kind = Kind::TooLong;
    std::string name;         // the field (TooLong, ValueTooLarge)
    std::uint64_t length = 0;  // bytes (TooLong, PacketTooLarge)

    static EncodeError too_long(std::string name, std::uint64_t length) { return {Kind::TooLong, std::move(name), length}; }
    static EncodeError packet_too_large(std::uint64_t body) { return {Kind::PacketTooLarge, {}, body}; }
    static EncodeError value_too_large(std::string name) { return {Kind::ValueTooLarge, std::move(name), 0}; }

    std::string fmt() const;
    friend bool operator==(const EncodeError&, const EncodeError&) = default;
};

// Bytes from hexadecimal text: "0x"/"0X" are dropped anywhere, then tabs, line ends, form feeds, blanks,
// commas, hyphens and colons; what remains must be pairs of hexadecimal digits. None when it is not.
std::optional<std::vector<std::uint8_t>> parse_hex_bytes(std::string_view text);

}  // namespace mqtt_core

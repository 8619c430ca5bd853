// trace.pcapng of an OPC UA recording: one section, one interface of link type 147 (the first
// user-defined link type), one Enhanced Packet Block per captured chunk whose data is a 24-byte
// chunk header, then the plaintext chunk (see writer.hpp for the header's layout). General capture
// tools open it; Wireshark decodes the chunks as OPC UA once link type 147 is mapped to "opcua"
// with a 24-byte header (its DLT_USER table).
//
// The reader takes files of either byte order (a section in the other order has every block field
// swapped; the chunk header is always little-endian) and stops at the first fault, keeping the
// packets before it. A packet whose chunk header it cannot read is skipped, and reading goes on.
#pragma once

#include <hvx_core/pcapng.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_core::recording::pcapng {

using hvx_core::pcapng::Bytes;
using hvx_core::pcapng::write_option;

inline constexpr std::uint16_t link_type = 147;
inline constexpr std::string_view interface_name = "opc-ua-chunks";
inline constexpr std::string_view interface_description =
    "OPC UA plaintext chunks: a 24-byte Tamsel header, then the chunk";
inline constexpr std::size_t chunk_header_size = 24;

// The Section Header Block with `application` ("Halvex 0.2.0") and the Interface Description Block.
Bytes write_file_header(std::string_view application);

// One chunk as the file holds it.
struct StoredChunk {
    std::uint64_t timestamp_us = 0;  // microseconds since 1970-01-01 UTC
    std::uint8_t direction = 0;      // 0 sent by the program, 1 received
    std::uint32_t secure_channel_id = 0;
    std::optional<std::uint32_t> token_id;
    std::uint32_t sequence_number = 0;
    std::uint32_t request_id = 0;
    std::optional<std::uint64_t> wire_size;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const StoredChunk&, const StoredChunk&) = default;
};

struct ReadFault {
    enum class Kind : std::uint8_t { CutOff, Invalid };
    Kind kind = Kind::Invalid;
    std::string text;  // "the file ends inside the block at byte 96"
    std::size_t block_at = 0;  // CutOff: where the block the file ends inside starts
    friend bool operator==(const ReadFault&, const ReadFault&) = default;
};

struct ReadCapture {
    std::vector<StoredChunk> chunks;  // the packets before the fault, if any
    std::vector<std::string> skipped;  // one reason per skipped packet: "20 bytes are fewer than the 24-byte header"
    std::optional<ReadFault> fault;
};

ReadCapture read_capture(std::span<const std::uint8_t> file);

}  // namespace opc_core::recording::pcapng

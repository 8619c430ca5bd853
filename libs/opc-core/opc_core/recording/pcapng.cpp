/*
 * Builds the opening blocks of a capture file and reads a whole file back into chunks.
 * read_capture walks the bytes block by block: a section header sets the byte order for the blocks
 * up to the next one, an interface block must carry our link type, and the packet blocks after it
 * go to stored_chunk, whose result lands in the chunks or, as a reason, in the skipped list. A
 * fault in the framing ends the walk, while a bad chunk header costs just that packet.
 */
#include <opc_core/recording/pcapng.hpp>

#include <fmt/format.h>

#include <array>
#include <bit>
#include <expected>

namespace opc_core::recording::pcapng {
namespace {

namespace blocks = hvx_core::pcapng;

// The magic 0x1A2B3C4D as le32 sees it in a big-endian section: the bytes 1A 2B 3C 4D read as
// 0x4D3C2B1A.
constexpr std::uint32_t swapped_magic = 0x4D3C2B1A;
constexpr std::size_t block_frame = 12;    // type, total length, trailing total length
constexpr std::size_t packet_prefix = 28;  // type, total length, interface, time stamp, two lengths
constexpr std::uint8_t header_version = 1;
// Bits of the chunk header's second byte. The token and wire-size bits tell a stored 0 from an
// absent number, since the four bytes are there either way.
constexpr std::uint8_t received_flag = 1, token_flag = 2, wire_size_flag = 4;

// Does no bounds check: the caller must know that at + 4 bytes exist. Each byte is widened before
// the shift because a promoted int would overflow at << 24 for bytes from 0x80 up.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// Reads the fields of one section in its byte order.
struct Order {
    bool swap = false;
    std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) const {
        const std::uint32_t v = le32(b, at);
        return swap ? std::byteswap(v) : v;
    }
    std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) const {
        const auto v = std::uint16_t(b[at] | b[at + 1] << 8);
        return swap ? std::byteswap(v) : v;
    }
};

ReadFault invalid(std::string text) { return {ReadFault::Kind::Invalid, std::move(text)}; }
ReadFault invalid_block(std::size_t at, std::uint32_t total) {
    return invalid(fmt::format("byte {}: a block of {} bytes is not valid", at, total));
}
ReadFault cut_off(std::size_t at) {
    return {ReadFault::Kind::CutOff, fmt::format("the file ends inside the block at byte {}", at), at};
}

// The chunk of one packet's data, or why the packet is skipped.
std::expected<StoredChunk, std::string> stored_chunk(std::span<const std::uint8_t> data, std::uint64_t time_us) {
    // This check covers every fixed offset read below. Exactly 24 bytes pass and give a chunk with
    // no bytes.
    if (data.size() < chunk_header_size)
        return std::unexpected(fmt::format("{} bytes are fewer than the 24-byte header", data.size()));
    if (data[0] != header_version)
        return std::unexpected(fmt::format("header version {} is not supported (this reader reads version 1)", data[0]));
    StoredChunk c;
    c.timestamp_us = time_us;
    const std::uint8_t flags = data[1];
    c.direction = flags & received_flag;
    c.secure_channel_id = le32(data, 4);
    if (flags & token_flag) c.token_id = le32(data, 8);
    c.sequence_number = le32(data, 12);
    c.request_id = le32(data, 16);
    if (flags & wire_size_flag) c.wire_size = le32(data, 20);
    c.bytes.assign(data.begin() + chunk_header_size, data.end());
    return c;
}

}  // namespace

// The section header has to come first and the interface before any packet: read_capture refuses a
// file that starts otherwise and ignores packets with no interface before them.
Bytes write_file_header(std::string_view application) {
    Bytes out = blocks::section_header_block(application);
    const std::array<blocks::TextOption, 2> options{{
        {blocks::if_name, interface_name},
        {blocks::if_description, interface_description},
    }};
    const Bytes idb = blocks::interface_block(link_type, options);
    out.insert(out.end(), idb.begin(), idb.end());
    return out;
}

ReadCapture read_capture(std::span<const std::uint8_t> file) {
    ReadCapture out;
    if (file.size() < 4 || le32(file, 0) != blocks::section_header_type) {
        out.fault = invalid("not a pcapng file: no section header at byte 0");
        return out;
    }
    Order order;
    bool described = false;  // the section has an interface of our link type
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t left = file.size() - at;
        // Twelve bytes cover the type, the length and, in a section header, the magic at offset 8,
        // so the reads below stay inside the file.
        if (left < block_frame) {
            out.fault = cut_off(at);
            return out;
        }
        // The section header type is the same in both byte orders, so it can be recognised before
        // the order is known. The order must be set here, before this block's own length is read.
        if (le32(file, at) == blocks::section_header_type) {
            const std::uint32_t magic = le32(file, at + 8);
            if (magic != blocks::byte_order_magic && magic != swapped_magic) {
                out.fault = invalid(fmt::format("byte {}: the byte-order magic 0x{:08x} is not 0x1A2B3C4D", at, magic));
                return out;
            }
            order.swap = magic == swapped_magic;
            // Interfaces belong to their section, so a new one must describe its own before its
            // packets count.
            described = false;
        }
        const std::uint32_t type = order.u32(file, at);
        const std::uint32_t total = order.u32(file, at + 4);
        // A length below 12 could not hold the frame, and 0 would keep the loop at the same block
        // forever.
        if (total < block_frame || total % 4) {
            out.fault = invalid_block(at, total);
            return out;
        }
        // Comparing with the bytes left avoids computing an end that could overflow, and must
        // precede the read of the trailing length.
        if (total > left) {
            out.fault = cut_off(at);
            return out;
        }
        if (order.u32(file, at + total - 4) != total) {
            out.fault = invalid_block(at, total);
            return out;
        }
        const auto block = file.subspan(at, total);
        if (type == blocks::interface_type) {
            if (total < block_frame + 4) {
                out.fault = invalid_block(at, total);
                return out;
            }
            const std::uint16_t link = order.u16(block, 8);
            if (link != link_type) {
                out.fault = invalid(fmt::format("the interface has link type {}, not {}", link, link_type));
                return out;
            }
            described = true;
        } else if (type == blocks::enhanced_packet_type) {
            // The first test keeps the subtraction from wrapping below zero. A block of 60 bytes
            // may claim at most 60 - 28 - 4 = 28 data bytes, a 24-byte header and a 4-byte chunk;
            // padding makes the claim smaller than the room.
            if (total < packet_prefix + 4 || order.u32(block, 20) > total - packet_prefix - 4) {
                out.fault = invalid_block(at, total);
                return out;
            }
            // A packet before its section's interface is passed over without an entry in either
            // list.
            if (described) {
                const std::uint64_t time_us = std::uint64_t(order.u32(block, 12)) << 32 | order.u32(block, 16);
                auto chunk = stored_chunk(block.subspan(packet_prefix, order.u32(block, 20)), time_us);
                if (chunk) out.chunks.push_back(std::move(*chunk));
                else out.skipped.push_back(std::move(chunk.error()));
            }
        }
        // Blocks of other types are stepped over by their length alone.
        at += total;
    }
    return out;
}

}  // namespace opc_core::recording::pcapng

// trace.pcapng: the header blocks and packet blocks byte for byte, a file written and read back,
// the reader's faults in both byte orders, and tshark decoding the chunks as OPC UA.
#include <opc_core_testing/chunk_samples.hpp>
#include <opc_core_testing/tshark_opcua.hpp>

#include <opc_core/recording/pcapng.hpp>
#include <opc_core/recording/writer.hpp>

#include <hvx_test/support.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace opc_core::recording;
using chunk_samples::Bytes;
using pcapng::ReadFault;

std::uint32_t le32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::string text_at(const Bytes& b, std::size_t at, std::size_t n) { return {b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n)}; }

const Bytes header = pcapng::write_file_header("Halvex 0.2.0");

TEST(CaptureFile, HeaderBlocks) {
    // Section Header Block: 12 + 16 + option (4 + 12) + end of options (4); then the interface.
    ASSERT_EQ(header.size(), 48u + 8 + 8 + 4 + 16 + 4 + 64 + 4 + 4);
    EXPECT_EQ(le32(header, 0), 0x0A0D0D0Au);
    EXPECT_EQ(le32(header, 4), 48u);
    EXPECT_EQ(Bytes(header.begin() + 8, header.begin() + 12), (Bytes{0x4D, 0x3C, 0x2B, 0x1A}));
    EXPECT_EQ(le32(header, 12), 1u);  // version 1.0
    EXPECT_EQ(le32(header, 16), 0xFFFFFFFFu);
    EXPECT_EQ(le32(header, 20), 0xFFFFFFFFu);
    EXPECT_EQ(le32(header, 24), 4u | 12u << 16);
    EXPECT_EQ(text_at(header, 28, 12), "Halvex 0.2.0");
    EXPECT_EQ(le32(header, 44), 48u);
    // Interface Description Block: link type 147, snap length 0, if_name, if_description.
    EXPECT_EQ(le32(header, 48), 1u);
    const std::uint32_t idb = le32(header, 52);
    EXPECT_EQ(idb, header.size() - 48);
    EXPECT_EQ(le32(header, 56), 147u);
    EXPECT_EQ(le32(header, 60), 0u);
    EXPECT_EQ(le32(header, 64), 2u | 13u << 16);
    EXPECT_EQ(text_at(header, 68, 13), "opc-ua-chunks");
    EXPECT_EQ(le32(header, 84), 3u | 64u << 16);
    EXPECT_EQ(text_at(header, 88, 64), "OPC UA plaintext chunks: a 24-byte Tamsel header, then the chunk");
    EXPECT_EQ(le32(header, 152), 0u);
    EXPECT_EQ(le32(header, header.size() - 4), idb);

    const auto read = pcapng::read_capture(header);
    EXPECT_FALSE(read.fault);
    EXPECT_TRUE(read.chunks.empty()) << "a recording without traffic holds the two header blocks only";
}

writer::CaptureRecord record(Bytes chunk, std::uint8_t direction, std::optional<std::uint32_t> token,
                             std::optional<std::uint64_t> wire_size) {
    writer::CaptureRecord r;
    r.chunk = std::move(chunk);
    r.flags = direction;
    r.first_number = 5;
    r.optional_number = token;
    r.second_number = 2;
    r.request_id = 3;
    r.optional_wide_number = wire_size;
    return r;
}

TEST(CaptureFile, PacketBlocks) {
    const Bytes empty = writer::write_chunk_packet(record({}, 0, std::nullopt, std::nullopt), 0);
    EXPECT_EQ(empty.size(), 56u);
    EXPECT_EQ(le32(empty, 4), 56u);
    EXPECT_EQ(le32(empty, 20), 24u);
    EXPECT_EQ(le32(empty, 24), 24u);

    const Bytes thirteen = writer::write_chunk_packet(record(Bytes(13, 0x11), 0, std::nullopt, std::nullopt), 0);
    EXPECT_EQ(le32(thirteen, 20), 37u);
    EXPECT_EQ(thirteen.size(), 28u + 37 + 3 + 4);
    EXPECT_EQ(Bytes(thirteen.begin() + 65, thirteen.begin() + 68), Bytes(3, 0));

    struct Case {
        std::uint8_t direction;
        std::optional<std::uint32_t> token;
        std::optional<std::uint64_t> wire;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {0, 7, 96, 0x06},
        {1, 7, 96, 0x07},
        {0, std::nullopt, std::nullopt, 0x00},
        {1, std::nullopt, std::nullopt, 0x01},
        {0, 7, 1ULL << 32, 0x02},  // a wire size past 32 bits is not stored
    };
    for (const auto& c : cases) {
        const Bytes block = writer::write_chunk_packet(record(chunk_samples::msg(), c.direction, c.token, c.wire), 1'700'000'000'123'456);
        EXPECT_EQ(block[28], 1);
        EXPECT_EQ(block[29], c.flags) << int(c.flags);
        EXPECT_EQ(le32(block, 28 + 20), c.wire && *c.wire < (1ULL << 32) ? *c.wire : 0u);
        EXPECT_EQ(le32(block, 12), 1'700'000'000'123'456ULL >> 32);
        EXPECT_EQ(le32(block, 16), std::uint32_t(1'700'000'000'123'456ULL));
    }
}

// The six fixture chunks, alternately sent and received, as the recorder writes them.
std::vector<pcapng::StoredChunk> fixture_chunks() {
    std::vector<pcapng::StoredChunk> out;
    std::uint64_t time = 1'700'000'000'000'000;
    std::uint8_t direction = 0;
    for (auto& [name, bytes] : chunk_samples::every_type()) {
        pcapng::StoredChunk c;
        c.timestamp_us = time += 1500;
        c.direction = direction ^= 1;
        c.secure_channel_id = 5;
        if (bytes[0] == 'M' || bytes[0] == 'C') c.token_id = 7;
        c.sequence_number = 2;
        c.request_id = 3;
        if (direction) c.wire_size = bytes.size() + 32;
        c.bytes = bytes;
        out.push_back(std::move(c));
    }
    return out;
}

Bytes file_of(const std::vector<pcapng::StoredChunk>& chunks) {
    Bytes file = header;
    for (const auto& c : chunks) {
        writer::CaptureRecord r;
        r.chunk = c.bytes;
        r.flags = c.direction;
        r.first_number = c.secure_channel_id;
        r.optional_number = c.token_id;
        r.second_number = c.sequence_number;
        r.request_id = c.request_id;
        r.optional_wide_number = c.wire_size;
        const Bytes block = writer::write_chunk_packet(r, c.timestamp_us);
        file.insert(file.end(), block.begin(), block.end());
    }
    return file;
}

void save(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes load(const std::filesystem::path& path) {
    const std::string text = hvx_test::read_text(path);
    return {text.begin(), text.end()};
}

TEST(CaptureFile, WrittenFileReadsBackChunkForChunk) {
    hvx_test::TempDir dir;
    const auto chunks = fixture_chunks();
    save(dir / "trace.pcapng", file_of(chunks));
    const auto read = pcapng::read_capture(load(dir / "trace.pcapng"));
    EXPECT_FALSE(read.fault) << read.fault->text;
    EXPECT_EQ(read.chunks, chunks);
}

// The same file in big-endian order: every block field swapped, the packet data left alone.
Bytes big_endian(const Bytes& little) {
    Bytes b = little;
    auto swap32 = [&](std::size_t at) { std::reverse(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 4)); };
    auto swap16 = [&](std::size_t at) { std::reverse(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 2)); };
    for (std::size_t at = 0; at < little.size();) {
        const std::uint32_t type = le32(little, at), total = le32(little, at + 4);
        swap32(at);
        swap32(at + 4);
        swap32(at + total - 4);
        if (type == 0x0A0D0D0A) swap32(at + 8);
        if (type == 1) swap16(at + 8);
        if (type == 6)
            for (std::size_t field = 8; field < 28; field += 4) swap32(at + field);
        at += total;
    }
    return b;
}

TEST(CaptureFile, ReaderFaults) {
    const auto chunks = fixture_chunks();
    const Bytes good = file_of(chunks);
    const std::size_t first_packet = header.size();
    const std::size_t second_packet = first_packet + le32(good, first_packet + 4);
    auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> patch) {
        Bytes b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    Bytes link_one = good;
    link_one[56] = 1;
    Bytes foreign_block = header;  // a Simple Packet Block (type 3) is skipped
    foreign_block.insert(foreign_block.end(), {3, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0});
    const Bytes one_packet(good.begin(), good.begin() + std::ptrdiff_t(second_packet));
    foreign_block.insert(foreign_block.end(), one_packet.begin() + std::ptrdiff_t(first_packet), one_packet.end());
    Bytes no_interface = hvx_core::pcapng::section_header_block("x");  // packets before an interface are skipped
    no_interface.insert(no_interface.end(), one_packet.begin() + std::ptrdiff_t(first_packet), one_packet.end());
    Bytes short_packet = header;  // then a good packet
    {
        const Bytes block = hvx_core::pcapng::enhanced_packet_block(0, 0, Bytes(20, 1), 20);
        short_packet.insert(short_packet.end(), block.begin(), block.end());
        short_packet.insert(short_packet.end(), one_packet.begin() + std::ptrdiff_t(first_packet), one_packet.end());
    }

    struct Case {
        const char* name;
        Bytes file;
        std::size_t chunks;
        std::optional<ReadFault> fault;
        std::vector<std::string> skipped = {};
    };
    using K = ReadFault::Kind;
    const Case cases[] = {
        {"empty", {}, 0, ReadFault{K::Invalid, "not a pcapng file: no section header at byte 0"}},
        {"not pcapng", hvx_test::bytes("d4 c3 b2 a1 02 00 04 00"), 0, ReadFault{K::Invalid, "not a pcapng file: no section header at byte 0"}},
        {"magic", with(8, {1, 2, 3, 4}), 0, ReadFault{K::Invalid, "byte 0: the byte-order magic 0x04030201 is not 0x1A2B3C4D"}},
        {"big-endian", big_endian(good), chunks.size(), std::nullopt},
        {"length 13", with(second_packet + 4, {13, 0, 0, 0}), 1, ReadFault{K::Invalid, fmt::format("byte {}: a block of 13 bytes is not valid", second_packet)}},
        {"length 8", with(second_packet + 4, {8, 0, 0, 0}), 1, ReadFault{K::Invalid, fmt::format("byte {}: a block of 8 bytes is not valid", second_packet)}},
        {"trailing copy", with(second_packet - 4, {0, 1, 0, 0}), 0,
         ReadFault{K::Invalid, fmt::format("byte {}: a block of {} bytes is not valid", first_packet, second_packet - first_packet)}},
        {"cut in a block", Bytes(good.begin(), good.begin() + std::ptrdiff_t(second_packet + 40)), 1,
         ReadFault{K::CutOff, fmt::format("the file ends inside the block at byte {}", second_packet), second_packet}},
        {"cut in a block header", Bytes(good.begin(), good.begin() + std::ptrdiff_t(second_packet + 11)), 1,
         ReadFault{K::CutOff, fmt::format("the file ends inside the block at byte {}", second_packet), second_packet}},
        {"link type 1", link_one, 0, ReadFault{K::Invalid, "the interface has link type 1, not 147"}},
        {"captured past the block", with(first_packet + 20, {0xFF, 0xFF, 0, 0}), 0,
         ReadFault{K::Invalid, fmt::format("byte {}: a block of {} bytes is not valid", first_packet, second_packet - first_packet)}},
        // A packet whose chunk header cannot be read is skipped, and the reading goes on.
        {"packet of 20 bytes", short_packet, 1, std::nullopt, {"20 bytes are fewer than the 24-byte header"}},
        {"header version 2", with(first_packet + 28, {2}), chunks.size() - 1, std::nullopt,
         {"header version 2 is not supported (this reader reads version 1)"}},
        {"other blocks", foreign_block, 1, std::nullopt},
        {"no interface", no_interface, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = pcapng::read_capture(c.file);
        EXPECT_EQ(read.fault, c.fault) << c.name << ": " << (read.fault ? read.fault->text : "no fault");
        EXPECT_EQ(read.chunks.size(), c.chunks) << c.name;
        EXPECT_EQ(read.skipped, c.skipped) << c.name;
    }
    EXPECT_EQ(pcapng::read_capture(big_endian(good)).chunks, chunks) << "the chunk header stays little-endian";
}

TEST(CaptureFile, TsharkDecodesTheChunksAsOpcUa) {
    if (!tshark_opcua::installed()) GTEST_SKIP() << "tshark is not installed";
    hvx_test::TempDir dir;
    save(dir / "trace.pcapng", file_of(fixture_chunks()));
    const std::string out = tshark_opcua::run(
        dir / "trace.pcapng",
        "-T fields -E separator='|' -e frame.time_epoch -e opcua.transport.type -e opcua.transport.size"
        " -e opcua.transport.endpoint -e opcua.security.spu -e opcua.security.seq -e opcua.security.rqid"
        " -e opcua.servicenodeid.numeric -e opcua.transport.error");
    const auto sizes = [] {
        std::vector<std::size_t> s;
        for (const auto& [name, bytes] : chunk_samples::every_type()) s.push_back(bytes.size());
        return s;
    }();
    const std::string expected = fmt::format(
        "1700000000.001500000|HEL|{}|opc.tcp://localhost:4840|||||\n"
        "1700000000.003000000|ACK|{}||||||\n"
        "1700000000.004500000|OPN|{}||http://opcfoundation.org/UA/SecurityPolicy#None|1|1|446|\n"
        "1700000000.006000000|MSG|{}|||2|2|631|\n"
        "1700000000.007500000|CLO|{}|||9|9|452|\n"
        "1700000000.009000000|ERR|{}||||||0x80800000\n",
        sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5]);
    EXPECT_EQ(out, expected);
}

}  // namespace

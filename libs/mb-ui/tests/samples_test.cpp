/*
 * Checks the sample frames offered for the Modbus decoders, built from a store that is loaded from
 * a fresh temporary folder. The tests pick a sample by id and read its header bytes and register
 * words at fixed offsets. They then edit, save or delete maps and build the samples again, to show
 * which samples follow the store and which stay fixed.
 */
#include <mb_ui/proto/decoder_samples.hpp>

#include <mb_ui/store/connection_store.hpp>

#include <mb_core/examples.hpp>
#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace frame = mb_core::frame;

// The folder is empty before the load, yet the tests find the TCP sample that needs the irrigation
// map, so loading has to supply that map itself.
mb_ui::store::ConnectionStore seeded(const hvx_test::TempDir& dir) {
    return mb_ui::store::ConnectionStore::load(dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings");
}

// The pointer refers into `all`. Calling this on a temporary vector works only when the result is
// used or copied within the same statement.
const halvex::DecoderSample* sample(const std::vector<halvex::DecoderSample>& all, std::string_view id) {
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& s) { return s.id == id; });
    return it == all.end() ? nullptr : &*it;
}

// Modbus sends the high byte first. Data begins at offset 3 in an RTU response, so word 2 is made
// of bytes 7 and 8. The caller must make sure the frame is long enough.
std::uint16_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t first_data, std::size_t index) {
    return static_cast<std::uint16_t>(bytes[first_data + 2 * index] << 8 | bytes[first_data + 2 * index + 1]);
}

TEST(DecoderSamples, TheTwoDecodersAndTheFourSamplesInOrder) {
    EXPECT_EQ(mb_ui::proto::decoders(),
              (std::vector<halvex::DecoderInfo>{{"mb-rtu", "Modbus RTU"}, {"mb-tcp", "Modbus TCP"}}));
    hvx_test::TempDir dir;
    const auto all = mb_ui::proto::sample_frames(seeded(dir));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].id, "mb-rtu-resp");
    EXPECT_EQ(all[1].id, "mb-tcp-resp");
    EXPECT_EQ(all[1].label, "TCP response, unit 1 irrigation PLC");
    // Unit 30, function 3 with the error bit 0x80 set, exception code 2, then the two CRC bytes.
    EXPECT_EQ(all[2].bytes, (std::vector<std::uint8_t>{0x1E, 0x83, 0x02, 0xF1, 0x37}));
    // Unit 10 writes multiple registers (0x10): start address 15, 5 registers, 10 data bytes, the
    // words 13, 10, 26, 14 and 23, then the CRC.
    EXPECT_EQ(all[3].bytes, (std::vector<std::uint8_t>{0x0A, 0x10, 0x00, 0x0F, 0x00, 0x05, 0x0A, 0x00, 0x0D, 0x00, 0x0A,
                                                       0x00, 0x1A, 0x00, 0x0E, 0x00, 0x17, 0xF3, 0x5A}));
    for (const auto* id : {"mb-rtu-resp", "mb-rtu-exc", "mb-rtu-req"}) EXPECT_TRUE(frame::check_rtu(sample(all, id)->bytes)) << id;
    EXPECT_TRUE(frame::check_mbap(all[1].bytes));
}

TEST(DecoderSamples, TheColdRoomResponseCarriesTheExampleValuesWhateverTheMapsFolderHolds) {
    hvx_test::TempDir dir;
    auto store = seeded(dir);
    const auto before = sample(mb_ui::proto::sample_frames(store), "mb-rtu-resp")->bytes;
    // 20 words (up to clock_minute at 19): unit, function, byte count, 40 data bytes, CRC.
    ASSERT_EQ(before.size(), 3u + 40u + 2u);
    EXPECT_EQ(before[0], 10);
    EXPECT_EQ(before[1], 3);
    EXPECT_EQ(before[2], 40);
    EXPECT_EQ(static_cast<std::int16_t>(word_at(before, 3, 0)), -184);  // temp_room -18.4 at ×0.1
    EXPECT_EQ(word_at(before, 3, 2), 32767);                             // temp_aux 3276.7
    EXPECT_EQ(word_at(before, 3, 5), 3);                                 // status
    // The high word comes first: 0x0000 and 0x47A6 make 18342.
    EXPECT_EQ(word_at(before, 3, 10) << 16 | word_at(before, 3, 11), 18342);  // compressor_hours, u32
    EXPECT_EQ(word_at(before, 3, 12), 0x4581);  // energy_total 4152.439453125 as f32 0x4581C384
    EXPECT_EQ(word_at(before, 3, 13), 0xC384);
    EXPECT_EQ(word_at(before, 3, 19), 55);  // clock_minute

    mb_core::Map edited = mb_core::examples::cold_room_map();
    // The saved map keeps one register, so a sample built from the store's copy would come out
    // different from `before`.
    edited.registers.resize(1);
    ASSERT_TRUE(mb_ui::store::save_map_file(store, "cold-room-controller.mbmap.json", edited));
    EXPECT_EQ(sample(mb_ui::proto::sample_frames(store), "mb-rtu-resp")->bytes, before);
}

TEST(DecoderSamples, TheIrrigationSampleFollowsTheLoadedMapAndGoesWithIt) {
    hvx_test::TempDir dir;
    auto store = seeded(dir);
    const auto samples = mb_ui::proto::sample_frames(store);
    const auto* tcp = sample(samples, "mb-tcp-resp");
    ASSERT_TRUE(tcp);
    // MBAP: transaction 42, protocol 0, length = PDU + 1, unit 1.
    EXPECT_EQ(tcp->bytes[0], 0x00);
    EXPECT_EQ(tcp->bytes[1], 0x2A);
    // The length field counts the bytes after itself, and it ends 6 bytes into the frame.
    EXPECT_EQ(std::size_t(tcp->bytes[4] << 8 | tcp->bytes[5]), tcp->bytes.size() - 6);
    EXPECT_EQ(tcp->bytes[6], 1);
    // Data begins at 9: seven MBAP bytes, the function and the byte count.
    EXPECT_EQ(word_at(tcp->bytes, 9, 0), 3);     // program
    EXPECT_EQ(word_at(tcp->bytes, 9, 2), 1840);  // ec

    // Renamed registers read 0; the sample is rebuilt from the map as it stands.
    mb_core::Map edited = mb_core::examples::irrigation_map();
    for (auto& r : edited.registers)
        if (r.name == "ec") r.name = "conductivity";
    ASSERT_TRUE(mb_ui::store::save_map_file(store, "irrigation-plc.mbmap.json", edited));
    const auto after = mb_ui::proto::sample_frames(store);
    // Sample values are matched to registers by name, so the word of the renamed register has no
    // value and stays 0.
    EXPECT_EQ(word_at(sample(after, "mb-tcp-resp")->bytes, 9, 2), 0);

    std::filesystem::remove(store.maps_dir / "irrigation-plc.mbmap.json");
    // Deleting the file alone does not change the loaded store; the rescan drops the map, and the
    // sample goes with it.
    mb_ui::store::rescan_maps(store);
    const auto without = mb_ui::proto::sample_frames(store);
    EXPECT_EQ(without.size(), 3u);
    EXPECT_EQ(sample(without, "mb-tcp-resp"), nullptr);
}

TEST(DecoderSamples, AWordImageLeavesUnencodableValuesAtZero) {
    mb_core::Register small;
    small.address = 1;
    small.name = "small";
    small.type = mb_core::ValueType::U16;
    mb_core::Register wide = small;
    wide.address = 2;
    wide.name = "wide";
    wide.type = mb_core::ValueType::F64;
    // Index equals address, so word 0 is a gap. 70000 does not fit a U16 and leaves word 1 at 0,
    // while 1.0 as F64 (0x3FF0000000000000) fills words 2 to 5, high word first.
    EXPECT_EQ(mb_ui::proto::word_image({&small, &wide}, {{"small", 70000}, {"wide", 1.0}}),
              (std::vector<std::uint16_t>{0, 0, 0x3FF0, 0, 0, 0}));
}

}  // namespace

// The recording writer on real folders: a new folder per recording, owner-only files, every queued
// packet written before the end, the size limit, the early end when the folder cannot be made, the
// private fallback folder, and tshark reading the capture back as MQTT, a packet too long for it
// included.
#include <mqtt_engine/recording/library.hpp>
#include <mqtt_engine/recording/start.hpp>
#include <mqtt_engine/recording/writer.hpp>

#include <mqtt_core/encode.hpp>

#include <hvx_test/support.hpp>


#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace rec = mqtt_engine::recording;
namespace fs = std::filesystem;
using mqtt_engine::ManifestState;
using mqtt_engine::PacketRecord;
using mqtt_engine::RecordingState;
using mqtt_engine::RecordingStatus;

struct Recorded {
    std::shared_ptr<RecordingStatus> status;
    std::optional<mqtt_engine::Manifest> manifest;
    fs::path folder;
};

PacketRecord packet(const mqtt_core::Packet& p, std::uint64_t seq, bool outbound, std::uint64_t mono_us, std::uint64_t time_ms = 1000) {
    PacketRecord r;
    r.bytes = *mqtt_core::encode_packet(p, mqtt_core::Version::V5);
    r.packet_type = mqtt_core::packet_type(p);
    r.seq = seq;
    r.outbound = outbound;
    r.mono_us = mono_us;
    r.time_ms = time_ms;
    if (const auto* pub = std::get_if<mqtt_core::Publish>(&p)) r.topic = pub->topic;
    return r;
}

mqtt_core::Publish written_publish(std::string topic, std::string_view payload) {
    mqtt_core::Publish p;
    p.topic = std::move(topic);
    p.payload.assign(payload.begin(), payload.end());
    return p;
}

// Queues the start and `packets`, lets go of the queue and runs the writer to its end.
Recorded record(const fs::path& dir, std::string name, std::vector<PacketRecord> packets, std::uint64_t max_bytes = 0) {
    mqtt_engine::Manifest m;
    m.version = 1;
    m.name = name;
    m.conn = "c";
    m.mqtt_version = "5.0";
    m.max_bytes = max_bytes;
    auto queue = std::make_shared<rec::RecordingQueue>();
    rec::RecorderStart start;
    start.wall_us = 5'000'000;
    start.mono_us = 100;
    start.last.push_back({"plant/level", {'4', '2'}, 900});
    queue->offer(std::move(start));
    for (auto& p : packets) queue->offer(std::move(p));
    queue->sender_gone();
    Recorded run;
    run.status = std::make_shared<RecordingStatus>("c", 0, name);
    rec::recording_writer({m, queue, dir, run.status});
    const auto snapshot = run.status->snapshot();
    if (snapshot.folder) {
        run.folder = *snapshot.folder;
        if (fs::exists(run.folder / "recording.json")) run.manifest = mqtt_engine::read_manifest(hvx_test::read_text(run.folder / "recording.json")).value();
    }
    return run;
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}


TEST(RecordingWriter, StoppedAtOnceGivesHeadersAndACompleteManifestInANewFolder) {
    hvx_test::TempDir dir;
    const Recorded first = record(dir / "recs", "run", {});
    const Recorded second = record(dir / "recs", "run", {});
    EXPECT_EQ(first.status->state, RecordingState::Complete);
    EXPECT_EQ(first.folder, dir / "recs" / "run");
    EXPECT_EQ(second.folder, dir / "recs" / "run-2");
    ASSERT_TRUE(second.manifest);
    EXPECT_EQ(second.manifest->name, "run-2");
    EXPECT_EQ(second.manifest->state, ManifestState::Complete);
    EXPECT_TRUE(second.manifest->ended_ms);
    EXPECT_FALSE(second.manifest->error);
    EXPECT_EQ(second.manifest->values, 1u);  // the snapshot of plant/level
    EXPECT_EQ(hvx_test::read_text(first.folder / "values.csv"),
              "time,dir,topic,metric,value,number,type,source_time\n1970-01-01T00:00:00.900Z,initial,plant/level,,42,42,text,\n");
    EXPECT_EQ(hvx_test::read_text(first.folder / "events.csv"), "time,event,topic,detail,packet\n");
    EXPECT_EQ(fs::file_size(first.folder / "packets.pcapng"), 144u);
    EXPECT_EQ(mode_of(first.folder), 0700u);
    for (const char* f : {"packets.pcapng", "values.csv", "events.csv", "recording.json"}) EXPECT_EQ(mode_of(first.folder / f), 0600u) << f;
}

TEST(RecordingWriter, EveryQueuedPacketIsWrittenAndTsharkReadsThemAsMqtt) {
    hvx_test::TempDir dir;
    std::vector<PacketRecord> packets;
    packets.push_back(packet(written_publish("plant/t", R"({"t":21.5})"), 7, false, 50, 5000));  // before the start
    mqtt_core::Subscribe sub{1, {}, {{"plant/#", {}}}};
    packets.push_back(packet(sub, 8, true, 1100, 5001));
    packets.push_back(packet(mqtt_core::PingReq{}, 9, true, 2100, 5002));
    const Recorded run = record(dir.path(), "cap", std::move(packets));
    ASSERT_TRUE(run.manifest);
    EXPECT_EQ(run.manifest->packets, 3u);
    EXPECT_EQ(run.manifest->values, 2u);
    const auto pcap = run.folder / "packets.pcapng";
    const std::string types = hvx_test::command_output("tshark -r '" + pcap.string() + "' -T fields -e frame.time_epoch -e mqtt.msgtype -e mqtt.topic 2>/dev/null");
    EXPECT_EQ(types,
              "5.000000000\t3\tplant/t\n"
              "5.001000000\t8\t\n"
              "5.002000000\t12\t\n")
        << types;
    const std::string comments = hvx_test::command_output("tshark -r '" + pcap.string() + "' -T fields -e frame.comment 2>/dev/null");
    EXPECT_EQ(comments, "#7\n#8\n#9\n");
    // Counted bytes: the packet blocks and the lines, not the headers.
    const auto csv = hvx_test::read_text(run.folder / "values.csv");
    EXPECT_EQ(run.manifest->bytes, fs::file_size(pcap) - 144 + csv.size() - rec::values_header.size());
}

// The monotonic clock stands still while the computer sleeps and the wall clock may be stepped:
// a packet's capture time is its wall-clock time, the one its CSV rows carry, whatever the
// monotonic time since the start says.
TEST(RecordingWriter, ThePcapngTimeOfAPacketIsTheTimeOfItsCsvRows) {
    hvx_test::TempDir dir;
    std::vector<PacketRecord> packets;
    // The start was at wall time 5 s, monotonic 100 µs; an hour of sleep later the monotonic clock
    // has moved a millisecond, the wall clock an hour.
    packets.push_back(packet(mqtt_core::ConnAck{}, 1, false, 1100, 3'605'007));
    packets.push_back(packet(written_publish("plant/t", "21.5"), 2, false, 1200, 3'605'009));
    const Recorded run = record(dir.path(), "slept", std::move(packets));
    ASSERT_TRUE(run.manifest);
    const auto pcap = run.folder / "packets.pcapng";
    const std::string times = hvx_test::command_output("tshark -r '" + pcap.string() + "' -T fields -e frame.time_epoch 2>/dev/null");
    EXPECT_EQ(times, "3605.007000000\n3605.009000000\n");
    const std::string events = hvx_test::read_text(run.folder / "events.csv");
    EXPECT_NE(events.find("\n1970-01-01T01:00:05.007Z,connected,,"), std::string::npos) << events;
    const std::string values = hvx_test::read_text(run.folder / "values.csv");
    EXPECT_NE(values.find("\n1970-01-01T01:00:05.009Z,in,plant/t,"), std::string::npos) << values;
}

TEST(RecordingWriter, APacketAboveWiresharksLimitIsCutAndTheRestStillRead) {
    hvx_test::TempDir dir;
    std::vector<PacketRecord> packets;
    packets.push_back(packet(mqtt_core::PingReq{}, 1, true, 100));
    packets.push_back(packet(written_publish("fw/image", std::string(300'000, 'F')), 2, false, 200));
    packets.push_back(packet(mqtt_core::PingResp{}, 3, false, 300));
    const Recorded run = record(dir.path(), "big", std::move(packets));
    ASSERT_TRUE(run.manifest);
    EXPECT_EQ(run.manifest->packets, 3u);
    const auto pcap = run.folder / "packets.pcapng";
    const std::string read = hvx_test::command_output("tshark -r '" + pcap.string() +
                                                      "' -T fields -e mqtt.msgtype -e frame.len -e frame.cap_len 2>/dev/null");
    EXPECT_EQ(read,
              "12\t14\t14\n"
              "3\t300027\t262144\n"
              "13\t14\t14\n")
        << "Wireshark takes no block above 262,144 bytes and gives up on the file there";
    const auto loaded = rec::recordings_library(run.folder);
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_EQ(loaded->packets.size(), 3u);
    EXPECT_EQ(loaded->packets[1].bytes.size(), 262'144u - 12);
    EXPECT_EQ(loaded->packets[2].packet_type, 13);
    EXPECT_TRUE(loaded->warnings.empty()) << loaded->warnings.front();
}

TEST(RecordingWriter, SizeLimitEndsAfterTheMessageThatReachesIt) {
    hvx_test::TempDir dir;
    std::vector<PacketRecord> packets;
    for (std::uint64_t i = 1; i <= 5; ++i) packets.push_back(packet(mqtt_core::PingReq{}, i, true, 200));
    // The snapshot line is 58 bytes, each PINGREQ block 60: the second packet reaches 170.
    const Recorded run = record(dir.path(), "lim", std::move(packets), 170);
    ASSERT_TRUE(run.manifest);
    EXPECT_EQ(run.manifest->state, ManifestState::Complete);
    EXPECT_TRUE(run.manifest->limit_reached);
    EXPECT_EQ(run.manifest->packets, 2u);
    EXPECT_EQ(run.manifest->bytes, 178u);
}

TEST(RecordingWriter, FolderThatCannotBeMadeEndsEarly) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "file", "x");
    const Recorded run = record(dir / "file" / "recs", "run", {});
    EXPECT_EQ(run.status->state, RecordingState::Failed);
    const auto error = run.status->snapshot().error;
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->starts_with((dir / "file" / "recs").string() + ": ")) << *error;
    EXPECT_FALSE(run.status->snapshot().folder);
    // A name that is not one folder name is refused rather than followed.
    EXPECT_FALSE(rec::create_recording_folder(dir.path(), "../escape"));
    EXPECT_FALSE(rec::create_recording_folder(dir.path(), ".."));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escape"));
}

TEST(RecordingDir, PrivateFallbackRefusesLinksAndForeignOwners) {
    hvx_test::TempDir dir;
    {
        hvx_test::ScopedEnv no_override("MQTT_UI_RECORDINGS_DIR", std::nullopt);
        hvx_test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
        EXPECT_EQ(rec::recordings_dir(dir / "config").value(), dir / "config" / "mqtt" / "recordings");
        const auto fallback = rec::recordings_dir(std::nullopt);
        ASSERT_TRUE(fallback) << fallback.error();
        EXPECT_EQ(*fallback, dir / "halvex-mqtt-recordings");
        EXPECT_EQ(mode_of(*fallback), 0700u);
    }
    {
        hvx_test::ScopedEnv chosen("MQTT_UI_RECORDINGS_DIR", (dir / "chosen").string());
        EXPECT_EQ(rec::recordings_dir(std::nullopt).value(), dir / "chosen");
    }
    // A link of our own (recordings kept on a bigger disk) is followed, and its folder made private.
    fs::create_directory(dir / "elsewhere");
    fs::permissions(dir / "elsewhere", fs::perms(0775));
    fs::create_directory_symlink(dir / "elsewhere", dir / "link");
    EXPECT_TRUE(rec::prepare_private_dir(dir / "link"));
    EXPECT_EQ(mode_of(dir / "elsewhere"), 0700u);
    fs::create_directory(dir / "wide");
    fs::permissions(dir / "wide", fs::perms(0755));
    EXPECT_TRUE(rec::prepare_private_dir(dir / "wide"));
    EXPECT_EQ(mode_of(dir / "wide"), 0700u);
    if (::geteuid() == 0) {  // only root can hand a folder to another user
        fs::create_directory(dir / "foreign");
        ASSERT_EQ(::chown((dir / "foreign").c_str(), 65534, 65534), 0);
        const auto refused = rec::prepare_private_dir(dir / "foreign");
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().ends_with("belongs to another user"));
        // Another user's link, as anyone may make one in the temporary folder, is not followed.
        fs::create_directory_symlink(dir / "elsewhere", dir / "planted");
        ASSERT_EQ(::lchown((dir / "planted").c_str(), 65534, 65534), 0);
        const auto planted = rec::prepare_private_dir(dir / "planted");
        ASSERT_FALSE(planted);
        EXPECT_TRUE(planted.error().ends_with("is a link; recordings are not written through it"));
    }
}

}  // namespace

// The recorder: a recording's three files written and read back (by our readers and by tshark),
// a taken name, names that are not one folder, a folder whose files cannot be made, the size
// limit, and a recorder killed while it saves.
#include <opc_engine_testing/folder_listing.hpp>
#include <opc_engine_testing/recorder_fixture.hpp>
#include <opc_core_testing/tshark_opcua.hpp>

#include <opc_engine/recording/values_file.hpp>

#include <opc_core/recording/pcapng.hpp>

#include <hvx_core/append_file.hpp>
#include <hvx_core/file_write.hpp>

#include <hvx_test/log_capture.hpp>
#include <hvx_test/stopped_writer.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace opc_engine;
using namespace recorder_fixture;
using opc_core::NodeId;
using opc_engine_testing::mode_of;

Manifest manifest_in(const fs::path& folder) {
    auto text = hvx_core::read_file(folder / "recording.json");
    EXPECT_TRUE(text) << folder;
    auto parsed = parse_manifest(text ? *text : "");
    EXPECT_TRUE(parsed) << (parsed ? "" : parsed.error());
    return parsed ? *parsed : Manifest{};
}

std::vector<ChunkRecord> session_chunks() {
    namespace cs = chunk_samples;
    const auto body = cs::service(631, samples::read_request());
    const cs::Bytes half(body.begin(), body.begin() + std::ptrdiff_t(body.size() / 2));
    const cs::Bytes rest(body.begin() + std::ptrdiff_t(body.size() / 2), body.end());
    return {chunk(cs::hel(), 0, 1'700'000'001), chunk(cs::ack(), 1, 1'700'000'001),
            chunk(cs::opn(), 0, 1'700'000'002), chunk(cs::symmetric("MSG", 'C', 2, 2, half), 0, 1'700'000'003),
            chunk(cs::symmetric("MSG", 'F', 3, 2, rest), 0, 1'700'000'003), chunk(cs::msg(4, 3), 0, 1'700'000'004),
            chunk(cs::clo(), 0, 1'700'000'005)};
}

TEST(Recorder, WritesTheThreeFilesOfARecording) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "config" / "recordings";
    const NodeId level{1, std::string("Tank.Level")};
    const NodeId time{0, std::uint32_t{2258}};
    auto j = job(root, "plant run");
    j.namespaces = {"http://opcfoundation.org/UA/", "urn:plant"};
    j.items[level] = {"Tank level", "m"};
    Running recorder(std::move(j));
    recorder.offer(msg::InitialValues{{{level, number(1.5)}}});
    recorder.offer(msg::Values{{{level, number(1.75)}, {time, number(2.0, 0x80340000)}}, 1'700'000'000'123});
    const auto chunks = session_chunks();
    for (const auto& c : chunks) recorder.offer(msg::Chunk{c});
    recorder.offer(msg::Namespaces{{"http://opcfoundation.org/UA/", "urn:other"}});
    recorder.offer(msg::Values{{{level, number(2.0)}}, 1'700'000'000'456});
    ASSERT_TRUE(recorder.stop());

    const auto& status = *recorder.status;
    EXPECT_EQ(status.phase, RecordingPhase::Saved);
    const fs::path folder = root / "plant run";
    EXPECT_EQ(status.folder(), folder);
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(folder / "values.csv"), 0600u);
    EXPECT_EQ(mode_of(folder / "trace.pcapng"), 0600u);
    EXPECT_EQ(mode_of(folder / "recording.json"), 0600u) << "the manifest is as private as the data beside it";

    const Manifest m = manifest_in(folder);
    EXPECT_EQ(m.state, RecordingState::Complete);
    EXPECT_TRUE(m.ended_ms);
    EXPECT_FALSE(m.error);
    EXPECT_FALSE(m.stop_reason);
    EXPECT_EQ(m.server_name, "Bench");
    EXPECT_EQ(m.namespaces, (std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:other"}));
    EXPECT_EQ(m.values, 3u);
    EXPECT_EQ(m.chunks, chunks.size());
    EXPECT_EQ(m.messages, chunks.size() - 1) << "the intermediate chunk ends no message";
    ASSERT_EQ(m.items.size(), 2u) << "the initial value and the data changes of one node make one item";
    EXPECT_EQ(m.items[0], (ManifestItem{"nsu=urn:plant;s=Tank.Level", "Tank level", "Double", Initial{"1.5", "Good"}, "m"}));
    EXPECT_EQ(m.items[1], (ManifestItem{"i=2258", "", "Double", std::nullopt, ""}));

    const auto values = read_values(*hvx_core::read_file(folder / "values.csv"));
    ASSERT_TRUE(values) << values.error();
    ASSERT_EQ(values->rows.size(), 3u);
    EXPECT_EQ(values->rows[0].node, "nsu=urn:plant;s=Tank.Level");
    EXPECT_EQ(values->rows[0].value, "1.75");
    EXPECT_EQ(values->rows[1].status, 0x80340000u);
    EXPECT_EQ(values->rows[2].node, "nsu=urn:other;s=Tank.Level") << "node texts follow the namespace table";
    EXPECT_EQ(values->rows[2].time_ms, 1'700'000'000'456);

    const auto trace = hvx_core::read_file(folder / "trace.pcapng");
    ASSERT_TRUE(trace);
    const auto capture = opc_core::recording::pcapng::read_capture(
        std::span(reinterpret_cast<const std::uint8_t*>(trace->data()), trace->size()));
    EXPECT_FALSE(capture.fault);
    ASSERT_EQ(capture.chunks.size(), chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(capture.chunks[i].bytes, chunks[i].bytes) << i;
        EXPECT_EQ(capture.chunks[i].direction, std::to_underlying(chunks[i].direction)) << i;
        EXPECT_EQ(capture.chunks[i].token_id, chunks[i].token_id) << i;
        EXPECT_EQ(capture.chunks[i].wire_size, chunks[i].wire_size) << i;
        EXPECT_EQ(capture.chunks[i].timestamp_us, std::uint64_t(chunks[i].wall.seconds) * 1'000'000 + 500'000) << i;
    }
    const std::uint64_t headers =
        values_file_start().size() + opc_core::recording::pcapng::write_file_header(application_text).size();
    EXPECT_EQ(status.bytes, fs::file_size(folder / "values.csv") + fs::file_size(folder / "trace.pcapng") - headers)
        << "the bytes count the rows and packets";

    if (!tshark_opcua::installed()) GTEST_SKIP() << "tshark is not installed";
    const std::string types =
        tshark_opcua::run(folder / "trace.pcapng", "-Y opcua -T fields -e opcua.transport.type");
    EXPECT_EQ(types, "HEL\nACK\nOPN\nMSG\nMSG\nMSG\nCLO\n");
}

TEST(Recorder, ATakenNameGetsACounter) {
    hvx_test::TempDir dir;
    for (const char* expected : {"run", "run-2", "run-3"}) {
        Running recorder(job(dir.path(), "run"));
        ASSERT_TRUE(recorder.stop());
        EXPECT_EQ(recorder.status->folder(), dir / expected);
        EXPECT_EQ(manifest_in(dir / expected).name, expected);
    }
}

TEST(Recorder, RefusesANameThatIsNotOneFolder) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "recordings";
    for (const std::string& name : std::vector<std::string>{"../escape", "a/b", ".", "..", "", "/tmp/abs", std::string("nul\0x", 5)}) {
        Running recorder(job(root, name));
        ASSERT_TRUE(recorder.stop()) << name;
        EXPECT_EQ(recorder.status->phase, RecordingPhase::Failed) << name;
        EXPECT_EQ(recorder.status->error(),
                  fmt::format("{}: the recording name \"{}\" is not a folder name", root.string(), name));
        EXPECT_FALSE(recorder.status->folder()) << name;
    }
    EXPECT_FALSE(fs::exists(root)) << "nothing is made for a refused name";
    EXPECT_FALSE(fs::exists(dir / "escape"));
}

TEST(Recorder, AFolderWhoseFilesCannotBeMadeIsRemoved) {
    hvx_test::TempDir dir;
    hvx_test::LogCapture logs("warn");
    for (const char* failing : {"values.csv", "trace.pcapng"}) {
        auto j = job(dir.path(), "disk full");
        j.create_file = [failing](const fs::path& path) -> hvx_core::Result<int> {
            if (path.filename() == failing) return hvx_core::fail("No space left on device");
            return hvx_core::create_new_private_file(path);
        };
        Running recorder(std::move(j));
        ASSERT_TRUE(recorder.stop());
        EXPECT_EQ(recorder.status->phase, RecordingPhase::Failed);
        EXPECT_EQ(recorder.status->error(), dir.path().string() + ": No space left on device");
        EXPECT_TRUE(fs::is_empty(dir.path())) << "no folder stays that the recordings list cannot show: " << failing;
    }
    EXPECT_EQ(logs.matching("the recording folder could not be created").size(), 2u);
}

TEST(Recorder, StopsWithItsReasonAtTheSizeLimit) {
    hvx_test::TempDir dir;
    auto j = job(dir.path(), "big");
    j.max_bytes = 600;
    Running recorder(std::move(j));
    const auto chunks = session_chunks();
    for (int round = 0; round < 20; ++round)
        for (const auto& c : chunks) recorder.offer(msg::Chunk{c});
    ASSERT_TRUE(recorder.thread.join_for(std::chrono::seconds(10))) << "the limit ends the recording by itself";
    const auto& status = *recorder.status;
    EXPECT_EQ(status.phase, RecordingPhase::Saved);
    EXPECT_GE(status.bytes, 600u);
    EXPECT_LT(status.chunks, 20 * chunks.size());
    const std::string reason = "the recording reached its size limit of 600 bytes";
    EXPECT_EQ(status.stop_reason(), reason);
    const Manifest m = manifest_in(dir / "big");
    EXPECT_EQ(m.state, RecordingState::Complete);
    EXPECT_EQ(m.stop_reason, reason);
    EXPECT_EQ(m.chunks, status.chunks);
    EXPECT_EQ(recorder.queue->offer(msg::Chunk{chunks[0]}), hvx_core::Offered::Closed) << "later chunks are refused";
}

// A kill stops the recorder in the middle of a save; what it had written stays readable: the
// previous manifest, the rows and packets flushed before it.
TEST(Recorder, AKilledRecordingKeepsWhatItWrote) {
    hvx_test::TempDir dir;
    const auto chunks = session_chunks();
    hvx_test::WriterStoppedBeforeRename writer(
        [&] {
            auto j = job(dir.path(), "killed");
            j.timing = {std::chrono::milliseconds(1), std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
            for (const auto& c : chunks) (void)j.queue->offer(msg::Chunk{c});
            (void)j.queue->offer(msg::Values{{{NodeId{0, std::uint32_t{2258}}, number(1)}}, 1'700'000'000'000});
            run_recorder(std::move(j));
        },
        1);
    ASSERT_TRUE(writer.stopped());
    ASSERT_TRUE(writer.kill());
    const fs::path folder = dir / "killed";
    const Manifest m = manifest_in(folder);
    EXPECT_EQ(m.state, RecordingState::Recording);
    EXPECT_FALSE(m.ended_ms);
    const auto values = read_values(*hvx_core::read_file(folder / "values.csv"));
    ASSERT_TRUE(values) << values.error();
    const auto trace = hvx_core::read_file(folder / "trace.pcapng");
    const auto capture = opc_core::recording::pcapng::read_capture(
        std::span(reinterpret_cast<const std::uint8_t*>(trace->data()), trace->size()));
    EXPECT_FALSE(capture.fault);
    EXPECT_EQ(capture.chunks.size(), 1u) << "the first packet was flushed before the save the kill stopped";
}

}  // namespace

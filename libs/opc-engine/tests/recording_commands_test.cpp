// The recording commands on the engine's shared state: the refusals, and a recording started on
// a live connection that takes the connection's facts, its items' names, units and last values,
// the chunks of its traffic with their wire sizes and the values its subscription delivers.
#include <opc_core_testing/chunk_samples.hpp>
#include <opc_engine_testing/shared_errors.hpp>

#include <opc_engine/engine/conn/traffic.hpp>
#include <opc_engine/engine/recording_commands.hpp>
#include <opc_engine/engine/sub/delivery.hpp>
#include <opc_engine/recording/manifest.hpp>
#include <opc_engine/recording/values_file.hpp>

#include <opc_core/recording/pcapng.hpp>

#include <hvx_core/file_write.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace opc_engine;
using namespace opc_engine::engine;
using namespace opc_engine::engine::shared;
using opc_engine_testing::errors_of;

// Drives start_recording and stop_recording against a Shared that a fixture fills with one
// connected and one closed connection; no server or socket takes part. The tests feed traffic and
// published values straight into the engine's own entry points, then read the recording's files
// back from a temporary folder. Saving finishes some time after stop_recording returns, so a test
// has to stop the recording, wait for it to finish and then open the files. The id unknown is left
// out of the state on purpose.
constexpr ConnId live{1}, closed{2}, unknown{3};
constexpr SubId commands_sub{4};
constexpr ItemHandle speed_item{5};
const opc_core::NodeId speed{1, std::string("Pump.Speed")};

// Leaves the status unset, as a server may. The second test expects such a value to be recorded
// with the status Good.
opc_core::DataValue number_without_status(double v) {
    opc_core::DataValue d;
    d.value = opc_core::Value{opc_core::Variant{v}};
    return d;
}

class RecordingCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The ids here must match the constants above, because the tests address the connection,
        // the subscription and the item by them. The namespace list matters too: speed has
        // namespace index 1, which selects urn:plant, and so the manifest names the node
        // nsu=urn:plant;s=Pump.Speed.
        shared_.write([](State& s, std::uint64_t version) {
            ConnRecord a;
            a.conn = live;
            a.name = "Plant";
            a.endpoint_url = "opc.tcp://plant:4840";
            a.policy = SecurityPolicy::Basic256Sha256;
            a.mode = SecurityMode::SignAndEncrypt;
            a.state = ConnState::Connected;
            a.namespace_uris = {"http://opcfoundation.org/UA/", "urn:plant"};
            SubState subscription;
            subscription.sub = commands_sub;
            auto item = ItemState::make({speed_item, speed, {}, 100, 1}, "Speed", version);
            // The last value known before a recording starts. It ends up in the manifest as the
            // item's initial value, not as a row of values.csv.
            item.value = number_without_status(3.0);
            subscription.items.push_back(std::move(item));
            // Has to follow the push_back, so that the index covers the item just added.
            subscription.rebuild_index();
            a.subs.subscriptions.push_back(std::move(subscription));
            ConnRecord b;
            b.conn = closed;
            b.state = ConnState::Closed;
            s.connections = {a, b};
        });
    }

    // Polls the status for up to 2000 steps of 5 ms, about ten seconds. The status is fetched once
    // and looked through again on each pass. A connection without a recording has no status and
    // gives false at once. True means finished, not successful, so a test that cares about the
    // outcome checks the phase as well.
    bool wait_saved(ConnId conn) {
        const auto status = shared_.recordings.status(conn);
        for (int i = 0; i < 2000 && status && !status->finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return status && status->finished;
    }

    // Members are destroyed in reverse order, so dir_ goes before shared_. A test that starts a
    // recording therefore stops it and waits for it before returning.
    Shared shared_;
    Limits limits_;
    hvx_test::TempDir dir_;
};

TEST_F(RecordingCommands, RefusalsNameTheConnection) {
    start_recording(shared_, limits_, StartRecording{unknown, dir_.path(), "r", "s", {}}, 0);
    start_recording(shared_, limits_, StartRecording{closed, dir_.path(), "r", "s", {}}, 0);
    stop_recording(shared_, StopRecording{live});
    // This start is accepted, which is what makes the next, identical one a refusal. The accepted
    // start and the last stop add no error, so six calls leave four texts, in the order of the
    // calls.
    start_recording(shared_, limits_, StartRecording{live, dir_.path(), "r", "s", {}}, 0);
    start_recording(shared_, limits_, StartRecording{live, dir_.path(), "r", "s", {}}, 0);
    stop_recording(shared_, StopRecording{live});
    EXPECT_EQ(errors_of(shared_), (std::vector<std::string>{"unknown connection: " + text(unknown),
                                                           "the connection is closed: " + text(closed),
                                                           text(live) + " is not being recorded",
                                                           text(live) + " is being recorded already"}));
    // The refused second start must not have disturbed the first recording, which still finishes.
    ASSERT_TRUE(wait_saved(live));
}

TEST_F(RecordingCommands, ARecordingTakesTheConnectionsTrafficAndValues) {
    // The unit comes from the command, keyed by node, while the item's name comes from the
    // subscription. The folder is named plant and the server id is plant-1; the manifest keeps the
    // latter apart from the connection's own name, Plant.
    start_recording(shared_, limits_, StartRecording{live, dir_.path(), "plant", "plant-1", {{speed, "rpm"}}},
                    1'700'000'000'000);
    const auto message = chunk_samples::msg(7, 7);
    conn::TapEvent event;
    event.bytes = message;
    event.token_id = 1;
    event.sequence_number = 7;
    event.request_id = 7;
    // With the chunk, two that the tap had to drop: the recording counts them as missing.
    conn::record_traffic(shared_, live, {event}, 2, SecurityPolicy::Basic256Sha256, SecurityMode::SignAndEncrypt);
    publish::PublishedMessage published;
    // The published value carries the item's handle and no node id, so the node written to
    // values.csv has to be found through the subscription set up in the fixture.
    published.values = {{speed_item, number_without_status(4.5)}};
    publish::deliver(shared_, live, commands_sub, published, std::chrono::seconds(60),
                     {std::chrono::steady_clock::now(), 1'700'000'000'250});
    stop_recording(shared_, StopRecording{live});
    ASSERT_TRUE(wait_saved(live));
    EXPECT_TRUE(errors_of(shared_).empty());
    // Checked apart from wait_saved, which would also accept a recording that finished in another
    // phase.
    EXPECT_EQ(shared_.recordings.status(live)->phase, recording::RecordingPhase::Saved);

    const fs::path folder = dir_ / "plant";
    const auto manifest = recording::parse_manifest(*hvx_core::read_file(folder / "recording.json"));
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->server, "plant-1");
    EXPECT_EQ(manifest->server_name, "Plant");
    EXPECT_EQ(manifest->policy, "Basic256Sha256");
    EXPECT_EQ(manifest->mode, "SignAndEncrypt");
    EXPECT_EQ(manifest->started_ms, 1'700'000'000'000);
    EXPECT_EQ(manifest->chunks, 1u);
    EXPECT_EQ(manifest->dropped_chunks, 2u);
    ASSERT_EQ(manifest->items.size(), 1u);
    EXPECT_EQ(manifest->items[0],
              (ManifestItem{"nsu=urn:plant;s=Pump.Speed", "Speed", "Double", Initial{"3", "Good"}, "rpm"}));

    const auto values = recording::read_values(*hvx_core::read_file(folder / "values.csv"));
    ASSERT_TRUE(values);
    // One row for the delivered 4.5; the earlier 3.0 is in the manifest's item. The row's time is
    // the wall time handed to deliver, 250 ms after the start.
    ASSERT_EQ(values->rows.size(), 1u);
    EXPECT_EQ(values->rows[0].time_ms, 1'700'000'000'250);
    EXPECT_EQ(values->rows[0].value, "4.5");

    const auto trace = *hvx_core::read_file(folder / "trace.pcapng");
    const auto capture = opc_core::recording::pcapng::read_capture(
        std::span(reinterpret_cast<const std::uint8_t*>(trace.data()), trace.size()));
    ASSERT_EQ(capture.chunks.size(), 1u);
    EXPECT_EQ(capture.chunks[0].bytes, message);
    EXPECT_EQ(capture.chunks[0].token_id, 1u);
    // The sample chunk is plain, so its size on the wire is computed: padding up to a 16-byte AES
    // block, at least one byte of it, then a 32-byte signature. A 40-byte chunk would give 48 + 32
    // = 80, and a 48-byte one 64 + 32 = 96.
    EXPECT_EQ(capture.chunks[0].wire_size, (message.size() | 15u) + 1 + 32) << "padded and signed with SHA-256";
}

}  // namespace

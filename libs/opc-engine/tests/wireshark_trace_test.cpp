// Recordings of sessions with the bench opened with tshark and the Wireshark script of
// tools/wireshark: every packet shows its record header as our reader reads it, and its chunk
// decoded by Wireshark's own OPC UA dissector.
#include "bench_fixture.hpp"
#include "engine_road.hpp"

#include <opc_engine/recording/manifest.hpp>

#include <opc_core/codec/chunk.hpp>
#include <opc_core/recording/pcapng.hpp>
#include <opc_core_testing/tshark_opcua.hpp>

#include <hvx_core/file_write.hpp>

#include <asio/post.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <thread>

namespace opc_engine_test::wireshark_trace {
namespace {

namespace fs = std::filesystem;
using namespace opc_engine;
using namespace opc_engine::engine;
using opc_core::recording::pcapng::StoredChunk;

// The line tshark prints for one packet with the fields `wireshark_fields` asks for.
std::string expected_line(const StoredChunk& c) {
    // The service id comes from the decoded type id and only when that is numeric; otherwise the
    // column stays empty, except for an Open message.
    const auto decoded = opc_core::codec::reassemble::decode_chunk(c.bytes, {}, false);
    std::string service;
    if (decoded.type_id && std::holds_alternative<std::uint32_t>(decoded.type_id->identifier))
        service = std::to_string(std::get<std::uint32_t>(decoded.type_id->identifier));
    // Our decoder leaves an OPN body under a secured policy alone (on the wire it is encrypted);
    // the recorded copy is plaintext, and Wireshark reads the OpenSecureChannel request or response.
    else if (decoded.message_type == opc_core::codec::reassemble::MessageType::Open)
        service = c.direction == 0 ? "446" : "449";
    // An absent number becomes an empty column, so the separators still line up with tshark's
    // output.
    const auto optional = [](const auto& n) { return n ? std::to_string(*n) : std::string(); };
    // The nine columns follow the order of the -e options in wireshark_fields, and both must
    // change together. The eighth is the first three bytes of the chunk, the ASCII message type
    // such as OPN or MSG.
    return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", c.direction == 0 ? "Halvex" : "Server", c.direction,
                       c.secure_channel_id, optional(c.token_id),
                       c.sequence_number, c.request_id, optional(c.wire_size),
                       std::string(c.bytes.begin(), c.bytes.begin() + 3), service);
}

// The halvex fields exist only while the Lua script is loaded, which tshark() does. The separator
// is quoted because the string passes through a shell, where a bare bar would start a pipe.
const std::string wireshark_fields =
    "-T fields -E separator='|' -e _ws.col.Source -e halvex.direction -e halvex.channel -e halvex.token -e halvex.sequence"
    " -e halvex.request -e halvex.wire_size -e opcua.transport.type -e opcua.servicenodeid.numeric";

struct Tshark {
    std::string out;
    std::string err;
};

// Runs tshark through the shell and returns both outputs. The error output goes through a file in
// scratch that each call overwrites, so it is read before returning.
Tshark tshark(const fs::path& capture, const fs::path& scratch, const std::string& arguments) {
    const auto err = scratch / "tshark.err";
    Tshark t;
    t.out = hvx_test::command_output("tshark -n -X lua_script:'" + tshark_opcua::script.string() + "' -r '" +
                                     capture.string() + "' " + arguments + " 2>'" + err.string() + "'");
    t.err = hvx_core::read_file(err).value_or("");
    return t;
}

// Counts line ends, so text after the last newline would not be counted.
std::size_t lines(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

// Runs the simulated server on a thread of its own, so that the test thread can wait on the engine
// while the server answers.
class WiresharkTrace : public EngineRoad {
protected:
    void SetUp() override {
        auto options = sim_test::test_options();
        options.run_tasks = true;
        options.clock = {};
        bench_ = std::make_unique<sim_test::Bench>(options);
        server_ = std::thread([this] { bench_->io.run(); });
        start();
    }
    // The engine goes first, while the server can still answer it. The stop is posted because the
    // run belongs to the server's io thread, and join() then waits until io.run() has returned;
    // only afterwards may bench_ be destroyed.
    void TearDown() override {
        engine_.reset();
        asio::post(bench_->io, [this] { bench_->run->stop(); });
        server_.join();
    }

    // Records a session from the first chunk to the channel's close; the recording's folder.
    fs::path record_session(ConnId conn, ConnectionProfile profile, const std::string& name) {
        engine_->send(Connect{conn, std::move(profile)});
        // Sent right behind Connect, without waiting in between, so that the opening chunks are
        // recorded too.
        engine_->send(StartRecording{conn, recordings_.path(), name, "bench", {}});
        // Connected alone is not enough: the namespace URIs must have arrived as well, so the
        // recording holds service traffic beyond the connection setup.
        const auto settled = [&](const State& s) {
            const auto* r = s.connection(conn);
            return r && (r->state == ConnState::AwaitingTrust || r->state == ConnState::Failed ||
                         (r->state == ConnState::Connected && !r->namespace_uris.empty()));
        };
        if (wait_for(settled) && record(conn).state == ConnState::AwaitingTrust) {
            engine_->send(TrustCertificate{conn, false});
            // AwaitingTrust itself counts as settled, so without the extra condition this wait
            // could end at once on the state from before the answer.
            wait_for([&](const State& s) { return s.connection(conn)->state != ConnState::AwaitingTrust && settled(s); });
        }
        if (record(conn).state != ConnState::Connected) {
            ADD_FAILURE() << "not connected: " << (record(conn).error ? record(conn).error->text : "");
            return {};
        }
        engine_->send(Disconnect{conn});
        // The recording is stopped only after the connection has closed, so the closing chunks are
        // part of it.
        EXPECT_TRUE(wait_state(conn, ConnState::Closed));
        engine_->stop_recording(conn);
        const auto status = engine_->shared()->recordings.status(conn);
        if (!status) {
            ADD_FAILURE() << "no recording";
            return {};
        }
        // Polls for at most 2000 x 5 ms, about 10 seconds, before the phase is checked.
        for (int i = 0; i < 2000 && !status->finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(status->phase, recording::RecordingPhase::Saved) << status->error().value_or("");
        return status->folder().value_or(fs::path());
    }

    std::unique_ptr<sim_test::Bench> bench_;
    // Must be joined before the fixture is destroyed, since destroying a joinable std::thread
    // terminates the process.
    std::thread server_;
    hvx_test::TempDir recordings_;
};

TEST_F(WiresharkTrace, EveryRecordedChunkOpensAsOpcUa) {
    const auto& login = bench_->run->setup().login;
    struct Case {
        const char* name;
        SecurityPolicy policy;
        SecurityMode mode;
        UserIdentity identity;
    };
    const Case cases[] = {
        {"no security", SecurityPolicy::None, SecurityMode::None, {}},
        {"signed and encrypted", SecurityPolicy::Basic256Sha256, SecurityMode::SignAndEncrypt,
         {UserIdentity::UserName{login.user_name, std::string(login.password.reveal())}}},
    };
    ConnId conn{1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionProfile profile;
        profile.endpoint_url = bench_->run->url();
        profile.policy = c.policy;
        profile.mode = c.mode;
        profile.identity = c.identity;
        const auto folder = record_session(conn, profile, c.name);
        // Each session gets a fresh id, 1 and then 2, so the closed state of the first is not
        // mistaken for progress of the second.
        conn = ConnId{conn.value + 1};
        ASSERT_FALSE(folder.empty());
        const auto trace = folder / "trace.pcapng";
        const auto file = hvx_core::read_file(trace).value_or("");
        const auto capture = opc_core::recording::pcapng::read_capture(
            std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
        ASSERT_FALSE(capture.fault);
        const auto manifest = recording::parse_manifest(hvx_core::read_file(folder / "recording.json").value_or(""));
        ASSERT_TRUE(manifest);
        // Ties the capture to the manifest, so the manifest's count can stand for the number of
        // packets below.
        ASSERT_EQ(capture.chunks.size(), manifest->chunks);

        std::string expected;
        for (const auto& chunk : capture.chunks) expected += expected_line(chunk) + "\n";
        const auto fields = tshark(trace, recordings_.path(), wireshark_fields);
        // Comparing the whole output also catches a missing, extra or reordered packet, not just a
        // wrong field.
        EXPECT_EQ(fields.out, expected) << fields.err;
        // The display filter keeps only packets in which Wireshark recognised OPC UA, one line
        // each, so an undissected packet lowers the count.
        const auto opcua = tshark(trace, recordings_.path(), "-Y opcua");
        EXPECT_EQ(lines(opcua.out), manifest->chunks) << "every packet holds an OPC UA chunk: " << opcua.out << opcua.err;
    }
}

}  // namespace
}  // namespace opc_engine_test::wireshark_trace

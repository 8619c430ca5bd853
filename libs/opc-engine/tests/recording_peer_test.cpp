// "Record this server" through the whole engine: a session against node-opcua's server at every
// login kind, and one against our own bench server, each recorded into a folder that our readers,
// capinfos and tshark open, with the password and the OpenSecureChannel nonces masked.
#include "bench_fixture.hpp"
#include "peer_road.hpp"
#include <opc_core_testing/tshark_opcua.hpp>

#include <opc_engine/recording/manifest.hpp>
#include <opc_engine/recording/values_file.hpp>

#include <opc_core/recording/pcapng.hpp>
#include <opc_core/recording/redact.hpp>

#include <hvx_core/file_write.hpp>

#include <asio/post.hpp>

#include <algorithm>
#include <thread>

namespace opc_engine_test {
namespace {

namespace fs = std::filesystem;
using namespace opc_engine;
using namespace opc_engine::engine;
namespace redact = opc_core::recording::redact;

const std::string peer_password = "gr33n-Lantern";  // the one peer_road.hpp starts the server with

// The text is found only where its bytes stand in one unbroken run, as a string sent in clear
// does. Empty text counts as not held, because std::search alone reports a match at the start of a
// non-empty buffer when it looks for nothing.
bool holds(std::span<const std::uint8_t> bytes, std::string_view text) {
    return !text.empty() && std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// What read_back takes out of one recording folder. chunks and file both come from trace.pcapng:
// the parsed chunks serve checks on single messages, the raw bytes serve searches that must also
// cover what lies between the chunks.
struct Recorded {
    Manifest manifest;
    std::vector<opc_core::recording::pcapng::StoredChunk> chunks;
    std::string file;  // trace.pcapng's bytes
};

// A node of the namespace `uri` (namespace 0 when empty), resolved once the session is up.
struct Watched {
    // Kept as a URI because the index of a namespace is the server's own choice and is known only
    // once its table has been read.
    std::string uri;
    opc_core::Identifier id;
};

// The recording steps on either road: node-opcua's server or our bench.
template <class Road>
class RecordingRoad : public Road {
protected:
    // Connects, records from the first chunk on, subscribes to the node until a value arrives,
    // and stops the recording; the recording's folder.

    fs::path record_session(ConnId conn, ConnectionProfile profile, const Watched& watched, const std::string& name) {
        this->engine_->send(Connect{conn, std::move(profile)});
        // Sent straight after Connect, without waiting for a state. Any wait here could lose the
        // handshake, and read_back expects the trace to open with HEL, ACK and OPN.
        this->engine_->send(StartRecording{conn, recordings_.path(), name, "recorded-server", {}});
        // Failed is among the awaited states so that a refused connection ends the wait at once
        // instead of using up the time limit. The second half of the condition then tells that
        // case from the two good ones.
        if (!this->wait_for([&](const State& s) {
                const auto* r = s.connection(conn);
                return r && (r->state == ConnState::AwaitingTrust || r->state == ConnState::Connected ||
                             r->state == ConnState::Failed);
            }) ||
            this->record(conn).state == ConnState::Failed) {
            ADD_FAILURE() << "not connected: " << failure(conn);
            return {};
        }
        // A connection that went straight to Connected has no open trust question, so nothing is
        // sent for it.
        if (this->record(conn).state == ConnState::AwaitingTrust) this->engine_->send(TrustCertificate{conn, false});
        if (!this->wait_state(conn, ConnState::Connected)) {
            ADD_FAILURE() << "not connected: " << failure(conn);
            return {};
        }
        // Starts in namespace 0, which stays the answer when the URI is empty.
        opc_core::NodeId node{0, watched.id};
        if (!watched.uri.empty()) {
            // Connected can be reported before the namespace table has been filled, and the lookup
            // below needs the table.
            EXPECT_TRUE(this->wait_for([&](const State& s) { return !s.connection(conn)->namespace_uris.empty(); }));
            const auto uris = this->record(conn).namespace_uris;
            // A namespace index is the position in the server's table: with the URI third in the
            // list, find minus begin gives 2.
            node.namespace_index = static_cast<std::uint16_t>(std::ranges::find(uris, watched.uri) - uris.begin());
        }
        this->engine_->create_subscription(conn, {ItemRequest{this->engine_->next_item_handle(), node, "watched", 100, 1}}, 100);
        // At least one value has to arrive before the stop, since read_back demands a row in
        // values.csv. The predicate also runs on states from before the subscription exists, so
        // each level is checked before its element 0 is touched.
        EXPECT_TRUE(this->wait_for([&](const State& s) {
            const auto* r = s.connection(conn);
            return r && !r->subs.subscriptions.empty() && !r->subs.subscriptions[0].items.empty() &&
                   r->subs.subscriptions[0].items[0].update_count > 0;
        })) << failure(conn);
        // Stopping does not wait for the files to be written. The status object is fetched once
        // and then polled for the end of that work.
        this->engine_->stop_recording(conn);
        const auto status = this->engine_->shared()->recordings.status(conn);
        EXPECT_TRUE(status);
        if (!status) return {};
        // Up to 2000 sleeps of 5 ms, so about 10 seconds. When the time runs out the loop just
        // ends, and the phase check below reports the recording that was not saved.
        for (int i = 0; i < 2000 && !status->finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(status->phase, recording::RecordingPhase::Saved) << status->error().value_or("");
        return status->folder().value_or(fs::path());
    }

    // Gives an empty string when the connection carries no error, so it can be appended to any
    // failure message.
    std::string failure(ConnId conn) const {
        const auto r = this->record(conn);
        return r.error ? r.error->text : std::string();
    }

    // The folder read back with our readers, checked for what every recording must hold.
    static Recorded read_back(const fs::path& folder) {
        // The checks are EXPECTs and unreadable files become empty strings, so one broken file is
        // reported and the others are still examined. The tests continue with whatever could be
        // read.
        Recorded out;
        auto manifest = recording::parse_manifest(hvx_core::read_file(folder / "recording.json").value_or(""));
        EXPECT_TRUE(manifest) << (manifest ? "" : manifest.error());
        if (manifest) out.manifest = *manifest;
        EXPECT_EQ(out.manifest.state, RecordingState::Complete);
        EXPECT_EQ(out.manifest.dropped_chunks, 0u);
        auto values = recording::read_values(hvx_core::read_file(folder / "values.csv").value_or(""));
        EXPECT_TRUE(values && !values->rows.empty()) << "the subscription's values are recorded";
        out.file = hvx_core::read_file(folder / "trace.pcapng").value_or("");
        // The span looks straight into out.file without copying, so the string has to be filled
        // first and left alone while the capture is parsed.
        auto capture = opc_core::recording::pcapng::read_capture(
            std::span(reinterpret_cast<const std::uint8_t*>(out.file.data()), out.file.size()));
        EXPECT_FALSE(capture.fault);
        out.chunks = std::move(capture.chunks);
        // The manifest's own count is held against the chunks found in the trace, so a chunk
        // missing from either side shows up.
        EXPECT_EQ(out.chunks.size(), out.manifest.chunks);
        EXPECT_GT(out.manifest.messages, 3u);
        // The channel keys derive from the nonces: a recorded OPN keeps none of them.
        std::size_t opn = 0;
        // Ranges are half open: start 10 and end 42 check the 32 bytes 10 to 41. A chunk for which
        // no range is returned passes without a check, so a test that relies on the masking must
        // also count the ranges.
        for (const auto& c : out.chunks) {
            for (const auto& range : redact::open_channel_nonces(c.bytes))
                EXPECT_TRUE(std::all_of(c.bytes.begin() + std::ptrdiff_t(range.start), c.bytes.begin() + std::ptrdiff_t(range.end),
                                        [](std::uint8_t b) { return b == redact::mask_byte; }));
            // OPN is the one OPC UA message type that begins with O, so a single letter is enough.
            // The size test comes first to keep the index valid, and the bool adds 0 or 1.
            opn += c.bytes.size() > 3 && c.bytes[0] == 'O';
        }
        EXPECT_GE(opn, 2u) << "the OpenSecureChannel request and response";
        // Without tshark the recording is judged by our own readers alone, and the test can still
        // pass.
        if (tshark_opcua::installed()) {
            const auto info = hvx_test::command_output("capinfos -c '" + (folder / "trace.pcapng").string() + "' 2>&1");
            EXPECT_NE(info.find(fmt::format("Number of packets:   {}", out.chunks.size())), std::string::npos) << info;
            // Prints one line for each packet that passes the opcua filter. A chunk that tshark
            // cannot dissect prints none and leaves the newline count below the number of chunks.
            const auto types = tshark_opcua::run(folder / "trace.pcapng", "-Y opcua -T fields -e opcua.transport.type");
            EXPECT_EQ(std::size_t(std::count(types.begin(), types.end(), '\n')), out.chunks.size())
                << "tshark decodes every chunk as OPC UA: " << types;
            // Three letters and a newline, three times over, make the 12 characters. They show
            // that the recording began with the first chunk and kept the order of the handshake.
            EXPECT_EQ(types.substr(0, 12), "HEL\nACK\nOPN\n");
            // fs::remove returns false for a file that does not exist, so this line works whether
            // or not the script is there.
            fs::remove(folder / "user0.lua");
        }
        return out;
    }

    // The ActivateSession requests the client sent, as recorded.
    static std::vector<const opc_core::recording::pcapng::StoredChunk*> activations(const Recorded& r) {
        // The pointers lead into r.chunks, so the result may be used only while r is alive and its
        // chunks are unchanged.
        std::vector<const opc_core::recording::pcapng::StoredChunk*> out;
        for (const auto& c : r.chunks)
            if (c.direction == 0 && redact::starts_activate_session(c.bytes)) out.push_back(&c);
        return out;
    }

    // A member and not a local of record_session, because the returned folder lies inside it and
    // is read after that function has ended.
    hvx_test::TempDir recordings_;
};

class RecordingPeer : public RecordingRoad<PeerRoad> {
protected:
    // A skip raised in the base SetUp returns from that function only. Without the IsSkipped test
    // this one would go on and start a server for a skipped test.
    void SetUp() override {
        PeerRoad::SetUp();
        if (IsSkipped()) return;
        server_ = start_server();
    }
    ConnectionProfile profile(SecurityPolicy policy, SecurityMode mode, UserIdentity identity) const {
        ConnectionProfile p;
        p.endpoint_url = url();
        p.policy = policy;
        p.mode = mode;
        p.identity = std::move(identity);
        return p;
    }

    // GoogleTest builds a new fixture for each test, so every test here talks to a server process
    // of its own.
    std::unique_ptr<ua_test::PeerProcess> server_;
};

// The std::string selects the text form of the identifier, which the manifest writes as
// s=Double.0.
const Watched peer_double{"urn:halvex:peer:session", std::string("Double.0")};

TEST_F(RecordingPeer, AnAnonymousSessionIsRecorded) {
    const auto folder = record_session(ConnId{1}, profile(SecurityPolicy::None, SecurityMode::None, {}), peer_double, "anonymous");
    const Recorded r = read_back(folder);
    EXPECT_EQ(r.manifest.server, "recorded-server");
    EXPECT_EQ(r.manifest.policy, "None");
    ASSERT_FALSE(r.manifest.items.empty());
    // The manifest names the node by namespace URI and not by index, so the entry can be
    // understood without this server's namespace table.
    EXPECT_EQ(r.manifest.items[0].node, "nsu=urn:halvex:peer:session;s=Double.0");
    EXPECT_EQ(r.manifest.items[0].data_type, "Double");
    ASSERT_EQ(activations(r).size(), 1u);
    // The result is an optional, and an unset one is unequal to an empty vector. The comparison
    // therefore asks for two things: the request decodes, and it holds no secret range.
    EXPECT_EQ(redact::activate_session_secrets(activations(r)[0]->bytes), std::vector<redact::ByteRange>{})
        << "an anonymous login has nothing to mask, and the request is kept whole";
}

TEST_F(RecordingPeer, AUserNameSessionKeepsNoPasswordOrNonce) {
    const auto folder = record_session(
        ConnId{1}, profile(SecurityPolicy::Basic256Sha256, SecurityMode::SignAndEncrypt, {UserIdentity::UserName{"operator", peer_password}}),
        peer_double, "user name");
    const Recorded r = read_back(folder);
    // Searches the raw file and not just the chunk payloads, so a password written into any other
    // block of the capture would be found too.
    EXPECT_FALSE(holds(std::span(reinterpret_cast<const std::uint8_t*>(r.file.data()), r.file.size()), peer_password))
        << "the password never reaches the file";
    ASSERT_EQ(activations(r).size(), 1u);
    // Our client encrypts the password whenever the server lets it; a password the request
    // carries in the clear would be masked.
    const auto& activation = activations(r)[0]->bytes;
    const auto secrets = redact::activate_session_secrets(activation);
    ASSERT_TRUE(secrets) << "the recorded request still decodes";
    // An encrypted password may yield an empty list, and the loop then has nothing to check. The
    // search of the whole file above is what covers that case.
    for (const auto& range : *secrets)
        EXPECT_TRUE(std::all_of(activation.begin() + std::ptrdiff_t(range.start), activation.begin() + std::ptrdiff_t(range.end),
                                [](std::uint8_t b) { return b == redact::mask_byte; }));
    // read_back would also pass if no nonce had been located at all. Counting the ranges proves
    // that its mask check had something to look at.
    std::size_t masked_nonces = 0;
    for (const auto& c : r.chunks) masked_nonces += redact::open_channel_nonces(c.bytes).size();
    EXPECT_GE(masked_nonces, 2u) << "a secured channel's two nonces";
}

// Unmasked refers to the ActivateSession request. The nonces of the secure channel are still
// checked for masking by read_back.
TEST_F(RecordingPeer, ACertificateSessionIsRecordedUnmasked) {
    // The identity carries paths and not key bytes, so this folder has to stay until the session
    // has been recorded.
    hvx_test::TempDir keys;
    const auto key = keys / "user-key.pem";
    const auto cert = keys / "user-cert.pem";
    // -nodes writes the private key without a passphrase, so openssl does not stop to ask for one.
    // The command's output is dropped; a failed run is noticed by the missing certificate below.
    hvx_test::command_output("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + key.string() + "' -out '" + cert.string() +
                             "' -days 2 -subj /CN=operator -addext subjectAltName=URI:urn:halvex:test:user 2>&1");
    ASSERT_TRUE(fs::exists(cert));
    const auto folder = record_session(
        ConnId{1},
        profile(SecurityPolicy::Basic256Sha256, SecurityMode::Sign, {UserIdentity::Certificate{cert.string(), key.string(), ""}}),
        peer_double, "certificate");
    const Recorded r = read_back(folder);
    ASSERT_EQ(activations(r).size(), 1u);
    EXPECT_EQ(redact::activate_session_secrets(activations(r)[0]->bytes), std::vector<redact::ByteRange>{})
        << "a certificate login carries no secret in clear, and the request is kept whole";
}

// Our client recording our own bench server.
class RecordingBench : public RecordingRoad<EngineRoad> {
protected:
    void SetUp() override {
        auto options = sim_test::test_options();
        options.run_tasks = true;
        options.clock = {};
        bench_ = std::make_unique<sim_test::Bench>(options);
        // The server needs a thread of its own because io.run() blocks. bench_ must be set before
        // the thread starts, since the lambda reaches it through this.
        server_ = std::thread([this] { bench_->io.run(); });
        start();
    }
    // The order matters: the engine goes first, while the server still runs, and the server is
    // stopped after it. A null bench_ means that SetUp never got as far as the thread, so there is
    // nothing to join.
    void TearDown() override {
        engine_.reset();
        if (!bench_) return;
        // Posted so that stop() runs on the thread that runs io, not beside it. The join then
        // waits for io.run() to return; destroying a std::thread that was not joined would end the
        // program.
        asio::post(bench_->io, [this] { bench_->run->stop(); });
        server_.join();
    }
    std::unique_ptr<sim_test::Bench> bench_;
    std::thread server_;
};

TEST_F(RecordingBench, ASessionWithTheBenchIsRecorded) {
    // The login is read from the running bench, so the test follows whatever user and password its
    // setup holds.
    const auto& login = bench_->run->setup().login;
    ConnectionProfile p;
    p.endpoint_url = bench_->run->url();
    p.policy = SecurityPolicy::Basic256Sha256;
    p.mode = SecurityMode::SignAndEncrypt;
    p.identity.value = UserIdentity::UserName{login.user_name, std::string(login.password.reveal())};
    // The empty URI skips the namespace lookup and leaves index 0, and std::uint32_t selects the
    // numeric form of the identifier.
    const auto folder = record_session(ConnId{1}, p, {"", std::uint32_t{2258}}, "bench");
    const Recorded r = read_back(folder);
    EXPECT_FALSE(holds(std::span(reinterpret_cast<const std::uint8_t*>(r.file.data()), r.file.size()),
                       std::string(login.password.reveal())));
    EXPECT_EQ(activations(r).size(), 1u);
}

}  // namespace
}  // namespace opc_engine_test

// A history read whose answer carries values the engine cannot read fails with a text that says
// so, rather than passing for a page without values; an answer without a body, a readable one, and
// a refusal's body stay pages. The server is our own on loopback, its one historizing variable
// answering with the body each case gives it.
#include "engine_road.hpp"

#include <ua/server/node_manager.hpp>
#include <ua/server/server.hpp>
#include <ua/server/service_set.hpp>
#include <ua/wire/services.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>

#include <memory>
#include <string>
#include <thread>

namespace opc_engine_test {
namespace {

using namespace opc_engine;
using namespace opc_engine::engine;
using opc_core::ExtensionObject;

// Drives raw history reads through the engine against a small server whose single variable answers
// with whatever status and body a case sets. HistoryServer runs the server on its own thread, and
// OneHistory holds the answer. A test calls answer(), then read_raw(), which sends the command,
// waits for the result and takes it out of the engine's shared state. The outcome is then either
// Failed or a HistoryPage, and the cases pin down which bodies lead to which.
constexpr std::uint32_t good = 0;
constexpr std::uint32_t history_unsupported = 0x80710000;  // Bad_HistoryOperationUnsupported
constexpr std::uint32_t modified_data_binary_id = 11227;   // HistoryModifiedData, which a raw read never asks for

// One variable "Level" with history, whose every raw read is answered with `status` and `body`.
class OneHistory : public ua::server::NodeManager {
public:
    // Stays 0 until init registers the namespace, so level() names the right node only after the
    // server has set up its address space.
    std::uint16_t ns = 0;
    // The answer is plain data without a lock: answer() changes it on the server's thread, the
    // same thread that runs history_read.
    std::uint32_t status = good;
    ExtensionObject body;

    opc_core::NodeId level() const { return {ns, std::string("Level")}; }
    std::string_view name() const override { return "one history"; }
    // The check for 0 matters before init: namespace 0 is the standard's own, and without it this
    // manager would claim those nodes.
    bool owns_node(const opc_core::NodeId& node) const override { return node.namespace_index == ns && ns != 0; }
    void init(ua::server::AddressSpace& space) override {
        namespace us = ua::server;
        // Must come first, because level() and the browse name below are built from the index it
        // returns.
        ns = space.register_namespace("urn:halvex:test:history");
        us::Node n;
        n.id = level();
        n.node_class = ua::wire::NodeClass::Variable;
        n.browse_name = {ns, "Level"};
        n.display_name = {std::nullopt, "Level"};
        n.value.value = opc_core::Value(opc_core::Variant(1.0));
        n.data_type = us::ns0(11);
        // History reading is allowed in both access fields, alongside the historizing flag, so
        // that the variable presents itself as one whose history can be read.
        n.access_level = n.user_access_level = us::access::CurrentRead | us::access::HistoryRead;
        n.historizing = true;
        n.references.push_back({us::ns0(us::id::HasTypeDefinition), us::ns0(us::id::BaseDataVariableType), true});
        space.insert(std::move(n));
        space.add_reference(us::ns0(85), us::ns0(us::id::Organizes), level());
    }
    // The request's time range and limits are ignored, so the outcome of a read depends only on
    // the answer set beforehand.
    ua::wire::HistoryReadResult history_read(const ua::server::RequestContext&, ua::server::AddressSpace&,
                                             const ua::wire::ReadRawModifiedDetails&, const ua::wire::HistoryReadValueId&,
                                             ua::wire::TimestampsToReturn) override {
        ua::wire::HistoryReadResult result;
        result.status_code = status;
        result.history_data = body;
        return result;
    }
};

// Our server with OneHistory on a loopback port, on a thread of its own.
struct HistoryServer {
    std::shared_ptr<OneHistory> history = std::make_shared<OneHistory>();
    asio::io_context io;
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The member follows
    // io because members are built in order of declaration and the acceptor needs the context.
    asio::ip::tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
    std::unique_ptr<ua::server::Server> server;
    std::thread thread;

    HistoryServer() {
        ua::server::ServerConfig config;
        config.host = "127.0.0.1";
        config.path = "/history";
        // The service set shares ownership of the same OneHistory that this struct keeps, which is
        // how a later answer() reaches the running server.
        config.services = std::make_shared<ua::server::ServiceSet>(
            ua::server::ServiceConfig{}, config.application_uri,
            std::vector<std::shared_ptr<ua::server::NodeManager>>{history});
        server = std::make_unique<ua::server::Server>(std::move(config));
        // Spawned before the thread starts: io.run() returns at once when the context has no work,
        // and the server would then never run.
        asio::co_spawn(io, server->run(acceptor), asio::detached);
        thread = std::thread([this] { io.run(); });
    }
    // stop() is posted so that it runs on the server's thread. The join must finish before the
    // members go, since the thread still uses io and the server.
    ~HistoryServer() {
        asio::post(io, [this] { server->stop(); });
        thread.join();
    }
    // Asks the acceptor for the port, as the configured one was 0 and only the bound socket knows
    // the real number.
    std::string url() const {
        return "opc.tcp://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/history";
    }
    // The answer of the reads to come; set only between reads, while the server waits.
    void answer(std::uint32_t status, ExtensionObject body) {
        // The post is queued before the test sends its next read, so the new answer is in place
        // when that request is handled.
        asio::post(io, [this, status, body = std::move(body)] {
            history->status = status;
            history->body = body;
        });
    }
};

// The bytes are taken as they are and need not form a valid value of the type, which lets a case
// claim to be HistoryData and be cut short.
ExtensionObject binary(std::uint32_t type_id, std::vector<std::uint8_t> bytes) {
    return ExtensionObject{opc_core::NodeId{0, type_id}, ExtensionObject::Binary{std::move(bytes)}};
}

// Goes through the library's own encoder, so the readable case does not depend on bytes written by
// hand.
ExtensionObject history_data_of(double value) {
    ua::wire::HistoryData data;
    opc_core::DataValue sample;
    sample.value = opc_core::Value(opc_core::Variant(value));
    data.data_values.push_back(std::move(sample));
    return ua::wire::to_extension(data);
}

class HistoryBody : public EngineRoad {
protected:
    // The server is a member and is already listening when this runs. Waiting for Connected here
    // keeps connection trouble apart from the history checks.
    void SetUp() override {
        start();
        ConnectionProfile profile;
        profile.endpoint_url = server_.url();
        engine_->send(Connect{conn_, profile});
        ASSERT_TRUE(wait_state(conn_, ConnState::Connected)) << "the engine's session on our server";
    }

    shared::Outcome read_raw() {
        const RequestId request = engine_->next_request_id();
        engine_->send(Command{HistoryReadRaw{conn_, request, server_.history->level(), opc_core::DateTime{1},
                                             opc_core::DateTime{2}, 10, false}});
        // An EXPECT rather than an ASSERT, because ASSERT returns without a value and cannot be
        // used in a function that returns an outcome.
        EXPECT_TRUE(wait_for([&](const State& s) { return s.results.contains(request); }));
        auto entry = engine_->shared()->take_result(request);
        // A missing result becomes a Failed with its own text. The failure test still notices it,
        // as "no result" does not begin with the expected opening words.
        return entry ? entry->outcome : shared::Outcome{shared::Failed{{"no result", std::nullopt}}};
    }

    HistoryServer server_;
    const ConnId conn_{1};
};

TEST_F(HistoryBody, ValuesThatCannotBeReadFailTheReadAndSaySo) {
    ExtensionObject xml{opc_core::NodeId{0, std::uint32_t{657}},
                        ExtensionObject::Xml{std::string("<HistoryData><DataValues/></HistoryData>")}};
    // Both answers carry a good status, so the failure can come only from the body. The first has
    // a single byte where the array's length alone takes four, the second has the right content in
    // an encoding the engine does not read.
    const struct {
        const char* what;
        ExtensionObject body;
        std::string reason;  // what follows the failure's opening words
    } cases[] = {
        {"a HistoryData cut short", binary(ua::wire::HistoryData::binary_id, {0x01}), "Bad_DecodingError: "},
        {"a HistoryData written as XML", xml, "Bad_DataTypeIdUnknown: "},
    };
    const std::string opening = "HistoryRead returned values that cannot be read: ";
    for (const auto& c : cases) {
        server_.answer(good, c.body);
        const shared::Outcome outcome = read_raw();
        const auto* failed = std::get_if<shared::Failed>(&outcome);
        ASSERT_TRUE(failed) << c.what << ": outcome " << outcome.index() << ", not a failure";
        // Only the start of the text is compared, leaving the wording after the reason's name
        // free.
        EXPECT_TRUE(failed->error.text.starts_with(opening + c.reason)) << c.what << ": " << failed->error.text;
        // The status is Bad_DecodingError for both rows, even where the text names
        // Bad_DataTypeIdUnknown: the specific reason is found in the text only.
        EXPECT_EQ(failed->error.status, ua::status::Bad_DecodingError) << c.what;
    }
}

TEST_F(HistoryBody, NoBodyAnotherBodyAReadableBodyAndARefusalsBodyArePages) {
    const struct {
        const char* what;
        std::uint32_t status;
        ExtensionObject body;
        std::size_t values;
    } cases[] = {
        {"no body", good, ExtensionObject{}, 0},
        {"another history body", good, binary(modified_data_binary_id, {0, 0, 0, 0, 0, 0, 0, 0}), 0},
        {"one value", good, history_data_of(4.5), 1},
        {"a refusal with bytes along", history_unsupported, binary(ua::wire::HistoryData::binary_id, {0x01}), 0},
    };
    for (const auto& c : cases) {
        server_.answer(c.status, c.body);
        const shared::Outcome outcome = read_raw();
        const auto* page = std::get_if<shared::HistoryPage>(&outcome);
        ASSERT_TRUE(page) << c.what << ": outcome " << outcome.index();
        // The server's status must reach the page unchanged, since it is what tells a refusal from
        // a page that is merely empty.
        EXPECT_EQ(page->status, c.status) << c.what;
        EXPECT_EQ(page->values.size(), c.values) << c.what;
    }
}

}  // namespace
}  // namespace opc_engine_test

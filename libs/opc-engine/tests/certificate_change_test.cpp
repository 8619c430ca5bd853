// Our own server, secured, comes back on its address with another certificate: the connection
// that trusted the first one ends failed and says why, and the next Connect reviews the new one.
#include "changed_certificate.hpp"

#include <ua/pki/certificate.hpp>
#include <ua/server/server.hpp>
#include <ua/server/service_set.hpp>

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

// Each call makes a new certificate under the same names. After a restart the server therefore has
// the same application URI and address, and only its certificate tells the two runs apart.
std::shared_ptr<const ua::pki::Identity> server_identity() {
    ua::pki::SelfSignedRequest request;
    request.common_name = "Halvex test server";
    request.alt_names = {{ua::pki::AltName::Kind::Uri, "urn:halvex:test:changing"},
                         {ua::pki::AltName::Kind::Ip, "127.0.0.1"}};
    return std::make_shared<const ua::pki::Identity>(*ua::pki::create_self_signed(request));
}

// Our server with a Basic256Sha256 endpoint on a thread of its own; each start makes it a new
// certificate. The first start takes any free port, every later one the port it had.
class SecuredServer {
public:
    // The socket is bound and listening before the constructor returns, so url() already holds the
    // real port.
    SecuredServer() { start(); }
    ~SecuredServer() { stop(); }

    void restart_with_another_certificate() {
        // stop() joins the thread and closes the acceptor first; only then can start() bind the
        // same port again.
        stop();
        start();
    }
    std::string url() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_) + "/changing"; }

private:
    void start() {
        io_ = std::make_unique<asio::io_context>();
        acceptor_ = std::make_unique<asio::ip::tcp::acceptor>(*io_);
        // port_ is 0 on the first start, which lets the system choose a free port. The choice is
        // read back below and used again by later starts.
        const asio::ip::tcp::endpoint at{asio::ip::make_address("127.0.0.1"), port_};
        acceptor_->open(at.protocol());
        // Must be set before bind. It lets a restart take the port while connections of the
        // earlier run still linger in the system.
        acceptor_->set_option(asio::socket_base::reuse_address(true));
        acceptor_->bind(at);
        acceptor_->listen();
        port_ = acceptor_->local_endpoint().port();
        ua::server::ServerConfig config;
        config.host = "127.0.0.1";
        config.path = "/changing";
        // The same URI stands in the certificate's alternative names; the two strings must be kept
        // equal.
        config.application_uri = "urn:halvex:test:changing";
        config.identity = server_identity();
        config.security = {{ua::sec::PolicyId::Basic256Sha256, ua::wire::MessageSecurityMode::SignAndEncrypt}};
        // Reads config.application_uri, so the services are built before config is moved into the
        // server.
        config.services = std::make_shared<ua::server::ServiceSet>(
            ua::server::ServiceConfig{}, config.application_uri, std::vector<std::shared_ptr<ua::server::NodeManager>>{});
        server_ = std::make_unique<ua::server::Server>(std::move(config));
        // Only queues the coroutine; it runs once the thread calls io_->run(). Queued first, it
        // gives run() work, as run() would return at once without any.
        asio::co_spawn(*io_, server_->run(*acceptor_), asio::detached);
        thread_ = std::thread([this] { io_->run(); });
    }
    void stop() {
        // Makes a second stop() harmless: after a join the thread is no longer joinable and the
        // pointers are already empty.
        if (!thread_.joinable()) return;
        // Posted so that the server is stopped on the thread that runs it, not from the test's
        // thread while it is working.
        asio::post(*io_, [this] { server_->stop(); });
        thread_.join();
        // Torn down after the join, in reverse order of creation: the server uses the acceptor,
        // and the acceptor refers to the io_context.
        server_.reset();
        acceptor_.reset();
        io_.reset();
    }

    std::unique_ptr<asio::io_context> io_;
    std::unique_ptr<asio::ip::tcp::acceptor> acceptor_;
    std::unique_ptr<ua::server::Server> server_;
    std::thread thread_;
    std::uint16_t port_ = 0;
};

class CertificateChange : public EngineRoad {
protected:
    void SetUp() override { start(); }
    ConnectionProfile secured() const {
        ConnectionProfile p;
        p.endpoint_url = server_.url();
        p.policy = SecurityPolicy::Basic256Sha256;
        p.mode = SecurityMode::SignAndEncrypt;
        // Short waits between attempts, so the engine soon meets the restarted server.
        p.advanced.reconnect_initial_ms = 100;
        p.advanced.reconnect_max_ms = 200;
        return p;
    }
    // Text for the failure messages of the waits below, so a timeout shows what the connection
    // last reported.
    std::string last_error(ConnId conn) const {
        const auto r = record(conn);
        return r.error ? r.error->text : std::string("(no error)");
    }

    // Built with the fixture, before SetUp() runs, so the server is up when the engine starts.
    SecuredServer server_;
};

TEST_F(CertificateChange, TheConnectionFailsAndTheNextConnectReviewsTheNewCertificate) {
    const ConnId conn{1};
    engine_->send(Connect{conn, secured()});
    ASSERT_TRUE(wait_state(conn, ConnState::AwaitingTrust)) << last_error(conn);
    engine_->send(TrustCertificate{conn, true});
    ASSERT_TRUE(wait_state(conn, ConnState::Connected)) << last_error(conn);
    // Copied now, because the record later describes the new certificate.
    const auto trusted = record(conn).server_certificate->sha256;

    server_.restart_with_another_certificate();
    // A changed certificate ends the reconnecting: the state is Failed, not another round of
    // attempts.
    ASSERT_TRUE(wait_state(conn, ConnState::Failed)) << last_error(conn);
    // The detail names the place of discovery: the endpoint list read on reconnecting, before a
    // session exists.
    expect_changed_certificate(record(conn), "GetEndpoints lists another certificate than the trusted one");

    engine_->send(Connect{conn, secured()});
    ASSERT_TRUE(wait_state(conn, ConnState::AwaitingTrust)) << last_error(conn);
    const auto review = record(conn).certificate_review;
    ASSERT_TRUE(review);
    EXPECT_NE(review->summary.sha256, trusted) << "the review shows the server's new certificate";
    engine_->send(TrustCertificate{conn, false});
    ASSERT_TRUE(wait_state(conn, ConnState::Connected)) << last_error(conn);
    // The certificate in use must be the one that was reviewed, not merely some new one.
    EXPECT_EQ(record(conn).server_certificate->sha256, review->summary.sha256);
}

}  // namespace
}  // namespace opc_engine_test

// One connection attempt from its profile to a live session, and what happens to that session
// afterwards, as a stream of events: the identity checks, GetEndpoints and the endpoint choice,
// a pause while the user decides about the server's certificate, the session opening, and then
// the stack's session notices. The stream runs as a task of its own on the engine's runtime and
// hands its events over a channel; destroying the stream cancels whatever step runs, and the
// working folder goes with a set-up that never produced a session.
#pragma once

#include <opc_engine/engine/settings.hpp>
#include <opc_engine/profile.hpp>
#include <opc_engine/stack/identity.hpp>
#include <opc_engine/stack/open_session.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/channel.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace opc_engine::stack {

namespace event {
struct CertificateReview {
    std::vector<std::uint8_t> certificate;  // DER
    std::vector<EndpointCertificate> endpoints;
    std::string server_application_uri;
    std::string host;  // of the connect URL
    SecurityPolicy policy = SecurityPolicy::Basic256Sha256;  // of the endpoint that provided it
    bool secured = false;
    // A value sent: go on with this certificate; the sender dropped: stop.
    hvx_core::Sender<std::monostate> decision;
};
struct SessionCreated {
    std::shared_ptr<ClientSession> session;
};
struct Connecting {};
struct Connected {};
struct ConnectionLost {
    std::uint32_t status = 0;
};
struct ConnectFailed {
    std::uint32_t status = 0;
    std::string detail;  // the stack's words
};
struct Failed {
    std::string text;
    std::optional<std::uint32_t> status;
};
struct FailedClassified {
    std::string text;
    std::uint32_t status = 0;
    ConnectFailure failure;
};
struct Ended {};
}  // namespace event

using SessionEvent = std::variant<event::CertificateReview, event::SessionCreated, event::Connecting, event::Connected,
                                  event::ConnectionLost, event::ConnectFailed, event::Failed, event::FailedClassified,
                                  event::Ended>;

// The endpoint a connect of `profile` takes from the server's GetEndpoints answer, with the
// certificate the user reviews for it (none when the connection needs none).
struct EndpointChoice {
    ua::wire::EndpointDescription chosen;
    std::optional<CertificateNeed> need;
};

// GetEndpoints and the endpoint choice, with `folder` as the client's PKI folder.
asio::awaitable<SetupResult<EndpointChoice>> fetch_endpoint_choice(pki::ClientIdentity identity,
                                                                    std::filesystem::path folder,
                                                                    ConnectionProfile profile);

class SessionStream {
public:
    SessionStream(asio::any_io_executor executor, ConnectionProfile profile, pki::ClientIdentity identity,
                  ua::client::ChunkTap tap);
    ~SessionStream();  // on the runtime's thread
    SessionStream(const SessionStream&) = delete;
    SessionStream& operator=(const SessionStream&) = delete;

    // The events; disconnected once the stream has ended.
    hvx_core::Receiver<SessionEvent>& events() { return events_; }

private:
    hvx_core::Receiver<SessionEvent> events_;
    std::shared_ptr<hvx_core::async::Abort> abort_;
};

}  // namespace opc_engine::stack

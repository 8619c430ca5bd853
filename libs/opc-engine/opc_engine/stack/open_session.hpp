// Turning a chosen endpoint into the stack's session: a reachability probe of the server's host
// and port, the hand-over of the certificate the user accepted to the client's "trusted" folder,
// the client's settings from the connection's, and the session object with its event loop.
#pragma once

#include <opc_engine/engine/settings.hpp>
#include <opc_engine/profile.hpp>
#include <opc_engine/stack/client.hpp>
#include <opc_engine/stack/setup_failure.hpp>

#include <ua/client/session.hpp>
#include <ua/client/subscription.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace opc_engine::stack {

// The stack's session and the working folder it owns: the folder goes when the last holder of
// the session lets go.
struct ClientSession {
    std::shared_ptr<WorkingFolder> folder;
    std::shared_ptr<ua::client::Session> session;  // released before the folder
    // The session's subscriptions and their publish engine, made with the first subscription.
    std::shared_ptr<ua::client::Subscriptions> subscriptions;

    ~ClientSession() {
        if (subscriptions) subscriptions->stop();
        subscriptions.reset();
        session.reset();
    }
};

// What the session opening is given.
struct SetupRecord {
    ua::wire::EndpointDescription endpoint;  // its URL is the connect URL
    ua::client::UserIdentity user;
    bool secured = false;  // the endpoint's certificate has been accepted
    std::shared_ptr<WorkingFolder> folder;
    pki::ClientIdentity identity;
    AdvancedSettings advanced;
    ua::client::ChunkTap tap;
};

// The port of an "opc.tcp://host:port/path" URL: a decimal number up to 65535 (an optional
// leading "+"), else 4840.
std::uint16_t probe_port(const std::optional<std::string>& port);

// "{host}:{port} did not answer within {s} s" once `timeout_ms` (rounded up to seconds) passed
// without a TCP connection; any other probe failure is left to the stack to report.
asio::awaitable<SetupResult<void>> probe(std::string host, std::uint16_t port, std::uint32_t timeout_ms);

// The session, started; on failure the working folder is gone.
asio::awaitable<SetupResult<std::shared_ptr<ClientSession>>> open_session(SetupRecord record);

}  // namespace opc_engine::stack

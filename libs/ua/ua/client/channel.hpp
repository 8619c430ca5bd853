// A client secure channel with policy None over opc.tcp (OPC 10000-6 §7.1, §6.7): connect, Hello
// and Acknowledge, OpenSecureChannel with renewal at 75 % of the token lifetime, requests matched
// to responses by request id with a time-out each, and CloseSecureChannel. Everything runs on the
// caller's single-threaded executor; every chunk passes the tap.
#pragma once

#include <ua/client/tap.hpp>
#include <ua/pki/certificate.hpp>
#include <ua/wire/error.hpp>
#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ua::client {

struct ChannelOptions {
    // Announced in the Hello: what this client receives at most. The chunk count follows from
    // the message size: one chunk per 65,536 bytes.
    std::uint32_t receive_buffer_size = 65536;
    std::uint32_t send_buffer_size = 65536;
    std::uint32_t max_message_size = 16'777'216;
    std::uint32_t channel_lifetime_ms = 60'000;  // clamped to 10,000..86,400,000
    std::uint32_t request_timeout_ms = 15'000;   // clamped to 1,000..600,000; also the connect limit
    ChunkTap tap;
    // Called once when the channel breaks or closes, with the reason; on the channel's executor.
    std::function<void(const Error&)> on_closed;

    // Security. An empty policy URI is None. A secured channel needs the own certificate and key,
    // the endpoint's server certificate (DER; of a chain, the first is the server's) and the PKI
    // folder whose "trusted" folder must hold that certificate; a refused one is written into its
    // "rejected" folder. When the server's application URI is given, the certificate must name it.
    std::string security_policy_uri;
    wire::MessageSecurityMode security_mode = wire::MessageSecurityMode::None;
    std::shared_ptr<const pki::Identity> identity;
    opc_core::ByteString server_certificate;
    std::filesystem::path pki_dir;
    std::string server_application_uri;
};

class Channel {
public:
    // Resolves, connects and opens the channel; fails with the status of an ERR answer, of the
    // URL (Bad_TcpEndpointUrlInvalid) or Bad_Timeout. Pass named options: g++ 12 destroys a
    // braced temporary inside a co_await expression twice.
    static asio::awaitable<Outcome<std::shared_ptr<Channel>>> open(asio::any_io_executor executor, std::string url,
                                                                   ChannelOptions options);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Sends a request and waits for its response, at most `timeout_ms` (0: the channel's request
    // time-out), which also goes out as the TimeoutHint. A ServiceFault comes back as the
    // failure of its ServiceResult.
    asio::awaitable<Outcome<wire::Message>> request(wire::Message request, std::uint32_t timeout_ms = 0);

    asio::awaitable<Outcome<wire::GetEndpointsResponse>> get_endpoints(std::string endpoint_url);
    asio::awaitable<Outcome<wire::FindServersResponse>> find_servers(std::string endpoint_url);

    // Renews the token now (it is also renewed on its own at 75 % of the lifetime).
    asio::awaitable<Outcome<void>> renew();
    // CloseSecureChannel, then the socket closes. Requests still waiting fail.
    asio::awaitable<void> close();

    bool is_open() const;
    const wire::ChannelSecurityToken& token() const;
    // The limits the server acknowledged.
    const wire::TransportLimits& acknowledged() const;
    const std::string& url() const;
    // The server certificate the channel was opened with (none for policy None), for the session
    // layer to compare with the one CreateSession returns.
    const std::optional<pki::Certificate>& server_certificate() const;
    // The check of the server certificate a CreateSession answer carries: it must be the
    // endpoint's (of chains, the first certificates), which a secured channel was also opened with;
    // otherwise Bad_SecurityChecksFailed. Without an endpoint certificate there is nothing to compare.
    Outcome<void> check_session_certificate(const opc_core::ByteString& certificate) const;

    struct Impl;

private:
    explicit Channel(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

}  // namespace ua::client

// A client session (OPC 10000-4 §5.6) on a secure channel, with its event loop: it connects,
// creates and activates the session, keeps it alive, and after a lost connection reconnects with
// back-off, first reactivating the old session on the new channel and creating a new one when
// the server has lost it. The loop reports what happens as notices. Everything runs on the
// caller's single-threaded executor.
#pragma once

#include <ua/client/channel.hpp>
#include <ua/client/user_identity.hpp>
#include <ua/wire/services.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ua::client {

struct SessionOptions {
    // The connect URL and the chosen endpoint: its security policy, mode, server certificate and
    // user token policies are used.
    std::string url;
    wire::EndpointDescription endpoint;
    // Sizes, channel lifetime, request time-out, tap, own identity and PKI folder; policy, mode
    // and server certificate are taken from the endpoint.
    ChannelOptions channel;
    UserIdentity user;
    std::string application_name = "Halvex 0.2.0";
    std::string application_uri;  // empty: the own certificate's URI
    std::string product_uri = "urn:halvex";
    std::uint32_t session_timeout_ms = 60'000;  // clamped to 30,000..86,400,000
    std::vector<std::string> locale_ids;
    std::uint32_t reconnect_initial_ms = 1'000;  // clamped to 100..60,000
    std::uint32_t reconnect_max_ms = 30'000;     // clamped to 100..600,000, at least the first pause
    int retry_limit = 10;                        // reconnect attempts; -1 without limit, 0 none
};

enum class NoticeKind : std::uint8_t {
    Connecting,      // a connect or reconnect attempt begins
    Connected,       // the session is active: created and activated, or reactivated
    ConnectionLost,  // the connection broke; the loop will try again
    ConnectFailed,   // an attempt failed
    GaveUp,          // the loop stops trying
    Ended,           // the loop has finished; the last notice
};

struct SessionNotice {
    NoticeKind kind = NoticeKind::Connecting;
    std::uint32_t status = 0;  // ConnectionLost, ConnectFailed, GaveUp
    std::string text;          // the failure text where there is one
    bool reactivated = false;  // Connected: the old session was activated on a new channel
    friend bool operator==(const SessionNotice&, const SessionNotice&) = default;
};

// The session's encoding context: the server's namespace array, read at every activation.
struct EncodingContext {
    std::vector<std::string> namespaces;
    // The index of `uri`, or none.
    std::optional<std::uint16_t> index_of(std::string_view uri) const;
};

// One page of a history read of one node.
struct HistoryPage {
    std::uint32_t status = 0;
    std::vector<opc_core::DataValue> values;
    opc_core::ByteString continuation_point;  // empty when the read is complete
};

class Session {
public:
    static std::shared_ptr<Session> create(asio::any_io_executor executor, SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the event loop (once).
    void start();
    // The next notice of the loop, in order; none after Ended has been taken.
    asio::awaitable<std::optional<SessionNotice>> next_notice();
    // CloseSession (deleting subscriptions) and CloseSecureChannel when connected, then the loop
    // ends; bounded by the request time-out.
    asio::awaitable<void> disconnect();

    bool connected() const;
    const opc_core::NodeId& session_id() const;
    // MaxNodesPerRead of the server's operation limits; 0 when unknown or unlimited.
    std::uint32_t max_nodes_per_read() const;
    std::shared_ptr<const EncodingContext> encoding_context() const;
    // The request time-out of the channel options, clamped as the channel clamps it.
    std::uint32_t request_timeout_ms() const;
    // Called on the executor after every reconnect of the loop, once the session is active again:
    // with true when the old session was reactivated, false when a new one had to be created
    // (its subscriptions then need a transfer or to be made again).
    void add_reconnect_listener(std::function<void(bool reactivated)> listener);

    // A request with this session's authentication token. A failure of the connection also
    // starts the reconnect. A bad ServiceResult fails.
    asio::awaitable<Outcome<wire::Message>> request(wire::Message request, std::uint32_t timeout_ms = 0);

    // Reads in batches of at most min(500, MaxNodesPerRead); one DataValue per node, in order.
    asio::awaitable<Outcome<std::vector<opc_core::DataValue>>> read(
        std::vector<wire::ReadValueId> nodes, wire::TimestampsToReturn timestamps = wire::TimestampsToReturn::Both,
        double max_age = 0);
    asio::awaitable<Outcome<std::vector<std::uint32_t>>> write(std::vector<wire::WriteValue> nodes);
    asio::awaitable<Outcome<wire::BrowseResponse>> browse(std::vector<wire::BrowseDescription> nodes,
                                                          std::uint32_t max_references = 1000);
    asio::awaitable<Outcome<wire::BrowseNextResponse>> browse_next(std::vector<opc_core::ByteString> points,
                                                                   bool release = false);
    // Every reference of one node: Browse, then BrowseNext while the server hands out continuation
    // points. A BrowseNext answer without a result fails ("BrowseNext returned no result",
    // Bad_UnknownResponse); so does a bad result status.
    asio::awaitable<Outcome<std::vector<wire::ReferenceDescription>>> browse_all(wire::BrowseDescription node,
                                                                                 std::uint32_t max_references = 1000);
    asio::awaitable<Outcome<std::vector<wire::BrowsePathResult>>> translate(std::vector<wire::BrowsePath> paths);
    asio::awaitable<Outcome<std::vector<wire::CallMethodResult>>> call(std::vector<wire::CallMethodRequest> methods);
    asio::awaitable<Outcome<std::vector<wire::HistoryReadResult>>> history_read(
        opc_core::ExtensionObject details, std::vector<wire::HistoryReadValueId> nodes,
        wire::TimestampsToReturn timestamps = wire::TimestampsToReturn::Source, bool release = false);
    // One node's page: raw (ReadRawModifiedDetails) or processed (ReadProcessedDetails) by the
    // details given; `release` frees the continuation point instead of reading on.
    asio::awaitable<Outcome<HistoryPage>> history_page(wire::Message details, opc_core::NodeId node,
                                                       opc_core::ByteString continuation_point = {},
                                                       bool release = false);

    struct Impl;

private:
    explicit Session(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

}  // namespace ua::client

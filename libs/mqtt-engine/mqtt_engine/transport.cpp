/*
 * Opens a broker connection over plain TCP or TLS, then moves bytes and cuts MQTT packets out of
 * what arrives. connect_transport checks the settings, resolves the host, connects and, where TLS
 * is configured, shakes hands, all measured against one deadline. It hands back a Transport with
 * an empty receive buffer and the read limit. Bytes appended by read_into can then be split by
 * take_packet, which relies on frame_at to find where a packet ends. Transport holds either a
 * socket or a TLS stream, and its methods branch on which one it is.
 */
#include <mqtt_engine/transport.hpp>

#include <mqtt_engine/session.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/connect_in_turn.hpp>
#include <hvx_core/ip_literal.hpp>
#include <hvx_core/utf8.hpp>

#include <mqtt_core/topic.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/read.hpp>
#include <asio/ssl/error.hpp>
#include <asio/write.hpp>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <fmt/format.h>

#include <netdb.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace mqtt_engine {
namespace {

namespace async = hvx_core::async;
using tcp = asio::ip::tcp;

constexpr std::string_view verify_off_notice = "TLS verification is off: any server certificate is accepted";
// Used to recognize a notice that is already present, so verify_off_notice has to keep starting
// with this text; otherwise each reconnect would add another copy.
constexpr std::string_view verify_off_prefix = "TLS verification is off";
constexpr std::chrono::milliseconds close_notify_wait{250};

// A successful lookup can still leave `endpoints` empty without setting `error`, so the caller
// checks both.
struct Resolved {
    std::vector<tcp::endpoint> endpoints;
    std::optional<std::string> error;
};

// The system resolver blocks and cannot be cancelled, so it runs on a thread of its own that the
// attempt abandons at its deadline; the answer then goes into a channel nobody reads.
hvx_core::Receiver<Resolved> resolve_off_thread(std::string host, std::uint16_t port) {
    auto [tx, rx] = hvx_core::channel<Resolved>();
    // The thread owns the sender, the host and the port, because it may outlive the coroutine that
    // started it.
    std::thread([tx = std::move(tx), host = std::move(host), port] {
        Resolved out;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        // Without a socket type, getaddrinfo may list the same address once for each type, and the
        // connect would try it repeatedly.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        const std::string service = std::to_string(port);
        const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
        if (rc != 0) {
            out.error = ::gai_strerror(rc);
        } else {
            for (addrinfo* a = list; a; a = a->ai_next) {
                tcp::endpoint ep;
                // An address longer than the endpoint's storage is skipped, since the copy below
                // would run past its end.
                if (a->ai_addrlen > ep.capacity()) continue;
                // The raw socket address already carries the port, because the port was passed to
                // getaddrinfo as the service.
                std::memcpy(ep.data(), a->ai_addr, a->ai_addrlen);
                ep.resize(a->ai_addrlen);
                out.endpoints.push_back(ep);
            }
            ::freeaddrinfo(list);
        }
        tx.send(std::move(out));
    }).detach();
    return std::move(rx);
}

std::string tls_version_text(const SSL* ssl) {
    switch (SSL_version(ssl)) {
    case TLS1_3_VERSION: return "TLS 1.3";
    case TLS1_2_VERSION: return "TLS 1.2";
    default: return SSL_get_version(ssl);
    }
}

// Meant for a stream whose handshake has finished; before that there is no negotiated cipher or
// protocol to report.
TlsInfo tls_info_of(SSL* ssl, bool verify) {
    TlsInfo info;
    info.version = tls_version_text(ssl);
    if (const SSL_CIPHER* cipher = SSL_get_current_cipher(ssl)) info.cipher_suite = SSL_CIPHER_standard_name(cipher);
    const unsigned char* alpn = nullptr;
    unsigned int alpn_len = 0;
    SSL_get0_alpn_selected(ssl, &alpn, &alpn_len);
    // The ALPN name is a pointer with a length, not a terminated string, and its bytes come from
    // the peer, so they are converted to valid UTF-8 for display.
    if (alpn && alpn_len) info.alpn = hvx_core::utf8::lossy(std::string_view(reinterpret_cast<const char*>(alpn), alpn_len));
    // The chain belongs to the SSL object and is not freed here. On the client side it starts with
    // the server's own certificate.
    if (STACK_OF(X509)* chain = SSL_get_peer_cert_chain(ssl)) {
        for (int i = 0; i < sk_X509_num(chain); ++i) {
            // A null pointer makes i2d_X509 allocate the output buffer, which is released with
            // OPENSSL_free once the summary is made.
            unsigned char* der = nullptr;
            const int len = i2d_X509(sk_X509_value(chain, i), &der);
            if (len <= 0) continue;
            info.certificates.push_back(summarize_certificate(std::span<const std::uint8_t>(der, static_cast<std::size_t>(len))));
            OPENSSL_free(der);
        }
    }
    info.verify_off = !verify;
    return info;
}

// The handshake's error in the user's words: OpenSSL's "certificate verify failed" gets the reason
// the chain check gave; a stream that ends during the handshake reads "tls handshake eof". With
// verification off the chain check still runs, without trust anchors, and its result decides
// nothing: it is left out, so that a failure is not blamed on a certificate the profile accepts.
std::string handshake_error_text(const std::error_code& error, SSL* ssl, bool verify) {
    if (error == asio::error::eof || error == asio::ssl::error::stream_truncated) return "tls handshake eof";
    std::string text = error.message();
    const long result = SSL_get_verify_result(ssl);
    if (verify && result != X509_V_OK) text += fmt::format(": {}", X509_verify_cert_error_string(result));
    return text;
}

void record_tls(session::Session& s, std::optional<TlsInfo> info) {
    s.change_entry([&](ConnState& c) {
        // Read before `info` is moved into the entry on the next line. An empty `info` clears the
        // TLS details but leaves existing notices in place.
        const bool verify_off = info && info->verify_off;
        c.tls_info = std::move(info);
        if (verify_off && std::ranges::none_of(c.notices, [](const std::string& n) { return n.starts_with(verify_off_prefix); }))
            c.notices.emplace_back(verify_off_notice);
    });
}

}  // namespace

Transport::Transport(tcp::socket socket) : stream_(std::move(socket)) {}

// Holds a share of the context next to the stream that was built from it, so the context does not
// depend on the configuration object that created it.
Transport::Transport(std::unique_ptr<TlsStream> stream, std::shared_ptr<asio::ssl::context> context)
    : stream_(std::move(stream)), context_(std::move(context)) {}

// Appends whatever one read delivers behind the bytes already in the buffer. While the read is
// pending the buffer is stretched to its full capacity, so its size says nothing about received
// data and nobody else may touch it until this returns.
asio::awaitable<std::error_code> Transport::read_into(std::vector<std::uint8_t>& buffer) {
    const std::size_t used = buffer.size();
    // A full buffer must grow first: a read into zero bytes of room would complete without
    // progress. Growing by at least `used` doubles the buffer, which keeps repeated copying of a
    // large packet cheap.
    if (buffer.capacity() == used) buffer.reserve(used + std::max(read_buffer_growth, used));
    buffer.resize(buffer.capacity());
    // Taken after the reserve and resize, which may have moved the storage.
    auto room = asio::buffer(buffer.data() + used, buffer.size() - used);
    std::error_code error;
    std::size_t n = 0;
    if (auto* socket = std::get_if<tcp::socket>(&stream_)) {
        auto [ec, got] = co_await socket->async_read_some(room, async::nothrow);
        error = ec;
        n = got;
    } else {
        auto [ec, got] = co_await std::get<std::unique_ptr<TlsStream>>(stream_)->async_read_some(room, async::nothrow);
        error = ec;
        n = got;
    }
    // Cuts the unused tail off again, on errors too, so the earlier bytes survive a failed read.
    buffer.resize(used + n);
    co_return error;
}

// Reads once into the caller's memory, which must stay valid until the await ends. The count may
// be smaller than the room.
asio::awaitable<std::pair<std::error_code, std::size_t>> Transport::read_some(std::span<std::uint8_t> room) {
    auto buffer = asio::buffer(room.data(), room.size());
    if (auto* socket = std::get_if<tcp::socket>(&stream_)) {
        auto [ec, got] = co_await socket->async_read_some(buffer, async::nothrow);
        co_return std::pair{ec, got};
    }
    auto [ec, got] = co_await std::get<std::unique_ptr<TlsStream>>(stream_)->async_read_some(buffer, async::nothrow);
    co_return std::pair{ec, got};
}

// Closes the TCP socket directly, without a TLS close_notify, and pending operations end with an
// error. shutdown_send is the orderly way to end the sending side.
void Transport::close() {
    std::error_code ignored;
    if (auto* socket = std::get_if<tcp::socket>(&stream_)) socket->close(ignored);
    else std::get<std::unique_ptr<TlsStream>>(stream_)->next_layer().close(ignored);
}

// async_write repeats partial writes until all bytes are out or an error occurs. As it consists of
// several smaller writes, a second write must not start before this one ends, or their bytes could
// mix. After an error the caller does not learn how much was sent.
asio::awaitable<std::error_code> Transport::write_all(std::span<const std::uint8_t> bytes) {
    auto data = asio::buffer(bytes.data(), bytes.size());
    if (auto* socket = std::get_if<tcp::socket>(&stream_)) {
        auto [ec, n] = co_await asio::async_write(*socket, data, async::nothrow);
        co_return ec;
    }
    auto [ec, n] = co_await asio::async_write(*std::get<std::unique_ptr<TlsStream>>(stream_), data, async::nothrow);
    co_return ec;
}

asio::awaitable<void> Transport::shutdown_send() {
    std::error_code ignored;
    if (auto* socket = std::get_if<tcp::socket>(&stream_)) {
        // Only the sending direction ends, so data the broker still sends can be read.
        socket->shutdown(tcp::socket::shutdown_send, ignored);
        co_return;
    }
    using namespace asio::experimental::awaitable_operators;
    auto& stream = *std::get<std::unique_ptr<TlsStream>>(stream_);
    // Asio's shutdown sends close_notify and then waits for the broker's, which a broker that simply
    // closes never sends: the wait is bounded, the stream is dropped after it anyway.
    asio::steady_timer bound(stream.get_executor(), close_notify_wait);
    (void)co_await (stream.async_shutdown(async::nothrow) || bound.async_wait(async::nothrow));
    stream.next_layer().shutdown(tcp::socket::shutdown_send, ignored);
    co_return;
}

// Looks at the packet at the front without changing anything. Byte 0 is the packet type, followed
// by the remaining length in 7-bit groups, lowest first: 30 C1 02 (hex) gives 65 + 2 * 128 = 321,
// and with 3 header bytes a total of 324. A default FrameView is returned while bytes are still
// lacking.
FrameView frame_at(std::span<const std::uint8_t> bytes, std::uint64_t read_limit) {
    if (bytes.size() < 2) return {};
    std::uint64_t remaining = 0;
    std::size_t length_bytes = 0;
    for (;;) {
        if (1 + length_bytes >= bytes.size()) return {};
        const std::uint8_t b = bytes[1 + length_bytes];
        remaining |= static_cast<std::uint64_t>(b & 0x7F) << (7 * length_bytes);
        ++length_bytes;
        if (!(b & 0x80)) break;
        // MQTT allows four length bytes, so a fourth one that announces another is malformed
        // whatever follows.
        if (length_bytes == 4) return {Framed::Kind::Malformed, 0};
    }
    const std::uint64_t total = 1 + length_bytes + remaining;
    // Checked before completeness, so an oversized packet is refused from its header alone instead
    // of being collected first. The limit covers the whole packet, header included, and a packet
    // of exactly that size passes.
    if (total > read_limit) return {Framed::Kind::TooLarge, total};
    if (bytes.size() < total) return {};
    return {Framed::Kind::Packet, total};
}

// Removes one complete packet from the front. With any other result the buffer stays untouched, so
// the caller can read more and try again. One read may deliver several packets, hence a caller
// repeats this until no complete one is left.
Framed take_packet(std::vector<std::uint8_t>& buffer, std::uint64_t read_limit) {
    const FrameView view = frame_at(buffer, read_limit);
    if (view.kind != Framed::Kind::Packet) return {view.kind, {}, view.size};
    const auto total = static_cast<std::ptrdiff_t>(view.size);
    Framed out{Framed::Kind::Packet, std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + total), view.size};
    // The packet was copied out above; erasing it shifts the following bytes to the front, where
    // the next call expects a packet to begin.
    buffer.erase(buffer.begin(), buffer.begin() + total);
    return out;
}

// stream_truncated means the peer closed TCP without a TLS close_notify; it counts as an ordinary
// end here.
bool is_end_of_stream(const std::error_code& error) {
    return error == asio::error::eof || error == asio::ssl::error::stream_truncated;
}

std::uint64_t read_limit_of(const SessionSettings& settings) {
    return settings.maximum_packet_size ? *settings.maximum_packet_size : default_read_limit;
}

// An address such as user:pw@broker is refused before it reaches the resolver, and the failure is
// built without the host text.
std::optional<Failure> check_broker_host(std::string_view host) {
    if (host.find('@') == std::string_view::npos) return std::nullopt;
    return failures::credentials_in_address();
}

std::optional<Failure> check_will_topic(const SessionSettings& settings) {
    if (!settings.will) return std::nullopt;
    const auto valid = mqtt_core::topic::check_topic_name(settings.will->topic);
    if (valid) return std::nullopt;
    return failures::invalid_will_topic(settings.will->topic, valid.error().fmt());
}

// Failures come back as values, and a failed attempt drops the socket or stream it had opened.
asio::awaitable<std::expected<Connection, Failure>> connect_transport(session::Session& s) {
    using namespace asio::experimental::awaitable_operators;
    const SessionSettings& cfg = s.settings;
    // The TLS details of an earlier stream go now: an attempt that fails must not show them as its own.
    record_tls(s, std::nullopt);
    if (auto refused = check_broker_host(cfg.host)) co_return std::unexpected(std::move(*refused));
    if (auto refused = check_will_topic(cfg)) co_return std::unexpected(std::move(*refused));

    // A configured timeout of 0 becomes 1 ms.
    const std::uint64_t timeout_ms = std::max<std::uint64_t>(cfg.connect_timeout_ms, 1);
    // One absolute deadline serves every stage: of 5,000 ms, a lookup taking 1,200 leaves 3,800
    // for connecting and the handshake.
    const auto deadline = async::Clock::now() + std::chrono::milliseconds(timeout_ms);
    auto ex = co_await asio::this_coro::executor;
    auto timed_out = [&] { return std::unexpected(failures::connect_timeout(cfg.host, cfg.port, timeout_ms)); };
    asio::steady_timer timer(ex, deadline);

    std::vector<tcp::endpoint> endpoints;
    std::error_code literal_error;
    // A parse error only means that the host is a name, not an address, and sends it to the
    // resolver.
    const auto literal = asio::ip::make_address(cfg.host, literal_error);
    if (!literal_error) {
        endpoints.emplace_back(literal, cfg.port);
    } else {
        auto answers = resolve_off_thread(cfg.host, cfg.port);
        auto got = co_await async::receive(answers, deadline);
        if (!got) co_return timed_out();
        if (got.value->error) co_return std::unexpected(failures::connect_error(cfg.host, cfg.port, *got.value->error));
        endpoints = std::move(got.value->endpoints);
        if (endpoints.empty())
            co_return std::unexpected(failures::connect_error(cfg.host, cfg.port, "could not resolve to any address"));
    }

    tcp::socket socket(ex);
    const std::error_code connect_error = co_await async::connect_in_turn(socket, endpoints, deadline);
    if (connect_error == asio::error::timed_out) co_return timed_out();
    if (connect_error) co_return std::unexpected(failures::connect_error(cfg.host, cfg.port, connect_error.message()));
    std::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);  // small packets leave at once

    if (!cfg.tls) {
        Connection out{Transport(std::move(socket)), {}, read_limit_of(cfg)};
        out.buffer.reserve(read_buffer_start);
        co_return out;
    }

    auto config = tls_client_config(*cfg.tls);
    if (!config) co_return std::unexpected(std::move(config.error()));
    // The configured name replaces the host for both SNI and the certificate check, so connecting
    // to an address while expecting a certificate for a DNS name works.
    const std::string server_name = cfg.sni.value_or(cfg.host);
    const bool ip = hvx_core::is_ip_literal(server_name);
    if (!ip && !is_dns_name(server_name)) co_return std::unexpected(failures::invalid_server_name(server_name));

    auto stream = std::make_unique<Transport::TlsStream>(std::move(socket), *config->context);
    // Borrowed from the stream and valid only as long as the stream lives.
    SSL* ssl = stream->native_handle();
    if (!ip) SSL_set_tlsext_host_name(ssl, server_name.c_str());  // SNI carries DNS names only
    // Chain verification alone would accept a trusted certificate issued for some other server, so
    // the expected name or address is set before the handshake starts. Addresses and DNS names are
    // matched against different certificate entries, hence the two calls.
    if (config->verify) {
        const int named = ip ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), server_name.c_str())
                             : SSL_set1_host(ssl, server_name.c_str());
        if (named != 1) co_return std::unexpected(failures::invalid_server_name(server_name));
    }
    auto shake = co_await (stream->async_handshake(asio::ssl::stream_base::client, async::nothrow) ||
                           timer.async_wait(async::nothrow));
    // Index 1 means the timer finished first; the operator has then cancelled the handshake.
    if (shake.index() == 1) co_return timed_out();
    if (auto [error] = std::get<0>(shake); error)
        co_return std::unexpected(failures::tls_handshake(handshake_error_text(error, ssl, config->verify)));

    // Recorded only after a successful handshake, and before the stream is moved into the
    // Transport below.
    record_tls(s, tls_info_of(ssl, config->verify));
    Connection out{Transport(std::move(stream), std::move(config->context)), {}, read_limit_of(cfg)};
    out.buffer.reserve(read_buffer_start);
    co_return out;
}

}  // namespace mqtt_engine

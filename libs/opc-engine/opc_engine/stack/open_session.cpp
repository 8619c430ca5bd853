#include <opc_engine/stack/open_session.hpp>

#include <opc_engine/url.hpp>

#include <ua/pki/trust.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/connect_in_turn.hpp>
#include <hvx_core/file_write.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <fmt/format.h>

#include <charconv>

namespace opc_engine::stack {
namespace {

SetupFailure failure(std::string text, std::uint32_t status) { return {std::move(text), status, std::nullopt}; }

// Tries the host's addresses in turn, each within its share of the time left before `deadline`;
// whether one took the connection does not matter here.
asio::awaitable<void> try_connect(std::string host, std::uint16_t port, std::chrono::steady_clock::time_point deadline) {
    auto executor = co_await asio::this_coro::executor;
    asio::ip::tcp::resolver resolver(executor);
    auto [resolve_error, results] =
        co_await resolver.async_resolve(host, std::to_string(port), hvx_core::async::nothrow);
    if (resolve_error) co_return;
    asio::ip::tcp::socket socket(executor);
    (void)co_await hvx_core::async::connect_in_turn(socket, results, deadline);
}

SetupResult<void> hand_over_certificate(const SetupRecord& record) {
    const auto& bytes = record.endpoint.server_certificate;
    if (!bytes || bytes->empty())
        return std::unexpected(
            failure("Cannot make certificate from null bytestring", ua::status::Bad_CertificateInvalid));
    auto certificate = ua::pki::Certificate::from_der(ua::pki::leaf_of(*bytes));
    if (!certificate) return std::unexpected(failure(certificate.error().text, ua::status::Bad_CertificateInvalid));
    if (certificate->der().empty())
        return std::unexpected(failure("the server certificate cannot be re-encoded", ua::status::Bad_CertificateInvalid));
    const auto path = record.folder->path() / "trusted" / ua::pki::certificate_file_name(*certificate);
    auto written = hvx_core::write_atomic(path, std::as_bytes(std::span(certificate->der())));
    if (!written)
        return std::unexpected(failure(fmt::format("cannot write {}: {}", path.string(), written.error()),
                                       ua::status::Bad_ConfigurationError));
    return {};
}

}  // namespace

std::uint16_t probe_port(const std::optional<std::string>& port) {
    if (!port) return 4840;
    std::string_view text = *port;
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return 4840;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 65535) return 4840;
    return static_cast<std::uint16_t>(value);
}

asio::awaitable<SetupResult<void>> probe(std::string host, std::uint16_t port, std::uint32_t timeout_ms) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer deadline(co_await asio::this_coro::executor, std::chrono::milliseconds(timeout_ms));
    auto raced = co_await (try_connect(host, port, deadline.expiry()) || deadline.async_wait(hvx_core::async::nothrow));
    if (raced.index() == 1)
        co_return std::unexpected(
            failure(fmt::format("{}:{} did not answer within {} s", host, port, (timeout_ms + 999) / 1000),
                    ua::status::Bad_Timeout));
    co_return SetupResult<void>{};
}

asio::awaitable<SetupResult<std::shared_ptr<ClientSession>>> open_session(SetupRecord record) {
    const std::string url = record.endpoint.endpoint_url.value_or("");
    const auto parts = url::split_url(url);
    if (parts) {
        auto reached = co_await probe(parts->host, probe_port(parts->port), record.advanced.request_timeout_ms);
        if (!reached) co_return std::unexpected(std::move(reached.error()));
    }
    if (record.secured)
        if (auto handed = hand_over_certificate(record); !handed) co_return std::unexpected(std::move(handed.error()));

    ua::client::SessionOptions options = client_settings(record.identity, record.folder->path());
    const AdvancedSettings& a = record.advanced;
    options.session_timeout_ms = a.session_timeout_ms;
    options.channel.request_timeout_ms = a.request_timeout_ms;
    options.locale_ids = a.locale_ids;
    options.channel.max_message_size = a.max_message_size;  // the chunk count follows from it
    options.channel.channel_lifetime_ms = a.channel_lifetime_ms;
    options.reconnect_initial_ms = a.reconnect_initial_ms;
    options.reconnect_max_ms = a.reconnect_max_ms;
    options.channel.tap = std::move(record.tap);
    // A secured channel and a certificate login sign with the own key; a None channel does not
    // need the own certificate, so one that cannot be used then only stays out of CreateSession.
    auto own = load_own_identity(record.identity);
    if (own) options.channel.identity = std::move(*own);
    else if (record.secured) co_return std::unexpected(std::move(own.error()));

    if (!parts || parts->scheme != "opc.tcp")
        co_return std::unexpected(
            failure(fmt::format("Endpoint url {} is not a valid / supported url", url), ua::status::Bad_TcpEndpointUrlInvalid));
    options.url = url;
    options.endpoint = std::move(record.endpoint);
    options.user = std::move(record.user);

    auto client = std::make_shared<ClientSession>();
    client->folder = std::move(record.folder);
    client->session = ua::client::Session::create(co_await asio::this_coro::executor, std::move(options));
    client->session->start();
    co_return client;
}

}  // namespace opc_engine::stack

/*
 * Prepares what a client needs before it has a session, and asks a server for its endpoints.
 * client_settings maps the engine's identity to stack options, load_own_identity checks and reads
 * the certificate and key, and WorkingFolder owns a temporary PKI folder whose lifetime follows
 * its shared pointer. fetch_endpoints builds its channel options from those settings and races the
 * request against a timer. Failures come back as a SetupFailure with a text and a status.
 */
#include <opc_engine/stack/client.hpp>

#include <ua/pki/own_identity.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <fmt/format.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace opc_engine::stack {
namespace {

// Shared by all threads of the process, hence atomic; it keeps two folder names apart even when
// the clock gives both the same nanoseconds.
std::atomic<std::uint64_t> folder_counter{0};

std::filesystem::path temp_root() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folder's path would be relative to the
    // current directory.
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path("/tmp");
}

// An owner-only folder that must not exist yet.
bool make_private_folder(const std::filesystem::path& path, std::string& why) {
    // mkdir creates the folder and sets its mode in one step and fails if the name is taken, even
    // by a symbolic link. Testing for existence first would leave a gap between test and creation.
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    why = std::strerror(errno);
    return false;
}

}  // namespace

ua::client::SessionOptions client_settings(const pki::ClientIdentity& identity, const std::filesystem::path& pki_dir) {
    ua::client::SessionOptions o;
    o.application_name = identity.application_name;
    o.application_uri = identity.application_uri;
    o.product_uri = product_uri;
    o.channel.pki_dir = pki_dir;
    o.channel.request_timeout_ms = 60'000;
    o.channel.channel_lifetime_ms = 60'000;
    o.channel.max_message_size = 16'777'216;
    o.session_timeout_ms = 60'000;
    o.reconnect_initial_ms = 1'000;
    o.reconnect_max_ms = 30'000;
    o.retry_limit = 10;
    return o;
}

SetupFailure config_error(const std::vector<std::string>& findings) {
    return {fmt::format("invalid client configuration: {}", fmt::join(findings, "; ")), ua::status::Bad_ConfigurationError,
            std::nullopt};
}

SetupResult<std::shared_ptr<const ua::pki::Identity>> load_own_identity(const pki::ClientIdentity& identity) {
    const ua::pki::IdentityFiles files{identity.certificate_path, identity.key_path};
    // The findings come first because they can name several problems at once, while reading the
    // pair yields a single error.
    auto findings = ua::pki::identity_findings(files, identity.application_uri);
    if (!findings.empty()) return std::unexpected(config_error(findings));
    auto pair = ua::pki::read_identity(files.certificate, files.key);
    if (!pair) return std::unexpected(config_error({pair.error().text}));
    return std::make_shared<const ua::pki::Identity>(std::move(*pair));
}

std::string next_working_folder_name() {
    const std::uint64_t counter = folder_counter.fetch_add(1);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    long long nanos = 0;
    // Only the part below one second is kept: 1.5 s since the epoch gives 500000000. A clock set
    // before the epoch gives 0 instead of a negative number.
    if (since.count() > 0) nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() % 1'000'000'000;
    return fmt::format("opc-tessel-stack-{}-{}-{}", ::getpid(), counter, nanos);
}

SetupResult<std::shared_ptr<WorkingFolder>> WorkingFolder::make() {
    const std::filesystem::path path = temp_root() / next_working_folder_name();
    std::string why;
    if (!make_private_folder(path, why))
        return std::unexpected(SetupFailure{
            fmt::format("cannot create the client's working folder {}: {}", path.string(), why),
            ua::status::Bad_ConfigurationError, {}});
    // The object takes ownership before the subfolders are made, so a failure below removes the
    // half-built folder through the destructor. The constructor is private, which rules out
    // make_shared.
    std::shared_ptr<WorkingFolder> folder(new WorkingFolder(path));
    for (const char* leaf : {"trusted", "rejected"})
        if (!make_private_folder(path / leaf, why))
            return std::unexpected(SetupFailure{
                fmt::format("cannot create the client's working folder {}: {}", path.string(), why),
                ua::status::Bad_ConfigurationError, {}});
    return folder;
}

WorkingFolder::~WorkingFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

asio::awaitable<SetupResult<std::vector<ua::wire::EndpointDescription>>> fetch_endpoints(
    pki::ClientIdentity identity, std::filesystem::path pki_dir, std::string url, std::chrono::milliseconds limit) {
    using namespace asio::experimental::awaitable_operators;
    ua::client::SessionOptions settings = client_settings(identity, pki_dir);
    settings.retry_limit = 0;
    ua::client::ChannelOptions options = settings.channel;  // policy None: no certificate is used
    options.request_timeout_ms = static_cast<std::uint32_t>(limit.count());
    const std::string timeout_text = "the server did not answer GetEndpoints in time";

    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer deadline(executor, limit);
    // The coroutine takes its arguments by value and captures nothing, so its frame owns all that
    // it uses across suspensions.
    auto ask = [](asio::any_io_executor ex, std::string url,
                  ua::client::ChannelOptions options) -> asio::awaitable<ua::Outcome<ua::wire::GetEndpointsResponse>> {
        auto channel = co_await ua::client::Channel::open(ex, url, options);
        if (!channel) co_return std::unexpected(channel.error());
        auto answer = co_await (*channel)->get_endpoints(url);
        co_await (*channel)->close();
        co_return answer;
    };
    // Whichever side finishes first cancels the other; index 1 means that the timer won.
    auto raced = co_await (ask(executor, url, options) || deadline.async_wait(hvx_core::async::nothrow));
    if (raced.index() == 1) co_return std::unexpected(SetupFailure{timeout_text, ua::status::Bad_Timeout, {}});
    auto& answer = std::get<0>(raced);
    if (!answer) {
        // The channel has the same limit as its own request timeout and may report it just before
        // the timer fires, so both ways give the same text.
        if (answer.error().status == ua::status::Bad_Timeout)
            co_return std::unexpected(SetupFailure{timeout_text, ua::status::Bad_Timeout, {}});
        co_return std::unexpected(SetupFailure{answer.error().text, answer.error().status, {}});
    }
    co_return std::move(answer->endpoints);
}

}  // namespace opc_engine::stack

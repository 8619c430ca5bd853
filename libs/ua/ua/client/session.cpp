/*
 * Keeps one client session going over a channel that can break and be replaced. Session is a thin
 * front; its state sits in a shared Impl, whose run() coroutine connects, reads the server state
 * at intervals, reconnects with growing pauses and queues a notice at each change. Service calls
 * pass through service(), which refuses them while no session is active and reports a broken
 * connection to that loop by mark_lost(). The loop then drops the channel and calls establish(),
 * which tries to reactivate the old session before it creates a new one. stop() and mark_lost()
 * set a flag first and then cancel the timer the loop sleeps on, so the flags have to be tested
 * before and after each pause.
 */
#include <ua/client/session.hpp>

#include <ua/sec/crypto.hpp>
#include <ua/sec/policy.hpp>
#include <ua/wire/frame.hpp>
#include <ua/wire/identity_tokens.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/spawn.hpp>

#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <fmt/format.h>
#include <opc_core/value.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>

namespace ua::client {

using namespace ua::wire;

using hvx_core::async::nothrow;

namespace {

// The most nodes read() puts in one request. A limit reported by the server can lower this, never
// raise it.
constexpr std::size_t read_batch_limit = 500;
// Both the length of the nonce sent to the server and the shortest server nonce accepted under a
// secured policy.
constexpr std::size_t session_nonce_size = 32;
// A revised session timeout below this would have keep-alives run almost back to back.
constexpr double min_revised_timeout_ms = 10'000;
const opc_core::NodeId server_state_node{0, std::uint32_t{2259}};
const opc_core::NodeId namespace_array_node{0, std::uint32_t{2255}};
const opc_core::NodeId max_nodes_per_read_node{0, std::uint32_t{11705}};

// Statuses after which the session itself is gone on the server: a reactivation cannot help.
bool session_lost(std::uint32_t status) {
    // The two callers draw different conclusions: establish() goes on to create a new session on
    // the same channel, while service() marks the connection lost so that the loop starts over.
    return status == status::Bad_SessionIdInvalid || status == status::Bad_SessionClosed ||
           status == status::Bad_SessionNotActivated;
}

// Statuses that mean the channel or the connection under the session is gone. A time-out is not
// among them: a slow service is no sign of a dead connection, only an unanswered keep-alive is.
bool connection_lost(std::uint32_t status) {
    switch (status) {
    case status::Bad_ConnectionClosed:
    case status::Bad_SecureChannelClosed:
    case status::Bad_SecureChannelIdInvalid:
    case status::Bad_TcpSecureChannelUnknown:
    case status::Bad_ServerNotConnected:
    case status::Bad_CommunicationError:
    case status::Bad_Shutdown:
        return true;
    // Bad_Timeout ends up here as well; keep_alive() tests for it on its own.
    default:
        return false;
    }
}

// Narrows an answer to the one response type the caller expects. An error passes through
// unchanged, and send() has already turned a bad service result into an error, so a mismatch here
// means that the server answered with another kind of message.
template <class Response>
Outcome<Response> as_response(Outcome<Message> answer) {
    if (!answer) return std::unexpected(std::move(answer.error()));
    auto* response = std::get_if<Response>(&*answer);
    if (!response)
        return failure(status::Bad_UnknownResponse, fmt::format("the answer is not a {}", Response::type_name));
    return std::move(*response);
}

// The results of a response that answers `count` operations, one each and in order; another
// number fails the call.
template <class Response>
Outcome<decltype(Response::results)> results_of(Outcome<Message> answer, std::size_t count, std::string_view what) {
    auto response = as_response<Response>(std::move(answer));
    if (!response) return std::unexpected(std::move(response.error()));
    // Callers match results to operations by position alone, and history_page() takes front()
    // without a test, so a short or long list must not get past this point.
    if (response->results.size() != count) {
        // Cuts the last eight characters, so a type name of "ReadResponse" gives "Read". This
        // relies on the type name ending in that suffix.
        const std::string_view service = Response::type_name.substr(0, Response::type_name.size() - 8);  // "Response"
        return failure(status::Bad_UnknownResponse,
                       fmt::format("{} returned a different number of results than {}", service, what));
    }
    return std::move(response->results);
}

// Null and empty become the same value here; use it only where that difference does not matter.
opc_core::ByteString bytes_of(const NullableByteString& bytes) { return bytes ? *bytes : opc_core::ByteString{}; }

// The data under the session signatures: certificate first, nonce second. The order matters, since
// signer and verifier have to build the same bytes.
sec::Bytes joined(const opc_core::ByteString& a, const opc_core::ByteString& b) {
    sec::Bytes out(a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace

// Gives the first match when a URI is listed twice. The bound on `i` keeps the cast exact: index
// 65,535 is still returned, while 65,536 would otherwise turn into 0.
std::optional<std::uint16_t> EncodingContext::index_of(std::string_view uri) const {
    for (std::size_t i = 0; i < namespaces.size() && i <= 0xFFFF; ++i)
        if (namespaces[i] == uri) return static_cast<std::uint16_t>(i);
    return std::nullopt;
}

// Held by shared_ptr because coroutines outlive the call that started them: each keeps its own
// reference, while the channel's close handler has only a weak one. Only `context` is guarded by a
// mutex; the other fields have no lock, so their use must not overlap between threads.
struct Session::Impl : std::enable_shared_from_this<Impl> {
    Impl(asio::any_io_executor executor, SessionOptions opts)
        : executor(executor), options(std::move(opts)), notice_wake(executor), watch_wake(executor) {
        // Out-of-range settings are pulled to the nearest bound rather than refused: a timeout of
        // 5,000 ms becomes 30,000.
        options.session_timeout_ms = std::clamp<std::uint32_t>(options.session_timeout_ms, 30'000, 86'400'000);
        options.reconnect_initial_ms = std::clamp<std::uint32_t>(options.reconnect_initial_ms, 100, 60'000);
        // Needs the initial pause already clamped. With an initial pause of 60,000 and a maximum
        // of 1,000 the maximum becomes 60,000; otherwise the first doubling in reconnect() would
        // shorten the pause.
        options.reconnect_max_ms =
            std::max(std::clamp<std::uint32_t>(options.reconnect_max_ms, 100, 600'000), options.reconnect_initial_ms);
        // The chosen endpoint decides the security settings and overwrites whatever the channel
        // options held.
        options.channel.security_policy_uri = options.endpoint.security_policy_uri.value_or("");
        options.channel.security_mode = options.endpoint.security_mode;
        options.channel.server_certificate = bytes_of(options.endpoint.server_certificate);
        // Here a value given by the caller wins, and the endpoint only fills a gap.
        if (options.channel.server_application_uri.empty())
            options.channel.server_application_uri = options.endpoint.server.application_uri.value_or("");
    }

    asio::any_io_executor executor;
    SessionOptions options;
    std::shared_ptr<Channel> channel;
    // Raised whenever a channel is opened or dropped. A close handler remembers the number it was
    // made with and is ignored once the two differ.
    std::uint64_t channel_generation = 0;
    // True from the end of a successful activation until drop_channel(). service(), mark_lost()
    // and close_session() do nothing useful without it.
    bool active = false;
    bool started = false;
    bool stopping = false;
    bool finished = false;  // Ended has been queued
    std::optional<Error> lost;  // set when the connection under an active session broke

    opc_core::NodeId session_id;
    // A null id means that there is no session to reactivate. It survives drop_channel() on
    // purpose, since the next establish() needs it to take up the old session.
    opc_core::NodeId authentication_token;
    // The nonce from the server's latest CreateSession or ActivateSession answer; the next
    // activation signs over it.
    opc_core::ByteString server_nonce;
    opc_core::ByteString session_server_certificate;
    // In milliseconds; set by create_session() and kept when the session is merely reactivated.
    double revised_timeout = 0;
    // 0 stands for unknown, in which case read() uses its own limit alone.
    std::uint32_t max_nodes_per_read = 0;

    // Guards the pointer, not the object. A context is never changed after it is published, so a
    // reader can go on using its copy without the lock while a newer one takes its place.
    mutable std::mutex context_lock;
    std::shared_ptr<const EncodingContext> context = std::make_shared<EncodingContext>();

    std::deque<SessionNotice> notices;
    std::vector<std::function<void(bool)>> reconnect_listeners;
    // Never runs out by itself: next_notice() sets it to the end of time, and notify() cancels it
    // to wake the waiter.
    asio::steady_timer notice_wake;
    asio::steady_timer watch_wake;  // keep-alive pause and reconnect pause; woken on loss and stop

    // Queues the notice before cancelling the timer, so a woken next_notice() finds it. The error
    // is copied, so `why` need not outlive the call.
    void notify(NoticeKind kind, const Error* why = nullptr, bool reactivated = false) {
        SessionNotice notice;
        notice.kind = kind;
        if (why) {
            notice.status = why->status;
            notice.text = why->text;
        }
        notice.reactivated = reactivated;
        // Set together with the queuing of the last notice, so next_notice() can tell an empty
        // queue from a finished one.
        if (notice.kind == NoticeKind::Ended) finished = true;
        notices.push_back(std::move(notice));
        notice_wake.cancel();
    }

    const sec::SecurityPolicy& policy() const {
        const auto* found = sec::find_policy(options.channel.security_policy_uri);
        return found ? *found : sec::policy(sec::PolicyId::None);
    }

    // The server certificate sessions sign and encrypt for: CreateSession's, else the endpoint's.
    opc_core::ByteString server_leaf() const {
        // When CreateSession returned no certificate the stored one is empty, and the endpoint's
        // is used. Of a chain only the leaf counts.
        const auto& chain = session_server_certificate.empty() ? options.channel.server_certificate
                                                               : session_server_certificate;
        const auto leaf = pki::leaf_of(chain);
        return {leaf.begin(), leaf.end()};
    }

    void mark_lost(const Error& why) {
        // The first reason is kept, and later failures of the same break are ignored. While no
        // session is active the failure belongs to establish(), which returns it to its own
        // caller.
        if (!active || lost) return;
        lost = why;
        // Ends the pause in keep_alive() at once instead of at the next interval. `lost` must be
        // set by then, or the loop would wake and find no reason to act.
        watch_wake.cancel();
    }

    // Sends on a given channel without asking whether the session is active, which is why
    // establish() and close_session() use it directly; other calls belong in service().
    asio::awaitable<Outcome<Message>> send(std::shared_ptr<Channel> on, Message message, std::uint32_t timeout_ms) {
        std::visit(
            [&](auto& m) {
                // Messages without a request header are left as they are. During CreateSession the
                // token is null, because create_session() clears it first.
                if constexpr (requires { m.request_header; }) m.request_header.authentication_token = authentication_token;
            },
            message);
        auto answer = co_await on->request(std::move(message), timeout_ms);
        // Folds a bad service result into the error path, so callers have a single failure to
        // test.
        if (answer) {
            if (const auto* header = response_header_of(*answer); header && opc_core::is_bad(header->service_result))
                answer = failure(header->service_result);
        }
        co_return answer;
    }

    asio::awaitable<Outcome<Message>> service(Message message, std::uint32_t timeout_ms) {
        // Keeps the Impl alive through the wait, even if the Session is destroyed meanwhile.
        auto self = shared_from_this();
        auto on = channel;
        if (!on || !active) co_return failure(status::Bad_ServerNotConnected, "the session is not connected");
        auto answer = co_await send(on, std::move(message), timeout_ms);
        // The channel may have been dropped or replaced during the wait. A failure on the old one
        // says nothing about its successor, hence the comparison with the channel the request went
        // out on.
        if (!answer && on == channel && (connection_lost(answer.error().status) || session_lost(answer.error().status)))
            mark_lost(answer.error());
        co_return answer;
    }

    asio::awaitable<Outcome<std::shared_ptr<Channel>>> open_channel() {
        // Works on a copy, so the handler of this attempt is not left behind in the stored
        // options.
        ChannelOptions channel_options = options.channel;
        const std::uint64_t generation = ++channel_generation;
        // A strong reference would form a cycle: the Impl owns the channel, and the channel owns
        // this handler.
        std::weak_ptr<Impl> weak = weak_from_this();
        channel_options.on_closed = [weak, generation](const Error& why) {
            // Say the handler was made with generation 3: after drop_channel() the count is 4, and
            // a late notice from that channel is ignored.
            if (auto self = weak.lock(); self && self->channel_generation == generation) self->mark_lost(why);
        };
        co_return co_await Channel::open(executor, options.url, channel_options);
    }

    // Creates a session on `on` and stores its identity, but leaves it inactive:
    // activate_session() has to follow on the same channel.
    asio::awaitable<Outcome<void>> create_session(std::shared_ptr<Channel> on) {
        const auto& security = policy();
        CreateSessionRequest request;
        request.client_description.application_uri = options.application_uri;
        // Without a configured application URI, the first URI in the client certificate is used,
        // if there is one.
        if (options.application_uri.empty() && options.channel.identity) {
            const auto uris = options.channel.identity->certificate.uris();
            if (!uris.empty()) request.client_description.application_uri = uris.front();
        }
        request.client_description.product_uri = options.product_uri;
        request.client_description.application_name.text = options.application_name;
        request.client_description.application_type = ApplicationType::Client;
        request.server_uri = options.endpoint.server.application_uri;
        request.endpoint_url = options.url;
        request.session_name = options.application_name;
        // A fresh nonce for each attempt; the server's signature below must cover exactly this
        // one, which ties the answer to this request.
        const sec::Bytes client_nonce = security.secured() ? sec::random_bytes(session_nonce_size) : sec::Bytes{};
        if (security.secured()) request.client_nonce = client_nonce;
        if (options.channel.identity) request.client_certificate = options.channel.identity->certificate.der();
        request.requested_session_timeout = options.session_timeout_ms;
        request.max_response_message_size = options.channel.max_message_size;
        // Cleared before sending, so the request carries no old token and a failed attempt does
        // not leave one that the next establish() would try to reactivate.
        authentication_token = {};
        auto response = as_response<CreateSessionResponse>(co_await send(on, std::move(request), 0));
        if (!response) co_return std::unexpected(response.error());
        const auto certificate = bytes_of(response->server_certificate);
        // The certificate in the answer has to pass the channel's own check before its key is used
        // to verify anything.
        if (auto same = on->check_session_certificate(certificate); !same) co_return std::unexpected(same.error());
        if (security.secured()) {
            // The server proves that it holds its key: its signature over our certificate and nonce.
            auto server = pki::Certificate::from_der(pki::leaf_of(certificate));
            if (!server) co_return std::unexpected(server.error());
            const auto signed_data = joined(options.channel.identity->certificate.der(), client_nonce);
            if (!rsa_verify(server->public_key(), security.asymmetric_signature, signed_data,
                            bytes_of(response->server_signature.signature)))
                co_return failure(status::Bad_SecurityChecksFailed, "the server's session signature does not verify");
            if (bytes_of(response->server_nonce).size() < session_nonce_size)
                co_return failure(status::Bad_SecurityChecksFailed, "the server's session nonce is shorter than 32 bytes");
        }
        // Stored only once all checks have passed; a refused answer leaves the token null.
        session_id = response->session_id;
        authentication_token = response->authentication_token;
        server_nonce = bytes_of(response->server_nonce);
        session_server_certificate = certificate;
        revised_timeout = std::max(response->revised_session_timeout, min_revised_timeout_ms);
        co_return Outcome<void>{};
    }

    // Serves new sessions and old ones alike: it proves possession of the client key by signing
    // the server certificate and the latest server nonce, then presents the user's identity.
    asio::awaitable<Outcome<void>> activate_session(std::shared_ptr<Channel> on) {
        const auto& security = policy();
        ActivateSessionRequest request;
        if (security.secured()) {
            auto signature = sec::rsa_sign(options.channel.identity->key.handle(), security.asymmetric_signature,
                                           joined(server_leaf(), server_nonce));
            if (!signature) co_return std::unexpected(signature.error());
            request.client_signature.algorithm = std::string(wire::signature_algorithm_uri(security.asymmetric_signature));
            request.client_signature.signature = std::move(*signature);
        }
        for (const auto& locale : options.locale_ids) request.locale_ids.emplace_back(locale);
        // The user token is built from the same certificate and nonce as the client signature, so
        // both must be read before the answer replaces the nonce.
        TokenContext token_context{&options.endpoint, options.channel.security_policy_uri,
                                   options.channel.security_mode, server_leaf(), server_nonce};
        auto token = make_identity_token(options.user, token_context);
        if (!token) co_return std::unexpected(token.error());
        request.user_identity_token = std::move(token->token);
        request.user_token_signature = std::move(token->signature);
        auto response = as_response<ActivateSessionResponse>(co_await send(on, std::move(request), 0));
        if (!response) co_return std::unexpected(response.error());
        // One bad result fails the whole activation, even though the service call itself
        // succeeded.
        for (const auto result : response->results)
            if (opc_core::is_bad(result)) co_return failure(result, "a software certificate was refused");
        // The next activation has to sign over this nonce. After a failure the old one stays in
        // place.
        server_nonce = bytes_of(response->server_nonce);
        co_return Outcome<void>{};
    }

    // The namespace array and the read limit, read after every activation; a server without the
    // limit leaves it unknown.
    asio::awaitable<void> refresh_context(std::shared_ptr<Channel> on) {
        ReadRequest request;
        request.nodes_to_read = {ReadValueId{namespace_array_node, 13, {}, {}},
                                 ReadValueId{max_nodes_per_read_node, 13, {}, {}}};
        request.timestamps_to_return = TimestampsToReturn::Neither;
        auto response = as_response<ReadResponse>(co_await send(on, std::move(request), 0));
        // A failed read does not fail the connection: the previous context and limit stay in use.
        if (!response || response->results.size() != 2) co_return;
        auto next = std::make_shared<EncodingContext>();
        // The position in the array is the namespace index, so a null string is kept as an empty
        // entry instead of being dropped, which would shift the ones after it.
        if (const auto& value = response->results[0].value; value && value->array() && value->array()->values)
            for (const auto& uri : *value->array()->values)
                if (const auto* text = std::get_if<opc_core::NullableString>(&uri)) next->namespaces.push_back(text->value_or(""));
        {
            // The new context is built completely beforehand, so the lock covers just the pointer
            // swap and is never held across a co_await.
            std::lock_guard guard(context_lock);
            context = std::move(next);
        }
        // Cleared first, so that a limit read earlier does not live on when the server no longer
        // reports one.
        max_nodes_per_read = 0;
        if (const auto& value = response->results[1].value; value && value->scalar())
            if (const auto* limit = std::get_if<std::uint32_t>(value->scalar())) max_nodes_per_read = *limit;
    }

    // One attempt: a new channel, then the old session reactivated on it, or a new session when
    // there is none or the server no longer knows it.
    asio::awaitable<Outcome<bool>> establish() {
        // The value tells which way it went: true for a reactivated session, false for a new one.
        // A failure closes the channel opened here before it returns.
        auto opened = co_await open_channel();
        if (!opened) co_return std::unexpected(opened.error());
        auto on = *opened;
        bool reactivated = false;
        // A session that is gone falls through to a new one on the same channel. Another failure
        // ends the attempt but keeps the token, so the next attempt can still save the old session
        // and its subscriptions.
        if (authentication_token != opc_core::NodeId{}) {
            auto again = co_await activate_session(on);
            if (again) reactivated = true;
            else if (!session_lost(again.error().status)) {
                co_await on->close();
                co_return std::unexpected(again.error());
            }
        }
        if (!reactivated) {
            auto created = co_await create_session(on);
            if (created) created = co_await activate_session(on);
            if (!created) {
                co_await on->close();
                co_return std::unexpected(created.error());
            }
        }
        // The connection becomes visible to other calls only here, after activation.
        channel = on;
        lost.reset();
        active = true;
        // `active` is already set, so a break during this read is recorded by the close handler,
        // and keep_alive() finds it at its first pause.
        co_await refresh_context(on);
        co_return reactivated;
    }

    // Waits for `ms` unless the connection breaks or a stop comes first.
    asio::awaitable<void> pause(std::uint64_t ms) {
        // Cancelling a timer ends only a wait already begun. Without this test, a stop or loss
        // that came earlier would be noticed only after the full pause.
        if (stopping || lost) co_return;
        watch_wake.expires_after(std::chrono::milliseconds(ms));
        // A cancelled wait comes back as normally as one that ran out; callers look at `stopping`
        // and `lost` to learn which it was.
        co_await watch_wake.async_wait(nothrow);
    }

    // Keeps the active session alive by reading the server state every third of the session
    // timeout; gives the reason when the connection is lost, none on a stop.
    asio::awaitable<std::optional<Error>> keep_alive() {
        for (;;) {
            // A revised timeout of 60,000 ms gives a read every 20,000 ms, which leaves room for a
            // late one before the session expires.
            co_await pause(static_cast<std::uint64_t>(revised_timeout / 3));
            // Tested before `lost`, so a stop is not answered with a reconnect when both are set.
            if (stopping) co_return std::nullopt;
            if (lost) co_return lost;
            ReadRequest request;
            request.nodes_to_read = {ReadValueId{server_state_node, 13, {}, {}}};
            request.timestamps_to_return = TimestampsToReturn::Neither;
            auto answer = co_await service(std::move(request), 0);
            // Other connection failures were marked by service() already. A time-out counts as a
            // loss only for this read; after the mark, the next pause returns at once and the loop
            // ends with the reason.
            if (!answer && answer.error().status == status::Bad_Timeout) mark_lost(answer.error());
        }
    }

    // CloseSession, deleting the subscriptions, and CloseSecureChannel, when a session is active.
    asio::awaitable<void> close_session() {
        // Can be reached from disconnect() and from run(); the first to arrive clears `active`,
        // and the second returns here. The local copy keeps the channel usable after it is
        // dropped.
        auto on = channel;
        if (!on || !active) co_return;
        drop_channel();  // first: the loop's own clean-up then finds nothing left to close
        CloseSessionRequest request;
        request.delete_subscriptions = true;
        (void)co_await send(on, std::move(request), 0);
        // Not earlier, because send() puts the token into the request. The answer itself is
        // ignored: the session is given up either way.
        authentication_token = {};
        co_await on->close();
    }

    // Forgets the channel without closing it; a caller that wants it closed must take a copy
    // first. The authentication token is left for a later reactivation.
    void drop_channel() {
        active = false;
        ++channel_generation;  // a late close notice of the old channel is not a new loss
        channel.reset();
    }

    // Static with an owning parameter, so the coroutine holds the Impl itself and can finish after
    // the Session is gone.
    static asio::awaitable<void> run(std::shared_ptr<Impl> self) {
        self->notify(NoticeKind::Connecting);
        auto first = co_await self->establish();
        if (!first) {
            // The first attempt is not repeated; retries apply only to a connection that had been
            // established.
            self->notify(NoticeKind::ConnectFailed, &first.error());
            self->notify(NoticeKind::GaveUp, &first.error());
        } else {
            self->notify(NoticeKind::Connected);
            co_await self->follow();
        }
        // A stop while an attempt was under way: the session it made is closed, not left to time out.
        if (self->stopping) co_await self->close_session();
        self->drop_channel();
        // Must stay the last notice, since next_notice() reports the end of the stream after it.
        self->notify(NoticeKind::Ended);
    }

    // Alternates between watching a live connection and restoring a broken one. It returns on a
    // stop or when the retries are used up.
    asio::awaitable<void> follow() {
        for (;;) {
            auto why = co_await keep_alive();
            if (!why) co_return;
            if (channel) {
                // Dropped before it is closed, so that service calls are refused during the close
                // and its notice is not taken for a new loss.
                auto old = channel;
                drop_channel();
                co_await old->close();
            }
            notify(NoticeKind::ConnectionLost, &*why);
            if (!co_await reconnect(*why)) co_return;
        }
    }

    // Attempts with a pause before each, doubling up to the longest; true once connected.
    asio::awaitable<bool> reconnect(Error last) {
        std::uint64_t wait = options.reconnect_initial_ms;
        // The old reason has been handed over in `last`; left set, it would make each pause below
        // return immediately.
        lost.reset();
        for (int attempt = 0;; ++attempt) {
            // A negative limit retries without end, 0 gives up before the first attempt, and 3
            // allows three attempts.
            if (options.retry_limit >= 0 && attempt >= options.retry_limit) {
                notify(NoticeKind::GaveUp, &last);
                co_return false;
            }
            co_await pause(wait);
            if (stopping) co_return false;
            notify(NoticeKind::Connecting);
            auto attempted = co_await establish();
            if (attempted) {
                notify(NoticeKind::Connected, nullptr, *attempted);
                // Copying matters because an addition to the vector during the loop could
                // invalidate its iterators. By now the session is active and its context
                // refreshed, so listeners can start requests.
                const auto listeners = reconnect_listeners;  // a listener may add another
                for (const auto& listener : listeners) listener(*attempted);
                co_return true;
            }
            last = attempted.error();
            notify(NoticeKind::ConnectFailed, &last);
            // With an initial pause of 1,000 ms and a maximum of 5,000, the pauses are 1,000,
            // 2,000, 4,000 and then 5,000 each time.
            wait = std::min<std::uint64_t>(wait * 2, options.reconnect_max_ms);
        }
    }

    void stop() {
        // The flag comes first, so the woken loop sees it. An attempt already under way is not
        // interrupted; the loop notices the stop when that attempt ends.
        stopping = true;
        watch_wake.cancel();
    }
};

std::shared_ptr<Session> Session::create(asio::any_io_executor executor, SessionOptions options) {
    return std::shared_ptr<Session>(new Session(std::make_shared<Impl>(executor, std::move(options))));
}

// A destructor cannot wait, so an active session gets no CloseSession from here; await
// disconnect() first for an orderly end. The run() coroutine, which holds its own reference, then
// winds down by itself.
Session::~Session() {
    impl_->stop();
    if (impl_->channel) impl_->drop_channel();
}

void Session::start() {
    // A second loop would fight the first over the same channel and timers, so repeated calls do
    // nothing.
    if (impl_->started) return;
    impl_->started = true;
    asio::co_spawn(impl_->executor, Impl::run(impl_), hvx_core::logged("ua::client", "session"));
}

asio::awaitable<std::optional<SessionNotice>> Session::next_notice() {
    // The local reference keeps queue and timer alive if the Session is destroyed during the wait.
    auto impl = impl_;
    while (impl->notices.empty()) {
        // Looked at only when the queue is empty, so pending notices, Ended among them, are
        // delivered before the nullopt.
        if (impl->finished) co_return std::nullopt;
        // Setting the expiry also cancels a wait already pending on this timer, so only one caller
        // may wait at a time.
        impl->notice_wake.expires_at(asio::steady_timer::time_point::max());
        co_await impl->notice_wake.async_wait(nothrow);
    }
    SessionNotice notice = std::move(impl->notices.front());
    impl->notices.pop_front();
    co_return notice;
}

asio::awaitable<void> Session::disconnect() {
    auto impl = impl_;
    // Comes before the close, so the loop takes the dropped channel for a stop and does not
    // reconnect. If an attempt is still under way there is nothing to close yet, and run() closes
    // the session it makes.
    impl->stop();
    co_await impl->close_session();
}

bool Session::connected() const { return impl_->active; }
const opc_core::NodeId& Session::session_id() const { return impl_->session_id; }
std::uint32_t Session::max_nodes_per_read() const { return impl_->max_nodes_per_read; }

std::uint32_t Session::request_timeout_ms() const {
    // Applied on each call, as the constructor leaves this option unclamped: a setting of 0 reads
    // as 1,000.
    return std::clamp<std::uint32_t>(impl_->options.channel.request_timeout_ms, 1'000, 600'000);
}

// Called after each successful reconnect, not after the first connect. False means that a new
// session replaced the old one, so what belonged to the old session has to be set up again.
void Session::add_reconnect_listener(std::function<void(bool reactivated)> listener) {
    impl_->reconnect_listeners.push_back(std::move(listener));
}

std::shared_ptr<const EncodingContext> Session::encoding_context() const {
    std::lock_guard guard(impl_->context_lock);
    return impl_->context;
}

asio::awaitable<Outcome<Message>> Session::request(Message request, std::uint32_t timeout_ms) {
    auto impl = impl_;
    co_return co_await impl->service(std::move(request), timeout_ms);
}

asio::awaitable<Outcome<std::vector<opc_core::DataValue>>> Session::read(std::vector<ReadValueId> nodes,
                                                                        TimestampsToReturn timestamps, double max_age) {
    auto impl = impl_;
    std::size_t batch = read_batch_limit;
    // For 1,200 nodes and no known limit the requests hold 500, 500 and 200 nodes; a server limit
    // of 400 makes three of 400.
    if (impl->max_nodes_per_read > 0) batch = std::min<std::size_t>(batch, impl->max_nodes_per_read);
    std::vector<opc_core::DataValue> values;
    for (std::size_t start = 0; start < nodes.size(); start += batch) {
        ReadRequest request;
        request.max_age = max_age;
        request.timestamps_to_return = timestamps;
        const std::size_t end = std::min(nodes.size(), start + batch);
        // Moves the elements out but leaves the vector's size alone, so the loop condition still
        // holds. Each node falls into exactly one batch.
        request.nodes_to_read.assign(std::make_move_iterator(nodes.begin() + static_cast<std::ptrdiff_t>(start)),
                                     std::make_move_iterator(nodes.begin() + static_cast<std::ptrdiff_t>(end)));
        auto results = results_of<ReadResponse>(co_await impl->service(std::move(request), 0), end - start, "nodes");
        // One failed batch fails the whole read, and the values gathered so far are discarded. A
        // bad status on a single node is no such failure; it stays in that node's DataValue.
        if (!results) co_return std::unexpected(results.error());
        if (values.empty()) {
            values = std::move(*results);  // one batch: its results are the answer
        } else {
            values.reserve(nodes.size());
            std::move(results->begin(), results->end(), std::back_inserter(values));
        }
    }
    co_return values;
}

asio::awaitable<Outcome<std::vector<std::uint32_t>>> Session::write(std::vector<WriteValue> nodes) {
    auto impl = impl_;
    WriteRequest request;
    // Taken before the move below empties the vector; results_of() needs it to check the answer.
    // The whole list goes out as one request, without the batching of read().
    const std::size_t count = nodes.size();
    request.nodes_to_write = std::move(nodes);
    co_return results_of<WriteResponse>(co_await impl->service(std::move(request), 0), count, "nodes");
}

asio::awaitable<Outcome<BrowseResponse>> Session::browse(std::vector<BrowseDescription> nodes,
                                                         std::uint32_t max_references) {
    auto impl = impl_;
    BrowseRequest request;
    request.requested_max_references_per_node = max_references;
    request.nodes_to_browse = std::move(nodes);
    // The number of results is not compared with the number of nodes here, so callers have to
    // check before they index.
    co_return as_response<BrowseResponse>(co_await impl->service(std::move(request), 0));
}

asio::awaitable<Outcome<BrowseNextResponse>> Session::browse_next(std::vector<opc_core::ByteString> points,
                                                                  bool release) {
    auto impl = impl_;
    BrowseNextRequest request;
    request.release_continuation_points = release;
    for (auto& point : points) request.continuation_points.emplace_back(std::move(point));
    co_return as_response<BrowseNextResponse>(co_await impl->service(std::move(request), 0));
}

// Follows continuation points until the server sends none. It goes through this object again for
// each page, so the Session must stay alive until the call ends.
asio::awaitable<Outcome<std::vector<ReferenceDescription>>> Session::browse_all(BrowseDescription node,
                                                                                std::uint32_t max_references) {
    std::vector<BrowseDescription> nodes{std::move(node)};
    auto first = co_await browse(std::move(nodes), max_references);
    if (!first) co_return std::unexpected(first.error());
    if (first->results.empty()) co_return failure(status::Bad_UnknownResponse, "Browse returned no result");
    BrowseResult page = std::move(first->results.front());
    std::vector<ReferenceDescription> references;
    for (;;) {
        // Applies to later pages too: a bad status there drops the references already collected,
        // so the caller never takes a partial list for a complete one.
        if (opc_core::is_bad(page.status_code)) co_return failure(page.status_code);
        std::move(page.references.begin(), page.references.end(), std::back_inserter(references));
        const auto point = bytes_of(page.continuation_point);
        // A null point and an empty one both mean that this was the last page.
        if (point.empty()) co_return references;
        std::vector<opc_core::ByteString> points{point};
        auto next = co_await browse_next(std::move(points));
        if (!next) co_return std::unexpected(next.error());
        if (next->results.empty()) co_return failure(status::Bad_UnknownResponse, "BrowseNext returned no result");
        page = std::move(next->results.front());
    }
}

asio::awaitable<Outcome<std::vector<BrowsePathResult>>> Session::translate(std::vector<BrowsePath> paths) {
    auto impl = impl_;
    TranslateBrowsePathsToNodeIdsRequest request;
    const std::size_t count = paths.size();
    request.browse_paths = std::move(paths);
    co_return results_of<TranslateBrowsePathsToNodeIdsResponse>(co_await impl->service(std::move(request), 0), count,
                                                                 "paths");
}

asio::awaitable<Outcome<std::vector<CallMethodResult>>> Session::call(std::vector<CallMethodRequest> methods) {
    auto impl = impl_;
    CallRequest request;
    const std::size_t count = methods.size();
    request.methods_to_call = std::move(methods);
    co_return results_of<CallResponse>(co_await impl->service(std::move(request), 0), count, "methods");
}

asio::awaitable<Outcome<std::vector<HistoryReadResult>>> Session::history_read(opc_core::ExtensionObject details,
                                                                               std::vector<HistoryReadValueId> nodes,
                                                                               TimestampsToReturn timestamps,
                                                                               bool release) {
    auto impl = impl_;
    HistoryReadRequest request;
    request.history_read_details = std::move(details);
    request.timestamps_to_return = timestamps;
    // Passed on for the whole request, so it applies to all nodes in it.
    request.release_continuation_points = release;
    const std::size_t count = nodes.size();
    request.nodes_to_read = std::move(nodes);
    co_return results_of<HistoryReadResponse>(co_await impl->service(std::move(request), 0), count, "nodes");
}

asio::awaitable<Outcome<HistoryPage>> Session::history_page(Message details, opc_core::NodeId node,
                                                            opc_core::ByteString continuation_point, bool release) {
    HistoryReadValueId id;
    id.node_id = std::move(node);
    // Left null for the first page; a point from an earlier HistoryPage continues where that page
    // ended.
    if (!continuation_point.empty()) id.continuation_point = std::move(continuation_point);
    std::vector<HistoryReadValueId> nodes{std::move(id)};
    auto results = co_await history_read(to_extension(details), std::move(nodes), TimestampsToReturn::Source, release);
    if (!results) co_return std::unexpected(results.error());
    // Exactly one node was asked for, and history_read() fails unless exactly one result came
    // back, so front() is valid.
    auto& result = results->front();
    HistoryPage page;
    // A bad status for the node is handed over in the page, not as a failed call; callers have to
    // look at it before they use the values.
    page.status = result.status_code;
    page.continuation_point = bytes_of(result.continuation_point);
    // Data is decoded only when some can be expected. With a bad status, a release or an empty
    // body the page keeps an empty value list, while a body that does not decode as HistoryData
    // fails the call.
    if (!opc_core::is_bad(result.status_code) && !release &&
        !std::holds_alternative<opc_core::ExtensionObject::NoBody>(result.history_data.body)) {
        auto data = from_extension_as<HistoryData>(result.history_data);
        if (!data) co_return std::unexpected(data.error());
        page.values = std::move(data->data_values);
    }
    co_return page;
}

}  // namespace ua::client

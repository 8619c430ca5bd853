/*
 * Opens a client's secure channel over one TCP connection, sends requests on it and hands each
 * caller the answer with its request id. Opening checks the security options, connects, exchanges
 * Hello and Acknowledge, and starts the read loop before it asks for a token, as that answer
 * already comes through the loop. A call seals its chunks for the socket or the write queue, then
 * sleeps on a timer that delivery cancels. Calls, loops and renewal share one state without locks,
 * so they must not run in parallel. The first failure is kept and ends the pending calls.
 */
#include <ua/client/channel.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>
#include <ua/pki/trust.hpp>
#include <ua/sec/channel_security.hpp>
#include <ua/sec/none_channel.hpp>
#include <ua/wire/url.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/connect_in_turn.hpp>
#include <hvx_core/spawn.hpp>

#include <asio/co_spawn.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/post.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <unordered_map>

namespace ua::client {

using namespace ua::wire;
using namespace std::chrono_literals;

using hvx_core::async::nothrow;

namespace {

constexpr std::uint32_t min_revised_lifetime_ms = 1'000;

// DateTime counts steps of 100 ns, so nanoseconds are divided by 100 and the offset of 1970 is
// added: one second after 1970 is that offset plus 10,000,000.
std::int64_t utc_now_ticks() {
    const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
    return opc_core::codec::text::unix_epoch_ticks + std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count() / 100;
}

}  // namespace

// The state behind a channel, which the loops and running calls hold by shared pointer, so it can
// outlive the Channel object. It has to be created as a shared pointer, because `shared_from_this`
// is used.
struct Channel::Impl : std::enable_shared_from_this<Impl> {
    // Lives in the frame of the waiting `call`; the map only points to it. When the timer wakes
    // the call and `result` is still empty, the call has timed out.
    struct Pending {
        asio::steady_timer* wake;
        std::optional<Outcome<Message>> result;
    };
    // A call's entry among the pending ones, listed for the call's life and taken out when it ends:
    // also when its frame is destroyed unfinished (the runtime torn down under it), so that nothing
    // reaches its wait then. No entry when `pending` is null (a call that expects no answer).
    class Listed {
    public:
        Listed(std::unordered_map<std::uint32_t, Pending*>* pending, std::uint32_t request_id, Pending* waiting)
            : pending_(pending), request_id_(request_id) {
            if (pending_) pending_->emplace(request_id_, waiting);
        }
        // A copy would erase the entry when the first of the two ended, while the call still
        // waits.
        Listed(const Listed&) = delete;
        Listed& operator=(const Listed&) = delete;
        ~Listed() {
            if (pending_) pending_->erase(request_id_);
        }

    private:
        std::unordered_map<std::uint32_t, Pending*>* pending_;
        std::uint32_t request_id_;
    };

    // `options` is declared before `reader` and `reassembler`, and that order matters: both are
    // built from it, the second through `chunk_count`.
    Impl(asio::any_io_executor executor, ChannelOptions opts, std::string endpoint)
        : socket(executor),
          renew_timer(executor),
          drained(executor),
          options(std::move(opts)),
          url(std::move(endpoint)),
          reader(options.receive_buffer_size),
          reassembler(options.max_message_size, chunk_count()) {}

    std::uint32_t chunk_count() const {
        // Rounds up to chunks of 64 KiB: 100,000 bytes give 2, 65,536 give 1, and 0 stays 0. The
        // sum is made in 64 bits, as it could overflow 32 with a large limit.
        return static_cast<std::uint32_t>((std::uint64_t{options.max_message_size} + 65535) / 65536);
    }

    asio::ip::tcp::socket socket;
    asio::steady_timer renew_timer;
    asio::steady_timer drained;  // woken when the write queue is empty after a close
    ChannelOptions options;
    std::string url;
    ChunkReader reader;
    Reassembler reassembler;
    TransportLimits acknowledged;
    // The server's limits with our own send buffer as a further cap. The handshake sets them, so
    // `call` must not run before it.
    SendLimits send_limits;
    sec::NoneChannel channel;
    sec::ChannelSecurity security;
    std::optional<pki::Certificate> server_certificate;
    ChannelSecurityToken token;
    // Answers are matched by this id alone; the request handle is only filled into the header. The
    // opening and closing messages take an id as well.
    std::uint32_t next_request_id = 1;
    std::uint32_t next_handle = 1;
    // Does not own what it points to. `Listed` keeps it in step with the calls' frames.
    std::unordered_map<std::uint32_t, Pending*> pending;
    std::deque<Bytes> queue;
    // True while a write loop runs, so there is at most one: two writes under way on one socket
    // could mix their bytes.
    bool writing = false;
    bool closing = false;
    // The first error, kept for good. Once it is set, new calls return it at once and the loops
    // stop.
    std::optional<Error> broken;

    void tap(ByteSpan bytes, wire::Direction direction) { tap_chunk(options.tap, bytes, direction); }

    // Taps the plaintext chunk, then signs and encrypts it as its type asks. While nothing waits
    // to be written, the chunk goes to the socket at once; only what it does not take waits for the
    // write loop, which would otherwise cost a task and a turn of the event loop per request.
    Outcome<void> send(Bytes chunk, MessageType type, std::uint32_t token_id) {
        // Before sealing, since the tap is meant to see plaintext.
        tap(chunk, wire::Direction::Sent);
        auto sealed = type == MessageType::Open ? security.seal_open(chunk) : security.seal(token_id, chunk);
        if (!sealed) return std::unexpected(sealed.error());
        // Only when nothing is ahead of this chunk. Otherwise it would overtake queued bytes and
        // arrive out of sequence, or in the middle of another chunk.
        if (!writing && queue.empty()) {
            std::error_code ec;
            const std::size_t sent = socket.write_some(asio::buffer(*sealed), ec);
            // A full socket is no failure: the whole chunk goes to the queue then.
            if (ec && ec != asio::error::would_block && ec != asio::error::try_again)
                return failure(status::Bad_ConnectionClosed, ec.message());
            if (!ec && sent == sealed->size()) return {};
            // Keeps only what the socket did not take: of 8,000 bytes with 3,000 sent, the last
            // 5,000 are queued.
            if (!ec) sealed->erase(sealed->begin(), sealed->begin() + static_cast<std::ptrdiff_t>(sent));
        }
        queue.push_back(std::move(*sealed));
        start_writing();
        return {};
    }

    void start_writing() {
        if (!writing) {
            // Set before the loop has started to run, so a second `send` in the meantime does not
            // start another one.
            writing = true;
            asio::co_spawn(socket.get_executor(), write_loop(shared_from_this()),
                           hvx_core::logged("ua::client", "channel write loop"));
        }
    }

    // Writes everything queued in one gathered write: the chunks of a message go out together.
    static asio::awaitable<void> write_loop(std::shared_ptr<Impl> self) {
        while (!self->queue.empty() && !self->broken) {
            // The batch is moved into this frame because the buffers point into it until the write
            // ends. Chunks sent in the meantime collect in the emptied queue and go out in the
            // next round.
            std::vector<Bytes> batch(std::make_move_iterator(self->queue.begin()),
                                     std::make_move_iterator(self->queue.end()));
            self->queue.clear();
            std::vector<asio::const_buffer> buffers;
            buffers.reserve(batch.size());
            for (const auto& chunk : batch) buffers.push_back(asio::buffer(chunk));
            auto [ec, n] = co_await asio::async_write(self->socket, buffers, nothrow);
            (void)n;
            if (ec) {
                self->fail_all(error(status::Bad_ConnectionClosed, ec.message()));
                break;
            }
        }
        // After a failure, what is still queued is dropped, as it can no longer be sent.
        self->queue.clear();
        self->writing = false;
        // `close` may be waiting for its last chunk to leave; cancelling `drained` wakes it.
        if (self->closing) {
            self->shutdown();
            self->drained.cancel();
        }
    }

    // Errors are ignored, so it can run again on a socket that is already closed. Closing also
    // ends the pending read, which lets the read loop finish.
    void shutdown() {
        std::error_code ec;
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        socket.close(ec);
        renew_timer.cancel();
    }

    // Can be called more than once: the first reason stays, and `on_closed` is told only once.
    void fail_all(const Error& why) {
        if (!broken) {
            broken = why;
            // Posted and not called here, so the callback does not run in the middle of this
            // clean-up. It holds copies and does not depend on this object.
            if (options.on_closed) asio::post(socket.get_executor(), [notify = options.on_closed, why] { notify(why); });
        }
        for (auto& [id, waiting] : pending) {
            // An answer that was delivered but not yet picked up by its call is kept.
            if (!waiting->result) waiting->result = std::unexpected(why);
            // Cancelling only schedules the waiting call. It resumes after this loop, so its
            // `Listed` does not erase from the map while it is being walked.
            waiting->wake->cancel();
        }
        shutdown();
    }

    void deliver(std::uint32_t request_id, Outcome<Message> result) {
        auto found = pending.find(request_id);
        if (found == pending.end()) return;  // timed out already
        if (result) {
            // Callers get a fault as an error with the fault's status. The status is read before
            // `result` is overwritten, which destroys the message `fault` points into.
            if (const auto* fault = std::get_if<ServiceFault>(&*result))
                result = failure(fault->response_header.service_result);
        }
        // Has to be in place before the wake-up, because an empty result is read as a time-out.
        found->second->result = std::move(result);
        found->second->wake->cancel();
    }

    // The checks of a received OPN's asymmetric header: our policy, the certificate we encrypted
    // to as the sender, our own certificate as the receiver.
    Outcome<void> check_open_header(const SecureChunk& chunk) const {
        // Checked on an unsecured channel too: a server that answers with another policy than None
        // is refused.
        if (chunk.policy_uri != security.policy().uri)
            return failure(status::Bad_SecurityPolicyRejected, "the server answered with another security policy");
        if (!security.secured()) return {};
        // Compares only the leaf, as the sender may send its whole chain.
        if (!chunk.sender_certificate || !server_certificate ||
            !pki::same_leaf(*chunk.sender_certificate, server_certificate->der()))
            return failure(status::Bad_SecurityChecksFailed, "the server signed with another certificate than the endpoint's");
        if (!chunk.receiver_thumbprint || *chunk.receiver_thumbprint != security.own()->certificate.thumbprint())
            return failure(status::Bad_SecurityChecksFailed, "the server encrypted for another certificate than ours");
        return {};
    }

    // Checks, decrypts and verifies a received OPN, MSG or CLO chunk: the plaintext chunk. Without
    // security that is the chunk itself, moved out of `bytes`.
    Outcome<Bytes> unseal(Bytes& bytes) {
        // Only the outer headers can be read at this point; on an encrypted chunk the rest is
        // still ciphertext.
        auto outer = parse_secure_chunk(bytes);
        if (!outer) return std::unexpected(outer.error());
        if (outer->header.type == MessageType::Open) {
            if (auto ok = check_open_header(*outer); !ok) return std::unexpected(ok.error());
            if (!security.secured()) return std::move(bytes);
            // The sequence header is the first part that is encrypted in an OPN, so decryption
            // starts that far before the body.
            return security.unseal_open(bytes, outer->body_start - sequence_header_size);
        }
        // Not asked of an OPN above, since the first one is what tells us the channel id.
        if (outer->channel_id != channel.channel_id())
            return failure(status::Bad_TcpSecureChannelUnknown, "the server used another channel id");
        // Before decryption, as the token id selects the keys.
        if (auto ok = channel.accept_token(*outer->token_id); !ok) return std::unexpected(ok.error());
        if (!security.secured()) return std::move(bytes);
        return security.unseal(*outer->token_id, bytes);
    }

    // Takes one chunk through unsealing, the sequence check and reassembly to the waiting call. A
    // failure in one of these ends the whole channel, because later chunks could no longer be
    // matched.
    void on_chunk(Bytes& bytes) {
        auto header = parse_header(bytes);
        if (!header) return fail_all(header.error());
        // An Error message has no security or sequence header, so it is handled before `unseal`.
        if (header->type == MessageType::Error) {
            tap(bytes, wire::Direction::Received);
            auto err = decode_error(bytes);
            return fail_all(err ? error(err->status, err->reason) : err.error());
        }
        auto plain = unseal(bytes);
        if (!plain) return fail_all(plain.error());
        tap(*plain, wire::Direction::Received);
        // Parsed a second time, from the plaintext: sequence number, request id and body are
        // readable only now.
        auto secure = parse_secure_chunk(*plain);
        if (!secure) return fail_all(secure.error());
        // After verification, so a chunk that fails its signature does not move the expected
        // number.
        if (auto ok = channel.accept_sequence(secure->sequence_number); !ok) return fail_all(ok.error());
        auto event = reassembler.add(*secure, *plain);
        if (!event) return fail_all(event.error());
        // With neither event the chunk was one part of a longer message, and the next chunks are
        // awaited.
        if (auto* done = std::get_if<Reassembler::Complete>(&*event)) {
            // A body that does not decode fails only the call that waits for it; the channel stays
            // open.
            deliver(done->request_id, decode_message(done->body));
        } else if (auto* aborted = std::get_if<Reassembler::Aborted>(&*event)) {
            deliver(aborted->request_id, std::unexpected(aborted->error));
        }
    }

    static asio::awaitable<void> read_loop(std::shared_ptr<Impl> self) {
        std::array<std::uint8_t, 65536> buffer;
        while (!self->broken) {
            // One read can bring several chunks, so the reader is emptied before the socket is
            // asked again. It may also hold bytes left from the handshake.
            auto next = self->reader.next();
            if (!next) {
                self->fail_all(next.error());
                break;
            }
            if (*next) {
                self->on_chunk(**next);
                continue;
            }
            auto [ec, n] = co_await self->socket.async_read_some(asio::buffer(buffer), nothrow);
            if (ec) {
                // Once we are closing, the end of the connection is expected and gets the status
                // of a closed channel.
                self->fail_all(error(self->closing ? status::Bad_SecureChannelClosed : status::Bad_ConnectionClosed,
                                     self->closing ? "" : "the server closed the connection"));
                break;
            }
            self->reader.append(std::span(buffer.data(), n));
        }
    }

    // 0 asks for the configured default. Either is held between one second and ten minutes, so 200
    // becomes 1,000.
    std::uint32_t timeout_or_default(std::uint32_t timeout_ms) const {
        const std::uint32_t chosen = timeout_ms ? timeout_ms : options.request_timeout_ms;
        return std::clamp<std::uint32_t>(chosen, 1'000, 600'000);
    }

    // Sends one message and waits for its answer. Nothing suspends between taking the sequence
    // numbers and the last `send`, so the chunks of two calls cannot interleave.
    asio::awaitable<Outcome<Message>> call(Message message, std::uint32_t timeout_ms, MessageType type) {
        // Keeps the state alive while the call sleeps, even if the Channel is released.
        auto self = shared_from_this();
        if (broken) co_return std::unexpected(*broken);
        timeout_ms = timeout_or_default(timeout_ms);
        std::visit(
            [&](auto& m) {
                if constexpr (requires { m.request_header; }) {
                    m.request_header.timestamp = {utc_now_ticks()};
                    m.request_header.request_handle = next_handle++;
                    m.request_header.timeout_hint = timeout_ms;
                }
            },
            message);
        const std::uint32_t request_id = next_request_id++;
        const bool open = type == MessageType::Open;
        // Taken once, for both the header in the plan and the sealing, so the token named in a
        // chunk is the one whose keys sealed it.
        const std::uint32_t token_id = channel.send_token();
        ChunkPlan plan{type, channel.channel_id(), open ? security.open_header() : symmetric_security_header(token_id),
                       request_id};
        SendLimits limits = send_limits;
        // Sealing adds a signature and perhaps padding, so the plaintext limit is lowered to let
        // the sealed chunk fit the server's buffer.
        limits.max_chunk_size = static_cast<std::uint32_t>(open ? security.open_plain_limit(limits.max_chunk_size)
                                                                : security.message_plain_limit(limits.max_chunk_size));
        auto chunks = split_message(plan, encode_message(message), limits, channel.send_sequence(),
                                    status::Bad_RequestTooLarge);
        // A request that is too large fails alone; nothing was sent and the channel goes on.
        if (!chunks) co_return std::unexpected(chunks.error());
        const bool expects_answer = type != MessageType::Close;
        asio::steady_timer wake(socket.get_executor());
        wake.expires_after(std::chrono::milliseconds(timeout_ms));
        Pending waiting{&wake, std::nullopt};
        // Listed before anything is sent, so an answer finds its entry. Being declared after
        // `wake` and `waiting`, it is destroyed before them and the map is not left with a
        // dangling pointer.
        const Listed listed(expects_answer ? &pending : nullptr, request_id, &waiting);
        for (auto& chunk : *chunks) {
            if (auto sent = send(std::move(chunk), type, token_id); !sent) {
                // Part of the message may be on the wire by now, so the channel cannot go on with
                // another one.
                fail_all(sent.error());
                co_return std::unexpected(sent.error());
            }
        }
        // A CLO gets no answer, so an empty response stands for success.
        if (!expects_answer) co_return Outcome<Message>(CloseSecureChannelResponse{});
        // Ends by expiry or by a cancel from `deliver` or `fail_all`; the result tells which.
        co_await wake.async_wait(nothrow);
        if (!waiting.result)
            co_return failure(status::Bad_Timeout, fmt::format("no response within {} ms", timeout_ms));
        co_return std::move(*waiting.result);
    }

    // Obtains a token, the first one or a renewal. Calls under the old token may go on while the
    // answer is awaited.
    asio::awaitable<Outcome<void>> open_token(SecurityTokenRequestType type) {
        OpenSecureChannelRequest request;
        request.request_type = type;
        request.security_mode = security.secured() ? security.mode() : MessageSecurityMode::None;
        // Kept until the answer is there, as the keys are derived from both nonces.
        const Bytes client_nonce = security.make_nonce();
        request.client_nonce = client_nonce;
        // Asks for at least 10 seconds and at most a day; the server may still revise it.
        request.requested_lifetime = std::clamp<std::uint32_t>(options.channel_lifetime_ms, 10'000, 86'400'000);
        auto answer = co_await call(request, 0, MessageType::Open);
        if (!answer) co_return std::unexpected(answer.error());
        const auto* response = std::get_if<OpenSecureChannelResponse>(&*answer);
        if (!response)
            co_return failure(status::Bad_TcpMessageTypeInvalid, "the answer to OpenSecureChannel is another message");
        if (opc_core::is_bad(response->response_header.service_result))
            co_return failure(response->response_header.service_result);
        if (security.secured()) {
            const std::size_t nonce_size = response->server_nonce ? response->server_nonce->size() : 0;
            // Checked before the nonce is used, which also covers an answer without one, as its
            // size counts as 0.
            if (nonce_size != security.policy().nonce_size)
                co_return failure(status::Bad_SecurityChecksFailed,
                                  fmt::format("the server nonce has {} bytes instead of {}", nonce_size,
                                              security.policy().nonce_size));
            // The keys go in before the token is put to use, or a request could be sent under a
            // token that has none.
            security.install_keys(response->security_token.token_id, client_nonce, *response->server_nonce);
        }
        token = response->security_token;
        channel.install(token);
        channel.use_newest();
        // Each new token plans the next renewal, so the chain runs on until one fails or the
        // channel closes.
        schedule_renewal();
        co_return Outcome<void>{};
    }

    void schedule_renewal() {
        // A server that revises the lifetime to 0 (or nearly) would have the channel renew back to
        // back; the floor keeps renewals at least 750 ms apart.
        const std::uint64_t lifetime = std::max<std::uint32_t>(token.revised_lifetime, min_revised_lifetime_ms);
        // Three quarters of the lifetime: 3,600,000 ms renew after 2,700,000. The product is made
        // in 64 bits. Setting the expiry also cancels an earlier wait, so a manual renewal
        // replaces the planned one and no second chain runs.
        renew_timer.expires_after(std::chrono::milliseconds(lifetime * 3 / 4));
        asio::co_spawn(socket.get_executor(), renew_when_due(weak_from_this()),
                       hvx_core::logged("ua::client", "channel renewal"));
    }

    // Takes a weak pointer because the channel may be gone before this first runs. From then on it
    // holds the state, until the timer fires or is cancelled.
    static asio::awaitable<void> renew_when_due(std::weak_ptr<Impl> weak) {
        auto self = weak.lock();
        if (!self) co_return;
        auto [ec] = co_await self->renew_timer.async_wait(nothrow);
        // An error means the wait was cancelled: by a newer schedule, a close or a shutdown.
        if (ec || self->broken || self->closing) co_return;
        // A failed renewal leaves the channel to fail when the token runs out.
        (void)co_await self->open_token(SecurityTokenRequestType::Renew);
    }

    // Connect, Hello and Acknowledge, within the request time-out.
    asio::awaitable<Outcome<void>> handshake(const EndpointUrl& endpoint) {
        using namespace asio::experimental::awaitable_operators;
        auto executor = socket.get_executor();
        asio::ip::tcp::resolver resolver(executor);
        // One deadline for all the steps together, so a slow lookup leaves less time to connect.
        asio::steady_timer deadline(executor);
        const auto limit = std::chrono::milliseconds(timeout_or_default(0));
        deadline.expires_after(limit);
        auto timed_out = [&] { return failure(status::Bad_Timeout, fmt::format("no connection to {} within {} ms", url, limit.count())); };

        // The operator ends with whichever finishes first and cancels the other; index 1 is the
        // deadline.
        auto resolved = co_await (resolver.async_resolve(endpoint.host, std::to_string(endpoint.port), nothrow) ||
                                  deadline.async_wait(nothrow));
        if (resolved.index() == 1) co_return timed_out();
        auto [resolve_error, results] = std::get<0>(std::move(resolved));
        if (resolve_error) co_return failure(status::Bad_ServerNotConnected, resolve_error.message());

        const auto connect_error = co_await hvx_core::async::connect_in_turn(socket, results, deadline.expiry());
        if (connect_error == asio::error::timed_out) co_return timed_out();
        if (connect_error) co_return failure(status::Bad_ServerNotConnected, connect_error.message());
        std::error_code ignored;
        // Small requests would otherwise be held back to be sent together with later data.
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        // Requests are written straight away where the socket takes them (`send`).
        socket.non_blocking(true, ignored);

        Hello hello;
        hello.limits = {options.receive_buffer_size, options.send_buffer_size, options.max_message_size, chunk_count()};
        hello.endpoint_url = url;
        Bytes hel = encode_hello(hello);
        tap(hel, wire::Direction::Sent);
        auto wrote = co_await (asio::async_write(socket, asio::buffer(hel), nothrow) || deadline.async_wait(nothrow));
        if (wrote.index() == 1) co_return timed_out();
        if (auto [write_error, n] = std::get<0>(wrote); write_error)
            co_return failure(status::Bad_ConnectionClosed, write_error.message());

        std::array<std::uint8_t, 4096> buffer;
        for (;;) {
            // The same reader that the read loop uses later, so bytes that arrive behind the
            // Acknowledge are not lost.
            auto next = reader.next();
            if (!next) co_return std::unexpected(next.error());
            if (*next) {
                const Bytes& answer = **next;
                tap(answer, wire::Direction::Received);
                auto header = parse_header(answer);
                // A header that does not parse is left to `decode_acknowledge`, whose error is
                // then returned.
                if (header && header->type == MessageType::Error) {
                    auto err = decode_error(answer);
                    if (!err) co_return std::unexpected(err.error());
                    co_return failure(err->status, err->reason);
                }
                auto ack = decode_acknowledge(answer);
                if (!ack) co_return std::unexpected(ack.error());
                if (ack->limits.receive_buffer_size < min_buffer_size || ack->limits.send_buffer_size < min_buffer_size)
                    co_return failure(status::Bad_TcpInternalError, "the server's buffer sizes are below 8192 bytes");
                acknowledged = ack->limits;
                // The server's receive buffer bounds what we send: 65,536 on our side and 8,192 on
                // the server's give chunks of 8,192.
                send_limits = {std::min(options.send_buffer_size, ack->limits.receive_buffer_size),
                               ack->limits.max_message_size, ack->limits.max_chunk_count};
                co_return Outcome<void>{};
            }
            auto got = co_await (socket.async_read_some(asio::buffer(buffer), nothrow) || deadline.async_wait(nothrow));
            if (got.index() == 1) co_return timed_out();
            auto [read_error, n] = std::get<0>(got);
            if (read_error) co_return failure(status::Bad_ConnectionClosed, "the server closed the connection");
            reader.append(std::span(buffer.data(), n));
        }
    }
};

namespace {

// The security the options ask for, after the server certificate passed the trust checks.
Outcome<sec::ChannelSecurity> security_of(const ChannelOptions& options, std::optional<pki::Certificate>& server) {
    // An empty URI counts as None. `server` stays unset then, and the certificate checks of
    // received chunks are skipped.
    if (options.security_policy_uri.empty() || options.security_policy_uri == none_policy_uri) {
        if (options.security_mode != MessageSecurityMode::None)
            return failure(status::Bad_SecurityModeRejected, "the security policy None has only the mode None");
        return sec::ChannelSecurity{};
    }
    const sec::SecurityPolicy* policy = sec::find_policy(options.security_policy_uri);
    if (!policy)
        return failure(status::Bad_SecurityPolicyRejected,
                       fmt::format("the security policy {} is not supported", options.security_policy_uri));
    if (options.security_mode != MessageSecurityMode::Sign && options.security_mode != MessageSecurityMode::SignAndEncrypt)
        return failure(status::Bad_SecurityModeRejected, "a secured channel needs the mode Sign or SignAndEncrypt");
    if (!options.identity)
        return failure(status::Bad_SecurityChecksFailed, "a secured channel needs the own certificate and key");
    // The endpoint may give a whole chain; only its leaf is checked and used.
    auto cert = pki::Certificate::from_der(pki::leaf_of(options.server_certificate));
    if (!cert) return std::unexpected(cert.error());
    if (auto trusted = pki::check_server_certificate(options.pki_dir, *cert, options.server_application_uri, pki::unix_now());
        !trusted)
        return std::unexpected(trusted.error());
    // Both keys have to fit the policy, the server's and our own, with the limits included.
    for (const std::uint32_t bits : {cert->key_bits(), options.identity->certificate.key_bits()}) {
        if (bits < policy->min_key_bits || bits > policy->max_key_bits)
            return failure(status::Bad_SecurityChecksFailed,
                           fmt::format("a {}-bit key is outside {}-{} bits, which {} allows", bits,
                                       policy->min_key_bits, policy->max_key_bits, policy->name));
    }
    // Copied before the next step moves `cert` away.
    server = *cert;
    return sec::ChannelSecurity(*policy, options.security_mode, options.identity, std::move(*cert), true);
}

}  // namespace

// Returns a channel only when it has its first token; on failure the connection is closed again.
asio::awaitable<Outcome<std::shared_ptr<Channel>>> Channel::open(asio::any_io_executor executor, std::string url,
                                                                 ChannelOptions options) {
    auto endpoint = parse_endpoint_url(url);
    if (!endpoint) co_return std::unexpected(endpoint.error());
    std::optional<pki::Certificate> server_certificate;
    // Done before connecting, so a server whose certificate fails the trust check is not even
    // contacted. It also needs `options` before they are moved into the state.
    auto security = security_of(options, server_certificate);
    if (!security) co_return std::unexpected(security.error());
    auto impl = std::make_shared<Impl>(executor, std::move(options), std::move(url));
    impl->security = std::move(*security);
    impl->server_certificate = std::move(server_certificate);
    if (auto shaken = co_await impl->handshake(*endpoint); !shaken) {
        // Enough here, since no loop runs and no call waits yet.
        impl->shutdown();
        co_return std::unexpected(shaken.error());
    }
    // Has to run before `open_token`, whose answer would otherwise not be read.
    asio::co_spawn(executor, Impl::read_loop(impl), hvx_core::logged("ua::client", "channel read loop"));
    if (auto opened = co_await impl->open_token(SecurityTokenRequestType::Issue); !opened) {
        // Also ends the read loop, which holds the state. `on_closed` is told as well, although
        // the caller never got a channel.
        impl->fail_all(opened.error());
        co_return std::unexpected(opened.error());
    }
    co_return std::shared_ptr<Channel>(new Channel(impl));
}

Channel::~Channel() {
    // The read loop owns a share of the state and would keep the connection open after the
    // release; the failure ends it.
    if (!impl_->broken) impl_->fail_all(error(status::Bad_SecureChannelClosed, "the channel was released"));
}

asio::awaitable<Outcome<Message>> Channel::request(Message request, std::uint32_t timeout_ms) {
    // A copy of the pointer, because the Channel may be destroyed while the request waits.
    auto impl = impl_;
    co_return co_await impl->call(std::move(request), timeout_ms, MessageType::Message);
}

// Faults have already become errors in `deliver`, so another type here means a server that
// answered with the wrong message.
template <class Response>
static Outcome<Response> as_channel_response(Outcome<Message> answer) {
    if (!answer) return std::unexpected(answer.error());
    if (auto* response = std::get_if<Response>(&*answer)) return std::move(*response);
    return failure(status::Bad_TcpMessageTypeInvalid, fmt::format("the answer is not a {}", Response::type_name));
}

asio::awaitable<Outcome<GetEndpointsResponse>> Channel::get_endpoints(std::string endpoint_url) {
    GetEndpointsRequest request;
    request.endpoint_url = std::move(endpoint_url);
    // `this->` is needed because the local `request` hides the method.
    co_return as_channel_response<GetEndpointsResponse>(co_await this->request(std::move(request)));
}

asio::awaitable<Outcome<FindServersResponse>> Channel::find_servers(std::string endpoint_url) {
    FindServersRequest request;
    request.endpoint_url = std::move(endpoint_url);
    co_return as_channel_response<FindServersResponse>(co_await this->request(std::move(request)));
}

// Renews at once and moves the planned renewal, as `open_token` sets the timer anew.
asio::awaitable<Outcome<void>> Channel::renew() {
    auto impl = impl_;
    co_return co_await impl->open_token(SecurityTokenRequestType::Renew);
}

asio::awaitable<void> Channel::close() {
    auto impl = impl_;
    // A second close returns at once and does not wait for the first.
    if (impl->broken || impl->closing) co_return;
    // Set before the CLO is sent, so the loops treat the coming end of the connection as wanted.
    impl->closing = true;
    impl->renew_timer.cancel();
    (void)co_await impl->call(CloseSecureChannelRequest{}, 0, MessageType::Close);
    // The CLO may still sit in the queue. The wait ends when the write loop has drained it, or
    // after two seconds if the server takes no more data.
    if (impl->writing) {
        impl->drained.expires_after(2s);
        co_await impl->drained.async_wait(nothrow);
    }
    // Ends the other calls that still wait and marks the channel broken, also when the write loop
    // has closed the socket already.
    impl->fail_all(error(status::Bad_SecureChannelClosed, "the channel was closed"));
}

bool Channel::is_open() const { return !impl_->broken; }
// A reference into the live state: after a renewal it shows the new token.
const ChannelSecurityToken& Channel::token() const { return impl_->token; }
const TransportLimits& Channel::acknowledged() const { return impl_->acknowledged; }
const std::string& Channel::url() const { return impl_->url; }
const std::optional<pki::Certificate>& Channel::server_certificate() const { return impl_->server_certificate; }

Outcome<void> Channel::check_session_certificate(const opc_core::ByteString& certificate) const {
    const auto& expected = impl_->options.server_certificate;
    // Without a certificate from the endpoint there is nothing to compare. When one is configured
    // it is compared on an unsecured channel as well.
    if (expected.empty()) return {};
    if (!pki::same_leaf(certificate, expected))
        return failure(status::Bad_SecurityChecksFailed,
                       "the server's session certificate is not the certificate of its endpoint");
    return {};
}

}  // namespace ua::client

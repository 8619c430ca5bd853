/*
 * Runs a credential lookup on a detached worker thread while the calling coroutine waits for the
 * outcome up to a deadline. The outcome comes back over a oneshot channel with two layers of
 * failure: the outer for an exception the lookup threw, the inner for an error it returned. The
 * coroutine peels these layers in order and turns each into an SshError, so a missing secret stays
 * distinct from a failed read.
 */
#include <mb_engine/ssh/secret_read.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/worker_thread.hpp>

namespace mb_engine::ssh {
namespace {

using Answer = std::expected<std::optional<std::string>, std::string>;
// The lookup's answer, or the text of the exception that ended it.
using Outcome = std::expected<Answer, std::string>;

constexpr const char* store_hint = "The OS credential store refused; unlock it and connect again.";

}  // namespace

asio::awaitable<std::expected<std::optional<hvx_core::Secret>, SshError>> read_secret(transport::SecretLookup lookup,
                                                                                    std::string connection_id, bool key,
                                                                                    std::chrono::milliseconds limit) {
    auto [tx, rx] = hvx_core::oneshot<Outcome>();
    try {
        // The closure owns the lookup, the id and the sender and refers to nothing in this
        // coroutine's frame, because the frame may be gone long before a stuck lookup returns.
        hvx_core::WorkerThread worker("mb-ssh-secret", [lookup = std::move(lookup), id = connection_id, key,
                                                        tx = std::make_shared<hvx_core::OneshotSender<Outcome>>(std::move(tx))]() mutable {
            try {
                Outcome outcome = lookup(id, key);
                std::move(*tx).send(std::move(outcome));
            } catch (const std::exception& e) {
                std::move(*tx).send(Outcome(std::unexpected(std::string(e.what()))));
            }
        });
        worker.detach();  // a lookup stuck in the store ends on its own; nobody waits for it
    } catch (const std::exception& e) {
        co_return std::unexpected(SshError{std::string("reading the SSH secret: ") + e.what(), std::nullopt, std::nullopt});
    }
    const auto deadline = hvx_core::async::Clock::now() + limit;
    hvx_core::Received<Outcome> got = co_await hvx_core::async::receive(rx, deadline);
    // Running out of time is told apart from a sender that vanished without sending, which the
    // next check reports: only the first gets the hint about the store.
    if (got.status == hvx_core::RecvStatus::Empty)
        co_return std::unexpected(SshError{"could not read the SSH secret: the secret store is not available", store_hint, std::nullopt});
    if (!got)
        co_return std::unexpected(SshError{"reading the SSH secret: the reading thread ended without an answer", std::nullopt, std::nullopt});
    if (!*got.value)
        co_return std::unexpected(SshError{"reading the SSH secret: " + got.value->error(), std::nullopt, std::nullopt});
    Answer& answer = **got.value;
    if (!answer) {
        co_return std::unexpected(SshError{"could not read the SSH secret: " + answer.error(), store_hint, std::nullopt});
    }
    // No stored entry is a success with an empty optional; establish decides whether the chosen
    // authentication can go on without it.
    if (!*answer) co_return std::optional<hvx_core::Secret>{};
    co_return std::optional<hvx_core::Secret>(hvx_core::Secret(std::move(**answer)));
}

}  // namespace mb_engine::ssh

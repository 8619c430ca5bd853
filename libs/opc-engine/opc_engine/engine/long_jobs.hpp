// Long-running jobs (key generation, key derivation, certificate files), each on a thread of its
// own: the engine thread awaits a job as a task, so other commands keep flowing while it runs.
// Nobody joins such a thread. A job that outlives the engine ends on its own and its answer goes
// into a closed channel, never onto the runtime that is gone, and it cannot hold up the exit.
#pragma once

#include <hvx_core/async_wait.hpp>
#include <hvx_core/channel.hpp>

#include <asio/awaitable.hpp>
#include <asio/error.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace opc_engine::engine {

// Starts `body` on a detached thread named "opc-long-job". Throws std::runtime_error, with the
// system's text, when no thread could be started.
void start_long_job(std::function<void()> body);

// Runs `job` on a thread of its own and resumes the caller on its own executor with the job's
// value; an exception of the job is thrown to the caller. A caller cancelled while the job runs
// gets asio::error::operation_aborted and the job's answer is dropped. The job keeps what it needs
// in its captures.
template <class Job>
asio::awaitable<std::invoke_result_t<Job&>> run_long_job(Job job) {
    using Value = std::invoke_result_t<Job&>;
    // The job's value, or the exception that ended it.
    using Outcome = std::variant<Value, std::exception_ptr>;
    struct Work {
        Job job;
        hvx_core::OneshotSender<Outcome> answer;
    };
    auto [tx, rx] = hvx_core::oneshot<Outcome>();
    // Shared: the thread's body is a std::function, which must be copyable.
    auto work = std::make_shared<Work>(Work{std::move(job), std::move(tx)});
    start_long_job([work] {
        try {
            Outcome value(std::in_place_index<0>, work->job());
            std::move(work->answer).send(std::move(value));
        } catch (...) {
            // g++ 12 at -O3 follows the move of this exception into the value's alternative and
            // reports the value's parts as maybe uninitialised (a false positive, GCC bug 80635).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
            std::move(work->answer).send(Outcome(std::in_place_index<1>, std::current_exception()));
#pragma GCC diagnostic pop
        }
    });
    hvx_core::Received<Outcome> got = co_await hvx_core::async::receive(rx);
    if (got.status == hvx_core::RecvStatus::Empty) throw std::system_error(asio::error::operation_aborted);
    if (!got) throw std::runtime_error("the job's thread ended without an answer");
    if (auto* error = std::get_if<1>(&*got.value)) std::rethrow_exception(*error);
    co_return std::move(std::get<0>(*got.value));
}

}  // namespace opc_engine::engine

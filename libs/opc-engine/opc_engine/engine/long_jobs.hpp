// The pool for long-running jobs (key generation, key derivation, certificate files): the engine
// thread awaits a job as a task, so other commands keep flowing while it runs.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <optional>
#include <type_traits>
#include <utility>

namespace opc_engine::engine {

// Two threads, started at first use and joined at exit.
asio::thread_pool& long_job_pool();

// Runs `job` on the pool and resumes the caller on its own executor with the job's value; an
// exception of the job is thrown to the caller. The job keeps what it needs in its captures.
template <class Job>
asio::awaitable<std::invoke_result_t<Job&>> run_long_job(Job job) {
    using Value = std::invoke_result_t<Job&>;
    // Carried in an optional: the spawn needs a value type it can default-construct.
    // The spawned body is named, not a temporary of the co_await: g++ 12 destroys such
    // temporaries twice.
    auto body = [job = std::move(job)]() mutable -> asio::awaitable<std::optional<Value>> { co_return job(); };
    auto spawned = asio::co_spawn(long_job_pool(), std::move(body), asio::use_awaitable);
    auto value = co_await std::move(spawned);
    co_return std::move(*value);
}

}  // namespace opc_engine::engine

// Runs one coroutine of an OPC UA benchmark on its io_context to its end.
#pragma once

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

namespace ua_bench {

template <class F>
void run(asio::io_context& io, F body) {
    bool done = false;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        co_await body();
        done = true;
    }, asio::detached);
    while (!done && io.run_one() > 0) {
    }
}

}  // namespace ua_bench

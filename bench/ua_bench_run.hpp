// Runs one coroutine of an OPC UA benchmark on its io_context to its end.
#pragma once

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <ua/client/session.hpp>

#include <memory>
#include <string>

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

// An anonymous session on the None endpoint of `url` (whose anonymous token policy is
// `anonymous_policy`), run on `io` until its first attempt ended; whether it connected is the
// session's to say.
inline std::shared_ptr<ua::client::Session> open_none_session(asio::io_context& io, const std::string& url,
                                                              const std::string& anonymous_policy = "anonymous") {
    ua::client::SessionOptions options;
    options.url = url;
    options.endpoint.security_policy_uri = std::string(ua::wire::none_policy_uri);
    options.endpoint.security_mode = ua::wire::MessageSecurityMode::None;
    options.endpoint.user_identity_tokens.push_back({anonymous_policy, ua::wire::UserTokenType::Anonymous, {}, {}, {}});
    options.retry_limit = 0;
    auto session = ua::client::Session::create(io.get_executor(), options);
    session->start();
    run(io, [&]() -> asio::awaitable<void> {
        while (auto notice = co_await session->next_notice())
            if (notice->kind != ua::client::NoticeKind::Connecting) break;
    });
    return session;
}

}  // namespace ua_bench

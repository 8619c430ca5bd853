// The connection task's read of its SSH secret. The store may block (the desktop's secret
// service), so the read runs on a thread of its own and the task waits for it with a limit; a
// read that never ends is given up and cannot hold the engine or the program's exit.
#pragma once

#include <mb_engine/environment.hpp>
#include <mb_engine/ssh/tunnel.hpp>

#include <asio/awaitable.hpp>

namespace mb_engine::ssh {

asio::awaitable<std::expected<std::optional<hvx_core::Secret>, SshError>> read_secret(transport::SecretLookup lookup,
                                                                                    std::string connection_id, bool key,
                                                                                    std::chrono::milliseconds limit);

}  // namespace mb_engine::ssh

// Owning handles for libssh's objects, and the wait that drives a non-blocking session on the
// runtime: the session never blocks the thread, it returns "again" and the caller waits.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <mb_engine/ssh/libssh_functions.hpp>

#include <memory>

namespace mb_engine::ssh::detail {

struct SessionFree {
    void operator()(ssh_session s) const {
        libssh().disconnect(s);
        libssh().free(s);
    }
};
struct ChannelFree {
    void operator()(ssh_channel c) const { libssh().channel_free(c); }
};
struct KeyFree {
    void operator()(ssh_key k) const { libssh().key_free(k); }
};
using Session = std::unique_ptr<std::remove_pointer_t<ssh_session>, SessionFree>;
using Channel = std::unique_ptr<std::remove_pointer_t<ssh_channel>, ChannelFree>;
using Key = std::unique_ptr<std::remove_pointer_t<ssh_key>, KeyFree>;

// Waits until the bastion has sent something, or a short while has passed: libssh keeps its
// state to itself, and what it could not send at once goes out when it is called again. False
// when the wait was cancelled.
asio::awaitable<bool> wait_session(asio::ip::tcp::socket& socket);

}  // namespace mb_engine::ssh::detail

// Owning handles for libssh's objects, and the waits that drive a non-blocking session on the
// runtime: the session never blocks the thread, it returns "again" and the caller waits on the
// socket for the direction libssh needs.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <libssh/libssh.h>

#include <memory>

namespace mb_engine::ssh::detail {

struct SessionFree {
    void operator()(ssh_session s) const {
        ssh_disconnect(s);
        ssh_free(s);
    }
};
struct ChannelFree {
    void operator()(ssh_channel c) const { ssh_channel_free(c); }
};
struct KeyFree {
    void operator()(ssh_key k) const { ssh_key_free(k); }
};
using Session = std::unique_ptr<std::remove_pointer_t<ssh_session>, SessionFree>;
using Channel = std::unique_ptr<std::remove_pointer_t<ssh_channel>, ChannelFree>;
using Key = std::unique_ptr<std::remove_pointer_t<ssh_key>, KeyFree>;

// Once per process, before the first session.
void init_libssh();

// Waits until the socket is ready for what the session has pending (writing when its output
// buffer holds bytes, else reading). With `poll`, also returns after a short while, for the
// handshake, whose state libssh keeps to itself. False when the wait was cancelled or failed.
asio::awaitable<bool> wait_session(asio::ip::tcp::socket& socket, ssh_session session, bool poll);

}  // namespace mb_engine::ssh::detail

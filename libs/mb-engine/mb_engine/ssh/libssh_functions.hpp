// libssh's functions, from the library opened when the first tunnel is made: linked, libssh and the
// Kerberos libraries under it would be loaded and relocated at every start of a program that may
// never open a tunnel.
#pragma once

#include <libssh/libssh.h>

#include <string>

namespace mb_engine::ssh::detail {

struct Libssh {
    decltype(&::ssh_init) init = nullptr;
    decltype(&::ssh_new) new_session = nullptr;
    decltype(&::ssh_free) free = nullptr;
    decltype(&::ssh_disconnect) disconnect = nullptr;
    decltype(&::ssh_options_set) options_set = nullptr;
    decltype(&::ssh_set_blocking) set_blocking = nullptr;
    decltype(&::ssh_connect) connect = nullptr;
    decltype(&::ssh_get_error) get_error = nullptr;
    decltype(&::ssh_get_server_publickey) get_server_publickey = nullptr;
    decltype(&::ssh_key_type) key_type = nullptr;
    decltype(&::ssh_key_free) key_free = nullptr;
    decltype(&::ssh_pki_export_pubkey_base64) pki_export_pubkey_base64 = nullptr;
    decltype(&::ssh_pki_import_privkey_base64) pki_import_privkey_base64 = nullptr;
    decltype(&::ssh_string_free_char) string_free_char = nullptr;
    decltype(&::ssh_userauth_publickey) userauth_publickey = nullptr;
    decltype(&::ssh_userauth_password) userauth_password = nullptr;
    decltype(&::ssh_channel_new) channel_new = nullptr;
    decltype(&::ssh_channel_free) channel_free = nullptr;
    decltype(&::ssh_channel_open_forward) channel_open_forward = nullptr;
    decltype(&::ssh_channel_read_nonblocking) channel_read_nonblocking = nullptr;
    decltype(&::ssh_channel_write) channel_write = nullptr;
    decltype(&::ssh_channel_is_eof) channel_is_eof = nullptr;
    decltype(&::ssh_channel_is_closed) channel_is_closed = nullptr;
    decltype(&::ssh_channel_send_eof) channel_send_eof = nullptr;
    decltype(&::ssh_blocking_flush) blocking_flush = nullptr;
    std::string error;  // why libssh cannot be used; empty when it was loaded and set up
};

// Loaded and set up (ssh_init) on the first call, before the first session; kept until the process ends.
const Libssh& libssh();

}  // namespace mb_engine::ssh::detail

/*
 * Opens libssh at run time and hands out one table of its functions for the whole process. The
 * first call of the accessor looks up every function and then runs the library's own set-up; later
 * calls return the same table. A failure is kept as text in the table instead of being thrown.
 */
#include <mb_engine/ssh/libssh_functions.hpp>

#include <hvx_core/shared_library.hpp>

namespace mb_engine::ssh::detail {
namespace {

// The library object is static because the function pointers in the returned table are valid only
// while the library stays open.
Libssh load() {
    // The soname of libssh 0.6 and later.
    static hvx_core::SharedLibrary library("libssh.so.4");
    Libssh lib;
    library.find("ssh_init", lib.init);
    library.find("ssh_new", lib.new_session);
    library.find("ssh_free", lib.free);
    library.find("ssh_disconnect", lib.disconnect);
    library.find("ssh_options_set", lib.options_set);
    library.find("ssh_set_blocking", lib.set_blocking);
    library.find("ssh_connect", lib.connect);
    library.find("ssh_get_error", lib.get_error);
    library.find("ssh_get_server_publickey", lib.get_server_publickey);
    library.find("ssh_key_type", lib.key_type);
    library.find("ssh_key_free", lib.key_free);
    library.find("ssh_pki_export_pubkey_base64", lib.pki_export_pubkey_base64);
    library.find("ssh_pki_import_privkey_base64", lib.pki_import_privkey_base64);
    library.find("ssh_string_free_char", lib.string_free_char);
    library.find("ssh_userauth_publickey", lib.userauth_publickey);
    library.find("ssh_userauth_password", lib.userauth_password);
    library.find("ssh_channel_new", lib.channel_new);
    library.find("ssh_channel_free", lib.channel_free);
    library.find("ssh_channel_open_forward", lib.channel_open_forward);
    library.find("ssh_channel_read_nonblocking", lib.channel_read_nonblocking);
    library.find("ssh_channel_write", lib.channel_write);
    library.find("ssh_channel_is_eof", lib.channel_is_eof);
    library.find("ssh_channel_is_closed", lib.channel_is_closed);
    library.find("ssh_channel_send_eof", lib.channel_send_eof);
    library.find("ssh_blocking_flush", lib.blocking_flush);
    lib.error = library.error();
    // The order matters: `init` is itself a looked-up pointer, so it is called only when no error
    // was recorded.
    if (lib.error.empty() && lib.init() != SSH_OK) lib.error = "libssh could not be set up";
    return lib;
}

}  // namespace

// The static is initialised once, even if several threads arrive together. A failed load is kept
// too: it is not tried again before the process restarts.
const Libssh& libssh() {
    static const Libssh lib = load();
    return lib;
}

}  // namespace mb_engine::ssh::detail

/*
 * Looks libsecret's and GLib's functions up by name in a library opened at run time and gathers
 * them in one table of pointers. The first call to libsecret() does this work and keeps the
 * outcome, error text included, while libsecret_loaded() reads a separate flag and so never starts
 * the load itself.
 */
#include "libsecret_functions.hpp"

#include <hvx_core/shared_library.hpp>

#include <atomic>

namespace halvex::secrets::detail {
namespace {

// Atomic because libsecret_loaded() reads it without going through the initialisation of the
// static in libsecret().
std::atomic<bool> libsecret_opened{false};

Libsecret open_libsecret() {
    // The soname of libsecret 0.x; GLib's functions are found through it, among the libraries it needs.
    static hvx_core::SharedLibrary library("libsecret-1.so.0");
    Libsecret lib;
    library.find("g_cancellable_new", lib.cancellable_new);
    library.find("g_cancellable_cancel", lib.cancellable_cancel);
    library.find("g_hash_table_new", lib.hash_table_new);
    library.find("g_hash_table_insert", lib.hash_table_insert);
    library.find("g_hash_table_unref", lib.hash_table_unref);
    library.find("g_str_hash", lib.str_hash);
    library.find("g_str_equal", lib.str_equal);
    library.find("g_error_free", lib.error_free);
    library.find("g_object_unref", lib.object_unref);
    library.find("g_bus_get_sync", lib.bus_get_sync);
    library.find("g_dbus_connection_set_exit_on_close", lib.dbus_connection_set_exit_on_close);
    library.find("secret_service_get_sync", lib.service_get_sync);
    library.find("secret_value_new", lib.value_new);
    library.find("secret_value_get", lib.value_get);
    library.find("secret_value_unref", lib.value_unref);
    library.find("secret_password_lookupv_binary_sync", lib.password_lookupv_binary_sync);
    library.find("secret_password_storev_binary_sync", lib.password_storev_binary_sync);
    library.find("secret_password_clearv_sync", lib.password_clearv_sync);
    lib.error = library.error();
    return lib;
}

}  // namespace

const Libsecret& libsecret() {
    static const Libsecret lib = [] {
        auto made = open_libsecret();
        // Set once the attempt is over, even when it failed: a caller that sees true must still
        // look at the error text before using a pointer.
        libsecret_opened.store(true);
        return made;
    }();
    return lib;
}

bool libsecret_loaded() { return libsecret_opened.load(); }

}  // namespace halvex::secrets::detail

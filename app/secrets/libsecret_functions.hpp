// libsecret's functions and the GLib ones the keychain calls, from the library opened when the keyring
// is first asked for: linked, libsecret and GLib's stack under it (gio, gobject, glib, libmount,
// libselinux, pcre2, ...) would be loaded, relocated and initialised at every start, also where
// there is no keyring.
#pragma once

#include <libsecret/secret.h>

#include <string>

namespace halvex::secrets::detail {

struct Libsecret {
    decltype(&::g_cancellable_new) cancellable_new = nullptr;
    decltype(&::g_cancellable_cancel) cancellable_cancel = nullptr;
    decltype(&::g_hash_table_new) hash_table_new = nullptr;
    decltype(&::g_hash_table_insert) hash_table_insert = nullptr;
    decltype(&::g_hash_table_unref) hash_table_unref = nullptr;
    decltype(&::g_str_hash) str_hash = nullptr;
    decltype(&::g_str_equal) str_equal = nullptr;
    decltype(&::g_error_free) error_free = nullptr;
    decltype(&::g_object_unref) object_unref = nullptr;
    decltype(&::g_bus_get_sync) bus_get_sync = nullptr;
    decltype(&::g_dbus_connection_set_exit_on_close) dbus_connection_set_exit_on_close = nullptr;
    decltype(&::secret_service_get_sync) service_get_sync = nullptr;
    decltype(&::secret_value_new) value_new = nullptr;
    decltype(&::secret_value_get) value_get = nullptr;
    decltype(&::secret_value_unref) value_unref = nullptr;
    decltype(&::secret_password_lookupv_binary_sync) password_lookupv_binary_sync = nullptr;
    decltype(&::secret_password_storev_binary_sync) password_storev_binary_sync = nullptr;
    decltype(&::secret_password_clearv_sync) password_clearv_sync = nullptr;
    std::string error;  // why libsecret cannot be used; empty when it was loaded
};

// Loaded on the first call and kept until the process ends; concurrent first callers wait for the one load.
const Libsecret& libsecret();

// Whether libsecret() has been loaded, without loading it.
bool libsecret_loaded();

}  // namespace halvex::secrets::detail

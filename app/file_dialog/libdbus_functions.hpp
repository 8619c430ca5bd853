// libdbus's functions for the file-chooser conversation, from the library opened when the first
// dialog asks the desktop portal: linked, libdbus and the libraries under it (libsystemd, libgcrypt,
// liblz4, libcap, ...) would be loaded and relocated at every start.
#pragma once

#include <dbus/dbus.h>

#include <string>

namespace halvex::file_dialog::detail {

struct Libdbus {
    decltype(&::dbus_bus_add_match) bus_add_match = nullptr;
    decltype(&::dbus_bus_get_unique_name) bus_get_unique_name = nullptr;
    decltype(&::dbus_bus_register) bus_register = nullptr;
    decltype(&::dbus_connection_close) connection_close = nullptr;
    decltype(&::dbus_connection_flush) connection_flush = nullptr;
    decltype(&::dbus_connection_open_private) connection_open_private = nullptr;
    decltype(&::dbus_connection_pop_message) connection_pop_message = nullptr;
    decltype(&::dbus_connection_read_write) connection_read_write = nullptr;
    decltype(&::dbus_connection_send) connection_send = nullptr;
    decltype(&::dbus_connection_set_exit_on_disconnect) connection_set_exit_on_disconnect = nullptr;
    decltype(&::dbus_connection_unref) connection_unref = nullptr;
    decltype(&::dbus_error_free) error_free = nullptr;
    decltype(&::dbus_error_init) error_init = nullptr;
    decltype(&::dbus_error_is_set) error_is_set = nullptr;
    decltype(&::dbus_message_get_args) message_get_args = nullptr;
    decltype(&::dbus_message_get_error_name) message_get_error_name = nullptr;
    decltype(&::dbus_message_get_path) message_get_path = nullptr;
    decltype(&::dbus_message_get_reply_serial) message_get_reply_serial = nullptr;
    decltype(&::dbus_message_get_type) message_get_type = nullptr;
    decltype(&::dbus_message_is_signal) message_is_signal = nullptr;
    decltype(&::dbus_message_iter_append_basic) message_iter_append_basic = nullptr;
    decltype(&::dbus_message_iter_append_fixed_array) message_iter_append_fixed_array = nullptr;
    decltype(&::dbus_message_iter_close_container) message_iter_close_container = nullptr;
    decltype(&::dbus_message_iter_get_arg_type) message_iter_get_arg_type = nullptr;
    decltype(&::dbus_message_iter_get_basic) message_iter_get_basic = nullptr;
    decltype(&::dbus_message_iter_init) message_iter_init = nullptr;
    decltype(&::dbus_message_iter_init_append) message_iter_init_append = nullptr;
    decltype(&::dbus_message_iter_next) message_iter_next = nullptr;
    decltype(&::dbus_message_iter_open_container) message_iter_open_container = nullptr;
    decltype(&::dbus_message_iter_recurse) message_iter_recurse = nullptr;
    decltype(&::dbus_message_new_method_call) message_new_method_call = nullptr;
    decltype(&::dbus_message_set_no_reply) message_set_no_reply = nullptr;
    decltype(&::dbus_message_unref) message_unref = nullptr;
    decltype(&::dbus_set_error_from_message) set_error_from_message = nullptr;
    decltype(&::dbus_threads_init_default) threads_init_default = nullptr;
    std::string error;  // why libdbus cannot be used; empty when it was loaded
};

// Loaded on the first call and kept until the process ends; concurrent first callers wait for the one load.
const Libdbus& libdbus();

}  // namespace halvex::file_dialog::detail

/*
 * Looks up by name the libdbus functions the dialogs use and keeps them in one table for the whole
 * process. The first call of libdbus() opens the library and fills the table; later calls return
 * the same table, so a pointer fetched once stays the same for every dialog thread. A failure is
 * not thrown from here but left as text in the table's error field, which a caller has to look at
 * before it calls through any pointer.
 */
#include "libdbus_functions.hpp"

#include <hvx_core/shared_library.hpp>

namespace halvex::file_dialog::detail {
namespace {

// Each field takes its type from the declaration in dbus.h, but the compiler cannot check the
// quoted name against the field: two swapped names would still build, and then call a function
// with the wrong arguments. A new function needs both a field in Libdbus and a lookup here.
Libdbus open_libdbus() {
    // The soname of libdbus 1.x.
    static hvx_core::SharedLibrary library("libdbus-1.so.3");
    Libdbus lib;
    library.find("dbus_bus_add_match", lib.bus_add_match);
    library.find("dbus_bus_get_unique_name", lib.bus_get_unique_name);
    library.find("dbus_bus_register", lib.bus_register);
    library.find("dbus_connection_close", lib.connection_close);
    library.find("dbus_connection_flush", lib.connection_flush);
    library.find("dbus_connection_open_private", lib.connection_open_private);
    library.find("dbus_connection_pop_message", lib.connection_pop_message);
    library.find("dbus_connection_read_write", lib.connection_read_write);
    library.find("dbus_connection_send", lib.connection_send);
    library.find("dbus_connection_set_exit_on_disconnect", lib.connection_set_exit_on_disconnect);
    library.find("dbus_connection_unref", lib.connection_unref);
    library.find("dbus_error_free", lib.error_free);
    library.find("dbus_error_init", lib.error_init);
    library.find("dbus_error_is_set", lib.error_is_set);
    library.find("dbus_message_get_args", lib.message_get_args);
    library.find("dbus_message_get_error_name", lib.message_get_error_name);
    library.find("dbus_message_get_path", lib.message_get_path);
    library.find("dbus_message_get_reply_serial", lib.message_get_reply_serial);
    library.find("dbus_message_get_type", lib.message_get_type);
    library.find("dbus_message_is_signal", lib.message_is_signal);
    library.find("dbus_message_iter_append_basic", lib.message_iter_append_basic);
    library.find("dbus_message_iter_append_fixed_array", lib.message_iter_append_fixed_array);
    library.find("dbus_message_iter_close_container", lib.message_iter_close_container);
    library.find("dbus_message_iter_get_arg_type", lib.message_iter_get_arg_type);
    library.find("dbus_message_iter_get_basic", lib.message_iter_get_basic);
    library.find("dbus_message_iter_init", lib.message_iter_init);
    library.find("dbus_message_iter_init_append", lib.message_iter_init_append);
    library.find("dbus_message_iter_next", lib.message_iter_next);
    library.find("dbus_message_iter_open_container", lib.message_iter_open_container);
    library.find("dbus_message_iter_recurse", lib.message_iter_recurse);
    library.find("dbus_message_new_method_call", lib.message_new_method_call);
    library.find("dbus_message_set_no_reply", lib.message_set_no_reply);
    library.find("dbus_message_unref", lib.message_unref);
    library.find("dbus_set_error_from_message", lib.set_error_from_message);
    library.find("dbus_threads_init_default", lib.threads_init_default);
    // Read after the last lookup, so the table carries whatever the library object has recorded by
    // then.
    lib.error = library.error();
    return lib;
}

}  // namespace

const Libdbus& libdbus() {
    static const Libdbus lib = open_libdbus();
    return lib;
}

}  // namespace halvex::file_dialog::detail

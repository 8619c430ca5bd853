/*
 * Holds one file-chooser conversation over D-Bus and turns its outcome into a path, an empty
 * outcome or an error text. pick_path opens a private bus connection, subscribes to the answer
 * signal, sends the call that chooser_call builds, and then loops over incoming messages until the
 * answer, an error, a lost bus or a stop request ends it. The answer signal goes through
 * read_response, which hands the first chosen address to path_from_file_uri. Small owner types
 * release the connection, messages and errors on every return path. Each of them calls through the
 * libdbus table, so none may be used before pick_path has checked that the library loaded.
 */
#include "pick_path.hpp"

#include "libdbus_functions.hpp"

#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <random>
#include <utility>

namespace halvex::file_dialog {
namespace {

using detail::libdbus;

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* chooser_interface = "org.freedesktop.portal.FileChooser";
constexpr const char* request_interface = "org.freedesktop.portal.Request";
// How often the wait looks at the stop request.
constexpr int poll_ms = 100;

// libdbus aborts the process on a string that is not UTF-8, so every text is made valid first.
std::string valid_text(std::string_view text) {
    // Each round copies the valid text before the bad byte, writes one U+FFFD and skips just that
    // byte, so the search resumes right behind it. For example "a", 0xFF, "b" becomes "a", U+FFFD,
    // "b". Two bad bytes in a row give two replacement characters, and valid text comes out
    // unchanged.
    std::string out;
    while (auto bad = hvx_core::utf8::first_invalid(text)) {
        out.append(text.substr(0, *bad));
        out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
        text.remove_prefix(*bad + 1);
    }
    out.append(text);
    return out;
}

// Owns a private connection. libdbus requires a private connection to be closed before its last
// reference is dropped, so the order of the two calls in the destructor matters.
struct Connection {
    DBusConnection* conn = nullptr;
    ~Connection() {
        if (!conn) return;
        libdbus().connection_close(conn);
        libdbus().connection_unref(conn);
    }
};

// Owns one reference to a message and gives it back when it goes out of scope. It can be moved,
// which empties the source, but not copied: two owners of one reference would release it twice. A
// null message is allowed and marks a failed allocation.
struct Message {
    DBusMessage* msg = nullptr;
    explicit Message(DBusMessage* m) : msg(m) {}
    ~Message() {
        if (msg) libdbus().message_unref(msg);
    }
    Message(Message&& other) noexcept : msg(std::exchange(other.msg, nullptr)) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
};

// A D-Bus error that is initialised before use, as libdbus demands, and freed at the end; freeing
// one that was never set does nothing. The text falls back from the message to the error's name
// and then to a fixed phrase, so it never builds a string from a null pointer.
struct Error {
    DBusError e;
    Error() { libdbus().error_init(&e); }
    ~Error() { libdbus().error_free(&e); }
    bool set() const { return libdbus().error_is_set(&e); }
    std::string text() const { return e.message ? e.message : (e.name ? e.name : "unknown D-Bus error"); }
};

// Appends one a{sv} member whose value is written by `fill` inside a variant of `signature`.
template <class Fill>
void add_option(DBusMessageIter* dict, const char* key, const char* signature, Fill fill) {
    // Containers nest as dictionary entry, then key and variant, and must be closed from the
    // inside out. `signature` has to describe exactly what `fill` writes, because libdbus checks
    // the value against it.
    DBusMessageIter entry, variant;
    libdbus().message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    libdbus().message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    libdbus().message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    fill(&variant);
    libdbus().message_iter_close_container(&entry, &variant);
    libdbus().message_iter_close_container(dict, &entry);
}

void append_string(DBusMessageIter* it, const std::string& text) {
    // For a string libdbus takes the address of the char pointer, not the pointer itself, and
    // copies the text into the message, so `p` need not outlive the call.
    const char* p = text.c_str();
    libdbus().message_iter_append_basic(it, DBUS_TYPE_STRING, &p);
}

// The portal wants the folder as a NUL-terminated byte string ("ay").
void append_path_bytes(DBusMessageIter* it, const std::filesystem::path& path) {
    // The bytes go out as they are, without valid_text: a byte array may hold a file name that is
    // not UTF-8, and replacing bytes would name another folder.
    std::string bytes = path.string();
    DBusMessageIter array;
    libdbus().message_iter_open_container(it, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE_AS_STRING, &array);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.c_str());
    // One more than the size, to send the terminating NUL that c_str() supplies: "/tmp" goes out
    // as 5 bytes.
    libdbus().message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &data, int(bytes.size() + 1));
    libdbus().message_iter_close_container(it, &array);
}

// One filter "(sa(us))": its name and glob patterns (kind 0) "*.<extension>".
void append_filter(DBusMessageIter* it, const Filter& filter) {
    DBusMessageIter entry, patterns;
    libdbus().message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &entry);
    append_string(&entry, valid_text(filter.name));
    libdbus().message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "(us)", &patterns);
    for (const auto& extension : filter.extensions) {
        // Leading dots are dropped, so "png" and ".png" both become the pattern "*.png".
        std::string_view ext = extension;
        while (ext.starts_with('.')) ext.remove_prefix(1);
        DBusMessageIter pattern;
        libdbus().message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pattern);
        dbus_uint32_t glob = 0;
        libdbus().message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &glob);
        append_string(&pattern, valid_text(fmt::format("*.{}", ext)));
        libdbus().message_iter_close_container(&patterns, &pattern);
    }
    libdbus().message_iter_close_container(&entry, &patterns);
    libdbus().message_iter_close_container(it, &entry);
}

// Builds the SaveFile or OpenFile call with its arguments in the order the portal's signature
// fixes: parent window, title, options. Optional entries are added only when the request has a
// value for them. The result holds a null message when libdbus could not allocate one, which the
// caller must check.
Message chooser_call(const PathRequest& request, const std::string& token) {
    const auto& dialog = request.dialog;
    Message call(libdbus().message_new_method_call(portal_name, portal_path, chooser_interface,
                                              request.save ? "SaveFile" : "OpenFile"));
    if (!call.msg) return call;
    DBusMessageIter args, options;
    libdbus().message_iter_init_append(call.msg, &args);
    append_string(&args, "");  // no parent window identifier
    append_string(&args, valid_text(dialog.title));
    libdbus().message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
    // The portal puts this token at the end of the Request object's path, which lets
    // expected_request_path work out that path before the call is sent.
    add_option(&options, "handle_token", "s", [&](DBusMessageIter* v) { append_string(v, token); });
    // A suggested name is sent only with a save dialog, even if an open request carries one.
    if (request.save && dialog.file_name)
        add_option(&options, "current_name", "s",
                   [&](DBusMessageIter* v) { append_string(v, valid_text(*dialog.file_name)); });
    if (dialog.start_folder)
        add_option(&options, "current_folder", "ay",
                   [&](DBusMessageIter* v) { append_path_bytes(v, *dialog.start_folder); });
    // The option is a list, though only one filter is ever put in it; a filter without extensions
    // is left out altogether.
    if (!dialog.filter.extensions.empty()) {
        add_option(&options, "filters", "a(sa(us))", [&](DBusMessageIter* v) {
            DBusMessageIter list;
            libdbus().message_iter_open_container(v, DBUS_TYPE_ARRAY, "(sa(us))", &list);
            append_filter(&list, dialog.filter);
            libdbus().message_iter_close_container(v, &list);
        });
    }
    libdbus().message_iter_close_container(&args, &options);
    return call;
}

// The Request object the portal will use for our call (xdg-desktop-portal's rule): the caller's
// unique name without ":" and with "." turned into "_", then the handle token.
std::string expected_request_path(std::string_view unique_name, std::string_view token) {
    // With the unique name ":1.42" and the token "halvex_0_77" the result is
    // "/org/freedesktop/portal/desktop/request/1_42/halvex_0_77".
    std::string sender(unique_name.starts_with(':') ? unique_name.substr(1) : unique_name);
    for (char& c : sender)
        if (c == '.') c = '_';
    return fmt::format("{}/request/{}/{}", portal_path, sender, token);
}

// The match names the path as well as the signal, so the bus is asked only for the answer to this
// one request.
std::string response_rule(const std::string& path) {
    return fmt::format("type='signal',interface='{}',member='Response',path='{}'", request_interface, path);
}

// The counter keeps tokens apart within the process, even when several dialog threads ask at once;
// the random part, 0 to 16777215, makes a clash with another process's token unlikely. The token
// becomes part of an object path, where only letters, digits and underscores are allowed.
std::string new_token() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return fmt::format("halvex_{}_{}", counter.fetch_add(1), random() & 0xFFFFFF);
}

// Reads the Response signal's (u response, a{sv} results).
Answer read_response(DBusMessage* signal) {
    DBusMessageIter args;
    if (!libdbus().message_iter_init(signal, &args) || libdbus().message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32)
        return hvx_core::fail("The file dialog failed: the desktop portal sent a malformed answer");
    // 0 means the user confirmed, 1 that the user cancelled. Cancelling is an empty outcome and
    // not an error; any other code is a failure.
    dbus_uint32_t response = 0;
    libdbus().message_iter_get_basic(&args, &response);
    if (response == 1) return Outcome{};  // cancelled by the user
    if (response != 0) return hvx_core::fail("The file dialog failed");

    std::optional<std::string> first_uri;
    if (libdbus().message_iter_next(&args) && libdbus().message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
        DBusMessageIter results;
        libdbus().message_iter_recurse(&args, &results);
        // Walks the result dictionary until "uris" has given an address or the entries run out.
        // Other keys, and values of an unexpected type, are passed over, and of several addresses
        // only the first is taken.
        while (!first_uri && libdbus().message_iter_get_arg_type(&results) == DBUS_TYPE_DICT_ENTRY) {
            DBusMessageIter entry, value;
            libdbus().message_iter_recurse(&results, &entry);
            const char* key = nullptr;
            if (libdbus().message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
                libdbus().message_iter_get_basic(&entry, &key);
                if (std::string_view(key) == "uris" && libdbus().message_iter_next(&entry) &&
                    libdbus().message_iter_get_arg_type(&entry) == DBUS_TYPE_VARIANT) {
                    libdbus().message_iter_recurse(&entry, &value);
                    if (libdbus().message_iter_get_arg_type(&value) == DBUS_TYPE_ARRAY) {
                        DBusMessageIter uris;
                        libdbus().message_iter_recurse(&value, &uris);
                        if (libdbus().message_iter_get_arg_type(&uris) == DBUS_TYPE_STRING) {
                            const char* uri = nullptr;
                            libdbus().message_iter_get_basic(&uris, &uri);
                            // Copied into a string, because the pointer from libdbus belongs to
                            // the message.
                            first_uri = uri;
                        }
                    }
                }
            }
            libdbus().message_iter_next(&results);
        }
    }
    if (!first_uri) return Outcome{};  // nothing chosen
    auto path = path_from_file_uri(*first_uri);
    if (!path) return hvx_core::fail(std::move(path.error()));
    return Outcome{std::move(*path)};
}

// Tells a desktop that offers no file chooser (no such service, object, interface or method) from
// a chooser that failed. The caller words its error differently for the two. A null name counts as
// a failure of the other kind.
bool is_missing_portal(const char* error_name) {
    std::string_view name = error_name ? error_name : "";
    return name == DBUS_ERROR_SERVICE_UNKNOWN || name == DBUS_ERROR_NAME_HAS_NO_OWNER ||
           name == DBUS_ERROR_UNKNOWN_METHOD || name == DBUS_ERROR_UNKNOWN_INTERFACE ||
           name == DBUS_ERROR_UNKNOWN_OBJECT;
}

// Asks the portal to take its dialog down and expects no reply. The flush is needed because the
// caller returns at once and its connection closes: a message still queued then would not be sent.
// If no message can be allocated, nothing is asked.
void close_request(DBusConnection* conn, const std::string& path) {
    Message close(libdbus().message_new_method_call(portal_name, path.c_str(), request_interface, "Close"));
    if (!close.msg) return;
    libdbus().message_set_no_reply(close.msg, TRUE);
    libdbus().connection_send(conn, close.msg, nullptr);
    libdbus().connection_flush(conn);
}

}  // namespace

hvx_core::Result<std::filesystem::path> path_from_file_uri(std::string_view uri) {
    auto refuse = [&] {
        return hvx_core::fail(
            fmt::format("The file dialog chose an address that is not a local file: {}", valid_text(uri)));
    };
    constexpr std::string_view scheme = "file://";
    if (uri.size() < scheme.size()) return refuse();
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return refuse();
    std::string_view rest = uri.substr(scheme.size());
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return refuse();
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return refuse();
    std::string_view encoded = rest.substr(slash);
    // Cut before decoding, so that a "?" or "#" belonging to the file name, written %3F or %23,
    // survives.
    if (const auto end = encoded.find_first_of("?#"); end != std::string_view::npos) encoded = encoded.substr(0, end);

    std::string path;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path += encoded[i];
            continue;
        }
        auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
        // Both digits must be there: in "/a%2" the percent sign is at 2 and the size is 4, so the
        // address is refused.
        if (i + 2 >= encoded.size()) return refuse();
        int hi = hex(encoded[i + 1]), lo = hex(encoded[i + 2]);
        if (hi < 0 || lo < 0) return refuse();
        // Two digits make one byte: %C3 is 12 * 16 + 3 = 195. Bytes are not checked as UTF-8,
        // since a file name may hold others.
        char byte = char(hi << 4 | lo);
        // A NUL inside the path would end it early in system calls, which would then reach a
        // different file.
        if (byte == '\0') return refuse();
        path += byte;
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    return std::filesystem::path(path);
}

Answer pick_path(const PathRequest& request, std::stop_token stop, const hvx_core::EnvLookup& env) {
    // Looked up first, so that without a bus address libdbus is not even loaded.
    auto address = hvx_core::session_bus_address(env);
    if (!address) return hvx_core::fail(no_portal);
    if (const auto& lib = libdbus(); !lib.error.empty())
        return hvx_core::fail(fmt::format("No desktop portal ({})", lib.error));
    // Dialogs may use libdbus from several threads at once, so its locking is set up before the
    // connection is opened. Repeated calls are harmless.
    libdbus().threads_init_default();

    Error error;
    Connection bus;
    // Private instead of shared, so that closing it ends no other dialog's connection and the
    // messages taken from it belong to this conversation alone.
    bus.conn = libdbus().connection_open_private(address->c_str(), &error.e);
    if (!bus.conn) return hvx_core::fail(fmt::format("No desktop portal ({})", error.text()));
    // A lost bus must end this dialog, not the whole program (libdbus would call exit()).
    libdbus().connection_set_exit_on_disconnect(bus.conn, FALSE);
    if (!libdbus().bus_register(bus.conn, &error.e))
        return hvx_core::fail(fmt::format("No desktop portal ({})", error.text()));

    const std::string token = new_token();
    // The unique name exists only once the connection is registered, so this has to follow
    // bus_register.
    std::string handle = expected_request_path(libdbus().bus_get_unique_name(bus.conn), token);
    // Subscribed before the call, so a quick answer cannot slip past.
    libdbus().bus_add_match(bus.conn, response_rule(handle).c_str(), &error.e);
    if (error.set()) return hvx_core::fail(fmt::format("The file dialog failed: {}", error.text()));

    Message call = chooser_call(request, token);
    if (!call.msg) return hvx_core::fail("The file dialog failed: out of memory");
    // Filled in by the send; a reply or an error carries the same number, which ties it to this
    // call.
    dbus_uint32_t serial = 0;
    if (!libdbus().connection_send(bus.conn, call.msg, &serial))
        return hvx_core::fail("The file dialog failed: out of memory");

    for (;;) {
        // Looked at once per round. While the user is still choosing, the read below returns after
        // at most 100 ms, so a stop is noticed about that quickly.
        if (stop.stop_requested()) {
            close_request(bus.conn, handle);
            return hvx_core::fail("The file dialog was closed");
        }
        if (!libdbus().connection_read_write(bus.conn, poll_ms))
            return hvx_core::fail("The file dialog failed: the session bus connection was lost");
        // One read may bring in several messages, so the queue is emptied before waiting again.
        // Messages that fit none of the branches are dropped.
        while (DBusMessage* raw = libdbus().connection_pop_message(bus.conn)) {
            Message msg(raw);
            const int type = libdbus().message_get_type(raw);
            // This reply only confirms which Request object is in use; the user's choice comes
            // later as a signal, so the loop goes on.
            if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN && libdbus().message_get_reply_serial(raw) == serial) {
                const char* path = nullptr;
                // `path` points into the message and is valid only while `msg` lives, which is why
                // `handle` takes a copy.
                if (!libdbus().message_get_args(raw, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID))
                    return hvx_core::fail("The file dialog failed: the desktop portal sent a malformed answer");
                if (handle != path) {
                    // Older portals choose the Request path themselves.
                    handle = path;
                    libdbus().bus_add_match(bus.conn, response_rule(handle).c_str(), nullptr);
                }
            } else if (type == DBUS_MESSAGE_TYPE_ERROR && libdbus().message_get_reply_serial(raw) == serial) {
                Error reply;
                libdbus().set_error_from_message(&reply.e, raw);
                if (is_missing_portal(libdbus().message_get_error_name(raw)))
                    return hvx_core::fail(fmt::format("No desktop portal ({})", reply.text()));
                return hvx_core::fail(fmt::format("The file dialog failed: {}", reply.text()));
            } else if (type == DBUS_MESSAGE_TYPE_SIGNAL &&
                       libdbus().message_is_signal(raw, request_interface, "Response") &&
                       libdbus().message_get_path(raw) && handle == libdbus().message_get_path(raw)) {
                // Before the reply only the path we predicted is ours; after it, the confirmed one.
                return read_response(raw);
            }
        }
    }
}

// Save or open is taken from the request itself. The returned function blocks its caller until the
// dialog has been answered or has failed.
FileChooser desktop_chooser() {
    return [](const FileRequest& request) { return pick_path(PathRequest{request, request.save()}); };
}

}  // namespace halvex::file_dialog

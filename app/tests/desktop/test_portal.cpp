/*
 * Plays the desktop's file chooser portal on a test bus: it records the requests and answers as
 * the current Behaviour says. The constructor takes the portal's name on one connection, turns a
 * second into a monitor, and hands both to a thread that runs serve() until the destructor stops
 * it. Tests share behaviour_, calls_ and closed_ with that thread under mutex_, and changed_ wakes
 * those that wait. Set the behaviour before the call it is meant for. When setting up fails,
 * error_ is filled and no thread runs.
 */
#include "test_portal.hpp"

#include <dbus/dbus.h>
#include <fmt/format.h>

#include <future>
#include <string_view>

namespace halvex_test {
namespace {

constexpr const char* chooser = "org.freedesktop.portal.FileChooser";
constexpr const char* request = "org.freedesktop.portal.Request";

// Gives an empty string when the argument has another type, and doesn't move the iterator. The
// text is copied, so it outlives the message.
std::string read_string(DBusMessageIter* it) {
    const char* s = "";
    if (dbus_message_iter_get_arg_type(it) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(it, &s);
    return s;
}

std::string signature_of(DBusMessageIter* it) {
    char* signature = dbus_message_iter_get_signature(it);  // ours to free
    std::string text = signature ? signature : "";
    dbus_free(signature);
    return text;
}

// Walks an a{sv} dictionary. Each value sits in a variant, which is entered once, so the signature
// is that of its content. Known keys count only with the expected type; others are passed over, so
// a missing or mistyped option leaves its field in call untouched.
void read_options(DBusMessageIter* array, TestPortal::Call& call) {
    DBusMessageIter dict;
    dbus_message_iter_recurse(array, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, value;
        dbus_message_iter_recurse(&dict, &entry);
        const std::string key = read_string(&entry);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &value);
        const std::string signature = signature_of(&value);
        if (key == "handle_token" && signature == "s") call.handle_token = read_string(&value);
        if (key == "current_name" && signature == "s") call.current_name = read_string(&value);
        if (key == "current_folder" && signature == "ay") {
            DBusMessageIter bytes;
            dbus_message_iter_recurse(&value, &bytes);
            const unsigned char* data = nullptr;
            int n = 0;
            dbus_message_iter_get_fixed_array(&bytes, &data, &n);
            std::string folder(reinterpret_cast<const char*>(data), std::size_t(n));
            // Notes whether the caller sent the closing zero byte, then cuts it off: the four
            // bytes of /tmp plus a zero give true, the four bytes alone give false, and the folder
            // is /tmp both times.
            call.current_folder_terminated = !folder.empty() && folder.back() == '\0';
            if (call.current_folder_terminated) folder.pop_back();
            call.current_folder = folder;
        }
        if (key == "filters" && signature == "a(sa(us))") {
            DBusMessageIter filters;
            dbus_message_iter_recurse(&value, &filters);
            for (; dbus_message_iter_get_arg_type(&filters) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&filters)) {
                DBusMessageIter filter, patterns;
                dbus_message_iter_recurse(&filters, &filter);
                std::string name = read_string(&filter);
                dbus_message_iter_next(&filter);
                dbus_message_iter_recurse(&filter, &patterns);
                std::vector<std::pair<std::uint32_t, std::string>> list;
                for (; dbus_message_iter_get_arg_type(&patterns) == DBUS_TYPE_STRUCT;
                     dbus_message_iter_next(&patterns)) {
                    DBusMessageIter pattern;
                    dbus_message_iter_recurse(&patterns, &pattern);
                    dbus_uint32_t kind = 0;
                    dbus_message_iter_get_basic(&pattern, &kind);
                    dbus_message_iter_next(&pattern);
                    list.emplace_back(kind, read_string(&pattern));
                }
                call.filters.emplace_back(std::move(name), std::move(list));
            }
        }
    }
}

// Builds the Response signal for the request at path: a number and an a{sv} of results. Only
// response 0 carries uris; another number goes out with an empty dictionary. The caller owns the
// message and unrefs it.
DBusMessage* response_signal(const std::string& path, const TestPortal::Behaviour& b) {
    DBusMessage* signal = dbus_message_new_signal(path.c_str(), request, "Response");
    DBusMessageIter args, results, entry, variant, uris;
    dbus_message_iter_init_append(signal, &args);
    dbus_uint32_t response = b.response;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &response);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &results);
    if (b.response == 0) {
        const char* key = "uris";
        // A dict entry is opened without a signature, its types being fixed by the {sv} above. The
        // containers must be closed from the inside out.
        dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
        for (const auto& uri : b.uris) {
            const char* s = uri.c_str();
            dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &s);
        }
        dbus_message_iter_close_container(&variant, &uris);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&results, &entry);
    }
    dbus_message_iter_close_container(&args, &results);
    return signal;
}

void drop(DBusConnection* conn) {
    // Takes null, so error paths can pass whatever they got. A private connection must be closed
    // before its last reference goes.
    if (!conn) return;
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
}

// A connection of its own to the bus at `address`; nullptr with the reason in `error`.
DBusConnection* connect(const std::string& address, std::string& error) {
    DBusError e;
    dbus_error_init(&e);
    DBusConnection* conn = dbus_connection_open_private(address.c_str(), &e);
    if (!conn || !dbus_bus_register(conn, &e)) {
        // The text is copied first, as freeing the error frees it. conn is null after a failed
        // open and still alive after a failed registration; drop() takes both.
        error = e.message ? e.message : "cannot connect to the test bus";
        dbus_error_free(&e);
        drop(conn);
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(conn, FALSE);
    return conn;
}

// Turns `conn` into a monitor of every AddMatch call on the bus, so that the portal can tell
// when a caller has subscribed to a Request path. Empty when it could, else why not.
std::string monitor_add_match(DBusConnection* conn) {
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus.Monitoring", "BecomeMonitor");
    // Limits the monitor to AddMatch calls. A connection that became a monitor may no longer send,
    // so the portal can't answer calls on this one and needs another for them.
    const char* rule = "type='method_call',interface='org.freedesktop.DBus',member='AddMatch'";
    DBusMessageIter args, rules;
    dbus_message_iter_init_append(call, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &rules);
    dbus_message_iter_append_basic(&rules, DBUS_TYPE_STRING, &rule);
    dbus_message_iter_close_container(&args, &rules);
    dbus_uint32_t flags = 0;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &flags);
    DBusError e;
    dbus_error_init(&e);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(conn, call, 5000, &e);
    dbus_message_unref(call);
    if (!reply) {
        std::string why = fmt::format("cannot monitor the test bus: {}", e.message ? e.message : "no reply");
        dbus_error_free(&e);
        return why;
    }
    dbus_message_unref(reply);
    return {};
}

// Waits until the monitor saw `caller` add a match rule on `path`, at most `timeout`. The bus
// handles one message at a time, so the rule is in place before it handles a signal sent after
// this returned true.
bool wait_for_match(DBusConnection* monitor, const std::string& caller, const std::string& path,
                    std::chrono::milliseconds timeout) {
    // The quotes belong to the search text: path='/x/r1' is not found in a rule for path='/x/r10',
    // as the bare path would be.
    const std::string on_path = fmt::format("path='{}'", path);
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Waits at most 20 ms at a time, so the deadline is checked often, and gives up when the
    // connection is lost. Nothing reads the monitor between waits, so a rule added before this
    // call is still queued and is found.
    while (std::chrono::steady_clock::now() < until && dbus_connection_read_write(monitor, 20)) {
        while (DBusMessage* msg = dbus_connection_pop_message(monitor)) {
            const char* sender = dbus_message_get_sender(msg);
            const char* rule = nullptr;
            const bool seen = dbus_message_is_method_call(msg, "org.freedesktop.DBus", "AddMatch") && sender &&
                              caller == sender &&
                              dbus_message_get_args(msg, nullptr, DBUS_TYPE_STRING, &rule, DBUS_TYPE_INVALID) &&
                              std::string_view(rule).find(on_path) != std::string_view::npos;
            // rule and sender point into msg, so seen must be settled before this unref.
            dbus_message_unref(msg);
            if (seen) return true;
        }
    }
    return false;
}

}  // namespace

TestPortal::TestPortal(std::string bus_address) : address_(std::move(bus_address)) {
    // serve() uses libdbus on a thread of its own, so its locking has to be set up first.
    dbus_threads_init_default();
    DBusConnection* conn = connect(address_, error_);
    if (!conn) return;
    DBusError e;
    dbus_error_init(&e);
    // Without queueing, a name that another connection holds is refused at once instead of being
    // granted some time later.
    if (dbus_bus_request_name(conn, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &e) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        error_ = "the portal's name is taken";
        dbus_error_free(&e);
        drop(conn);
        return;
    }
    DBusConnection* monitor = connect(address_, error_);
    if (monitor) error_ = monitor_add_match(monitor);
    if (!error_.empty()) {
        drop(monitor);
        drop(conn);
        return;
    }
    // From here the thread owns both connections, and serve() drops them when it ends.
    thread_ = std::thread([this, conn, monitor] { serve(conn, monitor); });
}

TestPortal::~TestPortal() {
    // serve() looks at the flag between rounds of about 20 ms. The join can last longer while it
    // is in wait_for_match, up to that wait's 10 s.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

void TestPortal::set_behaviour(Behaviour behaviour) {
    std::lock_guard lock(mutex_);
    behaviour_ = std::move(behaviour);
}

std::vector<TestPortal::Call> TestPortal::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> TestPortal::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

bool TestPortal::wait_for_calls(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Counts from the portal's start, not from this call: waiting for 2 returns at once when two
    // are already recorded.
    return changed_.wait_for(lock, timeout, [&] { return calls_.size() >= count; });
}

bool TestPortal::wait_for_close(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return !closed_.empty(); });
}

void TestPortal::serve(void* connection, void* add_match_monitor) {
    auto* conn = static_cast<DBusConnection*>(connection);
    auto* monitor = static_cast<DBusConnection*>(add_match_monitor);
    // Turns false when the connection is lost, which ends the loop. One read may bring several
    // messages, so the inner loop empties the queue before waiting again.
    while (!stopping_ && dbus_connection_read_write(conn, 20)) {
        while (DBusMessage* msg = dbus_connection_pop_message(conn)) {
            if (dbus_message_is_method_call(msg, request, "Close")) {
                {
                    std::lock_guard lock(mutex_);
                    closed_.push_back(dbus_message_get_path(msg));
                }
                changed_.notify_all();
                if (!dbus_message_get_no_reply(msg)) {
                    DBusMessage* reply = dbus_message_new_method_return(msg);
                    dbus_connection_send(conn, reply, nullptr);
                    dbus_message_unref(reply);
                }
            } else if (dbus_message_is_method_call(msg, chooser, "OpenFile") ||
                       dbus_message_is_method_call(msg, chooser, "SaveFile")) {
                Call call;
                call.method = dbus_message_get_member(msg);
                DBusMessageIter args;
                dbus_message_iter_init(msg, &args);
                call.parent_window = read_string(&args);
                dbus_message_iter_next(&args);
                call.title = read_string(&args);
                dbus_message_iter_next(&args);
                if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) read_options(&args, call);

                Behaviour b;
                {
                    std::lock_guard lock(mutex_);
                    // One copy serves the whole answer, so a set_behaviour() meanwhile takes
                    // effect from the next call, and the lock isn't held over the sends and the
                    // wait below.
                    b = behaviour_;
                }
                const std::string caller = dbus_message_get_sender(msg);
                std::string sender = caller;
                // The request path is derived from the caller's unique name: :1.42 loses its colon
                // and the dot turns into an underscore, so with the token t7 the path ends in
                // 1_42/t7. caller keeps the original, as wait_for_match compares it with message
                // senders.
                sender.erase(0, 1);
                for (char& c : sender)
                    if (c == '.') c = '_';
                const std::string path =
                    b.own_request_path ? "/org/freedesktop/portal/desktop/request/legacy/r1"
                                       : fmt::format("/org/freedesktop/portal/desktop/request/{}/{}", sender,
                                                     call.handle_token.value_or("t"));
                {
                    // Recorded before answering: the caller may look as soon as it has the answer.
                    std::lock_guard lock(mutex_);
                    calls_.push_back(call);
                }
                changed_.notify_all();
                DBusMessage* reply = dbus_message_new_method_return(msg);
                const char* p = path.c_str();
                dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
                DBusMessage* signal = b.answer ? response_signal(path, b) : nullptr;
                // Messages of one connection keep their order, so the signal reaches the caller
                // before the reply does. It is noticed only by a caller that subscribed to the
                // derived path beforehand.
                if (signal && b.response_before_reply) dbus_connection_send(conn, signal, nullptr);
                dbus_connection_send(conn, reply, nullptr);
                // A portal that chose its own path: the caller learns it from the reply and must
                // subscribe before the answer comes, so the answer waits for that subscription.
                if (b.own_request_path) {
                    // Sending only queues. The reply has to be out before the wait, as the caller
                    // needs the path in it to subscribe; otherwise the wait could run its full 10
                    // s.
                    dbus_connection_flush(conn);
                    wait_for_match(monitor, caller, path, std::chrono::seconds(10));
                }
                if (signal && !b.response_before_reply) dbus_connection_send(conn, signal, nullptr);
                dbus_connection_flush(conn);
                dbus_message_unref(reply);
                if (signal) dbus_message_unref(signal);
            } else if (dbus_message_get_type(msg) == DBUS_MESSAGE_TYPE_METHOD_CALL && !dbus_message_get_no_reply(msg)) {
                // An error reply lets the caller fail at once rather than wait for its timeout.
                // Other signals, and unknown calls that want no reply, are only released.
                DBusMessage* error = dbus_message_new_error(msg, DBUS_ERROR_UNKNOWN_METHOD, "not served by the test portal");
                dbus_connection_send(conn, error, nullptr);
                dbus_message_unref(error);
            }
            dbus_message_unref(msg);
        }
    }
    drop(monitor);
    drop(conn);
}

}  // namespace halvex_test

#include "keychain.hpp"

#include "libsecret_functions.hpp"
#include "log_target.hpp"
#include "ready_answer.hpp"

#include <hvx_core/log.hpp>
#include <hvx_core/session_bus.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <memory>
#include <mutex>

namespace halvex::secrets {
namespace {

using detail::libsecret;

// Items carry exactly the two attributes service and user, the way other clients (secret-tool among
// them) store plain attributes: an item they stored under the same service and user is the same
// credential, a write replaces it, and lookups and deletes find it whatever schema it was stored with.
const SecretSchema* match_schema() {
    static const SecretSchema value = [] {
        SecretSchema s{};
        s.name = "org.freedesktop.Secret.Generic";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &value;
}

// One cancellable for every call, so that an exit can end the calls still waiting on the bus.
GCancellable* cancellable() {
    static GCancellable* const value = libsecret().cancellable_new();
    return value;
}

struct Attributes {
    GHashTable* table;
    explicit Attributes(const std::string& user)
        : table(libsecret().hash_table_new(libsecret().str_hash, libsecret().str_equal)) {
        libsecret().hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(app_id));
        libsecret().hash_table_insert(table, const_cast<char*>("user"), const_cast<char*>(user.c_str()));
    }
    ~Attributes() { libsecret().hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

struct ErrorBox {
    GError* error = nullptr;
    ~ErrorBox() {
        if (error) libsecret().error_free(error);
    }
    std::string text() const { return error && error->message ? error->message : "unknown keyring error"; }
};

hvx_core::Status set_up() {
    if (const auto& lib = libsecret(); !lib.error.empty()) return hvx_core::fail(lib.error);
    ErrorBox e;
    // GLib ends the whole process when its session bus connection closes; a keyring that goes away
    // must not take unsaved work with it. The reference is kept so that libsecret, which asks GLib
    // for the same shared connection, gets this one.
    static GDBusConnection* bus = nullptr;
    if (!bus) {
        bus = libsecret().bus_get_sync(G_BUS_TYPE_SESSION, cancellable(), &e.error);
        if (!bus) return hvx_core::fail(e.text());
        libsecret().dbus_connection_set_exit_on_close(bus, FALSE);
    }
    SecretService* service = libsecret().service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable(), &e.error);
    if (!service) return hvx_core::fail(e.text());
    libsecret().object_unref(service);  // libsecret keeps its own reference for later calls
    return hvx_core::ok();
}

}  // namespace

std::string keychain_error(std::string_view operation, std::string_view name, std::string_view description) {
    HVX_WARN(log_target, fmt::format("keychain {} failed: {}", operation, description), {"key", name});
    return std::string(description);
}

hvx_core::Status keychain_usable() {
    static std::once_flag once;
    static hvx_core::Status outcome = hvx_core::ok();
    std::call_once(once, [] {
        auto answer = hvx_core::session_bus_address() ? ready_answer(set_up())
                                                      : ready_answer(hvx_core::fail("no D-Bus session bus"));
        auto received = answer.recv();
        outcome = received.value ? std::move(*received.value) : hvx_core::fail("the keyring check gave no answer");
    });
    return outcome;
}

namespace {

// A keychain made without keychain_usable() may find libsecret missing: its calls fail with the loader's reason.
hvx_core::Status library_missing(std::string_view operation, std::string_view name) {
    const auto& why = libsecret().error;
    if (why.empty()) return hvx_core::ok();
    return hvx_core::fail(keychain_error(operation, name, why));
}

}  // namespace

void cancel_keychain_calls() {
    // Before libsecret is loaded no call can be waiting, and loading it only to cancel would cost the exit.
    if (detail::libsecret_loaded() && libsecret().error.empty()) libsecret().cancellable_cancel(cancellable());
}

hvx_core::Result<std::optional<hvx_core::Secret>> Keychain::read(std::string_view name) {
    if (auto missing = library_missing("read", name); !missing) return hvx_core::fail(std::move(missing.error()));
    const std::string user(name);
    Attributes attributes(user);
    ErrorBox e;
    SecretValue* value =
        libsecret().password_lookupv_binary_sync(match_schema(), attributes.table, cancellable(), &e.error);
    if (e.error) return hvx_core::fail(keychain_error("read", name, e.text()));
    if (!value) return std::optional<hvx_core::Secret>{};
    gsize length = 0;
    const gchar* bytes = libsecret().value_get(value, &length);
    std::string text(bytes, length);
    libsecret().value_unref(value);  // libsecret wipes its copy
    if (!hvx_core::utf8::valid(text)) {
        hvx_core::Secret discard(std::move(text));
        return hvx_core::fail(keychain_error("read", name, "the stored secret is not UTF-8 text"));
    }
    return std::optional<hvx_core::Secret>{hvx_core::Secret(std::move(text))};
}

hvx_core::Status Keychain::write(std::string_view name, const hvx_core::Secret& value) {
    if (auto missing = library_missing("write", name); !missing) return hvx_core::fail(std::move(missing.error()));
    if (!hvx_core::utf8::valid(name) || !hvx_core::utf8::valid(value.reveal()))
        return hvx_core::fail(keychain_error("write", hvx_core::utf8::valid(name) ? name : "(not UTF-8)",
                                             "names and secrets must be UTF-8 text"));
    const std::string user(name);
    Attributes attributes(user);
    const std::string label = fmt::format("Halvex: {}", user);
    SecretValue* secret =
        libsecret().value_new(value.reveal().data(), gssize(value.reveal().size()), "text/plain");
    ErrorBox e;
    // No schema: libsecret would add an "xdg:schema" attribute, and the item would no longer be the
    // one other clients address with service and user.
    gboolean stored = libsecret().password_storev_binary_sync(nullptr, attributes.table, SECRET_COLLECTION_DEFAULT,
                                                              label.c_str(), secret, cancellable(), &e.error);
    libsecret().value_unref(secret);
    if (!stored) return hvx_core::fail(keychain_error("write", name, e.text()));
    return hvx_core::ok();
}

hvx_core::Status Keychain::erase(std::string_view name) {
    if (auto missing = library_missing("delete", name); !missing) return hvx_core::fail(std::move(missing.error()));
    const std::string user(name);
    Attributes attributes(user);
    ErrorBox e;
    // FALSE without an error means there was no such item, which counts as success.
    libsecret().password_clearv_sync(match_schema(), attributes.table, cancellable(), &e.error);
    if (e.error) return hvx_core::fail(keychain_error("delete", name, e.text()));
    return hvx_core::ok();
}

}  // namespace halvex::secrets

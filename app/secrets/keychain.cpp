#include "keychain.hpp"

#include "log_target.hpp"
#include "ready_answer.hpp"

#include <hvx_core/log.hpp>
#include <hvx_core/session_bus.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>
#include <libsecret/secret.h>

#include <memory>
#include <mutex>

namespace halvex::secrets {
namespace {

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
    static GCancellable* const value = g_cancellable_new();
    return value;
}

struct Attributes {
    GHashTable* table;
    explicit Attributes(const std::string& user) : table(g_hash_table_new(g_str_hash, g_str_equal)) {
        g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(app_id));
        g_hash_table_insert(table, const_cast<char*>("user"), const_cast<char*>(user.c_str()));
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

struct ErrorBox {
    GError* error = nullptr;
    ~ErrorBox() {
        if (error) g_error_free(error);
    }
    std::string text() const { return error && error->message ? error->message : "unknown keyring error"; }
};

hvx_core::Status set_up() {
    ErrorBox e;
    // GLib ends the whole process when its session bus connection closes; a keyring that goes away
    // must not take unsaved work with it. The reference is kept so that libsecret, which asks GLib
    // for the same shared connection, gets this one.
    static GDBusConnection* bus = nullptr;
    if (!bus) {
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable(), &e.error);
        if (!bus) return hvx_core::fail(e.text());
        g_dbus_connection_set_exit_on_close(bus, FALSE);
    }
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable(), &e.error);
    if (!service) return hvx_core::fail(e.text());
    g_object_unref(service);  // libsecret keeps its own reference for later calls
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

void cancel_keychain_calls() { g_cancellable_cancel(cancellable()); }

hvx_core::Result<std::optional<hvx_core::Secret>> Keychain::read(std::string_view name) {
    const std::string user(name);
    Attributes attributes(user);
    ErrorBox e;
    SecretValue* value = secret_password_lookupv_binary_sync(match_schema(), attributes.table, cancellable(), &e.error);
    if (e.error) return hvx_core::fail(keychain_error("read", name, e.text()));
    if (!value) return std::optional<hvx_core::Secret>{};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string text(bytes, length);
    secret_value_unref(value);  // libsecret wipes its copy
    if (!hvx_core::utf8::valid(text)) {
        hvx_core::Secret discard(std::move(text));
        return hvx_core::fail(keychain_error("read", name, "the stored secret is not UTF-8 text"));
    }
    return std::optional<hvx_core::Secret>{hvx_core::Secret(std::move(text))};
}

hvx_core::Status Keychain::write(std::string_view name, const hvx_core::Secret& value) {
    if (!hvx_core::utf8::valid(name) || !hvx_core::utf8::valid(value.reveal()))
        return hvx_core::fail(keychain_error("write", hvx_core::utf8::valid(name) ? name : "(not UTF-8)",
                                             "names and secrets must be UTF-8 text"));
    const std::string user(name);
    Attributes attributes(user);
    const std::string label = fmt::format("Halvex: {}", user);
    SecretValue* secret = secret_value_new(value.reveal().data(), gssize(value.reveal().size()), "text/plain");
    ErrorBox e;
    // No schema: libsecret would add an "xdg:schema" attribute, and the item would no longer be the
    // one other clients address with service and user.
    gboolean stored = secret_password_storev_binary_sync(nullptr, attributes.table, SECRET_COLLECTION_DEFAULT,
                                                         label.c_str(), secret, cancellable(), &e.error);
    secret_value_unref(secret);
    if (!stored) return hvx_core::fail(keychain_error("write", name, e.text()));
    return hvx_core::ok();
}

hvx_core::Status Keychain::erase(std::string_view name) {
    const std::string user(name);
    Attributes attributes(user);
    ErrorBox e;
    // FALSE without an error means there was no such item, which counts as success.
    secret_password_clearv_sync(match_schema(), attributes.table, cancellable(), &e.error);
    if (e.error) return hvx_core::fail(keychain_error("delete", name, e.text()));
    return hvx_core::ok();
}

}  // namespace halvex::secrets

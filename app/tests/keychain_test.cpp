// The keychain backend against a real Secret Service: gnome-keyring-daemon with an unlocked test
// keyring on a private session bus, reached through libsecret exactly as the program does.
#include "../secrets/encrypted_file.hpp"
#include "../secrets/keychain.hpp"
#include "../secrets/secrets.hpp"
#include "desktop/session_bus.hpp"
#include "log_capture.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using halvex::secrets::Keychain;
using hvx_core::Secret;

// One bus and one keyring per test process: libsecret and GLib keep their session-bus connection
// for the life of the process.
struct KeyringSession {
    // Declared before the keyring so that it is destroyed after it: the daemon needs its bus until
    // it has gone.
    halvex_test::TestSessionBus bus;
    // Stays empty when the bus did not start. Tests may dereference it because SetUp has skipped
    // them in that case.
    std::optional<halvex_test::TestKeyring> keyring;
    // The reason for skipping; empty means that both the bus and the keyring are up.
    std::string unavailable;

    KeyringSession() {
        if (bus.address().empty()) {
            unavailable = "no private session bus: " + bus.error();
            return;
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        // The bus address is already in the environment here, ahead of the first libsecret call.
        // GLib looks it up when it connects and then keeps that connection, so setting it later
        // would leave the tests on another bus.
        keyring.emplace(bus);
        if (!keyring->ready()) unavailable = "gnome-keyring-daemon did not start: " + keyring->error();
    }
};

KeyringSession& session() {
    // Built on the first call, which SetUp makes before any test body runs, and then shared by
    // every test until the process ends.
    static KeyringSession value;
    return value;
}

// Items of our service with this user, as any Secret Service client sees them.
std::vector<std::map<std::string, std::string>> items_for(const std::string& user) {
    // Created without destroy functions, so the table only borrows its strings: `user` has to
    // outlive the search, and the casts are needed only because GLib takes non-const pointers.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(halvex::secrets::app_id));
    g_hash_table_insert(attributes, const_cast<char*>("user"), const_cast<char*>(user.c_str()));
    GError* error = nullptr;
    // Without a schema the search goes by the two attributes alone. SECRET_SEARCH_ALL returns
    // every match instead of just one, which is what lets the tests count duplicates.
    GList* found = secret_password_searchv_sync(nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    std::vector<std::map<std::string, std::string>> items;
    if (error) {
        // A failed search returns an empty list, just as a search without matches does. The
        // recorded failure keeps a test that expects no items from passing because of it.
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return items;
    }
    for (GList* l = found; l; l = l->next) {
        // The caller owns this table, so its strings are copied into the map before it is
        // released.
        GHashTable* attrs = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(l->data));
        std::map<std::string, std::string> item;
        GHashTableIter it;
        gpointer key, value;
        g_hash_table_iter_init(&it, attrs);
        while (g_hash_table_iter_next(&it, &key, &value))
            item[static_cast<const char*>(key)] = static_cast<const char*>(value);
        g_hash_table_unref(attrs);
        items.push_back(std::move(item));
    }
    g_list_free_full(found, g_object_unref);
    return items;
}

// secret-tool, another Secret Service client, on the test bus.
int secret_tool(const std::vector<std::string>& args, const std::string& input, std::string* output = nullptr) {
    std::vector<std::string> argv{"secret-tool"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The tool is given the private bus by address, so it works on the same keyring as the code
    // under test.
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS=" + session().bus.address()};
    std::string error;
    auto child = halvex_test::ChildProcess::start(argv, env, input, error);
    if (!child) return -1;
    if (output) *output = child->read_all(std::chrono::seconds(10));
    // Waits up to 500 x 10 ms, five seconds, after the output was read. A tool that cannot start
    // or is still running then gives -1, one that has ended gives 0.
    for (int i = 0; i < 500 && child->running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return child->running() ? -1 : 0;
}

class KeychainTest : public testing::Test {
protected:
    void SetUp() override {
        // No provider on the machine skips the test, whereas a provider that started but that the
        // program finds unusable fails it.
        if (!session().unavailable.empty())
            GTEST_SKIP() << "no Secret Service provider could be started: " << session().unavailable;
        auto usable = halvex::secrets::keychain_usable();
        ASSERT_TRUE(usable) << usable.error();
    }
    // Folds the three outcomes of a read into one string that a single comparison can check:
    // "error: ..." for a failed read, "(none)" for a missing entry, otherwise the secret itself.
    std::string value_of(std::string_view name) {
        auto got = keychain_.read(name);
        if (!got) return "error: " + got.error();
        if (!*got) return "(none)";
        return (*got)->reveal();
    }
    // The tests share one keyring, so each puts its own name into its entries:
    // MissingEntriesAreQuiet gets "mqtt/MissingEntriesAreQuiet/password".
    std::string unique(std::string_view what) {
        return fmt::format("mqtt/{}/{}", testing::UnitTest::GetInstance()->current_test_info()->name(), what);
    }
    Keychain keychain_;
};

TEST_F(KeychainTest, MissingEntriesAreQuiet) {
    halvex_test::LogCapture log;
    EXPECT_EQ(value_of(unique("password")), "(none)");
    EXPECT_TRUE(keychain_.erase(unique("password"))) << "deleting an entry that does not exist succeeds";
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

TEST_F(KeychainTest, WritingTwiceLeavesOneItemWithTheSecondValue) {
    const std::string name = unique("password");
    ASSERT_TRUE(keychain_.write(name, Secret("first")));
    ASSERT_TRUE(keychain_.write(name, Secret("second")));
    EXPECT_EQ(value_of(name), "second");
    // Asks the service directly, because a second write that added an item beside the first could
    // go unnoticed when reading through the keychain.
    auto items = items_for(name);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["service"], halvex::secrets::app_id);
    EXPECT_EQ(items[0]["user"], name);

    ASSERT_TRUE(keychain_.erase(name));
    EXPECT_EQ(value_of(name), "(none)");
    EXPECT_TRUE(items_for(name).empty());
}

TEST_F(KeychainTest, NamesAreUsedUnchangedAsTheUser) {
    const std::string name = "opcua/p1/key/extra";
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows it. The value covers multi-byte characters and a line break.
    ASSERT_TRUE(keychain_.write(name, Secret("Gr\xC3\xBC\xC3\x9F" "e\nwith a line")));
    EXPECT_EQ(value_of(name), "Gr\xC3\xBC\xC3\x9F" "e\nwith a line");
    ASSERT_EQ(items_for(name).size(), 1u);
    ASSERT_TRUE(keychain_.erase(name));
}

TEST_F(KeychainTest, SharesItemsWithOtherSecretServiceClients) {
    const std::string name = unique("key-passphrase");
    ASSERT_EQ(secret_tool({"store", "--label=stored elsewhere", "service", halvex::secrets::app_id, "user", name},
                          "from secret-tool"),
              0);
    EXPECT_EQ(value_of(name), "from secret-tool");

    ASSERT_TRUE(keychain_.write(name, Secret("from halvex")));
    EXPECT_EQ(items_for(name).size(), 1u) << "the write replaced the other client's item";
    std::string looked_up;
    ASSERT_EQ(secret_tool({"lookup", "service", halvex::secrets::app_id, "user", name}, "", &looked_up), 0);
    EXPECT_EQ(looked_up, "from halvex");

    // The byte 0xFF never occurs in UTF-8, so this item can be stored by another client but not
    // read as text.
    ASSERT_EQ(secret_tool({"store", "--label=binary", "service", halvex::secrets::app_id, "user", name},
                          "not \xFF text"),
              0);
    halvex_test::LogCapture log;
    EXPECT_EQ(value_of(name), "error: the stored secret is not UTF-8 text");
    EXPECT_EQ(log.matching("keychain read failed: the stored secret is not UTF-8 text").size(), 1u) << log.all();
    // The warning may say what is wrong with the secret but must not carry its bytes.
    EXPECT_EQ(log.all().find("\xFF"), std::string::npos);
    ASSERT_TRUE(keychain_.erase(name));
}

TEST_F(KeychainTest, TheSharedStoreChoosesTheKeychainAndMovesOldSecretsIntoIt) {
    hvx_test::TempDir dir;
    halvex::secrets::Key key{};
    key.fill(9);
    fs::create_directories(dir / "opcua");
    // The key file holds the raw key bytes, and the entry below is encrypted under the same key,
    // so the store can open this folder as one left by earlier use.
    hvx_test::write_text(dir / "opcua" / "secret.key", std::string(key.begin(), key.end()));
    halvex::secrets::EncryptedFile old(dir / "opcua", key);
    const std::string name = unique("password");
    ASSERT_TRUE(old.save({{name, *old.encrypt_entry(Secret("migrated"))}}));

    halvex_test::LogCapture log;
    auto shared = halvex::secrets::make_shared_store(dir.path(), halvex::secrets::keychain_usable);
    // The backend is chosen by the opener, so the checks below have to wait until it has finished.
    ASSERT_TRUE(shared.opener.join_for(std::chrono::seconds(20)));
    EXPECT_EQ(shared.store->backend_kind(), hvx_core::keychain_backend);
    EXPECT_EQ(shared.store->debug_text(), "Secrets { backend: Some(0), .. }");
    EXPECT_EQ(log.matching("secrets are kept in the OS keychain").size(), 1u) << log.all();
    EXPECT_EQ(value_of(name), "migrated");
    EXPECT_FALSE(fs::exists(dir / "opcua" / "secret.key"));
    EXPECT_FALSE(fs::exists(dir / "secret.key")) << "no encrypted file when the keychain serves";
    ASSERT_TRUE(keychain_.erase(name));
}

// Runs last in its process: it stops the secret service and starts it again.
TEST_F(KeychainTest, ZzAStoppedSecretServiceGivesTheClientsError) {
    const std::string name = unique("password");
    ASSERT_TRUE(keychain_.write(name, Secret("kept in the keyring")));
    // The item is written before the stop, so the last read can show that it outlived the restart.
    session().keyring->stop();

    halvex_test::LogCapture log;
    auto got = keychain_.read(name);
    ASSERT_FALSE(got) << "read a secret from a stopped service";
    EXPECT_FALSE(got.error().empty());
    auto warnings = log.matching("keychain read failed: " + got.error());
    ASSERT_EQ(warnings.size(), 1u) << log.all();
    // The warning names the entry so that a user can find it; the check after it makes sure the
    // value stays out.
    EXPECT_NE(warnings[0].find("key=\"" + name + "\""), std::string::npos) << warnings[0];
    EXPECT_EQ(log.all().find("kept in the keyring"), std::string::npos);

    ASSERT_TRUE(session().keyring->restart()) << session().keyring->error();
    secret_service_disconnect();  // drop the session that belonged to the stopped service
    EXPECT_EQ(value_of(name), "kept in the keyring") << "the next operation tries the service again";
    ASSERT_TRUE(keychain_.erase(name));
}

}  // namespace

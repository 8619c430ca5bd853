/*
 * Exercises the secret store from key names down to files: which names are accepted, when a
 * backend is opened, what a failed opening leads to, and how old per-protocol stores are moved in.
 * A keychain check that refuses, together with a temporary folder, drives Secrets to its encrypted
 * file. Migration runs both directly, from folders built by write_legacy into a memory store, and
 * as part of the first read through Secrets. The moved, kept and failed counts are checked through
 * the captured log, so each capture has to exist before the migration it observes.
 */
#include "../secrets/encrypted_file.hpp"
#include "../secrets/secrets.hpp"
#include "log_capture.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <atomic>

namespace {

namespace fs = std::filesystem;
using halvex::secrets::Secrets;
using hvx_core::Secret;

// Folds the three outcomes of a read into one string, so a single comparison tells a failure, an
// absent entry and a value apart, and a mismatch prints the error text.
std::string value_of(hvx_core::SecretStore& store, std::string_view name) {
    auto got = store.read(name);
    if (!got) return "error: " + got.error();
    if (!*got) return "(none)";
    return (*got)->reveal();
}

// A keychain check that says no and counts how often it was asked.
struct NoKeychain {
    // Shared with the lambda that check() returns: the copy held by the store and the test count
    // on the same integer. It is atomic because make_shared_store runs the check on another
    // thread.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    Secrets::KeychainCheck check() const {
        return [calls = calls] {
            ++*calls;
            return hvx_core::Status(hvx_core::fail("no D-Bus session bus"));
        };
    }
};

struct KeyCase {
    const char* name;
    bool accepted;
};

// Refused rows cover a capital in the protocol, an empty middle or last part, too few parts, an
// unlisted protocol and a byte that is not UTF-8. The escape in the last row ends at the slash,
// which is no hex digit.
const KeyCase key_cases[] = {
    {"modbus/plc-1/password", true},
    {"mqtt/b/client-key", true},
    {"opcua/p1/key/extra", true},  // the last part may hold "/"
    {"modbus/plc-1/ssh/key", true},
    {"Modbus/plc-1/password", false},
    {"modbus//password", false},
    {"modbus/plc-1/", false},
    {"modbus/plc-1", false},
    {"password", false},
    {"", false},
    {"bacnet/x/password", false},
    {"modbus/pl\xFF/password", false},
};

class CheckKey : public testing::TestWithParam<KeyCase> {};

TEST_P(CheckKey, AcceptsProtocolConnectionWhat) {
    auto status = halvex::secrets::check_key(GetParam().name);
    EXPECT_EQ(bool(status), GetParam().accepted);
    if (!status) {
        // The message repeats the refused name unchanged, even when it is empty or not UTF-8.
        EXPECT_EQ(status.error(), std::string("not a secret key (<protocol>/<connection>/<what>): ") + GetParam().name);
    }
}

// Test names must be unique and hold only letters, digits and underscores. The index keeps them
// unique and non-empty: the empty key becomes "n9_", and "modbus//password" becomes
// "n5_modbus__password". The cast is needed because isalnum is undefined for negative values,
// which the 0xFF byte has where char is signed.
INSTANTIATE_TEST_SUITE_P(Table, CheckKey, testing::ValuesIn(key_cases), [](const auto& info) {
    std::string id = "n";
    id += std::to_string(info.index);
    id += '_';
    for (char c : std::string(info.param.name)) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return id;
});

TEST(Secrets, OpensOnFirstUseAndNotForRefusedNames) {
    hvx_test::TempDir dir;
    NoKeychain keychain;
    Secrets secrets(dir.path(), keychain.check());
    EXPECT_EQ(secrets.backend_kind(), hvx_core::no_backend);
    EXPECT_EQ(secrets.debug_text(), "Secrets { backend: None, .. }");

    // These must come before any accepted name, since the first accepted call opens the store and
    // the checks below would then prove nothing.
    EXPECT_FALSE(secrets.read("password"));
    EXPECT_FALSE(secrets.write("modbus//password", Secret("x")));
    EXPECT_FALSE(secrets.erase("Modbus/a/b"));
    EXPECT_EQ(*keychain.calls, 0) << "a refused name never opens the store";
    EXPECT_EQ(secrets.backend_kind(), hvx_core::no_backend);
    EXPECT_FALSE(fs::exists(dir / "secret.key"));

    // The first accepted name opens the store: the keychain check refuses, the encrypted file is
    // chosen and secret.key appears.
    ASSERT_TRUE(secrets.write("modbus/plc-1/password", Secret("hunter2")));
    EXPECT_EQ(secrets.backend_kind(), hvx_core::encrypted_file_backend);
    EXPECT_EQ(secrets.debug_text(), "Secrets { backend: Some(1), .. }");
    EXPECT_EQ(value_of(secrets, "modbus/plc-1/password"), "hunter2");
    EXPECT_EQ(*keychain.calls, 1) << "the backend is chosen once";
    EXPECT_TRUE(fs::exists(dir / "secret.key"));

    // The byte 0xFF never occurs in UTF-8, so the value is refused although the key is good and
    // the store is already open.
    auto not_text = secrets.write("modbus/plc-1/password", Secret("\xFF"));
    ASSERT_FALSE(not_text);
    EXPECT_EQ(not_text.error(), "a secret must be UTF-8 text");
}

TEST(Secrets, AFailedOpeningStaysFailedAndIsLoggedOnce) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "file", "a file where the folder should be");
    halvex_test::LogCapture log;
    NoKeychain keychain;
    // The path runs through a regular file, so creating the folder fails for every user, root
    // included, which a permission bit would not ensure.
    Secrets secrets(dir / "file" / "halvex", keychain.check());

    auto read = secrets.read("modbus/a/password");
    ASSERT_FALSE(read);
    const std::string failure = read.error();
    EXPECT_NE(failure.find("Not a directory"), std::string::npos) << failure;
    // Write and erase return the very text of the first failure, so the opening is remembered and
    // not tried again.
    EXPECT_EQ(secrets.write("modbus/a/password", Secret("x")).error(), failure);
    EXPECT_EQ(secrets.erase("modbus/a/password").error(), failure);
    EXPECT_EQ(secrets.backend_kind(), hvx_core::no_backend);

    // Three calls were made by now, yet the failure and the fallback notice each appear once.
    EXPECT_EQ(log.matching("cannot open the encrypted secret file: " + failure).size(), 1u) << log.all();
    EXPECT_EQ(log.matching("no usable OS keychain (no D-Bus session bus); secrets are kept in an encrypted file instead")
                  .size(),
              1u)
        << log.all();
    EXPECT_EQ(*keychain.calls, 1);
}

// Writes an old per-protocol store: its key and entries (name, value) encrypted with it.
void write_legacy(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::vector<std::string>& broken = {}) {
    // A fixed pattern (1, 4, 7, ...) gives the same key on each run. The same bytes go to
    // secret.key and to EncryptedFile, so the entries decrypt with the key found beside them.
    halvex::secrets::Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = std::uint8_t(i * 3 + 1);
    fs::create_directories(folder);
    hvx_test::write_text(folder / "secret.key", std::string(key.begin(), key.end()));
    halvex::secrets::EncryptedFile old(folder, key);
    halvex::secrets::StoreEntries members;
    for (const auto& [name, value] : entries) members.emplace_back(name, *old.encrypt_entry(Secret(value)));
    // This text did not come from encrypt_entry, so the entry is listed in the file but fails to
    // decrypt.
    for (const auto& name : broken) members.emplace_back(name, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    // ASSERT_TRUE returns from the function with no value, which is why this helper must return
    // void.
    ASSERT_TRUE(old.save(members));
}

TEST(Migration, MovesOldEntriesAndRemovesTheOldFiles) {
    hvx_test::TempDir dir;
    write_legacy(dir / "modbus", {{"modbus/plc-1/ssh-password", "pw1"}, {"modbus/plc-2/ssh-password", "pw2"}});
    write_legacy(dir / "opcua", {{"opcua/srv/password", "ua"}});
    hvx_core::MemorySecrets store;
    // Stored before the migration so that plc-2 collides: the modbus folder then counts one moved
    // and one kept, and the old "pw2" is dropped.
    ASSERT_TRUE(store.write("modbus/plc-2/ssh-password", Secret("newer")));
    halvex_test::LogCapture log;

    const std::vector<fs::path> folders{dir / "modbus", dir / "opcua"};
    halvex::secrets::migrate_protocol_secrets(store, folders);

    EXPECT_EQ(value_of(store, "modbus/plc-1/ssh-password"), "pw1");
    EXPECT_EQ(value_of(store, "modbus/plc-2/ssh-password"), "newer") << "the present value stays";
    EXPECT_EQ(value_of(store, "opcua/srv/password"), "ua");
    for (const auto& folder : folders) {
        EXPECT_FALSE(fs::exists(folder / "secret.key"));
        EXPECT_FALSE(fs::exists(folder / "secrets.enc.json"));
    }
    // One summary per folder, in the order of the folders passed in.
    auto summaries = log.matching("old secrets moved into the shell's store");
    ASSERT_EQ(summaries.size(), 2u) << log.all();
    EXPECT_NE(summaries[0].find("moved=1 kept=1 failed=0"), std::string::npos) << summaries[0];
    EXPECT_NE(summaries[1].find("moved=1 kept=0 failed=0"), std::string::npos) << summaries[1];
    EXPECT_EQ(log.all().find("pw1"), std::string::npos) << "no secret in the log";
}

// A kept entry counts as settled, so a folder where nothing was moved is still cleared.
TEST(Migration, AllKeptStillRemovesTheOldFiles) {
    hvx_test::TempDir dir;
    write_legacy(dir / "modbus", {{"modbus/a/password", "old"}});
    hvx_core::MemorySecrets store;
    ASSERT_TRUE(store.write("modbus/a/password", Secret("present")));
    halvex_test::LogCapture log;
    halvex::secrets::migrate_protocol_secrets(store, std::vector<fs::path>{dir / "modbus"});
    EXPECT_FALSE(fs::exists(dir / "modbus" / "secret.key"));
    EXPECT_EQ(log.matching("moved=0 kept=1 failed=0").size(), 1u) << log.all();
}

TEST(Migration, AFailedEntryKeepsTheOldFilesForTheNextStart) {
    hvx_test::TempDir dir;
    // Three entries, three outcomes: the first moves, "not-a-key" decrypts but its name is
    // refused, and the broken one does not decrypt, giving moved=1 and failed=2.
    write_legacy(dir / "opcua", {{"opcua/a/password", "a"}, {"not-a-key", "x"}}, {"opcua/b/password"});
    hvx_core::MemorySecrets store;
    {
        // The inner scope ends this capture before the second run, whose counts are checked on
        // their own.
        halvex_test::LogCapture log;
        halvex::secrets::migrate_protocol_secrets(store, std::vector<fs::path>{dir / "opcua"});
        EXPECT_EQ(log.matching("an old secret was not moved: a secret entry does not decrypt with this key").size(), 1u)
            << log.all();
        EXPECT_EQ(log.matching("an old secret was not moved: not a secret key").size(), 1u) << log.all();
        EXPECT_EQ(log.matching("moved=1 kept=0 failed=2").size(), 1u) << log.all();
    }
    EXPECT_EQ(value_of(store, "opcua/a/password"), "a");
    EXPECT_TRUE(fs::exists(dir / "opcua" / "secret.key"));
    EXPECT_TRUE(fs::exists(dir / "opcua" / "secrets.enc.json"));

    // Running again is harmless: the entry moved the first time is now present and counts as kept,
    // while the two failures are reported again.
    halvex_test::LogCapture log;
    halvex::secrets::migrate_protocol_secrets(store, std::vector<fs::path>{dir / "opcua"});
    EXPECT_EQ(log.matching("moved=0 kept=1 failed=2").size(), 1u) << log.all();
}

// The modbus folder exists but holds no store, and the opcua store has no entries. Neither logs
// anything, not even a summary of zeros, yet the empty store's files are removed.
TEST(Migration, QuietWithoutAnOldStoreAndWithAnEmptyOne) {
    hvx_test::TempDir dir;
    fs::create_directories(dir / "modbus");
    write_legacy(dir / "opcua", {});
    hvx_core::MemorySecrets store;
    halvex_test::LogCapture log;
    halvex::secrets::migrate_protocol_secrets(store, std::vector<fs::path>{dir / "modbus", dir / "opcua"});
    EXPECT_TRUE(log.lines().empty()) << log.all();
    EXPECT_FALSE(fs::exists(dir / "opcua" / "secret.key"));
    EXPECT_FALSE(fs::exists(dir / "opcua" / "secrets.enc.json"));
}

TEST(Migration, RunsWhenTheMainStoreOpens) {
    hvx_test::TempDir dir;
    write_legacy(dir / "modbus", {{"modbus/plc-1/ssh-password", "moved"}});
    NoKeychain keychain;
    Secrets secrets(dir.path(), keychain.check());
    // This read is the first use, so it opens the store, and the old entries are moved in before
    // the name is looked up.
    EXPECT_EQ(value_of(secrets, "modbus/plc-1/ssh-password"), "moved");
    EXPECT_FALSE(fs::exists(dir / "modbus" / "secret.key"));
    // Parsing the file on disk shows that the moved entry was saved there and not just held in
    // memory.
    auto entries = halvex::secrets::parse_store_file(hvx_test::read_text(dir / "secrets.enc.json"));
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 1u);
}

TEST(SharedStore, OpensOnItsOwnThread) {
    hvx_test::TempDir dir;
    NoKeychain keychain;
    auto shared = halvex::secrets::make_shared_store(dir.path(), keychain.check());
    ASSERT_TRUE(shared.opener.joinable()) << "the hvx-secrets thread was started";
    // Waiting for the opener first means the backend is settled when it is checked below; the
    // limit keeps a stuck opening from hanging the run.
    ASSERT_TRUE(shared.opener.join_for(std::chrono::seconds(10)));
    EXPECT_EQ(shared.store->backend_kind(), hvx_core::encrypted_file_backend) << "opened without any call";
    EXPECT_EQ(*keychain.calls, 1);
}

TEST(SharedStore, WithoutAConfigurationFolderSecretsLiveInMemory) {
    // The check passed here succeeds, so memory is chosen because there is no folder and not
    // because the keychain refused. No opener thread is started either.
    auto shared = halvex::secrets::make_shared_store(std::nullopt, [] { return hvx_core::ok(); });
    EXPECT_FALSE(shared.opener.joinable());
    EXPECT_EQ(shared.store->backend_kind(), hvx_core::memory_backend);
    ASSERT_TRUE(shared.store->write("mqtt/b/password", Secret("run only")));
    EXPECT_EQ(value_of(*shared.store, "mqtt/b/password"), "run only");
}

}  // namespace

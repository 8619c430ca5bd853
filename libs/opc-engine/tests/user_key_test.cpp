// User private keys as the openssl command line writes them, loaded through the whole pipeline,
// and the failures a user meets: wrong or missing passphrases, unsupported and damaged files,
// key files that demand more of the key derivation than the caps allow, and paths that are no
// regular file.
#include <opc_engine/userkey/decrypt.hpp>
#include <opc_engine/userkey/pem_block.hpp>
#include <opc_engine/userkey/user_key.hpp>

#include "cert_fixtures.hpp"

#include <hvx_core/base64.hpp>
#include <hvx_test/support.hpp>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/detached.hpp>

#include <fmt/format.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace opc_engine::userkey;
using Kind = KeyError::Kind;
using opc_engine_test::OpensslFixtures;

class UserKeys : public testing::Test {
protected:
    static void SetUpTestSuite() {
        keys = std::make_unique<OpensslFixtures>();
        auto& k = *keys;
        k.openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "pkcs8.pem"});
        k.openssl({"rsa", "-in", "pkcs8.pem", "-traditional", "-out", "pkcs1.pem"});
        k.openssl({"pkcs8", "-topk8", "-in", "pkcs8.pem", "-v2", "aes-256-cbc", "-v2prf", "hmacWithSHA256", "-passout",
                   "pass:secret", "-out", "pbkdf2-sha256.pem"});
        k.openssl({"pkcs8", "-topk8", "-in", "pkcs8.pem", "-v2", "aes-128-cbc", "-v2prf", "hmacWithSHA1", "-passout",
                   "pass:secret", "-out", "pbkdf2-sha1.pem"});
        k.openssl({"pkcs8", "-topk8", "-in", "pkcs8.pem", "-v2", "aes-192-cbc", "-scrypt", "-passout", "pass:secret",
                   "-out", "scrypt.pem"});
        k.openssl({"pkcs8", "-topk8", "-in", "pkcs8.pem", "-v2", "aes-256-cbc", "-passout", "pass:", "-out",
                   "empty-pass.pem"});
        k.openssl({"pkcs8", "-topk8", "-in", "pkcs8.pem", "-v2", "des3", "-passout", "pass:secret", "-out",
                   "des3.pem"});
        k.openssl({"rsa", "-in", "pkcs8.pem", "-traditional", "-aes128", "-passout", "pass:secret", "-out",
                   "legacy-aes128.pem"});
        k.openssl({"rsa", "-in", "pkcs8.pem", "-traditional", "-aes256", "-passout", "pass:secret", "-out",
                   "legacy-aes256.pem"});
        k.openssl({"rsa", "-in", "pkcs8.pem", "-traditional", "-des3", "-passout", "pass:secret", "-out",
                   "legacy-des3.pem"});
        k.openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "ec.pem"});
        k.openssl({"pkcs8", "-topk8", "-in", "ec.pem", "-v2", "aes-128-cbc", "-passout", "pass:secret", "-out",
                   "ec-encrypted.pem"});
        expected_der = ua::pki::PrivateKey::read_file(k.path("pkcs8.pem"))->pkcs8_der().value();
    }
    static void TearDownTestSuite() { keys.reset(); }

    static std::string text(const std::string& name) { return hvx_test::read_text(keys->path(name)); }
    static void write(const std::string& name, const std::string& content) { keys->write(name, content); }

    static std::unique_ptr<OpensslFixtures> keys;
    static std::vector<std::uint8_t> expected_der;
};
std::unique_ptr<OpensslFixtures> UserKeys::keys;
std::vector<std::uint8_t> UserKeys::expected_der;

struct LoadCase {
    const char* file;
    std::optional<std::string> passphrase;
    std::optional<KeyError> error;  // none: loads the fixture key
};

// DER built from hex: a tag and its content, the length worked out.
std::string tlv(const std::string& tag, const std::string& content) {
    const std::size_t n = content.size() / 2;
    const std::string length = n < 128 ? fmt::format("{:02x}", n) : n < 256 ? fmt::format("81{:02x}", n) : fmt::format("82{:04x}", n);
    return tag + length + content;
}
std::string seq(const std::string& content) { return tlv("30", content); }
const std::string salt = tlv("04", "0001020304050607");
const std::string sixteen = tlv("04", "000102030405060708090a0b0c0d0e0f");

std::string encrypted_key_file(const std::string& algorithm) {
    return ua::pki::pem_armour("ENCRYPTED PRIVATE KEY", hvx_test::bytes(seq(algorithm + sixteen)));
}

// PBES2 with the key derivation `kdf` (a whole AlgorithmIdentifier) and AES-128-CBC.
std::string pbes2_with(const std::string& kdf) {
    const std::string cipher = seq("0609608648016503040102" + sixteen);
    return encrypted_key_file(seq("06092a864886f70d01050d" + seq(kdf + cipher)));
}

TEST_F(UserKeys, EveryFormatLoadsAndEveryFaultHasItsKind) {
    // PBKDF2 with 20,000,001 iterations (over the cap) and scrypt with N = 2^20, r = 8 (1 GiB).
    write("too-many-iterations.pem", pbes2_with(seq("06092a864886f70d01050c" + seq(salt + tlv("02", "01312d01")))));
    write("scrypt-too-big.pem", pbes2_with(seq("06092b06010401da47040b" +
                                               seq(salt + tlv("02", "100000") + tlv("02", "08") + tlv("02", "01")))));
    write("pbes1.pem", encrypted_key_file(seq("06092a864886f70d01050a" + seq(salt + tlv("02", "0800")))));
    const std::string pbkdf2_oid = "1.2.840.113549.1.5.12";
    const std::vector<LoadCase> cases{
        {"pkcs8.pem", std::nullopt, std::nullopt},
        {"pkcs8.pem", "ignored", std::nullopt},
        {"pkcs1.pem", std::nullopt, std::nullopt},
        {"pbkdf2-sha256.pem", "secret", std::nullopt},
        {"pbkdf2-sha1.pem", "secret", std::nullopt},
        {"scrypt.pem", "secret", std::nullopt},
        {"empty-pass.pem", "", std::nullopt},
        {"legacy-aes128.pem", "secret", std::nullopt},
        {"legacy-aes256.pem", "secret", std::nullopt},
        {"pbkdf2-sha256.pem", std::nullopt, KeyError::needs_passphrase()},
        {"legacy-aes128.pem", std::nullopt, KeyError::needs_passphrase()},
        {"pbkdf2-sha256.pem", "wrong", KeyError::wrong_passphrase()},
        {"scrypt.pem", "wrong", KeyError::wrong_passphrase()},
        {"legacy-aes128.pem", "wrong", KeyError::wrong_passphrase()},
        {"legacy-des3.pem", std::nullopt, KeyError::needs_passphrase()},
        {"legacy-des3.pem", "secret", KeyError::unsupported("the cipher DES-EDE3-CBC")},
        {"ec.pem", std::nullopt, KeyError::unsupported("it is not an RSA key")},
        {"ec-encrypted.pem", "secret", KeyError::unsupported("the key is not an RSA key")},
        {"pbes1.pem", "secret", KeyError::unsupported("PKCS#5 encryption/decryption unsupported for PBES1 (won't fix)")},
        {"too-many-iterations.pem", "secret",
         KeyError::unsupported("PKCS#5 parameters for algorithm " + pbkdf2_oid + " are invalid")},
        {"scrypt-too-big.pem", "secret",
         KeyError::unsupported("PKCS#5 parameters for algorithm 1.3.6.1.4.1.11591.4.11 are invalid")},
        {"missing.pem", "secret", KeyError::unreadable("No such file or directory")},
    };
    for (const auto& c : cases) {
        auto key = load_user_key(keys->path(c.file), c.passphrase);
        const std::string label = std::string(c.file) + " with " + c.passphrase.value_or("<none>");
        if (!c.error) {
            ASSERT_TRUE(key) << label << ": " << key.error().text();
            EXPECT_EQ(key->pkcs8_der().value(), expected_der) << label;
        } else {
            ASSERT_FALSE(key) << label;
            EXPECT_EQ(key.error(), *c.error) << label << ": " << key.error().text();
        }
    }
    // Triple DES is an unknown cipher to the reader: the file counts as damaged, with the place.
    auto des3 = load_user_key(keys->path("des3.pem"), "secret");
    ASSERT_FALSE(des3);
    EXPECT_EQ(des3.error().kind, Kind::Damaged);
    EXPECT_THAT(des3.error().payload, testing::MatchesRegex("unknown object identifier 1\\.2\\.840\\.113549\\.3\\.7 at DER byte [0-9]+"));
}

TEST_F(UserKeys, ChoosesTheFirstBlockAndKeepsUnencryptedBlocksAsTheyStand) {
    const std::string pkcs1 = text("pkcs1.pem");
    const std::string pkcs8 = text("pkcs8.pem");
    const auto trimmed = [](std::string s) { return s.substr(0, s.find_last_not_of('\n') + 1); };
    EXPECT_EQ(to_plain_pem("junk\n" + pkcs1 + pkcs8, std::nullopt), trimmed(pkcs1));
    EXPECT_EQ(to_plain_pem(pkcs8 + pkcs1, "unused"), trimmed(pkcs8));

    struct Case {
        std::string text;
        KeyError error;
    };
    const std::string begin = "-----BEGIN PRIVATE KEY-----";
    const std::vector<Case> cases{
        {"", KeyError::no_pem_key()},
        {"-----BEGIN EC PRIVATE KEY-----\nMHcCAQEE\n-----END EC PRIVATE KEY-----\n", KeyError::no_pem_key()},
        {begin + "\nMIIB\n", KeyError::no_pem_key()},
        {"-----BEGIN PRIVATE KEY-----END PRIVATE KEY-----", KeyError::no_pem_key()},
        {begin + "\nDEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\nMIIB\n-----END PRIVATE KEY-----",
         KeyError::no_pem_key()},
        {"-----BEGIN RSA PRIVATE KEY-----\nDEK-Info: AES-128-CBC,0011223344556677889900112233\nAAAA\n"
         "-----END RSA PRIVATE KEY-----",
         KeyError::damaged("the DEK-Info initialisation vector")},
        {"-----BEGIN RSA PRIVATE KEY-----\nDEK-Info: AES-128-CBC,0011223344556677889900112233445G\nAAAA\n"
         "-----END RSA PRIVATE KEY-----",
         KeyError::damaged("the DEK-Info initialisation vector")},
        {"-----BEGIN RSA PRIVATE KEY-----\ndek-info: aes-128-cbc,00112233445566778899AABBCCDDEEFF\nA*AA\n"
         "-----END RSA PRIVATE KEY-----",
         KeyError::damaged("the base64 text is not valid")},
    };
    for (const auto& c : cases) {
        auto plain = to_plain_pem(c.text, "secret");
        ASSERT_FALSE(plain) << c.text;
        EXPECT_EQ(plain.error(), c.error) << c.text << ": " << plain.error().text();
    }
    // A file that is not UTF-8, and a DEK-Info line without a comma (left as a header line that the
    // strict reading refuses).
    write("latin1.pem", "\xe9" + pkcs8);
    EXPECT_EQ(load_user_key(keys->path("latin1.pem"), std::nullopt).error(), KeyError::no_pem_key());
    std::string no_comma = pkcs1;
    no_comma.insert(no_comma.find('\n') + 1, "DEK-Info: AES-128-CBC\n");
    write("no-comma.pem", no_comma);
    EXPECT_EQ(load_user_key(keys->path("no-comma.pem"), "secret").error(),
              KeyError::unsupported("it is not an RSA key"));
}

TEST_F(UserKeys, APathThatIsNoRegularFileIsRefusedAtOnce) {
    // A FIFO would block an open for reading until a writer came, and with it the load and the exit.
    const auto fifo = keys->path("key.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const auto folder = keys->path("key-folder.pem");
    std::filesystem::create_directory(folder);
    struct Case {
        std::filesystem::path path;
        KeyError error;
    };
    const std::vector<Case> cases{
        {fifo, KeyError::unreadable("it is not a regular file")},
        {"/dev/null", KeyError::unreadable("it is not a regular file")},
        {folder, KeyError::unreadable("Is a directory")},
    };
    for (const auto& c : cases) {
        auto loading = std::async(std::launch::async, [&] { return load_user_key(c.path, std::nullopt); });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let a load stuck in the open go, so that the test ends.
            const int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK);
            loading.wait();
            if (writer >= 0) ::close(writer);
            ADD_FAILURE() << c.path << ": the load waited";
            continue;
        }
        auto key = loading.get();
        ASSERT_FALSE(key) << c.path;
        EXPECT_EQ(key.error(), c.error) << c.path << ": " << key.error().text();
    }
}

TEST(LegacyKeyDerivation, MatchesEvpBytesToKeyWithMd5) {
    // openssl enc -aes-256-cbc -k secret -S 0001020304050607 -md md5 -P prints this key.
    const auto iv = hvx_test::bytes("000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(derive_legacy_key("secret", iv, 32).bytes,
              hvx_test::bytes("035FB8145B73CF111570DC936112BE9C375A5D3D8B915BC213BDBEF9DBFB7851"));
    EXPECT_EQ(derive_legacy_key("secret", iv, 16).bytes, hvx_test::bytes("035FB8145B73CF111570DC936112BE9C"));
}

TEST_F(UserKeys, LoadsOffTheCallingThread) {
    asio::io_context io;
    std::optional<std::expected<ua::pki::PrivateKey, KeyError>> key;
    std::thread::id derived_on;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            key = co_await load_user_key_off_thread(keys->path("pbkdf2-sha256.pem"), "secret");
            derived_on = std::this_thread::get_id();
        },
        asio::detached);
    io.run();
    ASSERT_TRUE(key && *key);
    EXPECT_EQ((*key)->pkcs8_der().value(), expected_der);
    EXPECT_EQ(derived_on, std::this_thread::get_id());  // resumed on the caller's executor
}

TEST(KeyFailures, MapToTheirConnectFailureKinds) {
    using opc_engine::stack::FailureKind;
    const auto needs = to_connect_failure(KeyError::needs_passphrase());
    EXPECT_EQ(needs.failure.kind, FailureKind::KeyNeedsPassphrase);
    EXPECT_EQ(needs.status, 0x80200000u);
    EXPECT_EQ(needs.text, "the private key is encrypted and needs its passphrase");
    EXPECT_EQ(to_connect_failure(KeyError::wrong_passphrase()).failure.kind, FailureKind::KeyPassphraseWrong);
    const auto other = to_connect_failure(KeyError::damaged("the base64 text is not valid"));
    EXPECT_EQ(other.failure.kind, FailureKind::UserCertificateUnusable);
    EXPECT_EQ(other.failure.text, "the private key file is damaged: the base64 text is not valid");
    EXPECT_EQ(other.text, other.failure.text);
}

}  // namespace

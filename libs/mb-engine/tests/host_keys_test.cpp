// Bastion host keys: the file's layout byte for byte, its reading, the check's verdicts and the
// pinning, against real key files made by ssh-keygen.
#include "bastion.hpp"

#include <mb_engine/ssh/host_keys.hpp>
#include <mb_engine/ssh/tunnel.hpp>

#include <hvx_core/base64.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace {

using namespace mb_engine::ssh;

// A fresh ed25519 key: its public blob and the fingerprint ssh-keygen shows for it.
struct KeyPair {
    // Decoded from the second field of the .pub file; empty when that field was not valid base64.
    std::vector<std::uint8_t> blob;
    std::string fingerprint;
};

// Leaves the private key at `path` and the public one at `path` + ".pub". The empty passphrase and
// the closed-off input keep ssh-keygen from waiting at a prompt. The path is put between single
// quotes for the shell, so it must not contain one.
KeyPair make_key(const std::filesystem::path& path) {
    hvx_test::command_output("ssh-keygen -q -t ed25519 -N '' -f '" + path.string() + "' </dev/null");
    std::istringstream pub(hvx_test::read_text(path.string() + ".pub"));
    std::string type, base64;
    pub >> type >> base64;
    KeyPair key;
    key.blob = hvx_core::base64::decode(base64).value_or(std::vector<std::uint8_t>{});
    std::istringstream listed(hvx_test::command_output("ssh-keygen -l -E sha256 -f '" + path.string() + ".pub'"));
    std::string bits;
    // The listing starts with the key length in bits, which is read only to reach the fingerprint
    // after it.
    listed >> bits >> key.fingerprint;
    return key;
}

// Masks off the file type bits so the result compares directly with values such as 0600. `st`
// starts zeroed, so a path that cannot be read gives 0 and fails the comparisons.
mode_t mode_of(const std::filesystem::path& p) {
    struct stat st{};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(KnownHostsFile, LayoutByteForByte) {
    EXPECT_EQ(known_hosts_text({}), "{}");
    EXPECT_EQ(known_hosts_text({{"bastion:22", "SHA256:abc"}}), "{\n  \"bastion:22\": \"SHA256:abc\"\n}");
    EXPECT_EQ(known_hosts_text({{"b:22", "y"}, {"B:22", "x"}, {"q\"\\\t\x01:1", "z"}}),
              "{\n  \"B:22\": \"x\",\n  \"b:22\": \"y\",\n  \"q\\\"\\\\\\t\\u0001:1\": \"z\"\n}")
        << "sorted in byte order, escaped as JSON";
}

TEST(KnownHostsFile, FingerprintsAreThoseOpenSshShows) {
    hvx_test::TempDir dir;
    const KeyPair key = make_key(dir / "k");
    // An undecodable key would give an empty blob, so this stops the test before a meaningless
    // fingerprint is compared.
    ASSERT_FALSE(key.blob.empty());
    ASSERT_TRUE(key.fingerprint.starts_with("SHA256:")) << key.fingerprint;
    EXPECT_EQ(fingerprint(key.blob), key.fingerprint);
    // The prefix "SHA256:" has 7 characters. A SHA-256 digest has 32 bytes, or 256 bits, which
    // take 43 base64 characters of 6 bits when the padding is left off.
    EXPECT_EQ(fingerprint(key.blob).size(), 7u + 43u);
}

TEST(KnownHostsFile, ReadingErrors) {
    hvx_test::TempDir dir;
    EXPECT_EQ(load_known_hosts(dir / "missing.json"), KnownHosts{}) << "no file: every bastion is new";
    const struct {
        const char* text;
        const char* starts;
    } bad[] = {
        {R"({"bastion:22": 5})", " is not valid: the value of \"bastion:22\" is not a text"},
        {R"({"a": "b"} x)", " is not valid: "},
        {R"(["a"])", " is not valid: "},
    };
    // Each message must begin with the full path of the file, so that the user learns which file
    // to mend. For the two texts that fail to parse as an object of texts, only the part up to the
    // colon is compared.
    for (const auto& c : bad) {
        hvx_test::write_text(dir / "bad.json", c.text);
        auto loaded = load_known_hosts(dir / "bad.json");
        ASSERT_FALSE(loaded) << c.text;
        EXPECT_TRUE(loaded.error().starts_with((dir / "bad.json").string() + c.starts)) << loaded.error();
    }
    hvx_test::write_text(dir / "twice.json", R"({"a:1": "x", "a:1": "y"})");
    EXPECT_EQ(load_known_hosts(dir / "twice.json"), (KnownHosts{{"a:1", "y"}})) << "the later value wins";
}

// The steps build on one another through the same file: no pin, a pin, another key, a certificate,
// another spelling, and at last an invalid file. Each verdict is taken from the handler's slot
// before the next check, and must agree with the returned bool.
TEST(HostKeyCheck, Verdicts) {
    hvx_test::TempDir dir;
    const KeyPair key = make_key(dir / "k");
    const KeyPair other = make_key(dir / "other");
    const auto file = dir / "known.json";
    BastionHandler handler{file, "bastion:22"};

    // The flag in OfferedKey marks a certificate. The one in Accepted is true while the bastion
    // has no pin, and turns false for the same key once it is pinned below.
    EXPECT_TRUE(check_host_key(handler, OfferedKey{false, key.blob}));
    EXPECT_EQ(handler.slot->take(), (HostKeyVerdict{HostKeyVerdict::Accepted{key.fingerprint, true}}));
    EXPECT_FALSE(std::filesystem::exists(file)) << "a check never writes";

    ASSERT_TRUE(pin_host_key(file, "bastion:22", key.fingerprint));
    EXPECT_TRUE(check_host_key(handler, OfferedKey{false, key.blob}));
    EXPECT_EQ(handler.slot->take(), (HostKeyVerdict{HostKeyVerdict::Accepted{key.fingerprint, false}}));

    // Kept to show that a mismatch leaves the pin untouched. The verdict names the pinned
    // fingerprint first and the offered one second.
    const std::string before = hvx_test::read_text(file);
    EXPECT_FALSE(check_host_key(handler, OfferedKey{false, other.blob}));
    EXPECT_EQ(handler.slot->take(), (HostKeyVerdict{HostKeyVerdict::Mismatch{key.fingerprint, other.fingerprint}}));
    EXPECT_EQ(hvx_test::read_text(file), before);

    EXPECT_FALSE(check_host_key(handler, OfferedKey{true, key.blob})) << "a certificate, even of the pinned key";
    EXPECT_EQ(handler.slot->take(), (HostKeyVerdict{HostKeyVerdict::Refused{"the bastion sent a host certificate"}}));

    // The key just rejected for "bastion:22" is accepted here as new, because the file holds no
    // pin under this exact id.
    BastionHandler spelled{file, "Bastion:22"};
    EXPECT_TRUE(check_host_key(spelled, OfferedKey{false, other.blob}));
    EXPECT_EQ(spelled.slot->take(), (HostKeyVerdict{HostKeyVerdict::Accepted{other.fingerprint, true}}))
        << "ids are exact text: another spelling is another bastion";

    // One value of the wrong type makes the whole file invalid. The check must then refuse:
    // treating the file as empty would turn a pinned bastion into a new one.
    hvx_test::write_text(file, R"({"bastion:22": 1})");
    EXPECT_FALSE(check_host_key(handler, OfferedKey{false, key.blob}));
    const auto refused = handler.slot->take();
    // The pointer refers into `refused`, so the verdict has to stay in a named variable while it
    // is used.
    const auto* r = std::get_if<HostKeyVerdict::Refused>(&refused.value);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->reason.starts_with(file.string() + " is not valid: ")) << r->reason;
    EXPECT_FALSE(pin_host_key(file, "other:22", key.fingerprint)) << "an invalid file is never overwritten";
    EXPECT_EQ(hvx_test::read_text(file), R"({"bastion:22": 1})");
}

// Both missing folders are created, each open to its owner alone, and no temporary file stays
// behind.
TEST(HostKeyPinning, MakesPrivateFoldersAndFilesAndNeverReplacesAPin) {
    hvx_test::TempDir dir;
    const auto file = dir / "new" / "deeper" / "ssh_known_hosts.json";
    ASSERT_TRUE(pin_host_key(file, "bastion:22", "SHA256:one"));
    EXPECT_EQ(hvx_test::read_text(file), "{\n  \"bastion:22\": \"SHA256:one\"\n}");
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(mode_of(dir / "new"), 0700u);
    EXPECT_EQ(mode_of(dir / "new" / "deeper"), 0700u);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    // Pinning over an existing pin reports success yet keeps the old fingerprint, so the return
    // value does not tell a caller which one is stored.
    ASSERT_TRUE(pin_host_key(file, "bastion:22", "SHA256:two"));
    EXPECT_EQ(hvx_test::read_text(file), "{\n  \"bastion:22\": \"SHA256:one\"\n}") << "a pin stays as it is";
    ASSERT_TRUE(accept_host_key(file, UnknownHostKey{"10.0.0.1:22", "SHA256:three"}));
    EXPECT_EQ(hvx_test::read_text(file),
              "{\n  \"10.0.0.1:22\": \"SHA256:three\",\n  \"bastion:22\": \"SHA256:one\"\n}");
}

// Every pin has to keep the entries already in the file. If two threads read the same contents and
// each wrote back its own addition, one would be lost; eight distinct ids make that show in the
// final count.
TEST(HostKeyPinning, ConcurrentPinsAllLand) {
    hvx_test::TempDir dir;
    const auto file = dir / "known.json";
    std::vector<std::thread> threads;
    // `i` is captured by value because the loop changes it while earlier threads may still be
    // running.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { EXPECT_TRUE(pin_host_key(file, "b" + std::to_string(i) + ":22", "SHA256:x")); });
    for (auto& t : threads) t.join();
    auto hosts = load_known_hosts(file);
    ASSERT_TRUE(hosts) << hosts.error();
    EXPECT_EQ(hosts->size(), 8u);
}

// Only a leading tilde followed by a separator is expanded. That first separator becomes a slash,
// while later backslashes stay. An empty or unset HOME leaves the path as written.
TEST(KeyPath, HomeExpansion) {
    const struct {
        std::optional<std::string> home;
        const char* path;
        const char* expanded;
    } cases[] = {
        {"/home/op", "~/.ssh/id_ed25519", "/home/op/.ssh/id_ed25519"},
        {"/home/op", "~\\.ssh\\id", "/home/op/.ssh\\id"},
        {"/home/op", "~user/x", "~user/x"},
        {"/home/op", "~", "~"},
        {"/home/op", "/etc/key", "/etc/key"},
        {"", "~/.ssh/id", "~/.ssh/id"},
        {std::nullopt, "~/.ssh/id", "~/.ssh/id"},
    };
    for (const auto& c : cases) {
        hvx_test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(expand_home(c.path), c.expanded) << c.path;
    }
}

}  // namespace

/*
 * Checks the encrypted secret store from its text format up to opening a whole folder. The early
 * cases drive the JSON formatter and parser alone; the later ones go through the store, where a
 * value is sealed with a 32-byte key, base64-encoded and saved under its name in secrets.enc.json.
 * A store keeps the values it wrote in memory, so a case that must prove what is on disk builds a
 * second store on the same folder and key. Several cases edit or delete files behind a store's
 * back and then compare exact error texts, so rewording an error breaks them.
 */
#include "../secrets/encrypted_file.hpp"

#include <hvx_core/ascii.hpp>
#include <hvx_core/base64.hpp>
#include <hvx_core/hex_text.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using halvex::secrets::EncryptedFile;
using halvex::secrets::Key;
using hvx_core::Secret;

// Byte i is seed + 7i modulo 256, so seed 1 gives 1, 8, 15 and so on. Two different seeds differ
// in every byte, which makes test_key(2) a truly wrong key for data sealed with test_key(1).
Key test_key(std::uint8_t seed) {
    Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = std::uint8_t(seed + i * 7);
    return key;
}

mode_t mode_of(const fs::path& path) {
    // Zeroed first because the result of stat is not looked at: a path that cannot be read gives
    // mode 0, which matches none of the modes expected here.
    struct stat st{};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits and keeps the permissions together with setuid, setgid and
    // sticky, so a stray special bit also fails a comparison with 0600.
    return st.st_mode & 07777;
}

// Folds the three outcomes of a read into one string, so a single comparison tells a failure
// ("error: ..."), an absent entry ("(none)") and a value apart. It takes the base type, so it
// serves both a store built directly and one from open_main_store.
std::string value_of(hvx_core::SecretStore& store, std::string_view name) {
    auto got = store.read(name);
    if (!got) return "error: " + got.error();
    if (!*got) return "(none)";
    return (*got)->reveal();
}

// ---- the store file's text ----

TEST(StoreFile, WritesTheFixedLayout) {
    using halvex::secrets::format_store_file;
    EXPECT_EQ(format_store_file({}), "{}");
    // Entries keep the order given, with two spaces of indent and no newline after the closing
    // brace. The name holds a quote and a line feed to show that names are escaped.
    EXPECT_EQ(format_store_file({{"modbus/a/password", "QUJD"}, {"mqtt/b/\"x\"\n", "REVG"}}),
              "{\n  \"modbus/a/password\": \"QUJD\",\n  \"mqtt/b/\\\"x\\\"\\n\": \"REVG\"\n}");
}

TEST(StoreFile, ReadsWhatItWritesAndEscapes) {
    // The tab and the 0x01 byte must leave the formatter as escapes, since the parser refuses raw
    // control characters inside a string.
    halvex::secrets::StoreEntries entries{{"opcua/p1/key", "AAAA"}, {"mqtt/b/\xC3\xA9\t\x01", "BBBB"}};
    auto back = halvex::secrets::parse_store_file(halvex::secrets::format_store_file(entries));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, entries);
    auto escaped = halvex::secrets::parse_store_file(" \n{\"a\\u00e9\\ud83d\\ude00\\/\": \"x\"}\n ");
    ASSERT_TRUE(escaped) << escaped.error();
    EXPECT_EQ(escaped->at(0).first, "a\xC3\xA9\xF0\x9F\x98\x80/");
}

TEST(StoreFile, ANameThatIsNotUtf8StillGivesAReadableFile) {
    // The lone FF byte is replaced by U+FFFD (EF BF BD), so that name does not come back as it
    // went in. That is why only the second entry is compared after parsing.
    const std::string text = halvex::secrets::format_store_file({{"mqtt/b/\xFF", "QUJD"}, {"opcua/p1/key", "AAAA"}});
    EXPECT_EQ(text, "{\n  \"mqtt/b/\xEF\xBF\xBD\": \"QUJD\",\n  \"opcua/p1/key\": \"AAAA\"\n}");
    auto back = halvex::secrets::parse_store_file(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->at(1), (std::pair<std::string, std::string>{"opcua/p1/key", "AAAA"}));
}

TEST(StoreFile, RefusesOtherShapesWithAPosition) {
    // Columns count from 1 and point at the offending character: in {"a": 1} the 1 is the seventh.
    // When the text ends too soon the column is one past its end, so the 9 characters of {"a": "x"
    // give column 10. A repeated name is reported at its second opening quote, but an earlier type
    // error wins because the text is judged from left to right.
    const std::pair<const char*, const char*> cases[] = {
        {"", "EOF while parsing a value at line 1 column 1"},
        {"[]", "invalid type: sequence, expected a map at line 1 column 1"},
        {"{\"a\": 1}", "invalid type: integer `1`, expected a string at line 1 column 7"},
        {"{\n  \"a\": \"x\",\n}", "trailing comma at line 3 column 1"},
        {"{\"a\": \"x\"} x", "trailing characters at line 1 column 12"},
        {"{\"a\": \"x\", \"a\": \"y\"}", "the name `a` is given twice at line 1 column 12"},
        {"{\"a\": 1, \"a\": \"y\"}", "invalid type: integer `1`, expected a string at line 1 column 7"},
        {"{\"a\": \"x\"", "EOF while parsing an object at line 1 column 10"},
        {"{\"a\" \"x\"}", "expected `:` at line 1 column 6"},
        {"{\"a\": \"x\n\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 9"},
        {"{\"a\\q\": \"x\"}", "invalid escape at line 1 column 5"},
        {"{\"\\ud800\": \"x\"}", "lone leading surrogate in hex escape at line 1 column 9"},
    };
    for (const auto& [text, error] : cases) {
        auto got = halvex::secrets::parse_store_file(text);
        ASSERT_FALSE(got) << text;
        EXPECT_EQ(got.error(), error) << text;
    }
}

// ---- entries ----

TEST(EncryptedFile, RoundTripsThroughTheFile) {
    hvx_test::TempDir dir;
    {
        EncryptedFile store(dir.path(), test_key(1));
        EXPECT_EQ(value_of(store, "modbus/plc-1/password"), "(none)");
        ASSERT_TRUE(store.write("modbus/plc-1/password", Secret("hunter2")));
        // The literal is split before the e because a hex escape takes every hex digit that
        // follows, and \x9Fe would be read as one number.
        ASSERT_TRUE(store.write("opcua/p1/key/extra", Secret("Gr\xC3\xBC\xC3\x9F" "e")));
        EXPECT_EQ(store.debug_text(), "EncryptedFile { path: \"" + (dir / "secrets.enc.json").string() + "\", .. }");
    }
    const fs::path file = dir / "secrets.enc.json";
    EXPECT_EQ(mode_of(file), 0600u);
    const std::string text = hvx_test::read_text(file);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    auto entries = halvex::secrets::parse_store_file(text);
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_EQ(entries->size(), 2u);
    // Fixes the sealed layout for the 7 bytes of "hunter2": nonce at 0 to 11, ciphertext at 12 to
    // 18, tag at 19 to 34, 35 in all. The damage tests pick their offsets from this layout.
    auto sealed = hvx_core::base64::decode(entries->at(0).second);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->size(), 12u + 7u + 16u) << "nonce, ciphertext as long as the value, tag";

    EncryptedFile fresh(dir.path(), test_key(1));  // nothing cached: read from the file
    EXPECT_EQ(value_of(fresh, "modbus/plc-1/password"), "hunter2");
    EXPECT_EQ(value_of(fresh, "opcua/p1/key/extra"), "Gr\xC3\xBC\xC3\x9F" "e");

    // A wrong key must give an error and not "(none)", or a caller would take an unreadable secret
    // for one that was never set.
    EncryptedFile other_key(dir.path(), test_key(2));
    EXPECT_EQ(value_of(other_key, "modbus/plc-1/password"), "error: a secret entry does not decrypt with this key");
}

TEST(EncryptedFile, FreshNonceForEveryWrite) {
    hvx_test::TempDir dir;
    EncryptedFile store(dir.path(), test_key(1));
    // Key and value are the same in both calls, so only a new nonce can make the two texts differ.
    auto a = store.encrypt_entry(Secret("same"));
    auto b = store.encrypt_entry(Secret("same"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
}

TEST(EncryptedFile, RefusesDamagedEntries) {
    hvx_test::TempDir dir;
    EncryptedFile store(dir.path(), test_key(1));
    auto good = store.encrypt_entry(Secret("value"));
    ASSERT_TRUE(good);
    auto sealed = *hvx_core::base64::decode(*good);
    // Works on a copy, so each case carries exactly one changed bit and the good bytes stay as
    // they were.
    auto flipped = [&](std::size_t at) {
        auto copy = sealed;
        copy[at] ^= 0x01;
        return hvx_core::base64::encode(copy);
    };
    // Encrypting accepts bytes that are not UTF-8; the refusal comes on decrypting, after the tag
    // has matched.
    auto not_utf8 = store.encrypt_entry(Secret("ok\xFF"));
    ASSERT_TRUE(not_utf8);
    // "AAAA" decodes to 3 bytes and counts as corrupt. The 20 bytes are also fewer than the 28 of
    // nonce and tag, yet they give the decryption error, so the two texts do not split at 28.
    // Symbol 42 is the asterisk, and index 2 is the FF after "ok".
    const std::pair<std::string, std::string> cases[] = {
        {"AAAA", "corrupt secret entry"},
        {hvx_core::base64::encode(std::vector<std::uint8_t>(20, 7)), "a secret entry does not decrypt with this key"},
        {flipped(0), "a secret entry does not decrypt with this key"},                  // nonce
        {flipped(12), "a secret entry does not decrypt with this key"},                 // ciphertext
        {flipped(sealed.size() - 1), "a secret entry does not decrypt with this key"},  // tag
        {"AA*A", "Invalid symbol 42, offset 2."},
        {*not_utf8, "the secret is not UTF-8 text (invalid byte at index 2)"},
    };
    for (const auto& [text, error] : cases) {
        auto got = store.decrypt_entry(text);
        ASSERT_FALSE(got) << text;
        EXPECT_EQ(got.error(), error);
    }
    // The untouched text still opens, so the failures above come from the damage and not from the
    // key.
    EXPECT_EQ(store.decrypt_entry(*good)->reveal(), "value");
}

TEST(EncryptedFile, ATamperedEntryFailsAloneAndIsKept) {
    hvx_test::TempDir dir;
    EncryptedFile writer(dir.path(), test_key(1));
    ASSERT_TRUE(writer.write("modbus/a/password", Secret("one")));
    ASSERT_TRUE(writer.write("modbus/b/password", Secret("two")));
    const fs::path file = dir / "secrets.enc.json";
    auto entries = *halvex::secrets::parse_store_file(hvx_test::read_text(file));
    auto sealed = *hvx_core::base64::decode(entries[0].second);
    // Offset 14 is the last of the three ciphertext bytes of "one", after the 12 of the nonce.
    sealed[14] ^= 0x80;
    entries[0].second = hvx_core::base64::encode(sealed);
    const std::string tampered = halvex::secrets::format_store_file(entries);
    hvx_test::write_text(file, tampered);

    // A new store is needed here: the writer holds both values in memory and would answer without
    // noticing the change on disk.
    EncryptedFile reader(dir.path(), test_key(1));
    EXPECT_EQ(value_of(reader, "modbus/a/password"), "error: a secret entry does not decrypt with this key");
    EXPECT_EQ(value_of(reader, "modbus/b/password"), "two");
    EXPECT_EQ(hvx_test::read_text(file), tampered) << "reading never rewrites the file";

    // A write saves the whole file again, so it has to carry over an entry it cannot decrypt.
    ASSERT_TRUE(reader.write("mqtt/c/password", Secret("three")));
    auto after = *halvex::secrets::parse_store_file(hvx_test::read_text(file));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], entries[0]) << "the damaged entry is kept as it was";
    // Replacing a damaged entry needs no decryption of the old one, so a user can recover by
    // entering the secret again.
    ASSERT_TRUE(reader.write("modbus/a/password", Secret("one again")));
    EXPECT_EQ(value_of(reader, "modbus/a/password"), "one again");
}

TEST(EncryptedFile, AnUnreadableStoreBlocksEverythingAndIsNeverOverwritten) {
    hvx_test::TempDir dir;
    const fs::path file = dir / "secrets.enc.json";
    // An empty file is not an empty store, which is written as {}. Treating it as one would let
    // the next write replace whatever the file had held.
    hvx_test::write_text(file, "");
    EncryptedFile store(dir.path(), test_key(1));
    const std::string eof = "EOF while parsing a value at line 1 column 1";
    EXPECT_EQ(value_of(store, "modbus/a/password"), "error: " + eof);
    auto written = store.write("modbus/a/password", Secret("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), eof);
    auto erased = store.erase("modbus/a/password");
    ASSERT_FALSE(erased);
    EXPECT_EQ(erased.error(), eof);
    EXPECT_EQ(hvx_test::read_text(file), "");

    // The same store object reports the new problem, so a failed load is not remembered: the file
    // is read again on the next call.
    hvx_test::write_text(file, "{\"modbus/a/password\": \"\xFF\"}");
    EXPECT_EQ(value_of(store, "modbus/a/password"), "error: stream did not contain valid UTF-8");
}

TEST(EncryptedFile, WithoutAFileReadsNothingAndDeletesWithoutCreating) {
    hvx_test::TempDir dir;
    EncryptedFile store(dir.path(), test_key(1));
    EXPECT_EQ(value_of(store, "modbus/a/password"), "(none)");
    // Erasing a name that is not there succeeds, and it must not leave a file behind.
    EXPECT_TRUE(store.erase("modbus/a/password"));
    EXPECT_FALSE(fs::exists(dir / "secrets.enc.json"));
    ASSERT_TRUE(store.write("modbus/a/password", Secret("x")));
    EXPECT_EQ(halvex::secrets::parse_store_file(hvx_test::read_text(dir / "secrets.enc.json"))->size(), 1u);
    // Erasing the last entry keeps the file as {}, a form that open_main_store accepts as holding
    // no secrets.
    ASSERT_TRUE(store.erase("modbus/a/password"));
    EXPECT_EQ(hvx_test::read_text(dir / "secrets.enc.json"), "{}");
}

TEST(EncryptedFile, ValuesWrittenHereAreCached) {
    hvx_test::TempDir dir;
    EncryptedFile store(dir.path(), test_key(1));
    ASSERT_TRUE(store.write("modbus/a/password", Secret("cached")));
    // With the file gone, the first store can answer only from memory, while the fresh one finds
    // nothing.
    fs::remove(dir / "secrets.enc.json");
    EXPECT_EQ(value_of(store, "modbus/a/password"), "cached");
    EncryptedFile fresh(dir.path(), test_key(1));
    EXPECT_EQ(value_of(fresh, "modbus/a/password"), "(none)");
}

TEST(EncryptedFile, ConcurrentWritersLoseNothing) {
    hvx_test::TempDir dir;
    // Two stores on one folder stand for two programs: only the folder lock keeps them apart.
    EncryptedFile first(dir.path(), test_key(1));
    EncryptedFile second(dir.path(), test_key(1));
    constexpr int per_thread = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Even threads share the first store and odd ones the second, so writes compete both
        // inside one object and between two.
        EncryptedFile& store = t % 2 ? second : first;
        // The store is captured by reference because it outlives the joined threads, and t by
        // value because the loop goes on changing it.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < per_thread; ++i)
                EXPECT_TRUE(store.write(fmt::format("mqtt/c{}/p{}", t, i), Secret(fmt::format("{}-{}", t, i))));
        });
    }
    for (auto& thread : threads) thread.join();
    auto entries = halvex::secrets::parse_store_file(hvx_test::read_text(dir / "secrets.enc.json"));
    ASSERT_TRUE(entries) << entries.error();
    // Each thread uses its own names, so every write adds an entry. A write based on a stale copy
    // of the file would drop another's entry and leave fewer than 4 * 15 = 60.
    EXPECT_EQ(entries->size(), std::size_t(4 * per_thread));
    EncryptedFile reader(dir.path(), test_key(1));
    EXPECT_EQ(value_of(reader, "mqtt/c3/p14"), "3-14");
}

TEST(EncryptedFile, AnotherProcessWritingAtOnceLosesNothing) {
    hvx_test::TempDir dir;
    constexpr int per_process = 20;
    // The fork comes before any store exists, so each process builds its own and they share
    // nothing but the folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const bool in_child = child == 0;
    {
        EncryptedFile store(dir.path(), test_key(1));
        for (int i = 0; i < per_process; ++i) {
            auto ok = store.write(fmt::format("modbus/{}/p{}", in_child ? "child" : "parent", i), Secret("v"));
            // The child reports a failed write through its exit status, as its own test results
            // are lost to the parent. A failed write in the parent shows in the final count
            // instead.
            if (in_child && !ok) ::_exit(2);
        }
    }
    // _exit skips destructors and exit handlers, so the child neither cleans up the folder the
    // parent still uses nor goes on to run the remaining tests.
    if (in_child) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto entries = halvex::secrets::parse_store_file(hvx_test::read_text(dir / "secrets.enc.json"));
    ASSERT_TRUE(entries) << entries.error();
    // The names differ by process, so 20 writes from each must leave 40 entries.
    EXPECT_EQ(entries->size(), std::size_t(2 * per_process));
}

// ---- the debug text ----

std::string plain_text(const EncryptedFile& store) {
    std::string out;
    store.fmt(out);
    return out;
}

std::string alternate_text(const EncryptedFile& store) {
    std::string out;
    store.fmt_alternate(out);
    return out;
}

// Starts with one empty line and opens another at each line feed, so text ending in a line feed
// yields an empty last element.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out(1);
    for (const char c : text) {
        if (c == '\n') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

TEST(EncryptedFileDebugText, NamesTheBackendAndThePathOnly) {
    const EncryptedFile store("/cfg", test_key(1));
    EXPECT_EQ(plain_text(store), R"(EncryptedFile { path: "/cfg/secrets.enc.json", .. })");
    EXPECT_EQ(store.debug_text(), plain_text(store)) << "the store contract's text is the plain form";
    EXPECT_EQ(alternate_text(store), "EncryptedFile {\n    path: \"/cfg/secrets.enc.json\",\n    ..\n}");
}

TEST(EncryptedFileDebugText, QuotesThePathSoThatItNeverBreaksTheText) {
    const struct {
        std::string folder;  // a folder of the path's, raw bytes
        std::string shown;
    } cases[] = {
        {"with \"quotes\"", R"(with \"quotes\")"},
        {"back\\slash", R"(back\\slash)"},
        {"it's", "it's"},
        {"line\nfeed", R"(line\nfeed)"},
        {"tab\tcr\r", R"(tab\tcr\r)"},
        {std::string("nul\0byte", 8), R"(nul\0byte)"},
        {"bell\x07" "esc\x1B" "del\x7F", R"(bell\u{7}esc\u{1b}del\u{7f})"},
        {"C1 \xC2\x85", R"(C1 \u{85})"},
        {"\xFF", R"(\xFF)"},
        {"cut \xE2\x82", R"(cut \xE2\x82)"},
        {"overlong \xC0\xAF", R"(overlong \xC0\xAF)"},
        {"surrogate \xED\xA0\x80", R"(surrogate \xED\xA0\x80)"},
        {"Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"},
        {"no-break\xC2\xA0space", R"(no-break\u{a0}space)"},
        {"line\xE2\x80\xA8separator", R"(line\u{2028}separator)"},
        {"e\xCC\x81", R"(e\u{301})"},                // a combining mark
        {"zero\xE2\x80\x8Bwidth", R"(zero\u{200b}width)"},  // a format character
        {"private \xEE\x80\x80", R"(private \u{e000})"},
        {"unassigned \xCD\xB8", R"(unassigned \u{378})"},
    };
    for (const auto& c : cases) {
        const EncryptedFile store(fs::path("/cfg") / c.folder, test_key(1));
        const std::string path = "\"/cfg/" + c.shown + "/secrets.enc.json\"";
        EXPECT_EQ(plain_text(store), "EncryptedFile { path: " + path + ", .. }") << c.shown;
        // Compared line by line, so a line feed let through from the path would show as a fifth
        // line.
        EXPECT_EQ(lines_of(alternate_text(store)),
                  (std::vector<std::string>{"EncryptedFile {", "    path: " + path + ",", "    ..", "}"}))
            << c.shown;
    }
}

TEST(EncryptedFileDebugText, ShowsNoKeyAndNoEntry) {
    hvx_test::TempDir dir;
    const Key key = test_key(40);
    EncryptedFile store(dir.path(), key);
    const std::vector<std::pair<std::string, std::string>> entries{
        {"modbus/plc-1/password", "hunter2"}, {"mqtt/broker/token", "tok-9f3a"}, {"opcua/p1/key", "Gr\xC3\xBC\xC3\x9F" "e"}};
    for (const auto& [name, value] : entries) {
        ASSERT_TRUE(store.write(name, Secret(value)));
        // Reading back first makes sure there is a secret in the store that the debug text could
        // show.
        ASSERT_EQ(value_of(store, name), value);  // held in the cache as well as the file
    }
    const std::string raw_key(key.begin(), key.end());
    // An empty separator gives the digits as one run; the lower-case form is searched for as well,
    // because a dump could use either case.
    const std::string hex_key = hvx_core::hex::spaced(key, "");
    const std::string base64_key = hvx_core::base64::encode(key);
    for (const std::string& text : {plain_text(store), alternate_text(store)}) {
        for (const auto& [name, value] : entries) {
            EXPECT_EQ(text.find(name), std::string::npos) << text;
            EXPECT_EQ(text.find(value), std::string::npos) << text;
        }
        for (const std::string& form : {raw_key, hex_key, hvx_core::ascii::lower(hex_key), base64_key})
            EXPECT_EQ(text.find(form), std::string::npos) << text;
        EXPECT_NE(text.find((dir / "secrets.enc.json").string()), std::string::npos) << "the path is all it shows";
    }
}

// ---- key file and opening ----

TEST(KeyFile, MustHoldExactly32Bytes) {
    hvx_test::TempDir dir;
    // One byte short, one byte long and empty: an existing empty file counts as a wrong length,
    // not as a missing key.
    for (std::size_t size : {31u, 33u, 0u}) {
        hvx_test::write_text(dir / "secret.key", std::string(size, 'k'));
        auto key = halvex::secrets::read_key_file(dir / "secret.key");
        ASSERT_FALSE(key) << size;
        EXPECT_EQ(key.error(), "secret.key is corrupt (wrong length)");
    }
    hvx_test::write_text(dir / "secret.key", std::string(32, 'k'));
    EXPECT_TRUE(halvex::secrets::read_key_file(dir / "secret.key"));
    EXPECT_EQ(halvex::secrets::read_key_file(dir / "absent").error(), "No such file or directory");
}

TEST(OpenMainStore, MakesAPrivateFolderAndKeyOnceAndReusesThem) {
    hvx_test::TempDir dir;
    // Neither level exists yet, so opening has to create both, and both are checked for mode 0700.
    const fs::path config = dir / "halvex" / "config";
    {
        auto store = halvex::secrets::open_main_store(config);
        ASSERT_TRUE(store) << store.error();
        ASSERT_TRUE((*store)->write("modbus/a/password", Secret("kept")));
    }
    EXPECT_EQ(mode_of(dir / "halvex"), 0700u);
    EXPECT_EQ(mode_of(config), 0700u);
    EXPECT_EQ(mode_of(config / "secret.key"), 0600u);
    EXPECT_EQ(fs::file_size(config / "secret.key"), 32u);
    const std::string key = hvx_test::read_text(config / "secret.key");

    auto again = halvex::secrets::open_main_store(config);
    ASSERT_TRUE(again) << again.error();
    // A second key would make the entry saved by the first store unreadable, so the bytes must be
    // identical and the value must still open.
    EXPECT_EQ(hvx_test::read_text(config / "secret.key"), key) << "the key is made once";
    EXPECT_EQ(value_of(**again, "modbus/a/password"), "kept");
}

TEST(OpenMainStore, NeverReplacesAKeyThatStoredSecretsNeed) {
    hvx_test::TempDir dir;
    {
        auto store = halvex::secrets::open_main_store(dir.path());
        ASSERT_TRUE(store);
        ASSERT_TRUE((*store)->write("modbus/a/password", Secret("precious")));
    }
    const std::string before = hvx_test::read_text(dir / "secrets.enc.json");
    // The entries stay while their key goes. A new key could not open them, so opening has to fail
    // and leave the folder as it is.
    fs::remove(dir / "secret.key");
    auto reopened = halvex::secrets::open_main_store(dir.path());
    ASSERT_FALSE(reopened);
    EXPECT_NE(reopened.error().find("secret.key is missing"), std::string::npos) << reopened.error();
    EXPECT_FALSE(fs::exists(dir / "secret.key")) << "no new key beside secrets it cannot open";
    EXPECT_EQ(hvx_test::read_text(dir / "secrets.enc.json"), before);

    // The key is still missing, and a file cut off in the middle cannot show whether it holds
    // entries, so it is refused as well.
    hvx_test::write_text(dir / "secrets.enc.json", "{\"modbus/a/p");
    reopened = halvex::secrets::open_main_store(dir.path());
    ASSERT_FALSE(reopened);
    EXPECT_NE(reopened.error().find("cannot be read"), std::string::npos) << reopened.error();

    // With no entries nothing depends on the old key, and a new one may be made.
    hvx_test::write_text(dir / "secrets.enc.json", "{}");
    reopened = halvex::secrets::open_main_store(dir.path());
    ASSERT_TRUE(reopened) << "an empty store may get a new key: " << reopened.error();
    EXPECT_TRUE(fs::exists(dir / "secret.key"));
}

TEST(OpenMainStore, AKeyThatCannotBeReadIsAnErrorNotANewKey) {
    hvx_test::TempDir dir;
    // Following the link fails with an error other than "no such file", so the key must not be
    // taken for absent and created.
    fs::create_symlink("secret.key", dir / "secret.key");  // a loop: its metadata cannot be read
    auto store = halvex::secrets::open_main_store(dir.path());
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error(), "secret.key cannot be read: Too many levels of symbolic links");
    // is_symlink looks at the link itself without following it, so it works on the loop and shows
    // that the link was left in place.
    EXPECT_TRUE(fs::is_symlink(dir / "secret.key"));

    fs::remove(dir / "secret.key");
    hvx_test::write_text(dir / "secret.key", std::string(31, 'k'));
    store = halvex::secrets::open_main_store(dir.path());
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error(), "secret.key is corrupt (wrong length)");
    EXPECT_EQ(fs::file_size(dir / "secret.key"), 31u) << "a wrong key is never replaced";
}

}  // namespace

/*
 * Seals each secret on its own with AES-256-GCM and keeps the results as base64 text under their
 * names in one store file, with the key in a second file in the same folder. open_main_store reads
 * or makes the key and hands out the store. A read tries the cache of opened secrets first and
 * then the file. A change reloads the file under a mutex and a folder lock, alters the entries and
 * saves them all, and the cache follows only once that has succeeded.
 */
#include "encrypted_file.hpp"

#include <hvx_core/base64.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/panic.hpp>
#include <hvx_core/secret_store.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvex::secrets {
namespace fs = std::filesystem;
namespace {

// A sealed entry is nonce, ciphertext and tag in that order, then base64. A value of 5 bytes gives
// 12 + 5 + 16 = 33 bytes, or 44 characters.
constexpr std::size_t nonce_bytes = 12;
constexpr std::size_t tag_bytes = 16;
// GCM encrypts at most 2^39 - 256 bits with one nonce (SP 800-38D §5.2.1.1).
constexpr std::uint64_t longest_value = (std::uint64_t{1} << 36) - 32;
// OpenSSL's update calls take an int length.
constexpr std::size_t chunk_bytes = std::size_t{1} << 30;

// Shared by short entries, cipher set-up failures and tag mismatches, so the message does not tell
// them apart.
const char* const no_decrypt = "a secret entry does not decrypt with this key";

// Frees the context on every return path of sealing and opening. EVP_CIPHER_CTX_free accepts null,
// so a failed allocation is left to the callers' test of ctx.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// From the kernel's generator, which OpenSSL's own seeds from: a store made at the first start
// then needs no OpenSSL set-up (its configuration, providers and generator state, megabytes of
// memory) until a secret is sealed or opened. getrandom waits until the generator is seeded.
void random_bytes(std::uint8_t* out, std::size_t n) {
    // getrandom may deliver fewer bytes than asked for, so the loop goes on until the buffer is
    // full.
    while (n > 0) {
        const ssize_t got = ::getrandom(out, n, 0);
        if (got < 0 && errno == EINTR) continue;
        // Without randomness no key or nonce is safe; there is no sensible way to go on.
        if (got <= 0) hvx_core::panic("the system's random source failed");
        out += got;
        n -= std::size_t(got);
    }
}

std::string os_text(int err) { return std::strerror(err); }

// Gives 0 or the errno of stat, so that callers can tell a file that does not exist (ENOENT) from
// one that cannot be reached.
int stat_errno(const fs::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
}

}  // namespace

hvx_core::Result<Key> read_key_file(const fs::path& path) {
    auto bytes = hvx_core::read_file(path);
    if (!bytes) return hvx_core::fail(std::move(bytes.error()));
    Key key{};
    const bool right_length = bytes->size() == key.size();
    // memcpy reads the full key size, so a shorter file must not get this far.
    if (right_length) std::memcpy(key.data(), bytes->data(), key.size());
    // The buffer may hold key material whatever its length, so it is wiped before either return.
    OPENSSL_cleanse(bytes->data(), bytes->size());
    if (!right_length) return hvx_core::fail(fmt::format("{} is corrupt (wrong length)", key_file_name));
    return key;
}

// The store keeps its own copy of the key, so a caller can wipe its copy right after construction,
// as open_main_store does.
EncryptedFile::EncryptedFile(const fs::path& folder, const Key& key) : key_(key), path_(folder / store_file_name) {}

EncryptedFile::~EncryptedFile() { OPENSSL_cleanse(key_.data(), key_.size()); }

// Only the path is written out; the key and the cached secrets stay behind the two dots.
void EncryptedFile::fmt(std::string& out) const {
    out += "EncryptedFile { path: ";
    out += hvx_core::debug_quoted(path_.native());
    out += ", .. }";
}

void EncryptedFile::fmt_alternate(std::string& out) const {
    out += "EncryptedFile {\n    path: ";
    out += hvx_core::debug_quoted(path_.native());
    out += ",\n    ..\n}";
}

hvx_core::Result<StoreEntries> EncryptedFile::load() const {
    int err = stat_errno(path_);
    if (err != 0) {
        // Only a file that does not exist counts as an empty store. If another error did too,
        // update would save its one change over all the entries it could not see.
        if (err == ENOENT) return StoreEntries{};
        return hvx_core::fail(os_text(err));
    }
    auto text = hvx_core::read_file(path_);
    if (!text) return hvx_core::fail(std::move(text.error()));
    if (!hvx_core::utf8::valid(*text)) return hvx_core::fail("stream did not contain valid UTF-8");
    return parse_store_file(*text);
}

hvx_core::Status EncryptedFile::save(const StoreEntries& entries) const {
    return hvx_core::write_private_file(path_, format_store_file(entries));
}

hvx_core::Result<std::string> EncryptedFile::encrypt_entry(const hvx_core::Secret& value) const {
    const std::string& plain = value.reveal();
    if (plain.size() > longest_value) return hvx_core::fail("aead::Error");
    // Sized in full beforehand, because OpenSSL writes through raw pointers and checks no bounds.
    std::vector<std::uint8_t> sealed(nonce_bytes + plain.size() + tag_bytes);
    // GCM must not use a nonce twice with one key, so each call draws a new one. Sealing the same
    // value again therefore gives a different text.
    random_bytes(sealed.data(), nonce_bytes);

    CipherCtx c;
    // The order matters: first the cipher, then the nonce length, then the key with the nonce,
    // which is read from the front of the sealed buffer.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(nonce_bytes), nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key_.data(), sealed.data()) != 1)
        return hvx_core::fail("aead::Error");
    std::size_t written = nonce_bytes;
    // A value of 2.5 GiB goes in as 1, 1 and 0.5 GiB. An empty value skips the loop and still gets
    // a nonce and a tag, 28 bytes in all.
    for (std::size_t at = 0; at < plain.size(); at += chunk_bytes) {
        const std::size_t n = std::min(chunk_bytes, plain.size() - at);
        int out = 0;
        if (EVP_EncryptUpdate(c.ctx, sealed.data() + written, &out,
                              reinterpret_cast<const unsigned char*>(plain.data()) + at, int(n)) != 1)
            return hvx_core::fail("aead::Error");
        written += std::size_t(out);
    }
    int out = 0;
    if (EVP_EncryptFinal_ex(c.ctx, sealed.data() + written, &out) != 1) return hvx_core::fail("aead::Error");
    written += std::size_t(out);
    // The tag exists only after the final call, and fills the last 16 bytes of the buffer.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, int(tag_bytes), sealed.data() + written) != 1)
        return hvx_core::fail("aead::Error");
    return hvx_core::base64::encode(sealed);
}

hvx_core::Result<hvx_core::Secret> EncryptedFile::decrypt_entry(std::string_view text) const {
    auto sealed = hvx_core::base64::decode(text);
    if (!sealed) return hvx_core::fail(std::move(sealed.error()));
    // 10 bytes cannot hold a nonce and are reported as corrupt; 20 hold a nonce but no full tag
    // and are reported as not decrypting; 28 are a sealed empty value. Past both tests the
    // subtraction below cannot wrap.
    if (sealed->size() < nonce_bytes) return hvx_core::fail("corrupt secret entry");
    if (sealed->size() < nonce_bytes + tag_bytes) return hvx_core::fail(no_decrypt);

    const std::size_t length = sealed->size() - nonce_bytes - tag_bytes;
    std::string plain(length, '\0');
    // The buffer fills with text before the tag has been checked, so the failure paths after
    // decryption begins wipe it.
    auto wipe_plain = [&] { OPENSSL_cleanse(plain.data(), plain.size()); };

    CipherCtx c;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(nonce_bytes), nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key_.data(), sealed->data()) != 1)
        return hvx_core::fail(no_decrypt);
    std::size_t written = 0;
    for (std::size_t at = 0; at < length; at += chunk_bytes) {
        const std::size_t n = std::min(chunk_bytes, length - at);
        int out = 0;
        if (EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + written, &out,
                              sealed->data() + nonce_bytes + at, int(n)) != 1) {
            wipe_plain();
            return hvx_core::fail(no_decrypt);
        }
        written += std::size_t(out);
    }
    std::uint8_t* tag = sealed->data() + nonce_bytes + length;
    int out = 0;
    // The expected tag must be set before the final call, which does the comparison. Until that
    // succeeds, nothing in plain may be handed on.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, int(tag_bytes), tag) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + written, &out) != 1) {
        wipe_plain();
        return hvx_core::fail(no_decrypt);
    }
    // The message gives the position of the bad byte, not its content.
    if (auto bad = hvx_core::utf8::first_invalid(plain)) {
        wipe_plain();
        return hvx_core::fail(fmt::format("the secret is not UTF-8 text (invalid byte at index {})", *bad));
    }
    hvx_core::Secret value(std::move(plain));
    return value;
}

hvx_core::Result<std::optional<hvx_core::Secret>> EncryptedFile::read(std::string_view name) {
    {
        // A shared lock lets several threads read the cache at once; it is released before the
        // slower file work.
        std::shared_lock lock(cache_mutex_);
        if (auto it = cache_.find(std::string(name)); it != cache_.end())
            return std::optional<hvx_core::Secret>{it->second};
    }
    auto entries = load();
    if (!entries) return hvx_core::fail(std::move(entries.error()));
    auto it = std::find_if(entries->begin(), entries->end(), [&](const auto& e) { return e.first == name; });
    // A missing name is a success without a value, unlike a failure. It is not cached, so the next
    // read looks in the file again.
    if (it == entries->end()) return std::optional<hvx_core::Secret>{};
    auto value = decrypt_entry(it->second);
    if (!value) return hvx_core::fail(std::move(value.error()));
    {
        std::unique_lock lock(cache_mutex_);
        cache_.insert_or_assign(std::string(name), *value);
    }
    return std::optional<hvx_core::Secret>{std::move(*value)};
}

// Runs one change as load, alter and save. The change reports whether it altered the entries.
template <class Change>
hvx_core::Status EncryptedFile::update(Change change) {
    std::lock_guard guard(update_mutex_);
    FolderLock folder_lock(path_.parent_path());
    // Loaded only with the locks held, so that entries saved by another program in the meantime
    // are carried over into the new file.
    auto entries = load();
    if (!entries) return hvx_core::fail(std::move(entries.error()));
    if (!change(*entries)) return hvx_core::ok();  // nothing changed: the file stays as it is
    return save(*entries);
}

hvx_core::Status EncryptedFile::write(std::string_view name, const hvx_core::Secret& value) {
    // A name that is not UTF-8 would make the whole file unreadable as text.
    if (!hvx_core::utf8::valid(name)) return hvx_core::fail("a secret's name must be UTF-8 text");
    // Sealed before update takes its locks, so a failure here leaves the file alone and the locks
    // cover only the file work.
    auto text = encrypt_entry(value);
    if (!text) return hvx_core::fail(std::move(text.error()));
    auto status = update([&](StoreEntries& entries) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
        // An existing entry keeps its place in the file and a new one goes to the end. Moving the
        // text out is fine because update calls the change once.
        if (it != entries.end()) it->second = std::move(*text);
        else entries.emplace_back(std::string(name), std::move(*text));
        return true;
    });
    // After a failed save the cache keeps what it had, so it does not answer with a value that was
    // not stored.
    if (!status) return status;
    std::unique_lock lock(cache_mutex_);
    cache_.insert_or_assign(std::string(name), value);
    return hvx_core::ok();
}

// Erasing a name the store does not hold succeeds without rewriting the file.
hvx_core::Status EncryptedFile::erase(std::string_view name) {
    auto status = update([&](StoreEntries& entries) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
        if (it == entries.end()) return false;
        entries.erase(it);
        return true;
    });
    if (!status) return status;
    std::unique_lock lock(cache_mutex_);
    // Runs even when the file had no such entry, so a cached value does not outlive the erase.
    cache_.erase(std::string(name));
    return hvx_core::ok();
}

// Waits until the lock is free. flock ties the lock to the opened descriptor, so a second
// FolderLock on the same folder waits even in the same thread: code that holds one must not call
// write or erase.
FolderLock::FolderLock(const fs::path& dir) {
    do {
        // The parent of a bare file name is an empty path, which stands for the current folder.
        // O_CLOEXEC keeps a started program from inheriting the descriptor and with it the lock.
        fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd_);
            // Tells the destructor that there is nothing left to close.
            fd_ = -1;
            return;
        }
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

// Makes each missing level in turn: for "/a/b" first "/a", then "/a/b". Mode 0700 goes to new
// folders only; existing ones keep theirs.
hvx_core::Status create_private_dirs(const fs::path& dir) {
    fs::path partial;
    for (const auto& part : dir) {
        partial /= part;
        // The root needs no making, and a trailing slash yields an empty last part.
        if (part == "/" || part.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) == 0) continue;
        int err = errno;
        if (err == EEXIST) {
            std::error_code ec;
            // is_directory follows links, so a link to a folder is accepted; a plain file in the
            // way ends in the ENOTDIR text.
            if (fs::is_directory(partial, ec)) continue;
            return hvx_core::fail(fmt::format("{}: {}", partial.string(), os_text(ENOTDIR)));
        }
        return hvx_core::fail(fmt::format("{}: {}", partial.string(), os_text(err)));
    }
    return hvx_core::ok();
}

hvx_core::Result<std::unique_ptr<EncryptedFile>> open_main_store(const fs::path& dir) {
    if (auto made = create_private_dirs(dir); !made) return hvx_core::fail(std::move(made.error()));

    // Two programs starting at once must not each make a key: the second would replace the first's.
    FolderLock folder_lock(dir);
    const fs::path key_path = dir / key_file_name;
    const int err = stat_errno(key_path);
    if (err == 0) {
        auto key = read_key_file(key_path);
        if (!key) return hvx_core::fail(std::move(key.error()));
        auto store = std::make_unique<EncryptedFile>(dir, *key);
        OPENSSL_cleanse(key->data(), key->size());
        return store;
    }
    // Only a key file that is truly absent leads on to a new key; one that merely cannot be
    // reached must not be replaced.
    if (err != ENOENT) return hvx_core::fail(fmt::format("{} cannot be read: {}", key_file_name, os_text(err)));

    // No key. Only a store without entries may get a new one.
    Key key{};
    {
        // load only parses the entries and decrypts none, so the key given to the probe plays no
        // part.
        EncryptedFile probe(dir, key);
        auto entries = probe.load();
        if (!entries)
            return hvx_core::fail(fmt::format("{} is missing and {} cannot be read ({}); no new key is made", key_file_name,
                                              store_file_name, entries.error()));
        if (!entries->empty())
            return hvx_core::fail(fmt::format(
                "{} is missing, but {} holds secrets that only that key can open; put the key back, or move {} "
                "aside to start with an empty store",
                key_file_name, store_file_name, store_file_name));
    }
    random_bytes(key.data(), key.size());
    // The key reaches its file before a store is handed out, so no secret is sealed with a key
    // that was not saved.
    auto written = hvx_core::write_private_file(key_path, std::as_bytes(std::span(key)));
    if (!written) {
        OPENSSL_cleanse(key.data(), key.size());
        return hvx_core::fail(std::move(written.error()));
    }
    auto store = std::make_unique<EncryptedFile>(dir, key);
    OPENSSL_cleanse(key.data(), key.size());
    return store;
}

}  // namespace halvex::secrets

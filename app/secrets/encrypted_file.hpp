// The secret store of last resort: every entry encrypted with AES-256-GCM (NIST SP 800-38D) in
// "secrets.enc.json", under the raw 32-byte key in "secret.key" beside it. Both files are private
// to the user (0600, in a folder made 0700); their protection is the file permissions, since the
// key lies next to the store.
//
// Entry text: standard Base64 of nonce (12 bytes, fresh for every write) || ciphertext || tag
// (16 bytes); no associated data. The older per-protocol stores use the same pair of files.
#pragma once

#include "store_file.hpp"

#include <hvx_core/secret_store.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace halvex::secrets {

inline constexpr const char* key_file_name = "secret.key";
inline constexpr const char* store_file_name = "secrets.enc.json";

using Key = std::array<std::uint8_t, 32>;

// Reads a key file: the operating system's error text, "secret.key is corrupt (wrong length)" when
// it does not hold exactly 32 bytes, else the key.
hvx_core::Result<Key> read_key_file(const std::filesystem::path& path);

class EncryptedFile final : public hvx_core::SecretStore {
public:
    // Reads nothing and cannot fail; the store file is folder/"secrets.enc.json".
    EncryptedFile(const std::filesystem::path& folder, const Key& key);
    ~EncryptedFile() override;  // the key is overwritten with zeros
    EncryptedFile(const EncryptedFile&) = delete;
    EncryptedFile& operator=(const EncryptedFile&) = delete;

    // The debug text names the backend and the path of the store file (quoted as debug_quoted
    // does, so a path never breaks the line) and stands ".." for everything else: neither the key
    // nor any entry appears in it. fmt gives the one-line form, EncryptedFile { path: "<path>", .. };
    // fmt_alternate the four lines "EncryptedFile {", "    path: \"<path>\",", "    ..", "}" (no line
    // feed after the brace). Both read only the path, which never changes: no lock is taken.
    void fmt(std::string& out) const override;
    void fmt_alternate(std::string& out) const;
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view name) override;
    hvx_core::Status write(std::string_view name, const hvx_core::Secret& value) override;
    hvx_core::Status erase(std::string_view name) override;
    std::uint8_t backend_kind() const override { return hvx_core::encrypted_file_backend; }

    // The members of the store file; no file yet is an empty map.
    hvx_core::Result<StoreEntries> load() const;
    hvx_core::Status save(const StoreEntries& entries) const;
    hvx_core::Result<hvx_core::Secret> decrypt_entry(std::string_view text) const;
    hvx_core::Result<std::string> encrypt_entry(const hvx_core::Secret& value) const;

    const std::filesystem::path& path() const { return path_; }

private:
    // Load, change and save under one lock, in this process (the mutex) and against another
    // process on the same folder (an advisory lock on the folder).
    template <class Change>
    hvx_core::Status update(Change change);

    Key key_;
    mutable std::shared_mutex cache_mutex_;
    std::unordered_map<std::string, hvx_core::Secret> cache_;
    std::mutex update_mutex_;
    std::filesystem::path path_;
};

// Opens the main store in `dir` (step by step: the folder, the key, the store). A new key is made
// only when "secret.key" does not exist and no "secrets.enc.json" with entries does: a key that is
// unreadable, or missing beside stored secrets, is an error rather than a silent new key that would
// make every stored secret unreadable.
hvx_core::Result<std::unique_ptr<EncryptedFile>> open_main_store(const std::filesystem::path& dir);

// Creates `dir` and its missing parents with permissions 0700; folders that exist are left alone.
hvx_core::Status create_private_dirs(const std::filesystem::path& dir);

// An exclusive advisory lock (flock) on a folder, held for the guard's lifetime. Best effort: a
// folder that cannot be opened is not locked.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace halvex::secrets

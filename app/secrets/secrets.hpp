// The application's one secret store. It is opened once per process, on the short-lived
// "hvx-secrets" thread right after the handle is made (or by the first read, write or erase that
// comes sooner), choosing the desktop keyring when it can be used, else the encrypted file in the
// configuration folder; opening also moves the entries of the older per-protocol stores into it.
#pragma once

#include <hvx_core/secret_store.hpp>
#include <hvx_core/worker_thread.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace halvex::secrets {

// Success, or "not a secret key (<protocol>/<connection>/<what>): " and the name. The protocol is
// "modbus", "opcua" or "mqtt"; the connection is not empty and holds no "/"; what is not empty and may
// hold "/". Names must be UTF-8 text.
hvx_core::Status check_key(std::string_view name);

// The lazily opened store: checks names, opens on first use, then hands every call to its backend.
class Secrets final : public hvx_core::SecretStore {
public:
    using KeychainCheck = std::function<hvx_core::Status()>;

    // legacy = dir/"modbus", dir/"opcua".
    Secrets(std::filesystem::path dir, KeychainCheck keychain_check);

    void fmt(std::string& out) const override;  // Secrets { backend: Some(k), .. } or None
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view name) override;
    hvx_core::Status write(std::string_view name, const hvx_core::Secret& value) override;
    hvx_core::Status erase(std::string_view name) override;
    // Never opens the store: 255 until it is opened, and when opening failed.
    std::uint8_t backend_kind() const override { return kind_.load(); }

    // Opens the store if it is not yet; a caller that comes while another thread opens it waits.
    void open();

    const std::filesystem::path& dir() const { return dir_; }
    const std::vector<std::filesystem::path>& legacy() const { return legacy_; }
    const KeychainCheck& keychain_check() const { return keychain_check_; }

private:
    // The opened backend, or the text of the opening failure.
    hvx_core::Result<hvx_core::SecretStore*> backend();

    std::filesystem::path dir_;
    std::vector<std::filesystem::path> legacy_;
    KeychainCheck keychain_check_;
    std::once_flag once_;
    std::unique_ptr<hvx_core::SecretStore> store_;
    std::string failure_;
    std::atomic<std::uint8_t> kind_{hvx_core::no_backend};
};

// Chooses and opens the backend (the keychain when the check succeeds, else the encrypted file in
// the store's folder), then moves the legacy secrets into it. The failure text is that of the
// encrypted file's opening.
hvx_core::Result<std::unique_ptr<hvx_core::SecretStore>> open_secret_store(const Secrets& secrets);

// Moves the entries of the older per-protocol stores (each folder's "secret.key" and
// "secrets.enc.json") into `backend`; a folder whose entries all moved, or were there already, loses
// both old files. Entries that fail stay behind for the next start.
void migrate_protocol_secrets(hvx_core::SecretStore& backend, std::span<const std::filesystem::path> folders);

// A new process-wide handle: a Secrets on `config_dir` with the "hvx-secrets" thread opening it, or
// an empty MemorySecrets when there is no configuration folder.
struct SharedStore {
    std::shared_ptr<hvx_core::SecretStore> store;
    hvx_core::WorkerThread opener;  // the "hvx-secrets" thread; not running for MemorySecrets
};
SharedStore make_shared_store(const std::optional<std::filesystem::path>& config_dir,
                              Secrets::KeychainCheck keychain_check);

// The process-wide handle, made on the first call (from any thread) for the application's
// configuration folder with keychain_usable as the check.
std::shared_ptr<hvx_core::SecretStore> shared_store();

// At exit: ends keyring calls that still wait on the session bus and waits up to `bound` for the
// "hvx-secrets" thread.
void shutdown(std::chrono::milliseconds bound);

}  // namespace halvex::secrets

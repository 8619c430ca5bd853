// Where passwords and key passphrases are kept: the contract every backend implements, and the
// in-memory backend. Entries are addressed by name ("<protocol>/<connection>/<what>"); values are
// UTF-8 texts held as Secret, so that they never reach a log line or an error text by accident.
#pragma once

#include <hvx_core/debug_quoted.hpp>  // the stores' debug texts quote names with it
#include <hvx_core/result.hpp>
#include <hvx_core/secret.hpp>
#include <hvx_core/set_once.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hvx_core {

// backend_kind() answers.
inline constexpr std::uint8_t keychain_backend = 0;
inline constexpr std::uint8_t encrypted_file_backend = 1;
inline constexpr std::uint8_t memory_backend = 2;
inline constexpr std::uint8_t no_backend = 255;  // the lazily opened store: not opened yet, or opening failed

// Backends may be called from any thread at once; read, write and erase may block (the session bus,
// file reads and writes), so callers that must not stall the frame loop run them on worker threads.
// fmt and backend_kind never block.
// A store made as a std::shared_ptr (as the application's is) can be shared from a reference to it.
class SecretStore : public std::enable_shared_from_this<SecretStore> {
public:
    virtual ~SecretStore() = default;

    // Appends a one-line debug text of the backend; it never shows a value.
    virtual void fmt(std::string& out) const = 0;
    // The value when the entry exists, nothing when it does not, or the error text.
    virtual Result<std::optional<Secret>> read(std::string_view name) = 0;
    // Creates the entry or replaces its value.
    virtual Status write(std::string_view name, const Secret& value) = 0;
    // Removes the entry; removing an entry that does not exist succeeds.
    virtual Status erase(std::string_view name) = 0;
    virtual std::uint8_t backend_kind() const = 0;

    std::string debug_text() const {
        std::string out;
        fmt(out);
        return out;
    }
};

// A holder of `store` for a worker that may outlive whoever handed the store over: it joins the
// ownership of the std::shared_ptr the store was made as. A store owned otherwise (one on a test's
// stack, a static one) is only pointed at and must outlive the workers itself.
std::shared_ptr<SecretStore> share_store(SecretStore& store);

// The application's store as a plug-in's workers reach it: it reaches the plug-in with its first
// frame, after the workers started. A worker may outlive the plug-in and the application's own
// hold on the store (a lookup stuck in the keyring at exit), so the cell shares the store's
// ownership and what it gives keeps the store alive for as long as the worker holds it.
class SecretCell {
public:
    using Value = std::shared_ptr<SecretStore>;

    // False (and nothing changes) when a store is already there.
    bool set(Value store) { return cell_.set(std::move(store)); }
    // A store given by reference is held as share_store holds it.
    bool set(SecretStore* store);
    std::optional<Value> get() const { return cell_.get(); }
    // Blocks until the store is set or `limit` has passed.
    std::optional<Value> wait_for(std::chrono::milliseconds limit) const { return cell_.wait_for(limit); }

private:
    SetOnce<Value> cell_;
};

// A map in memory: secrets last as long as the process. Names are not checked.
class MemorySecrets final : public SecretStore {
public:
    void fmt(std::string& out) const override;  // MemorySecrets { keys: ["a", "b"] }, names sorted
    Result<std::optional<Secret>> read(std::string_view name) override;
    Status write(std::string_view name, const Secret& value) override;
    Status erase(std::string_view name) override;
    std::uint8_t backend_kind() const override { return memory_backend; }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Secret> entries_;
};

}  // namespace hvx_core

/*
 * Checks entry names and passes reads, writes and deletes on to a backend that is chosen once, on
 * first use or earlier by a worker thread. Choosing means the keychain if its check succeeds, else
 * the encrypted file; the old per-protocol stores are then moved into it before anyone can use it.
 * One store is shared by the whole process, and shutdown() waits a limited time for the worker
 * that opens it.
 */
#include "secrets.hpp"

#include "../app_dirs.hpp"
#include "encrypted_file.hpp"
#include "keychain.hpp"
#include "log_target.hpp"

#include <hvx_core/log.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace halvex::secrets {
namespace fs = std::filesystem;
// Cuts the name at its first two slashes. "modbus/plant/password" passes: the rest is
// "plant/password" and its slash is at 5. "modbus//password" fails because the middle part is
// empty (second is 0), and "modbus/plant/" because nothing follows the second slash. Further
// slashes are accepted as part of the last piece.
hvx_core::Status check_key(std::string_view name) {
    auto refuse = [&] {
        return hvx_core::fail(fmt::format("not a secret key (<protocol>/<connection>/<what>): {}", name));
    };
    if (!hvx_core::utf8::valid(name)) return refuse();
    const auto slash = name.find('/');
    if (slash == std::string_view::npos) return refuse();
    const auto protocol = name.substr(0, slash);
    if (protocol != "modbus" && protocol != "opcua" && protocol != "mqtt") return refuse();
    const auto rest = name.substr(slash + 1);
    const auto second = rest.find('/');
    if (second == std::string_view::npos || second == 0 || second + 1 == rest.size()) return refuse();
    return hvx_core::ok();
}

// The old folders are built from dir_, since the parameter has been moved from by then; dir_ must
// therefore stay declared before legacy_.
Secrets::Secrets(fs::path dir, KeychainCheck keychain_check)
    : dir_(std::move(dir)), legacy_{dir_ / "modbus", dir_ / "opcua"}, keychain_check_(std::move(keychain_check)) {}

// Reads only the atomic kind, so printing the store neither starts the opening nor waits for it.
void Secrets::fmt(std::string& out) const {
    const auto kind = kind_.load();
    if (kind == hvx_core::no_backend) out += "Secrets { backend: None, .. }";
    else out += fmt::format("Secrets {{ backend: Some({}), .. }}", kind);
}

// Callers that arrive during the opening wait in call_once, which also makes store_ and failure_
// readable afterwards without a lock. A failure is remembered like a success: later calls get the
// same error text and the opening is not tried again.
void Secrets::open() {
    std::call_once(once_, [this] {
        auto opened = open_secret_store(*this);
        if (opened) {
            store_ = std::move(*opened);
            kind_.store(store_->backend_kind());
        } else {
            failure_ = std::move(opened.error());
        }
    });
}

// The pointer stays owned by store_, so it must not outlive this object.
hvx_core::Result<hvx_core::SecretStore*> Secrets::backend() {
    open();
    if (!store_) return hvx_core::fail(failure_);
    return store_.get();
}

hvx_core::Result<std::optional<hvx_core::Secret>> Secrets::read(std::string_view name) {
    if (auto checked = check_key(name); !checked) return hvx_core::fail(std::move(checked.error()));
    auto store = backend();
    if (!store) return hvx_core::fail(std::move(store.error()));
    return (*store)->read(name);
}

hvx_core::Status Secrets::write(std::string_view name, const hvx_core::Secret& value) {
    if (auto checked = check_key(name); !checked) return checked;
    // Checked before backend(), so a bad value is refused without waiting for the store to open.
    if (!hvx_core::utf8::valid(value.reveal())) return hvx_core::fail("a secret must be UTF-8 text");
    auto store = backend();
    if (!store) return hvx_core::fail(std::move(store.error()));
    return (*store)->write(name, value);
}

hvx_core::Status Secrets::erase(std::string_view name) {
    if (auto checked = check_key(name); !checked) return checked;
    auto store = backend();
    if (!store) return hvx_core::fail(std::move(store.error()));
    return (*store)->erase(name);
}

// Runs inside the call_once of Secrets::open(), so it may use the settings of `secrets` but must
// not call its read, write, erase or open: those would wait for the very opening they are part of.
// The migration gets the bare backend for that reason.
hvx_core::Result<std::unique_ptr<hvx_core::SecretStore>> open_secret_store(const Secrets& secrets) {
    std::unique_ptr<hvx_core::SecretStore> backend;
    // An empty check function counts as a failed check and leads to the encrypted file.
    auto usable = secrets.keychain_check() ? secrets.keychain_check()() : hvx_core::fail("no keychain check");
    if (usable) {
        HVX_INFO(log_target, "secrets are kept in the OS keychain");
        backend = std::make_unique<Keychain>();
    } else {
        HVX_WARN(log_target,
                 fmt::format("no usable OS keychain ({}); secrets are kept in an encrypted file instead", usable.error()));
        auto file = open_main_store(secrets.dir());
        if (!file) {
            HVX_ERROR(log_target, fmt::format("cannot open the encrypted secret file: {}", file.error()));
            return hvx_core::fail(std::move(file.error()));
        }
        backend = std::move(*file);
    }
    // Problems in the migration are only logged; they do not keep the new store from opening.
    migrate_protocol_secrets(*backend, secrets.legacy());
    return backend;
}

namespace {

// Removes a file; one that is already gone is fine. The error names the file.
hvx_core::Status remove_old(const fs::path& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return hvx_core::ok();
    return hvx_core::fail(fmt::format("{}: {}", path.string(), std::strerror(errno)));
}

struct OldEntry {
    std::string name;
    hvx_core::Result<hvx_core::Secret> value;
};

// Copies what the new store lacks and deletes the old files only when no entry failed, so it can
// be repeated at the next opening. With three entries of which one cannot be written, moved is 2,
// failed is 1 and the files stay; next time those two count as kept and only the third is tried
// again.
void migrate_folder(hvx_core::SecretStore& backend, const fs::path& folder) {
    const std::string folder_text = folder.string();
    auto not_moved = [&](std::string_view text) {
        HVX_WARN(log_target, fmt::format("old secrets not moved: {}", text), {"folder", folder_text});
    };
    struct stat st;
    const fs::path key_path = folder / key_file_name;
    if (::stat(key_path.c_str(), &st) != 0) return;  // no old store here

    auto key = read_key_file(key_path);
    if (!key) return not_moved(key.error());
    EncryptedFile old(folder, *key);
    // The old store holds its own copy of the key, which its destructor wipes.
    OPENSSL_cleanse(key->data(), key->size());
    auto entries = old.load();
    if (!entries) return not_moved(entries.error());

    std::vector<OldEntry> records;
    records.reserve(entries->size());
    // The result of each decryption is kept, error or not, so one damaged entry does not stop the
    // others.
    for (const auto& [name, text] : *entries) records.push_back({name, old.decrypt_entry(text)});
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.name < b.name; });

    std::size_t moved = 0, kept = 0, failed = 0;
    auto entry_failed = [&](const std::string& name, std::string_view text) {
        ++failed;
        HVX_WARN(log_target, fmt::format("an old secret was not moved: {}", text), {"key", name});
    };
    for (const auto& record : records) {
        if (!record.value) {
            entry_failed(record.name, record.value.error());
            continue;
        }
        if (auto checked = check_key(record.name); !checked) {
            entry_failed(record.name, checked.error());
            continue;
        }
        auto present = backend.read(record.name);
        if (!present) {
            entry_failed(record.name, present.error());
            continue;
        }
        if (*present) {
            ++kept;  // the new store's value wins
            continue;
        }
        if (auto written = backend.write(record.name, *record.value); !written) {
            entry_failed(record.name, written.error());
            continue;
        }
        ++moved;
    }

    if (failed == 0) {
        // The store file goes first. If the key went first and the second removal failed, the next
        // run would find no key, return early and leave the store file behind; a key left alone is
        // read as an empty store and removed then.
        for (const fs::path& path : {folder / store_file_name, key_path}) {
            if (auto removed = remove_old(path); !removed) return not_moved(removed.error());
        }
    }
    if (moved != 0 || kept != 0 || failed != 0)
        HVX_INFO(log_target, "old secrets moved into the shell's store", {"folder", folder_text}, {"moved", moved},
                 {"kept", kept}, {"failed", failed});
}

}  // namespace

void migrate_protocol_secrets(hvx_core::SecretStore& backend, std::span<const fs::path> folders) {
    for (const auto& folder : folders) migrate_folder(backend, folder);
}

SharedStore make_shared_store(const std::optional<fs::path>& config_dir, Secrets::KeychainCheck keychain_check) {
    SharedStore shared;
    if (!config_dir) {
        // Secrets then last only as long as the process.
        shared.store = std::make_shared<hvx_core::MemorySecrets>();
        return shared;
    }
    auto secrets = std::make_shared<Secrets>(*config_dir, std::move(keychain_check));
    shared.store = secrets;
    // The thread's copy of the pointer keeps the store alive while it opens. If no thread can be
    // started, the first read, write or erase opens the store instead.
    try {
        // The keyring check and the file work run here, off the frame loop.
        shared.opener = hvx_core::WorkerThread("hvx-secrets", [secrets] { secrets->open(); });
    } catch (const std::system_error& e) {
        HVX_WARN(log_target, fmt::format("the secret store was not opened early: {}", e.what()));
    }
    return shared;
}

namespace {

// The mutex guards both the store pointer and the thread handle.
struct ProcessStore {
    std::mutex mutex;
    std::shared_ptr<hvx_core::SecretStore> store;
    hvx_core::WorkerThread opener;
};

ProcessStore& process_store() {
    static ProcessStore value;
    return value;
}

}  // namespace

std::shared_ptr<hvx_core::SecretStore> shared_store() {
    auto& process = process_store();
    // Held while the store is made, so concurrent first callers share one; the slow opening runs
    // on the worker, outside this lock.
    std::lock_guard lock(process.mutex);
    if (!process.store) {
        auto made = make_shared_store(config_dir(), keychain_usable);
        process.store = std::move(made.store);
        process.opener = std::move(made.opener);
    }
    return process.store;
}

void shutdown(std::chrono::milliseconds bound) {
    auto& process = process_store();
    hvx_core::WorkerThread opener;
    {
        std::lock_guard lock(process.mutex);
        // Taken out under the lock but waited for outside it, so shared_store() is not blocked
        // meanwhile.
        opener = std::move(process.opener);
    }
    if (!opener.joinable()) return;
    // Cancelling affects every keyring call in the process, later ones too, so it is skipped when
    // the opening is already done.
    if (!opener.finished()) cancel_keychain_calls();  // the opening may be waiting on the session bus
    if (!opener.join_for(bound)) {
        HVX_WARN(log_target, "the secret store was still opening at exit");
        opener.detach();
    }
}

}  // namespace halvex::secrets

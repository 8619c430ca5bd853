// Bastion host keys: trust is pinned per bastion id ("host:port" as typed) in one JSON file of
// SHA256 fingerprints. A key that differs from the pinned one is refused, and so is every host
// certificate. A key seen for the first time is never trusted on its own: the connecting side
// reports it for the user to accept, and only an accepted fingerprint is pinned.
#pragma once

#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace mb_engine::ssh {

// What the bastion presented: a plain key in SSH wire encoding, or a certificate.
struct OfferedKey {
    bool certificate = false;
    std::vector<std::uint8_t> blob;
};

struct HostKeyVerdict {
    struct NotChecked {
        friend bool operator==(const NotChecked&, const NotChecked&) = default;
    };
    // The pinned key (first_use false), or a bastion without an entry yet (first_use true).
    struct Accepted {
        std::string fingerprint;
        bool first_use = false;
        friend bool operator==(const Accepted&, const Accepted&) = default;
    };
    struct Mismatch {
        std::string expected;
        std::string got;
        friend bool operator==(const Mismatch&, const Mismatch&) = default;
    };
    struct Refused {
        std::string reason;
        friend bool operator==(const Refused&, const Refused&) = default;
    };
    std::variant<NotChecked, Accepted, Mismatch, Refused> value;
    friend bool operator==(const HostKeyVerdict&, const HostKeyVerdict&) = default;
};

// The verdict of one connection attempt, shared by the attempt and its handler.
class VerdictSlot {
public:
    void store(HostKeyVerdict verdict) {
        std::lock_guard lock(mutex_);
        verdict_ = std::move(verdict);
    }
    HostKeyVerdict take() {
        std::lock_guard lock(mutex_);
        return std::exchange(verdict_, HostKeyVerdict{});
    }

private:
    std::mutex mutex_;
    HostKeyVerdict verdict_;
};

// The host-key side of one connection attempt.
struct BastionHandler {
    std::filesystem::path known_hosts;
    std::string bastion_id;
    std::shared_ptr<VerdictSlot> slot = std::make_shared<VerdictSlot>();
};

// Bastion id → fingerprint, in byte order of the ids.
using KnownHosts = std::map<std::string, std::string>;

// Serialises pins of this process; every pin reads the file again under it.
inline std::mutex KNOWN_HOSTS_LOCK;

// "SHA256:" and the unpadded standard base64 of the blob's SHA-256 digest (43 characters).
std::string fingerprint(std::span<const std::uint8_t> blob);

// The file's text: "{}" when empty, else one member per line, two spaces in, no final line break.
std::string known_hosts_text(const KnownHosts& hosts);

// The map; a missing file is an empty map. Errors: "{path}: {system error}" or
// "{path} is not valid: {reader's message}".
hvx_core::Result<KnownHosts> load_known_hosts(const std::filesystem::path& path);

// Records the verdict in the handler's slot and answers whether the handshake may go on.
bool check_host_key(BastionHandler& handler, const OfferedKey& offered);

// Adds bastion id → fingerprint unless the id has an entry already (which is never replaced).
// The file is replaced whole (temporary file and rename), owner-only (0600); folders made on the
// way are owner-only too (0700).
hvx_core::Status pin_host_key(const std::filesystem::path& path, const std::string& bastion_id,
                              const std::string& fingerprint);

}  // namespace mb_engine::ssh

/*
 * Decides whether a bastion's key may be used, and keeps the accepted fingerprints on disk. A
 * check hashes the offered key, loads the pins afresh and leaves a verdict in the handler's slot;
 * it never writes the file. Pinning is a separate call that loads the same file under a
 * process-wide lock, adds one entry and replaces the file. Both go through the same loader, so a
 * file that cannot be read or parsed stops a check and a pin alike.
 */
#include <mb_engine/ssh/host_keys.hpp>

#include <hvx_core/base64.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/json_quote.hpp>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <system_error>

#include <sys/stat.h>

namespace mb_engine::ssh {
namespace {

// Creates the missing folders of `folder`, owner-only; folders that exist are left as they are.
hvx_core::Status create_private_folders(const std::filesystem::path& folder) {
    // Ends the recursion for relative paths: "a/b" leads to "a" and then to an empty parent, which
    // needs no folder.
    if (folder.empty()) return hvx_core::ok();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return hvx_core::ok();
    // Parents come first, since mkdir makes only the last folder of a path.
    if (auto parent = create_private_folders(folder.parent_path()); !parent) return parent;
    // Another process may create the folder between the check above and this call, so EEXIST is no
    // failure.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return hvx_core::fail(fmt::format("{}: {}", folder.string(), std::error_code(errno, std::generic_category()).message()));
    return hvx_core::ok();
}

}  // namespace

// A SHA-256 digest has 32 bytes, which base64 turns into 44 characters with one "=" at the end;
// without it 43 remain. Pins are compared as text, so any change to this form would make existing
// pins mismatch.
std::string fingerprint(std::span<const std::uint8_t> blob) {
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned length = 0;
    EVP_Digest(blob.data(), blob.size(), digest.data(), &length, EVP_sha256(), nullptr);
    std::string text = hvx_core::base64::encode(std::span<const std::uint8_t>(digest.data(), length));
    while (!text.empty() && text.back() == '=') text.pop_back();
    return "SHA256:" + text;
}

std::string known_hosts_text(const KnownHosts& hosts) {
    if (hosts.empty()) return "{}";
    std::string out = "{";
    std::size_t left = hosts.size();
    for (const auto& [id, value] : hosts) {
        out += "\n  " + hvx_core::json::quoted(id) + ": " + hvx_core::json::quoted(value);
        // Counts down to leave the last member without a comma: with two hosts, `left` is 1 after
        // the first and 0 after the second.
        if (--left) out += ',';
    }
    out += "\n}";
    return out;
}

hvx_core::Result<KnownHosts> load_known_hosts(const std::filesystem::path& path) {
    std::error_code ec;
    // Only a file known to be missing gives an empty map. If the lookup itself fails, `ec` is set
    // and the read below gets to report the error.
    if (!std::filesystem::exists(path, ec) && !ec) return KnownHosts{};
    auto text = hvx_core::read_file(path);
    if (!text) return hvx_core::fail(fmt::format("{}: {}", path.string(), text.error()));
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        return hvx_core::fail(fmt::format("{} is not valid: {}", path.string(), e.what()));
    }
    if (!document.is_object()) return hvx_core::fail(fmt::format("{} is not valid: the file must hold one object", path.string()));
    KnownHosts hosts;
    for (const auto& [id, value] : document.items()) {
        // One value of the wrong type fails the whole load, so a pin never rewrites the file with
        // that entry left out.
        if (!value.is_string())
            return hvx_core::fail(fmt::format("{} is not valid: the value of {} is not a text", path.string(),
                                              hvx_core::json::quoted(id)));
        hosts[id] = value.get<std::string>();
    }
    return hosts;
}

bool check_host_key(BastionHandler& handler, const OfferedKey& offered) {
    if (offered.certificate) {
        handler.slot->store({HostKeyVerdict::Refused{"the bastion sent a host certificate"}});
        return false;
    }
    std::string got = fingerprint(offered.blob);
    auto hosts = load_known_hosts(handler.known_hosts);
    // An unreadable file refuses the key; treating it as empty would make a pinned bastion look
    // like a first use.
    if (!hosts) {
        handler.slot->store({HostKeyVerdict::Refused{hosts.error()}});
        return false;
    }
    const auto pinned = hosts->find(handler.bastion_id);
    if (pinned == hosts->end()) {
        // `true` marks a first use: the handshake goes on, but nothing is pinned here.
        handler.slot->store({HostKeyVerdict::Accepted{std::move(got), true}});
        return true;
    }
    if (pinned->second == got) {
        handler.slot->store({HostKeyVerdict::Accepted{std::move(got), false}});
        return true;
    }
    handler.slot->store({HostKeyVerdict::Mismatch{pinned->second, std::move(got)}});
    return false;
}

hvx_core::Status pin_host_key(const std::filesystem::path& path, const std::string& bastion_id,
                              const std::string& fingerprint) {
    // Held from the read to the write: otherwise two pins at once could load the same map, and the
    // later write would lose the other's entry.
    std::lock_guard lock(KNOWN_HOSTS_LOCK);
    auto hosts = load_known_hosts(path);
    if (!hosts) return hvx_core::fail(hosts.error());
    if (hosts->contains(bastion_id)) return hvx_core::ok();
    (*hosts)[bastion_id] = fingerprint;
    if (auto folder = create_private_folders(path.parent_path()); !folder) return folder;
    hvx_core::WriteOptions options;
    options.mode = 0600;
    options.exact_mode = true;
    // The folders were made just above with owner-only rights, so the writer need not create any.
    options.create_parents = false;
    if (auto written = hvx_core::write_file_atomic(path, known_hosts_text(*hosts), options); !written)
        return hvx_core::fail(fmt::format("{}: {}", path.string(), written.error()));
    return hvx_core::ok();
}

}  // namespace mb_engine::ssh

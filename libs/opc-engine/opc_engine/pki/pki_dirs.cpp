/*
 * Creates the PKI folder tree open to its owner alone, and gives the paths and write helpers for
 * the files in it. Each folder from the root down is made and checked before the next one below
 * it, so a link or another user's folder on the way stops the work with an error. A repeated call
 * accepts the folders that already fit, so it can run before every write.
 */
#include <opc_engine/pki/pki_dirs.hpp>

#include <hvx_core/file_write.hpp>

#include <fmt/format.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace opc_engine::pki {

namespace fs = std::filesystem;

namespace {

// One folder: made owner-only, or an existing one checked (a real folder, not a link, of this
// user) and made owner-only.
hvx_core::Status owner_only_folder(const fs::path& folder) {
    // An existing entry is no error yet; the checks below decide whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return hvx_core::fail(std::strerror(errno));
    struct stat info {};
    // lstat does not follow a link, so a link to a folder fails the S_ISDIR test.
    if (::lstat(folder.c_str(), &info) != 0) return hvx_core::fail(std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return hvx_core::fail(fmt::format("{} is not a folder", folder.string()));
    if (info.st_uid != ::geteuid())
        return hvx_core::fail(fmt::format("{} belongs to another user", folder.string()));
    // 0755 & 0077 is 0055, so such a folder is tightened; 0700 gives 0 and needs no chmod.
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return hvx_core::fail(std::strerror(errno));
    return hvx_core::ok();
}

// `folder` and its missing parents below `root`; `root`'s own parents are created as ordinary
// folders (they are the user's configuration folders).
hvx_core::Status create_below(const fs::path& root, const fs::path& relative) {
    std::error_code ec;
    // A bare relative root such as "pki" has no parent to create.
    if (root.has_parent_path() && !root.parent_path().empty()) {
        fs::create_directories(root.parent_path(), ec);
        if (ec) return hvx_core::fail(ec.message());
    }
    fs::path at = root;
    if (auto made = owner_only_folder(at); !made) return made;
    // For "own/private" this handles own, then own/private, as mkdir makes one level at a time.
    for (const auto& part : relative) {
        at /= part;
        if (auto made = owner_only_folder(at); !made) return made;
    }
    return hvx_core::ok();
}

}  // namespace

hvx_core::Status PkiDirs::create(const fs::path& root) {
    static const std::array<fs::path, 6> folders{"own/private",    "trusted/certs", "trusted/crl",
                                                 "rejected/certs", "issuers/certs", "issuers/crl"};
    // Stops at the first failure; the folders made so far stay.
    for (const auto& folder : folders)
        if (auto made = create_below(root, folder); !made) return made;
    return hvx_core::ok();
}

fs::path own_cert_path(const fs::path& root) { return root / "own" / "cert.der"; }
fs::path own_key_path(const fs::path& root) { return root / "own" / "private" / "key.pem"; }

hvx_core::Result<fs::path> create_temporary_root() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return hvx_core::fail(ec.message());
    std::string pattern = (base / "opc-tessel-pki-XXXXXX").string();
    // mkdtemp replaces the X's in `pattern` itself, so the string then holds the real path; the
    // folder gets mode 0700, and removing it is left to the caller.
    if (::mkdtemp(pattern.data()) == nullptr) return hvx_core::fail(std::strerror(errno));
    return fs::path(pattern);
}

hvx_core::Status write_file_atomic(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return hvx_core::write_atomic(path, std::as_bytes(bytes));
}

std::string write_error_text(const fs::path& path, std::string_view error) {
    return fmt::format("cannot write {}: {}", path.string(), error);
}

}  // namespace opc_engine::pki

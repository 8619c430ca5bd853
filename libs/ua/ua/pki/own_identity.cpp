#include <ua/pki/own_identity.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/ip_literal.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace ua::pki {

namespace fs = std::filesystem;

namespace {

Outcome<void> io_failure(std::string what) { return failure(status::Bad_InternalError, std::move(what)); }

// Creates `folder` owner-only, or makes an existing one of this user owner-only.
Outcome<void> private_folder(const fs::path& folder) {
    std::error_code ec;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    if (ec) return io_failure(fmt::format("cannot create {}: {}", folder.parent_path().string(), ec.message()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return io_failure(fmt::format("cannot create {}: {}", folder.string(), std::strerror(errno)));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return io_failure(fmt::format("cannot read {}: {}", folder.string(), std::strerror(errno)));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return io_failure(fmt::format("{} is not a folder of this user", folder.string()));
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return io_failure(fmt::format("cannot make {} owner-only: {}", folder.string(), std::strerror(errno)));
    return {};
}

// The description of a failure, without the status name before it.
std::string description_of(const Error& error) {
    const auto colon = error.text.find(": ");
    return colon == std::string::npos ? error.text : error.text.substr(colon + 2);
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

IdentityFiles own_identity_files(const fs::path& pki_dir) {
    return {pki_dir / "own" / "cert.der", pki_dir / "own" / "private" / "key.pem"};
}

IdentityFiles staged_files(const IdentityFiles& files) {
    return {fs::path(files.certificate) += ".new", fs::path(files.key) += ".new"};
}

// The pair is written in two phases so that a crash leaves both files or neither: first both go
// to staged names beside their targets ("key.pem.new", then "cert.der.new"; the staged certificate
// marks the pair complete), then each is put in place and the staged files are removed, key first.
// A start that finds the staged certificate finishes the job; one that finds a staged key alone
// drops it.
Outcome<void> write_identity(const Identity& identity, const IdentityFiles& files) {
    const IdentityFiles staged = staged_files(files);
    auto key_pem = identity.key.pkcs8_pem();
    if (!key_pem) return std::unexpected(key_pem.error());
    if (auto ok = private_folder(files.key.parent_path()); !ok) return ok;
    std::error_code ec;
    fs::remove(staged.certificate, ec);  // a pair left half staged by an earlier failure
    auto wrote_key = hvx_core::write_private(staged.key, *key_pem);
    std::fill(key_pem->begin(), key_pem->end(), '\0');
    if (!wrote_key) return io_failure(fmt::format("cannot write {}: {}", files.key.string(), wrote_key.error()));

    hvx_core::Status wrote;
    if (files.certificate.extension() == ".der") {
        wrote = hvx_core::write_atomic(staged.certificate, std::as_bytes(std::span(identity.certificate.der())));
    } else {
        auto pem = identity.certificate.pem();
        if (!pem) return std::unexpected(pem.error());
        wrote = hvx_core::write_atomic(staged.certificate, *pem);
    }
    if (!wrote) {
        fs::remove(staged.key, ec);
        return io_failure(fmt::format("cannot write {}: {}", files.certificate.string(), wrote.error()));
    }
    return finish_staged(files);
}

Outcome<void> finish_staged(const IdentityFiles& files) {
    const IdentityFiles staged = staged_files(files);
    // A writer killed midway leaves its temporary files; the key's are wiped as they go.
    for (const IdentityFiles& pair : {files, staged}) {
        hvx_core::remove_stale_temporaries(pair.key, {.mode = 0600, .exact_mode = true});
        hvx_core::remove_stale_temporaries(pair.certificate);
    }
    std::error_code ec;
    if (!fs::exists(staged.certificate, ec)) {
        // The writer stopped before the pair was complete: the old files (or none) stand.
        fs::remove(staged.key, ec);
        return {};
    }
    // Copied, not renamed, so that every step is one crash-safe write and can simply be repeated.
    if (fs::exists(staged.key, ec)) {
        auto key = hvx_core::read_file(staged.key);
        if (!key) return io_failure(fmt::format("cannot read {}: {}", staged.key.string(), key.error()));
        auto wrote_key = hvx_core::write_private(files.key, *key);
        std::fill(key->begin(), key->end(), '\0');
        if (!wrote_key) return io_failure(fmt::format("cannot write {}: {}", files.key.string(), wrote_key.error()));
    }
    auto certificate = hvx_core::read_file(staged.certificate);
    if (!certificate)
        return io_failure(fmt::format("cannot read {}: {}", staged.certificate.string(), certificate.error()));
    if (auto wrote = hvx_core::write_atomic(files.certificate, *certificate); !wrote)
        return io_failure(fmt::format("cannot write {}: {}", files.certificate.string(), wrote.error()));
    if (!fs::remove(staged.key, ec) && ec)
        return io_failure(fmt::format("cannot remove {}: {}", staged.key.string(), ec.message()));
    fs::remove(staged.certificate, ec);
    if (ec) return io_failure(fmt::format("cannot remove {}: {}", staged.certificate.string(), ec.message()));
    return {};
}

Outcome<Identity> load_or_create_identity(const IdentityFiles& files, const SelfSignedRequest& request) {
    if (auto finished = finish_staged(files); !finished) return std::unexpected(finished.error());
    std::error_code ec;
    const bool have_certificate = fs::exists(files.certificate, ec);
    const bool have_key = fs::exists(files.key, ec);
    if (have_certificate || have_key) return read_identity(files.certificate, files.key);
    auto made = create_self_signed(request);
    if (!made) return std::unexpected(made.error());
    if (auto wrote = write_identity(*made, files); !wrote) {
        // Neither file was there: leave none behind, so the next start makes a new pair.
        fs::remove(files.key, ec);
        fs::remove(files.certificate, ec);
        return std::unexpected(wrote.error());
    }
    return made;
}

std::vector<std::string> identity_findings(const IdentityFiles& files, std::string_view application_uri) {
    std::vector<std::string> findings;
    auto certificate = Certificate::read_file(files.certificate);
    if (!certificate) findings.push_back(description_of(certificate.error()));
    auto key = PrivateKey::read_file(files.key);
    if (!key) findings.push_back(description_of(key.error()));
    if (!certificate || !key) return findings;
    if (auto paired = read_identity(files.certificate, files.key); !paired)
        findings.push_back(description_of(paired.error()));
    const auto uris = certificate->uris();
    if (std::find(uris.begin(), uris.end(), application_uri) == uris.end()) {
        const std::string named = uris.empty() ? "it names none" : fmt::format("it names {}", fmt::join(uris, ", "));
        findings.push_back(fmt::format("the certificate {} does not name the application URI {} ({})",
                                       files.certificate.string(), application_uri, named));
    }
    return findings;
}

std::vector<AltName> application_alt_names(std::string_view application_uri, std::string_view host) {
    std::vector<AltName> names;
    if (is_ascii(application_uri)) names.push_back({AltName::Kind::Uri, std::string(application_uri)});
    const std::string name(host);
    if (!name.empty() && is_ascii(name)) names.push_back({hvx_core::is_ip_literal(name) ? AltName::Kind::Ip : AltName::Kind::Dns, name});
    return names;
}

SelfSignedRequest server_certificate_request(std::string_view application_name, std::string_view application_uri,
                                             std::string_view host) {
    SelfSignedRequest request;
    request.key_bits = 2048;
    request.validity_days = 730;
    request.common_name = std::string(application_name);
    request.organization = "Halvex";
    request.alt_names = application_alt_names(application_uri, host);
    request.extended_key_usage = {std::string(server_auth_oid)};
    return request;
}

}  // namespace ua::pki

/*
 * Lists the certificate files of a folder, names new ones and moves a certificate from rejected to
 * trusted. Listing brings PEM and raw files to one form, the DER bytes, and the search compares
 * those bytes, so a renamed or PEM-encoded copy is still found. Saving makes the folders, writes
 * the trusted file and then deletes the rejected copies through that same search. Nothing is
 * cached: the listing reads the folder anew each time.
 */
#include <opc_engine/pki/cert_store.hpp>

#include <opc_engine/pki/pki_dirs.hpp>

#include <ua/pki/certificate.hpp>
#include <ua/sec/crypto.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/hex_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace opc_engine::pki {

namespace fs = std::filesystem;

namespace {

bool has_certificate_extension(const fs::path& path) {
    std::string ext = path.extension().string();
    if (ext.empty()) return false;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return ext == ".der" || ext == ".pem" || ext == ".crt" || ext == ".cer";
}

// The code point at `at` and the length of its UTF-8 form; a stray byte counts as itself.
std::pair<char32_t, std::size_t> code_point(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text counts as one stray byte, so the loop below never
    // reads past it. For example, C3 A9 gives 0x03 << 6 | 0x29 = 0xE9 with length 2, but C3 as the
    // last byte gives 0xC3 with length 1.
    if (at + length > text.size()) return {lead, 1};
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) cp = cp << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return {cp, length};
}

// Control characters, and characters that have a meaning in paths or are reserved in file names on
// some systems; a "/" left in would make the name point into a subfolder.
bool left_out(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' ||
           c == '>' || c == '?' || c == '\\' || c == '|';
}

}  // namespace

std::string thumbprint_sha1(std::span<const std::uint8_t> der) {
    return hvx_core::hex::spaced(ua::sec::sha1(der), "");
}

std::vector<CertificateFile> certificate_files(const fs::path& folder) {
    std::vector<CertificateFile> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, which ends the loop: a file whose type cannot be read is skipped
        // and the listing goes on.
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec) || !has_certificate_extension(it->path())) continue;
        auto bytes = hvx_core::read_file(it->path());
        if (!bytes) continue;
        if (bytes->starts_with("-----BEGIN")) {
            auto cert = ua::pki::Certificate::from_pem(*bytes);
            if (!cert) continue;
            out.push_back({it->path(), cert->der()});
        } else {
            // Not parsed here, so a file with a fitting extension is listed whatever it holds.
            out.push_back({it->path(), Bytes(bytes->begin(), bytes->end())});
        }
    }
    return out;
}

std::string certificate_file_name(const ParsedCert& certificate) {
    const std::string name = certificate.common_name.value_or("");
    std::string kept;
    std::size_t count = 0;
    // The limit counts kept code points, not bytes, and dropped characters are not replaced:
    // "Plant/A: 1" becomes "PlantA 1" before the thumbprint is added.
    for (std::size_t at = 0; at < name.size() && count < 64;) {
        const auto [cp, length] = code_point(name, at);
        if (!left_out(cp)) {
            kept.append(name, at, length);
            ++count;
        }
        at += length;
    }
    // Trimmed after the cut, so a name cut just behind a space does not end in one.
    const auto first = kept.find_first_not_of(" \t\r\n\f\v");
    kept = first == std::string::npos ? std::string() : kept.substr(first, kept.find_last_not_of(" \t\r\n\f\v") - first + 1);
    const std::string thumbprint = thumbprint_sha1(certificate.summary.der);
    return kept.empty() ? fmt::format("{}.der", thumbprint) : fmt::format("{} [{}].der", kept, thumbprint);
}

std::vector<fs::path> find_certificate_files(const fs::path& folder, std::span<const std::uint8_t> der) {
    std::vector<fs::path> out;
    for (const auto& file : certificate_files(folder))
        if (std::equal(file.der.begin(), file.der.end(), der.begin(), der.end())) out.push_back(file.path);
    return out;
}

void remove_from_rejected(const fs::path& root, std::span<const std::uint8_t> der) {
    for (const auto& path : find_certificate_files(root / "rejected" / "certs", der)) {
        std::error_code ec;
        fs::remove(path, ec);
    }
}

hvx_core::Status save_trusted(const fs::path& root, const ParsedCert& certificate) {
    if (auto made = PkiDirs::create(root); !made)
        return hvx_core::fail(fmt::format("cannot create the PKI folders under {}: {}", root.string(), made.error()));
    const fs::path path = root / "trusted" / "certs" / certificate_file_name(certificate);
    if (auto wrote = write_file_atomic(path, certificate.summary.der); !wrote)
        return hvx_core::fail(write_error_text(path, wrote.error()));
    // Comes last, so that a failed write above leaves the rejected copy in place.
    remove_from_rejected(root, certificate.summary.der);
    return hvx_core::ok();
}

}  // namespace opc_engine::pki

/*
 * Builds the asio TLS client context from the settings: protocol versions, trust store, optional
 * client certificate with key, and ALPN list. PEM input, inline or from a file, passes through one
 * section walker, whose decoded DER feeds the certificate and key parsers; the same parsers fill
 * the certificate summaries. OpenSSL reports errors through a queue per thread, so failure texts
 * are drawn from it and code that tolerates errors empties it afterwards.
 */
#include <mqtt_engine/tls_config.hpp>

#include <hvx_core/hex_text.hpp>

#include <asio/ssl/context.hpp>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace mqtt_engine {
namespace {

// RAII for the OpenSSL objects used here.
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct StoreFree {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using StorePtr = std::unique_ptr<X509_STORE, StoreFree>;

// The text of the newest error on this thread's OpenSSL error queue, which is then emptied.
std::string openssl_error_text() {
    const unsigned long code = ERR_peek_last_error();
    std::string text;
    if (code != 0) {
        // Null when OpenSSL has no text registered for the code; the number is then shown in hex.
        const char* reason = ERR_reason_error_string(code);
        text = reason ? reason : fmt::format("error {:#x}", code);
    } else {
        text = "unknown error";
    }
    // Entries left in the queue could be mistaken for the cause of a later failure on this thread,
    // including by SSL_get_error, which looks at the same queue.
    ERR_clear_error();
    return text;
}

// One "-----BEGIN X-----" ... "-----END X-----" section, decoded.
struct PemSection {
    std::string name;
    std::string header;  // the encryption headers of a legacy encrypted key
    mqtt_core::Bytes data;
    std::string text;  // the section as written, to hand to OpenSSL's own readers
};

// A walk over the sections of PEM text. Sections are found by their armour lines; each one is
// decoded by OpenSSL's PEM reader on its own, so a damaged section does not hide the ones after it.
class PemWalk {
public:
    // Only a view is kept, so the text must outlive the walk.
    explicit PemWalk(std::string_view text) : text_(text) {}

    // False at the end; otherwise `section` or `error` is filled.
    bool next(std::optional<PemSection>& section, std::string& error) {
        // Both outputs are cleared first, so callers can reuse the same variables. A true result
        // without a section means a damaged one, described by the error text.
        section.reset();
        error.clear();
        constexpr std::string_view begin = "-----BEGIN ";
        const auto start = text_.find(begin, pos_);
        if (start == std::string_view::npos) return false;
        const auto name_end = text_.find("-----", start + begin.size());
        if (name_end == std::string_view::npos) {
            // The BEGIN line itself is unfinished, so nothing after it can be delimited; jumping
            // to the end makes the next call return false.
            pos_ = text_.size();
            error = "no end line";
            return true;
        }
        const std::string name(text_.substr(start + begin.size(), name_end - start - begin.size()));
        const std::string end_line = "-----END " + name + "-----";
        // The END line must carry the same name as the BEGIN line, so another section's end does
        // not close this one.
        const auto end = text_.find(end_line, name_end);
        if (end == std::string_view::npos) {
            // Resuming just after the name still moves forward, and lets a later complete section
            // be found.
            pos_ = name_end;
            error = "no end line";
            return true;
        }
        // Advanced before decoding, so a section that fails to decode is not visited again.
        pos_ = end + end_line.size();
        const std::string body(text_.substr(start, pos_ - start));
        // The BIO reads the string in place without copying, so body has to stay alive and
        // unchanged while the BIO is used.
        BioPtr bio(BIO_new_mem_buf(body.data(), static_cast<int>(body.size())));
        char* got_name = nullptr;
        char* got_header = nullptr;
        unsigned char* data = nullptr;
        long len = 0;
        // On failure PEM_read_bio frees what it allocated, so the early return has nothing to
        // release.
        if (!bio || PEM_read_bio(bio.get(), &got_name, &got_header, &data, &len) != 1) {
            error = openssl_error_text();
            return true;
        }
        // This reader undoes only the base64. A legacy encrypted key is still ciphertext here,
        // with its encryption parameters in the header.
        PemSection s{got_name, got_header, mqtt_core::Bytes(data, data + len), body};
        OPENSSL_free(got_name);
        OPENSSL_free(got_header);
        OPENSSL_free(data);
        section = std::move(s);
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// SHA-256 over the whole DER encoding, which is the usual certificate fingerprint; an empty string
// if hashing fails.
std::string hex_digest(std::span<const std::uint8_t> der) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(der.data(), der.size(), digest, &len, EVP_sha256(), nullptr) != 1) return {};
    return hvx_core::hex::spaced(std::span<const std::uint8_t>(digest, len), ":");
}

std::string name_text(const X509_NAME* name) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    // Forward order, "type=value" pairs joined by ", ", UTF-8 kept.
    const unsigned long flags = XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_FN_SN | (ASN1_STRFLGS_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    if (!bio || X509_NAME_print_ex(bio.get(), name, 0, flags) < 0) return {};
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, which has no terminating zero, so the length is
    // needed and the text is copied before the BIO is freed.
    const long len = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(len));
}

// Milliseconds since 1970 in UTC, or 0 for a time that is absent or does not parse. timegm is used
// because mktime would apply the local time zone: one minute past the epoch gives 60, then 60000.
std::int64_t time_ms(const ASN1_TIME* t) {
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
    return static_cast<std::int64_t>(timegm(&tm)) * 1000;
}

X509Ptr parse_der(std::span<const std::uint8_t> der) {
    // d2i_X509 advances the pointer it is given, hence the local copy. Null comes back when the
    // bytes do not parse.
    const unsigned char* p = der.data();
    return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

// The trusted form carries OpenSSL trust settings after the certificate; parse_der reads just the
// leading certificate and ignores them.
bool is_certificate_section(const std::string& name) {
    return name == "CERTIFICATE" || name == "X509 CERTIFICATE" || name == "TRUSTED CERTIFICATE";
}

// Adds every certificate of a PEM file to `store`; anything unreadable is skipped.
void add_bundle_file(X509_STORE* store, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    const std::string pem = text.str();
    PemWalk walk(pem);
    std::optional<PemSection> section;
    std::string error;
    while (walk.next(section, error)) {
        if (!section || !is_certificate_section(section->name)) continue;
        // The store takes its own reference, so freeing cert at the end of the statement is fine.
        if (auto cert = parse_der(section->data)) X509_STORE_add_cert(store, cert.get());
    }
    ERR_clear_error();
}

// Splits at colons and drops empty pieces: "/a::/b" gives "/a" and "/b". With a trailing colon
// start equals the list's size, where substr is still valid and yields an empty piece.
std::vector<std::string> split_path_list(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const auto colon = list.find(':', start);
        const auto piece = list.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (!piece.empty()) out.emplace_back(piece);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return out;
}

// The system's trust anchors. SSL_CERT_FILE and SSL_CERT_DIR, when either is set, name exactly what
// is trusted (OpenSSL's own default paths would fill in the one not set); otherwise the usual
// distribution locations. Directories are looked up by subject hash as certificates are needed.
void add_system_anchors(X509_STORE* store) {
    const char* file = std::getenv("SSL_CERT_FILE");
    const char* dirs = std::getenv("SSL_CERT_DIR");
    // With an error_code the filesystem tests answer false for a path they cannot examine instead
    // of throwing.
    std::error_code ec;
    // A variable that is set but empty still counts as set, so the distribution locations below
    // are not consulted.
    if (file || dirs) {
        if (file && *file) add_bundle_file(store, file);
        if (dirs)
            for (const auto& dir : split_path_list(dirs))
                if (std::filesystem::is_directory(dir, ec)) X509_STORE_load_path(store, dir.c_str());
        ERR_clear_error();
        return;
    }
    constexpr std::array<const char*, 4> bundles{"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                                                 "/etc/ssl/ca-bundle.pem", "/etc/pki/tls/cacert.pem"};
    // The first bundle that exists is the one used, whereas every directory found below is added
    // to it.
    for (const char* bundle : bundles)
        if (std::filesystem::is_regular_file(bundle, ec)) {
            add_bundle_file(store, bundle);
            break;
        }
    constexpr std::array<const char*, 2> cert_dirs{"/etc/ssl/certs", "/etc/pki/tls/certs"};
    for (const char* dir : cert_dirs)
        if (std::filesystem::is_directory(dir, ec)) X509_STORE_load_path(store, dir);
    ERR_clear_error();
}

bool is_private_key_section(const std::string& name) {
    return name == "RSA PRIVATE KEY" || name == "PRIVATE KEY" || name == "EC PRIVATE KEY" ||
           name == "ENCRYPTED PRIVATE KEY";
}

// PKCS#8 announces encryption in the section name; a legacy key keeps its ordinary name and says
// so in its headers.
bool is_encrypted(const PemSection& s) {
    return s.name == "ENCRYPTED PRIVATE KEY" || s.header.find("ENCRYPTED") != std::string::npos;
}

// The client's private key: the first key section of the text. An encrypted key (PKCS#8 or a legacy
// PEM key with its encryption headers) is opened with the passphrase from the secret store.
std::expected<KeyPtr, Failure> read_private_key(const std::string& pem, const std::optional<hvx_core::Secret>& passphrase) {
    PemWalk walk(pem);
    std::optional<PemSection> section;
    std::string error;
    while (walk.next(section, error)) {
        // A damaged section met before the key ends the search, even if a readable key follows.
        if (!section) return std::unexpected(failures::tls_config(fmt::format("client key: not a PEM private key ({})", error)));
        // Other sections are passed over, such as the certificate in a combined file or the EC
        // PARAMETERS often written ahead of an EC key.
        if (!is_private_key_section(section->name)) continue;
        if (!is_encrypted(*section)) {
            const unsigned char* p = section->data.data();
            // The key type is worked out from the DER structure, so one call serves all the
            // unencrypted forms.
            KeyPtr key(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(section->data.size())));
            if (!key)
                return std::unexpected(failures::tls_config(
                    fmt::format("client key: not a PEM private key ({})", openssl_error_text())));
            return key;
        }
        // Tested first to tell a missing passphrase from a wrong one; given a null passphrase,
        // OpenSSL's default callback would prompt on the terminal.
        if (!passphrase || passphrase->empty())
            return std::unexpected(failures::tls_config(
                "client key: the private key is encrypted and no passphrase is stored for this connection"));
        // The armoured text is read again rather than the decoded data, since decrypting a legacy
        // key needs its headers.
        BioPtr bio(BIO_new_mem_buf(section->text.data(), static_cast<int>(section->text.size())));
        // With no callback, OpenSSL takes the last argument as the passphrase itself.
        KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr,
                                           const_cast<char*>(passphrase->reveal().c_str())));
        ERR_clear_error();
        if (!key) return std::unexpected(failures::tls_config("client key: the passphrase does not open the private key"));
        return key;
    }
    return std::unexpected(failures::tls_config("client key: not a PEM private key (no items found)"));
}

}  // namespace

// Inline text is returned as it is and a file is read whole. An empty file gives an empty string,
// which the certificate and key readers then reject as holding no items.
std::expected<std::string, Failure> read_pem_source(const PemSource& source) {
    if (const auto* text = std::get_if<std::string>(&source.value)) return *text;
    const auto& path = std::get<std::filesystem::path>(source.value);
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(failures::tls_config(fmt::format("cannot read {}: {}", path.string(), std::strerror(errno))));
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::unexpected(failures::tls_config(fmt::format("cannot read {}: {}", path.string(), std::strerror(errno))));
    return text.str();
}

// Strict, unlike the system bundles: one damaged section fails the whole read, while intact
// sections of other kinds are skipped. Success means at least one certificate, in the order
// written, and tls_client_config relies on that for the leaf.
std::expected<std::vector<mqtt_core::Bytes>, Failure> read_certificates(const PemSource& source, std::string_view what) {
    auto pem = read_pem_source(source);
    if (!pem) return std::unexpected(std::move(pem.error()));
    std::vector<mqtt_core::Bytes> out;
    PemWalk walk(*pem);
    std::optional<PemSection> section;
    std::string error;
    while (walk.next(section, error)) {
        if (!section) return std::unexpected(failures::tls_config(fmt::format("{}: not a PEM certificate ({})", what, error)));
        if (is_certificate_section(section->name)) out.push_back(std::move(section->data));
    }
    if (out.empty()) return std::unexpected(failures::tls_config(fmt::format("{}: no certificate in the PEM", what)));
    return out;
}

CertSummary summarize_certificate(std::span<const std::uint8_t> der) {
    CertSummary s;
    // The bytes and digest are filled before parsing, so a certificate OpenSSL cannot parse still
    // has both.
    s.der.assign(der.begin(), der.end());
    s.sha256 = hex_digest(der);
    if (auto cert = parse_der(der)) {
        s.subject = name_text(X509_get_subject_name(cert.get()));
        s.issuer = name_text(X509_get_issuer_name(cert.get()));
        s.not_before_ms = time_ms(X509_get0_notBefore(cert.get()));
        s.not_after_ms = time_ms(X509_get0_notAfter(cert.get()));
    }
    ERR_clear_error();
    return s;
}

// Lenient counterpart of read_certificates: damaged sections are skipped, and text without
// certificates gives an empty list.
std::vector<CertSummary> read_pem_certificates(std::span<const std::uint8_t> pem) {
    const std::string text(pem.begin(), pem.end());
    std::vector<CertSummary> out;
    PemWalk walk(text);
    std::optional<PemSection> section;
    std::string error;
    while (walk.next(section, error))
        if (section && is_certificate_section(section->name)) out.push_back(summarize_certificate(section->data));
    return out;
}

bool is_dns_name(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    if (name.empty() || name.size() > 253) return false;
    std::size_t label = 0;
    // Runs one step past the end so that the last label is closed by the same branch as the
    // others; the size test comes first, so name[i] is not read there.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '.') {
            if (label == 0 || label > 63) return false;
            // The label is known to be non-empty here, so both indexes fall inside it. For "-a.c"
            // the dot is at 2 with label 2, so name[0] is examined and the name rejected.
            if (name[i - 1] == '-' || name[i - label] == '-') return false;
            label = 0;
            continue;
        }
        const char c = name[i];
        // Underscores are accepted, as in service names. Letters are ASCII only, so an
        // international name must already be in its xn-- form.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
        ++label;
    }
    return true;
}

std::expected<TlsClientConfig, Failure> tls_client_config(const TlsSettings& settings) {
    std::shared_ptr<asio::ssl::context> context;
    // The asio constructor throws when OpenSSL cannot create a context; this turns that into a
    // returned Failure.
    try {
        context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    } catch (const std::system_error& e) {
        return std::unexpected(failures::tls_config(fmt::format("TLS: {}", e.what()), false));
    }
    SSL_CTX* ctx = context->native_handle();
    const int min_version = settings.min_version == TlsVersion::Tls13 ? TLS1_3_VERSION : TLS1_2_VERSION;
    if (SSL_CTX_set_min_proto_version(ctx, min_version) != 1 || SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION) != 1)
        return std::unexpected(failures::tls_config(fmt::format("TLS: {}", openssl_error_text()), false));

    if (!settings.verify) {
        // No chain or name check; OpenSSL still verifies the handshake signatures with the server's key.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    } else {
        StorePtr store(X509_STORE_new());
        // A configured CA replaces the system's anchors rather than adding to them.
        if (settings.ca) {
            auto certs = read_certificates(*settings.ca, "CA");
            if (!certs) return std::unexpected(std::move(certs.error()));
            for (const auto& der : *certs) {
                auto cert = parse_der(der);
                // A single bad certificate fails the configuration here, so a configured CA is
                // never partly loaded.
                if (!cert || X509_STORE_add_cert(store.get(), cert.get()) != 1)
                    return std::unexpected(failures::tls_config(fmt::format("CA certificate: {}", openssl_error_text())));
            }
        } else {
            add_system_anchors(store.get());
        }
        // The context takes over the store, so ownership is released; until this point an early
        // return frees it.
        SSL_CTX_set_cert_store(ctx, store.release());
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    }

    if (settings.cert.has_value() != settings.key.has_value())
        return std::unexpected(failures::tls_config("mutual TLS needs both a client certificate and its key"));
    if (settings.cert) {
        auto chain = read_certificates(*settings.cert, "client certificate");
        if (!chain) return std::unexpected(std::move(chain.error()));
        auto key_pem = read_pem_source(*settings.key);
        if (!key_pem) return std::unexpected(std::move(key_pem.error()));
        auto key = read_private_key(*key_pem, settings.key_passphrase);
        if (!key) return std::unexpected(std::move(key.error()));
        // The first certificate must be the client's own, with intermediates after it, so their
        // order in the PEM matters.
        auto leaf = parse_der(chain->front());
        bool ok = leaf && SSL_CTX_use_certificate(ctx, leaf.get()) == 1;
        for (std::size_t i = 1; ok && i < chain->size(); ++i) {
            auto extra = parse_der((*chain)[i]);
            // The add1 variant takes its own reference, so extra can free its copy on each pass.
            ok = extra && SSL_CTX_add1_chain_cert(ctx, extra.get()) == 1;
        }
        // The certificate is already set, so a key that does not belong to it is caught here
        // rather than during a handshake.
        ok = ok && SSL_CTX_use_PrivateKey(ctx, key->get()) == 1 && SSL_CTX_check_private_key(ctx) == 1;
        if (!ok)
            return std::unexpected(failures::tls_config(fmt::format("client certificate and key: {}", openssl_error_text())));
    }

    std::string protos;
    for (const auto& name : settings.alpn) {
        // Each name is preceded by its length in one byte, so empty names and those over 255 bytes
        // cannot be encoded and are left out. "mqtt" and "http/1.1" become 4, "mqtt", 8,
        // "http/1.1": 14 bytes.
        if (name.empty() || name.size() > 255) continue;
        protos += static_cast<char>(name.size());
        protos += name;
    }
    // With no usable name the ALPN extension is not offered at all.
    if (!protos.empty())
        SSL_CTX_set_alpn_protos(ctx, reinterpret_cast<const unsigned char*>(protos.data()), static_cast<unsigned>(protos.size()));
    return TlsClientConfig{std::move(context), settings.verify};
}

}  // namespace mqtt_engine

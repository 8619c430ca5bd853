/*
 * Turns DER, PEM and file input into owning wrappers around OpenSSL keys and certificates, answers
 * questions about a certificate, and makes self-signed ones. Each parser obtains a raw OpenSSL
 * pointer and hands it to Maker, which takes ownership and, for a certificate, also stores its DER
 * encoding. The accessors then read either the parsed object or those stored bytes, and copy their
 * results out. read_identity joins a certificate with the key that belongs to it.
 * create_self_signed fills a new certificate step by step, and the order counts: subject before
 * issuer, subject key identifier before authority key identifier, signature last.
 */
#include <ua/pki/certificate.hpp>

#include <hvx_core/base64.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/hex_text.hpp>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>

namespace ua::pki {

namespace {

using sec::openssl_error;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// The BIO reads `text` in place without copying it, so the characters must outlive the returned
// pointer.
BioPtr memory_bio(std::string_view text) {
    return BioPtr(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

sec::KeyHandle own_key(EVP_PKEY* key) { return sec::KeyHandle(key, EVP_PKEY_free); }

// The first i2d call only reports the size and the second writes. i2d moves the pointer it is
// given past the output, which is why it gets the copy `at`.
Outcome<Bytes> der_of(X509* cert) {
    const int size = i2d_X509(cert, nullptr);
    if (size <= 0) return failure(status::Bad_CertificateInvalid, openssl_error("the certificate cannot be encoded"));
    Bytes der(static_cast<std::size_t>(size));
    std::uint8_t* at = der.data();
    i2d_X509(cert, &at);
    return der;
}

// The null check matters because ASN1_TIME_to_tm takes a null time to mean the current time. A
// null or unreadable time gives 0, which callers cannot tell apart from 1970-01-01. timegm reads
// the fields as UTC, so the local time zone has no influence.
std::int64_t unix_time(const ASN1_TIME* time) {
    std::tm tm{};
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return 0;
    return static_cast<std::int64_t>(timegm(&tm));
}

// Copies by the stored length, not up to a NUL, so a value with an embedded zero byte keeps its
// full length. The bytes are taken as encoded, without conversion to UTF-8.
std::string text_of(const ASN1_STRING* text) {
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                       static_cast<std::size_t>(ASN1_STRING_length(text)));
}

// Calls `visit` for each subject alternative name in certificate order, and not at all when the
// extension cannot be had. The decoded list is freed before returning, so a visitor must copy what
// it wants to keep.
template <class Visit>
void for_each_alt_name(X509* cert, Visit visit) {
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!names) return;
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) visit(*sk_GENERAL_NAME_value(names, i));
    GENERAL_NAMES_free(names);
}

// The position in the table is the key usage bit number, and the texts are the names OpenSSL's
// extension parser accepts. `bit` must be 0 to 8, as there is no range check; the loop in
// create_self_signed keeps to that.
std::string_view key_usage_name(int bit) {
    static constexpr std::array<std::string_view, 9> names{
        "digitalSignature", "nonRepudiation", "keyEncipherment", "dataEncipherment", "keyAgreement",
        "keyCertSign",      "cRLSign",        "encipherOnly",    "decipherOnly"};
    return names[static_cast<std::size_t>(bit)];
}

// Builds an extension from OpenSSL's configuration syntax. X509_add_ext stores a copy, so `ext` is
// freed whether or not adding worked. Position -1 appends, which makes the order of calls the
// order of extensions in the certificate.
Outcome<void> add_conf_extension(X509* cert, X509V3_CTX& ctx, int nid, const std::string& value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return failure(status::Bad_CertificateInvalid, openssl_error(fmt::format("the extension {} cannot be made", value)));
    const int added = X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    if (added != 1) return failure(status::Bad_CertificateInvalid, openssl_error("the extension cannot be added"));
    return {};
}

// An empty list adds no extension at all rather than an empty one. From its creation on, `names`
// is released through `done` on every return; an entry belongs to the list only once it is pushed,
// so the failure branches before that free it by hand.
Outcome<void> add_alt_names(X509* cert, const std::vector<AltName>& alt_names) {
    if (alt_names.empty()) return {};
    GENERAL_NAMES* names = GENERAL_NAMES_new();
    auto done = [&](Outcome<void> result) {
        GENERAL_NAMES_free(names);
        return result;
    };
    for (const auto& alt : alt_names) {
        GENERAL_NAME* name = GENERAL_NAME_new();
        if (alt.kind == AltName::Kind::Ip) {
            ASN1_OCTET_STRING* address = a2i_IPADDRESS(alt.value.c_str());
            if (!address) {
                GENERAL_NAME_free(name);
                return done(failure(status::Bad_CertificateInvalid, fmt::format("{} is not an IP address", alt.value)));
            }
            // set0 passes ownership of the address to the entry, so it must not be freed
            // separately. a2i_IPADDRESS gives 4 bytes for IPv4 and 16 for IPv6, the two sizes
            // ip_addresses() reads back.
            GENERAL_NAME_set0_value(name, GEN_IPADD, address);
        } else {
            // IA5String holds ASCII only (RFC 5280 §4.2.1.6).
            if (std::any_of(alt.value.begin(), alt.value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
                GENERAL_NAME_free(name);
                return done(failure(status::Bad_CertificateInvalid, fmt::format("{} is not plain ASCII", alt.value)));
            }
            ASN1_IA5STRING* text = ASN1_IA5STRING_new();
            ASN1_STRING_set(text, alt.value.data(), static_cast<int>(alt.value.size()));
            GENERAL_NAME_set0_value(name, alt.kind == AltName::Kind::Uri ? GEN_URI : GEN_DNS, text);
        }
        sk_GENERAL_NAME_push(names, name);
    }
    // This call encodes the list and does not take it over, hence the free that follows on success
    // too. The 0 marks the extension as not critical, and X509V3_ADD_DEFAULT fails if the
    // certificate already has one of this kind.
    if (X509_add1_ext_i2d(cert, NID_subject_alt_name, names, 0, X509V3_ADD_DEFAULT) != 1)
        return done(failure(status::Bad_CertificateInvalid, openssl_error("the alternative names cannot be added")));
    return done({});
}

// The serial the request names, or a random positive one of 128 bits.
bool set_serial(X509* cert, const std::optional<std::uint64_t>& serial) {
    if (serial) return ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert), *serial) == 1;
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return false;
    // Clearing the top bit keeps the number positive, and setting the next one rules out zero and
    // fixes the length. A first byte of 0x00 becomes 0x40, and 0xFF becomes 0x7F.
    bytes[0] = static_cast<unsigned char>((bytes[0] & 0x7F) | 0x40);  // positive, and 127 bits long at least
    std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr),
                                                      BN_free);
    // With a second argument BN_to_ASN1_INTEGER writes into the certificate's own serial field, so
    // nothing new is allocated that would need freeing.
    return number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert)) != nullptr;
}

}  // namespace

// Builds the wrappers the private constructors guard.
struct Maker {
    static PrivateKey key(EVP_PKEY* key) { return PrivateKey(own_key(key)); }
    // Takes ownership of `cert` in every case: it is wrapped before encoding, so a failure of
    // der_of frees it too. Callers must not free the pointer afterwards. The DER made here is what
    // der(), pem(), thumbprint() and operator== work from.
    static Outcome<Certificate> certificate(X509* cert) {
        std::shared_ptr<x509_st> owned(cert, X509_free);
        auto der = der_of(cert);
        if (!der) return std::unexpected(der.error());
        return Certificate(std::move(owned), std::move(*der));
    }
    static X509* raw(const Certificate& c) { return c.cert_.get(); }
};

// 136 base64 characters, for example, become lines of 64, 64 and 8. The two armour lines take 32
// characters plus the label twice, so the constant 40 in the reserve leaves room for them and for
// the newline of a short last line.
std::string pem_armour(std::string_view label, ByteSpan der) {
    std::string base64 = hvx_core::base64::encode(der);
    std::string out;
    out.reserve(base64.size() + base64.size() / 64 + 2 * label.size() + 40);  // no reallocation leaves copies behind
    out += fmt::format("-----BEGIN {}-----\n", label);
    for (std::size_t at = 0; at < base64.size(); at += 64) {
        out.append(base64, at, 64);
        out.push_back('\n');
    }
    out += fmt::format("-----END {}-----\n", label);
    // The armour of a private key: its base64 copy must not outlive it in freed memory.
    OPENSSL_cleanse(base64.data(), base64.capacity());
    return out;
}

// d2i_AutoPrivateKey tells PKCS#8 from the traditional form by the structure of the data, so the
// caller need not say which it has. It advances the pointer it is given, hence the copy `at`.
Outcome<PrivateKey> PrivateKey::from_der(ByteSpan der) {
    const std::uint8_t* at = der.data();
    EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &at, static_cast<long>(der.size()));
    if (!key) return failure(status::Bad_CertificateInvalid, openssl_error("the private key cannot be read"));
    return Maker::key(key);
}

Outcome<PrivateKey> PrivateKey::from_pem(std::string_view pem) {
    auto bio = memory_bio(pem);
    // No pass phrase: an encrypted key fails here instead of OpenSSL asking on the terminal.
    auto no_pass_phrase = [](char*, int, int, void*) -> int { return -1; };
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, no_pass_phrase, nullptr);
    if (!key) return failure(status::Bad_CertificateInvalid, openssl_error("the private key cannot be read"));
    return Maker::key(key);
}

// The content decides the format here, not the extension as in Certificate::read_file:
// "-----BEGIN" anywhere in the file selects PEM, anything else is tried as DER.
Outcome<PrivateKey> PrivateKey::read_file(const std::filesystem::path& path) {
    auto bytes = hvx_core::read_file(path);
    if (!bytes) return failure(status::Bad_CertificateInvalid, fmt::format("cannot read {}: {}", path.string(), bytes.error()));
    auto key = bytes->find("-----BEGIN") != std::string::npos
                   ? from_pem(*bytes)
                   : from_der(ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    std::fill(bytes->begin(), bytes->end(), '\0');
    return key;
}

// The encoding is measured first and then written. `info` is freed at one point after both calls,
// and the size is tested only after that, so the failure return does not leak it.
Outcome<Bytes> PrivateKey::pkcs8_der() const {
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key_.get());
    if (!info) return failure(status::Bad_InternalError, openssl_error("the key has no PKCS#8 form"));
    const int size = i2d_PKCS8_PRIV_KEY_INFO(info, nullptr);
    Bytes der(size > 0 ? static_cast<std::size_t>(size) : 0);
    std::uint8_t* at = der.data();
    if (size > 0) i2d_PKCS8_PRIV_KEY_INFO(info, &at);
    PKCS8_PRIV_KEY_INFO_free(info);
    if (size <= 0) return failure(status::Bad_InternalError, openssl_error("the key cannot be encoded"));
    return der;
}

Outcome<std::string> PrivateKey::pkcs8_pem() const {
    auto der = pkcs8_der();
    if (!der) return std::unexpected(der.error());
    std::string pem = pem_armour("PRIVATE KEY", *der);
    std::fill(der->begin(), der->end(), std::uint8_t{0});
    return pem;
}

// The whole input must be exactly one certificate. d2i_X509 stops after the first DER element and
// leaves `at` there, so a chain of 900 + 1000 bytes is refused; cut it with leaf_of first.
Outcome<Certificate> Certificate::from_der(ByteSpan der) {
    if (der.empty()) return failure(status::Bad_CertificateInvalid, "Cannot make certificate from null bytestring");
    const std::uint8_t* at = der.data();
    X509* cert = d2i_X509(nullptr, &at, static_cast<long>(der.size()));
    if (!cert) return failure(status::Bad_CertificateInvalid, openssl_error("the certificate cannot be read"));
    if (at != der.data() + der.size()) {
        X509_free(cert);
        return failure(status::Bad_CertificateInvalid, "the certificate is followed by other bytes");
    }
    return Maker::certificate(cert);
}

Outcome<Certificate> Certificate::from_pem(std::string_view pem) {
    auto bio = memory_bio(pem);
    X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    if (!cert) return failure(status::Bad_CertificateInvalid, openssl_error("the certificate cannot be read"));
    return Maker::certificate(cert);
}

// The extension is compared exactly and before the file is opened, so "server.DER" is refused
// without being read.
Outcome<Certificate> Certificate::read_file(const std::filesystem::path& path) {
    const auto extension = path.extension().string();
    if (extension != ".der" && extension != ".pem")
        return failure(status::Bad_CertificateInvalid,
                       fmt::format("{}: only \".der\" and \".pem\" certificate files can be read", path.string()));
    auto bytes = hvx_core::read_file(path);
    if (!bytes) return failure(status::Bad_CertificateInvalid, fmt::format("cannot read {}: {}", path.string(), bytes.error()));
    if (extension == ".der") return from_der(ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    return from_pem(*bytes);
}

Outcome<std::string> Certificate::pem() const { return pem_armour("CERTIFICATE", der_); }

std::string Certificate::thumbprint_hex() const { return hvx_core::hex::spaced(thumbprint(), ""); }

// BN_bn2hex prints whole bytes: serial 10 gives "0A" and 256 gives "0100". An empty string means
// that a conversion failed.
std::string Certificate::serial_hex() const {
    std::unique_ptr<BIGNUM, decltype(&BN_free)> number(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert_.get()), nullptr),
                                                      BN_free);
    if (!number) return {};
    std::unique_ptr<char, void (*)(char*)> text(BN_bn2hex(number.get()), [](char* p) { OPENSSL_free(p); });
    return text ? std::string(text.get()) : std::string();
}

// The handle holds its own reference to the key and may outlive this certificate. It is null when
// the key cannot be decoded, which signed_by and read_identity check before use.
sec::KeyHandle Certificate::public_key() const {
    EVP_PKEY* key = X509_get_pubkey(cert_.get());  // a new reference
    return key ? own_key(key) : nullptr;
}

std::uint32_t Certificate::key_bits() const { return sec::rsa_bits(public_key()); }

// Gives the raw bytes of the first common name, or an empty string when there is none.
// common_name_text() differs in converting to UTF-8 and escaping: for the value A,B this returns
// "A,B" and the other "A\,B".
std::string Certificate::common_name() const {
    const X509_NAME* subject = X509_get_subject_name(cert_.get());
    const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (at < 0) return {};
    return text_of(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
}

std::vector<std::string> Certificate::uris() const {
    std::vector<std::string> out;
    for_each_alt_name(cert_.get(), [&](const GENERAL_NAME& name) {
        if (name.type == GEN_URI) out.push_back(text_of(name.d.uniformResourceIdentifier));
    });
    return out;
}

std::vector<std::string> Certificate::dns_names() const {
    std::vector<std::string> out;
    for_each_alt_name(cert_.get(), [&](const GENERAL_NAME& name) {
        if (name.type == GEN_DNS) out.push_back(text_of(name.d.dNSName));
    });
    return out;
}

std::vector<std::string> Certificate::ip_addresses() const {
    std::vector<std::string> out;
    for_each_alt_name(cert_.get(), [&](const GENERAL_NAME& name) {
        if (name.type != GEN_IPADD) return;
        const int size = ASN1_STRING_length(name.d.iPAddress);
        if (size != 4 && size != 16) return;
        std::array<char, INET6_ADDRSTRLEN> text{};
        if (inet_ntop(size == 4 ? AF_INET : AF_INET6, ASN1_STRING_get0_data(name.d.iPAddress), text.data(), text.size()))
            out.emplace_back(text.data());
    });
    return out;
}

namespace {

// Names and values in RFC 4514 form; characters beyond ASCII stay UTF-8 rather than \XX escapes.
constexpr unsigned long rfc4514_name_flags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
// The same escaping as in the name flags, without their separator and ordering flags, so
// common_name_text() writes a value just as subject_text() does.
constexpr unsigned long rfc4514_value_flags = ASN1_STRFLGS_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;

// BIO_get_mem_data returns a pointer into the BIO's own buffer, without a terminating NUL. The
// text is therefore copied by length while the BIO is still alive.
std::string bio_text(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string name_text(const X509_NAME* name) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), name, 0, rfc4514_name_flags) < 0) return {};
    return bio_text(bio.get());
}

// Given a null output pointer, i2d allocates the buffer itself, so it has to be released with
// OPENSSL_free after the copy. tbs_der() does the same.
Bytes name_der(const X509_NAME* name) {
    unsigned char* out = nullptr;
    const int size = i2d_X509_NAME(name, &out);
    if (size <= 0) return {};
    Bytes der(out, out + size);
    OPENSSL_free(out);
    return der;
}

// The last argument 1 forces dotted numbers even for OIDs OpenSSL knows by name. OBJ_obj2txt
// returns the length the full text needs, not what it wrote, so the size is capped: an OID of 200
// characters yields the first 127 instead of a read past the buffer.
std::string oid_text(const ASN1_OBJECT* object) {
    std::array<char, 128> text{};
    const int size = OBJ_obj2txt(text.data(), static_cast<int>(text.size()), object, 1);
    if (size <= 0) return {};
    return std::string(text.data(), std::min<std::size_t>(static_cast<std::size_t>(size), text.size() - 1));
}

}  // namespace

std::string Certificate::subject_text() const { return name_text(X509_get_subject_name(cert_.get())); }
std::string Certificate::issuer_text() const { return name_text(X509_get_issuer_name(cert_.get())); }

// nullopt means that there is no common name or that it could not be printed, while a common name
// that is present but empty gives an empty string.
std::optional<std::string> Certificate::common_name_text() const {
    const X509_NAME* subject = X509_get_subject_name(cert_.get());
    const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (at < 0) return std::nullopt;
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || ASN1_STRING_print_ex(bio.get(), X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)),
                                     rfc4514_value_flags) < 0)
        return std::nullopt;
    return bio_text(bio.get());
}

Bytes Certificate::subject_der() const { return name_der(X509_get_subject_name(cert_.get())); }
Bytes Certificate::issuer_der() const { return name_der(X509_get_issuer_name(cert_.get())); }

Outcome<Bytes> Certificate::tbs_der() const {
    unsigned char* out = nullptr;
    const int size = i2d_re_X509_tbs(cert_.get(), &out);
    if (size <= 0) return failure(status::Bad_CertificateInvalid, openssl_error("the to-be-signed part cannot be encoded"));
    Bytes der(out, out + size);
    OPENSSL_free(out);
    return der;
}

// The pointer from X509_get0_signature still belongs to the certificate, so the bytes are copied
// and nothing is freed.
Bytes Certificate::signature() const {
    const ASN1_BIT_STRING* bits = nullptr;
    X509_get0_signature(&bits, nullptr, cert_.get());
    if (!bits) return {};
    const std::uint8_t* data = ASN1_STRING_get0_data(bits);
    return Bytes(data, data + ASN1_STRING_length(bits));
}

// Reads the algorithm stated beside the signature value, not the one inside the to-be-signed part.
std::string Certificate::signature_algorithm_oid() const {
    const X509_ALGOR* algorithm = nullptr;
    X509_get0_signature(nullptr, &algorithm, cert_.get());
    if (!algorithm) return {};
    const ASN1_OBJECT* object = nullptr;
    X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    return object ? oid_text(object) : std::string();
}

std::optional<std::uint16_t> Certificate::key_usage() const {
    // Without an index OpenSSL answers nothing for a missing, repeated or undecodable extension.
    auto* bits = static_cast<ASN1_BIT_STRING*>(X509_get_ext_d2i(cert_.get(), NID_key_usage, nullptr, nullptr));
    if (!bits) return std::nullopt;
    std::uint16_t usage = 0;
    // ASN.1 counts bits from the most significant end of the first byte, while the result puts bit
    // n at 1 << n. An encoded byte 0xF4 has bits 0, 1, 2, 3 and 5 set and therefore becomes 0x2F.
    // A result of 0 means the extension is present with none of these bits, unlike nullopt.
    for (int bit = 0; bit < 9; ++bit)
        if (ASN1_BIT_STRING_get_bit(bits, bit)) usage = static_cast<std::uint16_t>(usage | (1u << bit));
    ASN1_BIT_STRING_free(bits);
    return usage;
}

std::optional<std::vector<std::string>> Certificate::extended_key_usage() const {
    auto* usages = static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(cert_.get(), NID_ext_key_usage, nullptr, nullptr));
    if (!usages) return std::nullopt;
    std::vector<std::string> out;
    for (int i = 0; i < sk_ASN1_OBJECT_num(usages); ++i) out.push_back(oid_text(sk_ASN1_OBJECT_value(usages, i)));
    EXTENDED_KEY_USAGE_free(usages);
    return out;
}

std::int64_t Certificate::not_before() const { return unix_time(X509_get0_notBefore(cert_.get())); }
std::int64_t Certificate::not_after() const { return unix_time(X509_get0_notAfter(cert_.get())); }

// Checks the signature only; names, validity dates and the issuer's extensions play no part, so
// callers combine it with issuer_named and their own checks.
bool Certificate::signed_by(const Certificate& issuer) const {
    auto key = issuer.public_key();
    const bool good = key && X509_verify(cert_.get(), key.get()) == 1;
    // A failed verification leaves entries in the thread's OpenSSL error queue. They are dropped
    // because false is an ordinary answer here and should not show up as the cause of some later
    // error.
    ERR_clear_error();
    return good;
}

// X509_NAME_cmp compares a canonical form that ignores letter case and extra blanks, so two names
// may match here although issuer_der() and subject_der() differ in bytes.
bool Certificate::issuer_named(const Certificate& issuer) const {
    return X509_NAME_cmp(X509_get_issuer_name(cert_.get()), X509_get_subject_name(issuer.cert_.get())) == 0;
}

bool Certificate::claims_self_signed() const {
    return X509_NAME_cmp(X509_get_issuer_name(cert_.get()), X509_get_subject_name(cert_.get())) == 0;
}

// The name comparison comes first because it is cheap: a certificate issued under another name is
// ruled out without a signature check.
bool Certificate::self_signed() const { return claims_self_signed() && signed_by(*this); }

// Reads only the outer tag and length and validates nothing inside. For 30 82 03 10 the length
// takes two bytes, 0x0310 = 784, after a header of 4, so the result is the first 788 bytes. The
// returned span points into `chain` and lives no longer than its data.
ByteSpan leaf_of(ByteSpan chain) {
    // A SEQUENCE with a definite length of up to four length bytes.
    if (chain.size() < 2 || chain[0] != 0x30) return chain;
    std::size_t header = 2;
    std::size_t length = chain[1];
    if (length & 0x80) {
        const std::size_t bytes = length & 0x7F;
        // 0x80 gives a count of 0, the indefinite length that DER does not allow. The size check
        // keeps the length bytes inside the input and ensures that `header` never exceeds
        // chain.size().
        if (bytes == 0 || bytes > 4 || chain.size() < 2 + bytes) return chain;
        length = 0;
        for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | chain[2 + i];
        header += bytes;
    }
    // Written as a subtraction so that a huge claimed length cannot wrap the sum; the checks above
    // keep the right side from going below zero.
    if (length > chain.size() - header) return chain;
    return chain.first(header + length);
}

// Input without a whole leading element is compared in full. Two empty spans count as the same, so
// a caller for whom a missing certificate matters must test for that itself.
bool same_leaf(ByteSpan a, ByteSpan b) {
    const ByteSpan x = leaf_of(a);
    const ByteSpan y = leaf_of(b);
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
}

Outcome<Identity> read_identity(const std::filesystem::path& certificate, const std::filesystem::path& key) {
    auto cert = Certificate::read_file(certificate);
    if (!cert) return std::unexpected(cert.error());
    auto private_key = PrivateKey::read_file(key);
    if (!private_key) return std::unexpected(private_key.error());
    auto public_key = cert->public_key();
    // EVP_PKEY_eq compares the public parts. It returns 0 for different keys and negative values
    // for different types or unsupported comparisons, so only 1 counts as a match.
    if (!public_key || EVP_PKEY_eq(public_key.get(), private_key->handle().get()) != 1)
        return failure(status::Bad_CertificateInvalid,
                       fmt::format("the private key {} is not the key of the certificate {}", key.string(), certificate.string()));
    return Identity{std::move(*cert), std::move(*private_key)};
}

Outcome<SelfSigned> create_self_signed(const SelfSignedRequest& request) {
    if (request.key_bits < 1024 || request.key_bits > 16384)
        return failure(status::Bad_InternalError, fmt::format("an RSA key of {} bits is not offered", request.key_bits));
    // EVP_PKEY_Q_keygen is variadic and reads the RSA size as a size_t, so the cast is required:
    // an uncast 32-bit argument would have the wrong type.
    EVP_PKEY* raw_key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<std::size_t>(request.key_bits));
    if (!raw_key) return failure(status::Bad_InternalError, openssl_error("the RSA key cannot be generated"));
    // `key` owns the pointer from here on. raw_key is only borrowed for setting the public key and
    // signing, so `key` must not be moved away or destroyed before X509_sign.
    PrivateKey key = Maker::key(raw_key);

    X509* cert = X509_new();
    std::unique_ptr<X509, decltype(&X509_free)> guard(cert, X509_free);
    auto bad = [](std::string what) { return failure(status::Bad_InternalError, openssl_error(what)); };
    const std::int64_t start = request.not_before.value_or(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    // Widened before multiplying: in 32 bits the product would wrap from 49,711 days on. 365 days
    // give 31,536,000 seconds.
    const std::int64_t end = start + std::int64_t{request.validity_days} * 86'400;
    if (X509_set_version(cert, X509_VERSION_3) != 1 ||
        !set_serial(cert, request.serial) ||
        !ASN1_TIME_set(X509_getm_notBefore(cert), static_cast<time_t>(start)) ||
        !ASN1_TIME_set(X509_getm_notAfter(cert), static_cast<time_t>(end)) || X509_set_pubkey(cert, raw_key) != 1)
        return bad("the certificate cannot be filled in");

    // This is the certificate's own name object, not a copy, so the entries added below go
    // straight into the subject.
    X509_NAME* name = X509_get_subject_name(cert);
    const std::array<std::pair<const char*, const std::string*>, 5> fields{{{"CN", &request.common_name},
                                                                           {"O", &request.organization},
                                                                           {"OU", &request.organizational_unit},
                                                                           {"C", &request.country},
                                                                           {"ST", &request.state}}};
    for (const auto& [field, value] : fields) {
        if (value->empty()) continue;
        // -1 appends and 0 starts a new relative distinguished name, so the fields keep the order
        // of the table. OpenSSL checks the length limits of each field: a country that is not
        // exactly two characters long fails here.
        if (X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value->data()),
                                       static_cast<int>(value->size()), -1, 0) != 1)
            return failure(status::Bad_InternalError, openssl_error(fmt::format("the subject field {} is not valid", field)));
    }
    // The issuer receives a copy of the name, so this has to follow the last subject entry;
    // otherwise the two would differ and claims_self_signed() would be false.
    if (X509_set_issuer_name(cert, name) != 1) return bad("the issuer cannot be set");

    X509V3_CTX ctx;
    // The certificate is named as both issuer and subject, so the extensions that look up the
    // issuer's key find this certificate's own.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    std::string usages;
    // Builds the comma-separated list OpenSSL expects. 0x2F yields digitalSignature,
    // nonRepudiation, keyEncipherment, dataEncipherment and keyCertSign. Bits above 8 are ignored,
    // and a mask without any of the nine bits leaves the extension out.
    for (int bit = 0; bit < 9; ++bit) {
        if (!(request.key_usage & (1u << bit))) continue;
        if (!usages.empty()) usages += ",";
        usages += key_usage_name(bit);
    }
    std::string extended;
    for (const auto& oid : request.extended_key_usage) extended += (extended.empty() ? "" : ",") + oid;
    if (auto ok = add_conf_extension(cert, ctx, NID_subject_key_identifier, "hash"); !ok) return std::unexpected(ok.error());
    // "keyid:always" copies the subject key identifier of the issuer, which is this same
    // certificate, so that extension must already be there. Its "hash" in turn needs the public
    // key set earlier.
    if (auto ok = add_conf_extension(cert, ctx, NID_authority_key_identifier, "keyid:always"); !ok)
        return std::unexpected(ok.error());
    if (auto ok = add_conf_extension(cert, ctx, NID_basic_constraints, "critical,CA:FALSE"); !ok)
        return std::unexpected(ok.error());
    if (!usages.empty()) {
        if (auto ok = add_conf_extension(cert, ctx, NID_key_usage, "critical," + usages); !ok) return std::unexpected(ok.error());
    }
    if (!extended.empty()) {
        if (auto ok = add_conf_extension(cert, ctx, NID_ext_key_usage, extended); !ok) return std::unexpected(ok.error());
    }
    if (auto ok = add_alt_names(cert, request.alt_names); !ok) return std::unexpected(ok.error());
    // The signature covers all fields and extensions, so nothing may be changed after this call.
    // X509_sign returns the signature's size on success, hence the test for zero or less.
    if (X509_sign(cert, raw_key, EVP_sha256()) <= 0) return bad("the certificate cannot be signed");
    // release() ends the guard's ownership at the moment Maker takes over, which avoids a double
    // free and still frees the certificate if encoding fails.
    auto made = Maker::certificate(guard.release());
    if (!made) return std::unexpected(made.error());
    return SelfSigned{std::move(*made), std::move(key)};
}

}  // namespace ua::pki

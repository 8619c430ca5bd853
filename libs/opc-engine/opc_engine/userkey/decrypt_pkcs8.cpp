/*
 * Decrypts a PKCS#8 key in three stages: read the DER container into a scheme and its ciphertext,
 * derive the AES key from the passphrase, then decrypt and check the result. The readers stop at
 * the first fault, which decrypt_pkcs8 reports as damage with its byte offset, while well-formed
 * but unacceptable parameters become unsupported errors. The parsed structures hold spans into the
 * decoded body, not copies, so the body has to outlive them. CBC has no integrity check of its
 * own, so plaintext that is not a PrivateKeyInfo is taken as a sign of a wrong passphrase.
 */
#include <opc_engine/userkey/decrypt.hpp>

#include <opc_engine/userkey/der_reader.hpp>

#include <ua/pki/certificate.hpp>

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <variant>

namespace opc_engine::userkey {

namespace {

constexpr std::string_view pbes2_oid = "1.2.840.113549.1.5.13";
constexpr std::string_view pbkdf2_oid = "1.2.840.113549.1.5.12";
constexpr std::string_view scrypt_oid = "1.3.6.1.4.1.11591.4.11";
// The older PKCS#5 schemes, which pair MD2, MD5 or SHA-1 with DES or RC2. They are listed so that
// such a file is reported as unsupported; an OID that is not recognised counts as damage.
constexpr std::array<std::string_view, 6> pbes1_oids{"1.2.840.113549.1.5.1", "1.2.840.113549.1.5.3",
                                                     "1.2.840.113549.1.5.4", "1.2.840.113549.1.5.6",
                                                     "1.2.840.113549.1.5.10", "1.2.840.113549.1.5.11"};

// Maps the HMAC identifiers to the digest names that derive looks up in OpenSSL. Null means an
// unknown PRF.
const char* prf_digest(std::string_view oid) {
    if (oid == "1.2.840.113549.2.7") return "SHA1";
    if (oid == "1.2.840.113549.2.8") return "SHA224";
    if (oid == "1.2.840.113549.2.9") return "SHA256";
    if (oid == "1.2.840.113549.2.10") return "SHA384";
    if (oid == "1.2.840.113549.2.11") return "SHA512";
    return nullptr;
}

// Key size in bytes of the AES-CBC identifiers for 128, 192 and 256 bits; 0 means any other
// cipher.
std::size_t aes_key_length(std::string_view oid) {
    if (oid == "2.16.840.1.101.3.4.1.2") return 16;
    if (oid == "2.16.840.1.101.3.4.1.22") return 24;
    if (oid == "2.16.840.1.101.3.4.1.42") return 32;
    return 0;
}

struct Pbkdf2 {
    std::span<const std::uint8_t> salt;
    std::uint64_t iterations = 0;
    std::optional<std::uint64_t> key_length;
    // The standard's default PRF is HMAC with SHA-1, so this value stands when the file names
    // none.
    const char* digest = "SHA1";
};

struct Scrypt {
    std::span<const std::uint8_t> salt;
    std::uint64_t n = 0, r = 0, p = 0;
    std::optional<std::uint64_t> key_length;
};

struct Pbes2 {
    std::variant<Pbkdf2, Scrypt> kdf;
    // Set from the cipher, not from the key derivation parameters; derive requires the two to
    // agree when the file states both.
    std::size_t key_length = 0;
    std::string cipher_oid;
    std::span<const std::uint8_t> iv;
};

// A marker without data: decrypt_pkcs8 refuses the scheme, so its parameters are not kept.
struct Pbes1 {};

struct Encrypted {
    std::variant<Pbes1, Pbes2> scheme;
    std::span<const std::uint8_t> data;
};

using der::Read;
namespace tag = der::tag;

// Places the fault at the tag byte of the identifier itself, not at the sequence around it.
std::unexpected<der::Fault> unknown_oid(const std::string& oid, const der::Element& e) {
    return std::unexpected(der::Fault{fmt::format("unknown object identifier {}", oid), e.offset});
}

// The optional trailing key length of the key-derivation parameters.
Read<std::optional<std::uint64_t>> optional_key_length(der::Reader& params) {
    // Only the tag tells whether the length is there. Anything else, such as the PRF sequence, is
    // left unread for the caller.
    if (params.peek() != tag::integer) return std::optional<std::uint64_t>();
    auto e = params.next();
    if (!e) return std::unexpected(e.error());
    auto value = der::unsigned_of(*e);
    if (!value) return std::unexpected(value.error());
    return std::optional<std::uint64_t>(*value);
}

// Reads salt, iteration count, optional key length and optional PRF, in that fixed order. The
// values are not judged here: a count of zero parses and is refused later by derive.
Read<Pbkdf2> read_pbkdf2(const der::Element& params_element) {
    if (params_element.tag != tag::sequence) return std::unexpected(der::Fault{"expected SEQUENCE", params_element.offset});
    auto params = der::inside(params_element);
    Pbkdf2 out;
    auto salt = params.expect(tag::octet_string, "OCTET STRING salt");
    if (!salt) return std::unexpected(salt.error());
    out.salt = salt->content;
    auto count = params.next();
    if (!count) return std::unexpected(count.error());
    auto iterations = der::unsigned_of(*count);
    if (!iterations) return std::unexpected(iterations.error());
    out.iterations = *iterations;
    auto key_length = optional_key_length(params);
    if (!key_length) return std::unexpected(key_length.error());
    out.key_length = *key_length;
    if (!params.done()) {
        auto prf = params.expect(tag::sequence, "SEQUENCE PRF");
        if (!prf) return std::unexpected(prf.error());
        auto inner = der::inside(*prf);
        auto id = inner.next();
        if (!id) return std::unexpected(id.error());
        auto oid = der::oid_of(*id);
        if (!oid) return std::unexpected(oid.error());
        out.digest = prf_digest(*oid);
        // Must come before any use of digest, which is null at this point for an unknown PRF.
        if (!out.digest) return unknown_oid(*oid, *id);
        auto null = inner.expect(tag::null, "NULL PRF parameter");
        if (!null) return std::unexpected(null.error());
        if (auto end = inner.finish(); !end) return std::unexpected(end.error());
    }
    if (auto end = params.finish(); !end) return std::unexpected(end.error());
    return out;
}

Read<Scrypt> read_scrypt(const der::Element& params_element) {
    if (params_element.tag != tag::sequence) return std::unexpected(der::Fault{"expected SEQUENCE", params_element.offset});
    auto params = der::inside(params_element);
    Scrypt out;
    auto salt = params.expect(tag::octet_string, "OCTET STRING salt");
    if (!salt) return std::unexpected(salt.error());
    out.salt = salt->content;
    // The array order is the order in the file: cost N, block size r, parallelism p.
    for (std::uint64_t* field : {&out.n, &out.r, &out.p}) {
        auto e = params.next();
        if (!e) return std::unexpected(e.error());
        auto value = der::unsigned_of(*e);
        if (!value) return std::unexpected(value.error());
        *field = *value;
    }
    auto key_length = optional_key_length(params);
    if (!key_length) return std::unexpected(key_length.error());
    out.key_length = *key_length;
    if (auto end = params.finish(); !end) return std::unexpected(end.error());
    return out;
}

// AlgorithmIdentifier: its OID and its parameters element (none when absent).
Read<std::pair<std::string, std::optional<der::Element>>> algorithm(der::Reader& reader, const char* what,
                                                                   der::Element* id_element = nullptr) {
    // Consumes the whole AlgorithmIdentifier from the caller's reader, then walks its contents
    // with a reader of its own.
    auto seq = reader.expect(tag::sequence, what);
    if (!seq) return std::unexpected(seq.error());
    auto inner = der::inside(*seq);
    auto id = inner.next();
    if (!id) return std::unexpected(id.error());
    auto oid = der::oid_of(*id);
    if (!oid) return std::unexpected(oid.error());
    // Handed out so that callers can place later faults, such as missing parameters, at the
    // identifier.
    if (id_element) *id_element = *id;
    std::optional<der::Element> params;
    if (!inner.done()) {
        auto p = inner.next();
        if (!p) return std::unexpected(p.error());
        params = *p;
    }
    if (auto end = inner.finish(); !end) return std::unexpected(end.error());
    return std::pair{std::move(*oid), params};
}

// The key derivation function comes first and the cipher second, both as AlgorithmIdentifiers read
// from the same reader, so the two calls cannot be swapped.
Read<Pbes2> read_pbes2(const der::Element& params_element) {
    if (params_element.tag != tag::sequence) return std::unexpected(der::Fault{"expected SEQUENCE", params_element.offset});
    auto params = der::inside(params_element);
    Pbes2 out;
    der::Element kdf_id;
    auto kdf = algorithm(params, "SEQUENCE key derivation function", &kdf_id);
    if (!kdf) return std::unexpected(kdf.error());
    if (!kdf->second) return std::unexpected(der::Fault{"missing key derivation parameters", kdf_id.offset});
    if (kdf->first == pbkdf2_oid) {
        auto p = read_pbkdf2(*kdf->second);
        if (!p) return std::unexpected(p.error());
        out.kdf = *p;
    } else if (kdf->first == scrypt_oid) {
        auto p = read_scrypt(*kdf->second);
        if (!p) return std::unexpected(p.error());
        out.kdf = *p;
    } else {
        return unknown_oid(kdf->first, kdf_id);
    }
    der::Element cipher_id;
    auto cipher = algorithm(params, "SEQUENCE encryption scheme", &cipher_id);
    if (!cipher) return std::unexpected(cipher.error());
    out.key_length = aes_key_length(cipher->first);
    if (out.key_length == 0) return unknown_oid(cipher->first, cipher_id);
    out.cipher_oid = cipher->first;
    // For AES-CBC the cipher's parameters are the IV itself, one 16-byte block.
    if (!cipher->second || cipher->second->tag != tag::octet_string || cipher->second->content.size() != 16)
        return std::unexpected(der::Fault{"expected a 16-byte OCTET STRING IV", cipher_id.offset});
    out.iv = cipher->second->content;
    if (auto end = params.finish(); !end) return std::unexpected(end.error());
    return out;
}

Read<Encrypted> read_encrypted(std::span<const std::uint8_t> data) {
    der::Reader top(data);
    auto outer = top.expect(tag::sequence, "SEQUENCE EncryptedPrivateKeyInfo");
    if (!outer) return std::unexpected(outer.error());
    // Nothing may follow the outer SEQUENCE, so trailing bytes count as damage.
    if (auto end = top.finish(); !end) return std::unexpected(end.error());
    auto inner = der::inside(*outer);
    der::Element scheme_id;
    auto scheme = algorithm(inner, "SEQUENCE encryption algorithm", &scheme_id);
    if (!scheme) return std::unexpected(scheme.error());
    Encrypted out;
    // The remaining fields are still read for these schemes, so a broken container is reported as
    // damaged before the scheme is refused.
    if (std::find(pbes1_oids.begin(), pbes1_oids.end(), scheme->first) != pbes1_oids.end()) {
        out.scheme = Pbes1{};
    } else if (scheme->first == pbes2_oid) {
        if (!scheme->second) return std::unexpected(der::Fault{"missing PBES2 parameters", scheme_id.offset});
        auto pbes2 = read_pbes2(*scheme->second);
        if (!pbes2) return std::unexpected(pbes2.error());
        out.scheme = std::move(*pbes2);
    } else {
        return unknown_oid(scheme->first, scheme_id);
    }
    auto encrypted = inner.expect(tag::octet_string, "OCTET STRING encrypted data");
    if (!encrypted) return std::unexpected(encrypted.error());
    if (auto end = inner.finish(); !end) return std::unexpected(end.error());
    out.data = encrypted->content;
    return out;
}

KeyError invalid_parameters(std::string_view oid) {
    return KeyError::unsupported(fmt::format("PKCS#5 parameters for algorithm {} are invalid", oid));
}

// scrypt's own limits (RFC 7914 as OpenSSL applies them) and the memory cap.
bool scrypt_acceptable(const Scrypt& s) {
    // N must be a power of two above 1, which also makes the zero count below its exact logarithm:
    // 16384 gives 14.
    if (s.n < 2 || !std::has_single_bit(s.n) || s.r == 0 || s.p == 0) return false;
    const auto log2_n = static_cast<std::uint64_t>(std::countr_zero(s.n));
    // scrypt needs N below 2^(16·r); with r = 1 the largest N is 32768. The bound on r is tested
    // first and keeps 16 * s.r from overflowing.
    if (s.r >= (1ull << 59) / 16 || log2_n >= 16 * s.r) return false;
    // The product can wrap only for r of 2^34 or more, and the next test refuses those.
    if (s.p >= (1ull << 30) || s.r * s.p >= (1ull << 30)) return false;
    if (s.r > max_scrypt_memory / 128) return false;
    const std::uint64_t block = 128 * s.r;
    // Dividing the cap avoids an overflow in the products below. With r = 8 a block is 1024 bytes,
    // so N = 262144 just passes here, but its 256 MiB plus the 3072 bytes that p = 1 adds exceed
    // the cap in the final sum.
    if (s.n > max_scrypt_memory / block || s.p > max_scrypt_memory / block) return false;
    // OpenSSL's own count: 128·r·(N + 2) for V and 128·r·p for B.
    return block * s.n + block * (s.p + 2) <= max_scrypt_memory;
}

std::expected<SecretBytes, KeyError> derive(const Pbes2& scheme, std::string_view passphrase) {
    // Sized in full beforehand, because both derivation functions write straight into the buffer
    // and take its size as the wanted key length.
    SecretBytes key(std::vector<std::uint8_t>(scheme.key_length));
    if (const auto* p = std::get_if<Pbkdf2>(&scheme.kdf)) {
        // A stated key length has to match the cipher's. The upper limit on iterations bounds the
        // running time and also makes the cast to int below lossless.
        if ((p->key_length && *p->key_length != scheme.key_length) || p->iterations == 0 ||
            p->iterations > max_pbkdf2_iterations)
            return std::unexpected(invalid_parameters(pbkdf2_oid));
        const EVP_MD* md = EVP_get_digestbyname(p->digest);
        if (!md || PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), p->salt.data(),
                                     static_cast<int>(p->salt.size()), static_cast<int>(p->iterations), md,
                                     static_cast<int>(key.bytes.size()), key.bytes.data()) != 1)
            return std::unexpected(invalid_parameters(pbkdf2_oid));
        return key;
    }
    const auto& s = std::get<Scrypt>(scheme.kdf);
    // Checked before OpenSSL is called, so costly parameters are refused without allocating
    // anything for them.
    if ((s.key_length && *s.key_length != scheme.key_length) || !scrypt_acceptable(s))
        return std::unexpected(invalid_parameters(scrypt_oid));
    if (EVP_PBE_scrypt(passphrase.data(), passphrase.size(), s.salt.data(), s.salt.size(), s.n, s.r, s.p,
                       max_scrypt_memory, key.bytes.data(), key.bytes.size()) != 1)
        return std::unexpected(invalid_parameters(scrypt_oid));
    return key;
}

// The algorithm OID of a PrivateKeyInfo: SEQUENCE { INTEGER, SEQUENCE { OID, ... }, OCTET STRING, ... }.
std::optional<std::string> private_key_algorithm(std::span<const std::uint8_t> info) {
    der::Reader top(info);
    auto outer = top.expect(tag::sequence, "SEQUENCE");
    // Bytes after the outer element rule out a PrivateKeyInfo.
    if (!outer || !top.done()) return std::nullopt;
    auto inner = der::inside(*outer);
    auto version = inner.expect(tag::integer, "INTEGER");
    if (!version || !der::unsigned_of(*version)) return std::nullopt;
    auto alg = algorithm(inner, "SEQUENCE");
    if (!alg) return std::nullopt;
    // The key is only required to be present. What follows it is not examined, since PKCS#8 allows
    // optional attributes there.
    auto key = inner.expect(tag::octet_string, "OCTET STRING");
    if (!key) return std::nullopt;
    return alg->first;
}

}  // namespace

std::expected<std::string, KeyError> decrypt_pkcs8(const PemBlock& block, std::string_view passphrase) {
    auto body = decode_body(block.body);
    if (!body) return std::unexpected(body.error());
    // The spans in the result point into body, which therefore stays in scope until the end of the
    // function.
    auto encrypted = read_encrypted(body->bytes);
    if (!encrypted) return std::unexpected(KeyError::damaged(encrypted.error().text()));
    if (std::holds_alternative<Pbes1>(encrypted->scheme))
        return std::unexpected(KeyError::unsupported("PKCS#5 encryption/decryption unsupported for PBES1 (won't fix)"));
    const auto& scheme = std::get<Pbes2>(encrypted->scheme);
    auto key = derive(scheme, passphrase);
    if (!key) return std::unexpected(key.error());
    // A copy, because aes_cbc_decrypt works in place and the parsed data is a read-only view.
    SecretBytes plain(std::vector<std::uint8_t>(encrypted->data.begin(), encrypted->data.end()));
    if (!aes_cbc_decrypt(key->bytes, scheme.iv, plain.bytes)) return std::unexpected(KeyError::wrong_passphrase());
    // Padding can come out valid by chance under a wrong key, so the plaintext has to pass two
    // structural checks as well.
    if (!der::single_sequence(plain.bytes)) return std::unexpected(KeyError::wrong_passphrase());
    const auto algorithm_oid = private_key_algorithm(plain.bytes);
    if (!algorithm_oid) return std::unexpected(KeyError::wrong_passphrase());
    // By now the plaintext has the shape of a private key, so the passphrase is taken as right and
    // another algorithm is reported as unsupported.
    if (*algorithm_oid != rsa_encryption_oid) return std::unexpected(KeyError::unsupported("the key is not an RSA key"));
    return ua::pki::pem_armour(pkcs8_label, plain.bytes);
}

}  // namespace opc_engine::userkey

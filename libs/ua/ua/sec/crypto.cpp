#include <ua/sec/crypto.hpp>

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <hvx_core/panic.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace ua::sec {

namespace {

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

// Fetched once: EVP_MAC_fetch is costly and the MAC is used for every chunk.
EVP_MAC* hmac_algorithm() {
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

std::size_t oaep_overhead(const EVP_MD* digest) { return 2 * static_cast<std::size_t>(EVP_MD_get_size(digest)) + 2; }

Outcome<void> set_padding(EVP_PKEY_CTX* ctx, AsymmetricEncryption scheme) {
    int padding = scheme == AsymmetricEncryption::RsaPkcs1v15 ? RSA_PKCS1_PADDING : RSA_PKCS1_OAEP_PADDING;
    if (EVP_PKEY_CTX_set_rsa_padding(ctx, padding) <= 0)
        return failure(status::Bad_InternalError, openssl_error("cannot set the RSA padding"));
    if (scheme == AsymmetricEncryption::RsaOaepSha256) {
        if (EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) <= 0 || EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) <= 0)
            return failure(status::Bad_InternalError, openssl_error("cannot set OAEP with SHA-256"));
    }
    return {};
}

const EVP_MD* signature_digest(AsymmetricSignature scheme) {
    return scheme == AsymmetricSignature::RsaPkcs1v15Sha1 ? EVP_sha1() : EVP_sha256();
}

Outcome<void> set_signature_padding(EVP_PKEY_CTX* ctx, AsymmetricSignature scheme) {
    if (scheme != AsymmetricSignature::RsaPssSha256) {
        if (EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) <= 0)
            return failure(status::Bad_InternalError, openssl_error("cannot set PKCS#1 v1.5 signatures"));
        return {};
    }
    // RSA-PSS with SHA-256 and a salt as long as the digest (OPC 10000-7 RsaPss-Sha2-256).
    if (EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PSS_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx, 32) <= 0 || EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) <= 0)
        return failure(status::Bad_InternalError, openssl_error("cannot set RSA-PSS signatures"));
    return {};
}

}  // namespace

std::string openssl_error(std::string_view what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return std::string(what);
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    return fmt::format("{}: {}", what, text.data());
}

Bytes random_bytes(std::size_t count) {
    Bytes out(count);
    if (count != 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1)
        hvx_core::panic(openssl_error("the random generator failed"));
    return out;
}

Bytes sha1(ByteSpan data) {
    Bytes out(20);
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_sha1(), nullptr);
    return out;
}

Bytes sha256(ByteSpan data) {
    Bytes out(32);
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_sha256(), nullptr);
    return out;
}

std::size_t digest_size(Digest digest) { return digest == Digest::Sha1 ? 20 : 32; }

Bytes hmac(Digest digest, ByteSpan key, ByteSpan data) {
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(hmac_algorithm()));
    std::array<OSSL_PARAM, 2> params{
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(digest == Digest::Sha1 ? "SHA1" : "SHA256"), 0),
        OSSL_PARAM_construct_end()};
    Bytes out(digest_size(digest));
    std::size_t size = 0;
    static const std::uint8_t empty = 0;
    if (!ctx || EVP_MAC_init(ctx.get(), key.empty() ? &empty : key.data(), key.size(), params.data()) != 1 ||
        EVP_MAC_update(ctx.get(), data.data(), data.size()) != 1 || EVP_MAC_final(ctx.get(), out.data(), &size, out.size()) != 1)
        hvx_core::panic(openssl_error("HMAC failed"));
    return out;
}

Outcome<void> aes_cbc(bool encrypt, ByteSpan key, ByteSpan iv, std::span<std::uint8_t> data) {
    if (data.size() % SecurityPolicy::block_size != 0 || iv.size() != SecurityPolicy::block_size)
        return failure(status::Bad_SecurityChecksFailed, "the encrypted data is not a whole number of AES blocks");
    const EVP_CIPHER* cipher = key.size() == 16 ? EVP_aes_128_cbc() : key.size() == 32 ? EVP_aes_256_cbc() : nullptr;
    if (!cipher) return failure(status::Bad_InternalError, "the AES key must be 16 or 32 bytes");
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), data.data(), &n, data.data(), static_cast<int>(data.size())) != 1 ||
        static_cast<std::size_t>(n) != data.size())
        return failure(status::Bad_SecurityChecksFailed, openssl_error("AES-CBC failed"));
    return {};
}

std::size_t rsa_size(const KeyHandle& key) {
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return 0;
    return static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
}

std::uint32_t rsa_bits(const KeyHandle& key) {
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return 0;
    return static_cast<std::uint32_t>(EVP_PKEY_get_bits(key.get()));
}

std::size_t plain_block_size(AsymmetricEncryption scheme, std::size_t key_bytes) {
    std::size_t overhead = 0;
    switch (scheme) {
        case AsymmetricEncryption::None: return key_bytes;
        case AsymmetricEncryption::RsaPkcs1v15: overhead = 11; break;
        case AsymmetricEncryption::RsaOaepSha1: overhead = oaep_overhead(EVP_sha1()); break;
        case AsymmetricEncryption::RsaOaepSha256: overhead = oaep_overhead(EVP_sha256()); break;
    }
    return key_bytes > overhead ? key_bytes - overhead : 0;
}

Outcome<Bytes> rsa_encrypt(const KeyHandle& public_key, AsymmetricEncryption scheme, ByteSpan plain) {
    const std::size_t key_bytes = rsa_size(public_key);
    const std::size_t block = plain_block_size(scheme, key_bytes);
    if (block == 0 || plain.empty())
        return failure(status::Bad_InternalError, "there is no plaintext for RSA encryption or the key is not RSA");
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, public_key.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0)
        return failure(status::Bad_InternalError, openssl_error("cannot start RSA encryption"));
    if (auto ok = set_padding(ctx.get(), scheme); !ok) return std::unexpected(ok.error());
    Bytes out((plain.size() + block - 1) / block * key_bytes);
    for (std::size_t i = 0; i * block < plain.size(); ++i) {
        std::size_t size = key_bytes;
        const std::size_t length = std::min(block, plain.size() - i * block);
        if (EVP_PKEY_encrypt(ctx.get(), out.data() + i * key_bytes, &size, plain.data() + i * block, length) <= 0 ||
            size != key_bytes)
            return failure(status::Bad_InternalError, openssl_error("RSA encryption failed"));
    }
    return out;
}

Outcome<Bytes> rsa_decrypt(const KeyHandle& private_key, AsymmetricEncryption scheme, ByteSpan cipher) {
    const std::size_t key_bytes = rsa_size(private_key);
    if (key_bytes == 0 || cipher.size() % key_bytes != 0)
        return failure(status::Bad_SecurityChecksFailed, "the encrypted data is not a whole number of RSA blocks");
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, private_key.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0)
        return failure(status::Bad_InternalError, openssl_error("cannot start RSA decryption"));
    if (auto ok = set_padding(ctx.get(), scheme); !ok) return std::unexpected(ok.error());
    Bytes out;
    out.reserve(cipher.size());
    Bytes block(key_bytes);
    for (std::size_t at = 0; at < cipher.size(); at += key_bytes) {
        std::size_t size = block.size();
        if (EVP_PKEY_decrypt(ctx.get(), block.data(), &size, cipher.data() + at, key_bytes) <= 0)
            return failure(status::Bad_SecurityChecksFailed, openssl_error("RSA decryption failed"));
        out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
    }
    return out;
}

Outcome<Bytes> rsa_sign(const KeyHandle& private_key, AsymmetricSignature scheme, ByteSpan data) {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, signature_digest(scheme), nullptr, private_key.get()) != 1)
        return failure(status::Bad_InternalError, openssl_error("cannot start the RSA signature"));
    if (auto ok = set_signature_padding(pctx, scheme); !ok) return std::unexpected(ok.error());
    std::size_t size = 0;
    if (EVP_DigestSign(ctx.get(), nullptr, &size, data.data(), data.size()) != 1)
        return failure(status::Bad_InternalError, openssl_error("the RSA signature failed"));
    Bytes out(size);
    if (EVP_DigestSign(ctx.get(), out.data(), &size, data.data(), data.size()) != 1)
        return failure(status::Bad_InternalError, openssl_error("the RSA signature failed"));
    out.resize(size);
    return out;
}

bool rsa_verify(const KeyHandle& public_key, AsymmetricSignature scheme, ByteSpan data, ByteSpan signature) {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    if (!ctx || !public_key || EVP_DigestVerifyInit(ctx.get(), &pctx, signature_digest(scheme), nullptr, public_key.get()) != 1)
        return false;
    if (!set_signature_padding(pctx, scheme)) return false;
    const bool good = EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
    ERR_clear_error();
    return good;
}

}  // namespace ua::sec

/*
 * Encrypts a short text under a passphrase into a JSON object, and opens such an object again.
 * Sealing draws a random salt and nonce, stretches the passphrase with the salt into a key,
 * encrypts, and stores the authentication tag behind the ciphertext. Opening checks the named
 * algorithms and the sizes first, derives the same key from the stored salt and iterations, and
 * gives out the plaintext only once the tag has matched. Both directions must agree on the sizes,
 * the algorithm names and the place of the tag.
 */
#include <mb_ui/transfer/seal.hpp>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <vector>

namespace mb_ui::transfer {
namespace {

using Bytes = std::vector<unsigned char>;
constexpr std::size_t salt_size = 16, nonce_size = 12, tag_size = 16, key_size = 32;
// unseal accepts only counts from this one to most_iterations, both included. seal does not check
// its argument, so a caller that passes its own count must stay in this range for the result to
// open again.
constexpr unsigned fewest_iterations = 100'000;
constexpr unsigned most_iterations = 10'000'000;

std::string base64(const Bytes& bytes) {
    // Four characters for every three bytes begun: a 16-byte salt gives 4 * (18 / 3) = 24
    // characters.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
    out.resize(std::size_t(n));
    return out;
}

std::optional<Bytes> unbase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, so they are taken off here. The 24 characters
    // of a 16-byte salt end in "==" and decode to 18 bytes, less 2 is 16.
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    out.resize(std::size_t(n) - pad);
    return out;
}

std::optional<std::array<unsigned char, key_size>> stretch(std::string_view passphrase, const Bytes& salt, unsigned iterations) {
    std::array<unsigned char, key_size> key{};
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), int(passphrase.size()), salt.data(), int(salt.size()), int(iterations), EVP_sha256(),
                          int(key.size()), key.data()) != 1)
        return std::nullopt;
    return key;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

hvx_core::Result<nlohmann::json> seal(std::string_view plaintext, std::string_view passphrase, unsigned iterations) {
    // GCM must not use a nonce twice under one key. Fresh values on each call give every sealed
    // entry its own salt, key and nonce, even with the same passphrase.
    Bytes salt(salt_size), nonce(nonce_size);
    if (RAND_bytes(salt.data(), int(salt.size())) != 1 || RAND_bytes(nonce.data(), int(nonce.size())) != 1)
        return hvx_core::fail("no random bytes for the seal");
    auto key = stretch(passphrase, salt, iterations);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Room for the ciphertext, which in GCM is as long as the plaintext, and the tag behind it: 40
    // bytes of secrets make 56 bytes of data.
    Bytes data(plaintext.size() + tag_size);
    int n = 0, tail = 0;
    if (!key || !ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), data.data(), &n, reinterpret_cast<const unsigned char*>(plaintext.data()), int(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), data.data() + n, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(tag_size), data.data() + n + tail) != 1) {
        // The key may be absent, since a failed stretch also ends up in this branch.
        OPENSSL_cleanse(key ? key->data() : nullptr, key ? key->size() : 0);
        return hvx_core::fail("the secrets could not be sealed");
    }
    OPENSSL_cleanse(key->data(), key->size());
    data.resize(std::size_t(n + tail) + tag_size);
    return nlohmann::json{{"cipher", "aes-256-gcm"}, {"data", base64(data)}, {"iterations", iterations},
                          {"kdf", "pbkdf2-sha256"},  {"nonce", base64(nonce)}, {"salt", base64(salt)}};
}

hvx_core::Result<std::string> unseal(const nlohmann::json& sealed, std::string_view passphrase) {
    // A missing or non-string member gives no value, which compares unequal to any expected name,
    // so the checks below need no separate test for it.
    const auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = sealed.find(key);
        if (!sealed.is_object() || it == sealed.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto it = sealed.is_object() ? sealed.find("iterations") : sealed.end();
    if (text("cipher") != "aes-256-gcm" || text("kdf") != "pbkdf2-sha256" || it == sealed.end() || !it->is_number_integer())
        return hvx_core::fail("the sealed secrets use a form this version does not know");
    // Read as 64 bits and compared before the cast to unsigned, so a huge or negative count is
    // refused instead of wrapping into the accepted range.
    const auto iterations = it->get<std::int64_t>();
    const auto salt = text("salt") ? unbase64(*text("salt")) : std::nullopt;
    const auto nonce = text("nonce") ? unbase64(*text("nonce")) : std::nullopt;
    const auto data = text("data") ? unbase64(*text("data")) : std::nullopt;
    // The bounds keep a crafted file from asking for a trivially weak or an endless stretch.
    if (!salt || !nonce || !data || nonce->size() != nonce_size || data->size() < tag_size || iterations < std::int64_t(fewest_iterations) ||
        iterations > std::int64_t(most_iterations))
        return hvx_core::fail("the sealed secrets are damaged");
    auto key = stretch(passphrase, *salt, unsigned(iterations));
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Cannot wrap below zero: data shorter than a tag was refused above. Data of exactly 16 bytes
    // is a sealed empty text.
    const std::size_t length = data->size() - tag_size;
    std::string out(length, '\0');
    Bytes tag(data->end() - std::ptrdiff_t(tag_size), data->end());
    int n = 0, tail = 0;
    // The tag has to be set before the final call, which is the one that verifies it. Until that
    // succeeds, the bytes in out are unverified.
    const bool ok = key && ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce->data()) == 1 &&
                    EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, data->data(), int(length)) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(tag_size), tag.data()) == 1 &&
                    EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) == 1;
    if (key) OPENSSL_cleanse(key->data(), key->size());
    if (!ok) {
        // A wrong passphrase and altered data look the same to GCM, so both get this message, and
        // the unverified output is wiped.
        OPENSSL_cleanse(out.data(), out.size());
        return hvx_core::fail("the passphrase does not open the file's SSH secrets");
    }
    return out;
}

}  // namespace mb_ui::transfer

/*
 * Decrypts a PEM block whose DEK-Info header names an AES-CBC cipher and carries its IV. The IV
 * serves twice: its first 8 bytes salt the key derivation, and all 16 start the CBC chain. The
 * result is checked by its padding and then by its DER shape, and failing either is reported as a
 * wrong passphrase. The AES step is shared with the PKCS#8 path.
 */
#include <opc_engine/userkey/decrypt.hpp>

#include <opc_engine/userkey/der_reader.hpp>

#include <ua/pki/certificate.hpp>

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace opc_engine::userkey {

namespace {

std::size_t legacy_key_length(std::string_view cipher) {
    if (cipher == "AES-128-CBC") return 16;
    if (cipher == "AES-192-CBC") return 24;
    if (cipher == "AES-256-CBC") return 32;
    // Zero marks a cipher that is not handled; decrypt_legacy turns it into an unsupported error.
    return 0;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<std::uint8_t>> iv_of(std::string_view hex) {
    // An AES block is 16 bytes, hence exactly 32 digits; this also keeps hex[i + 1] within range.
    if (hex.size() != 32) return std::nullopt;
    std::vector<std::uint8_t> iv;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hex_digit(hex[i]);
        const int low = hex_digit(hex[i + 1]);
        // Tested before the shift, since -1 stands for a character that is no hex digit. "A7"
        // gives 10 and 7, so the byte 167.
        if (high < 0 || low < 0) return std::nullopt;
        iv.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return iv;
}

const EVP_CIPHER* aes_cbc(std::size_t key_length) {
    switch (key_length) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: return nullptr;
    }
}

}  // namespace

SecretBytes derive_legacy_key(std::string_view passphrase, std::span<const std::uint8_t> iv, std::size_t key_length) {
    SecretBytes key;
    // Room for the whole key up front keeps the vector from reallocating, which would leave key
    // bytes behind in freed memory.
    key.bytes.reserve(key_length + 16);
    std::array<std::uint8_t, 16> digest{};
    bool first = true;
    while (key.bytes.size() < key_length) {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
        // From the second round on, the previous digest goes in first. A 24-byte key takes 16
        // bytes from the first digest and 8 from the second; a 32-byte key takes both whole.
        if (!first) EVP_DigestUpdate(ctx.get(), digest.data(), digest.size());
        EVP_DigestUpdate(ctx.get(), passphrase.data(), passphrase.size());
        EVP_DigestUpdate(ctx.get(), iv.data(), std::min<std::size_t>(8, iv.size()));
        unsigned int size = 0;
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &size);
        const std::size_t take = std::min<std::size_t>(size, key_length - key.bytes.size());
        key.bytes.insert(key.bytes.end(), digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(take));
        first = false;
    }
    OPENSSL_cleanse(digest.data(), digest.size());
    return key;
}

bool aes_cbc_decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv, std::vector<std::uint8_t>& data) {
    const EVP_CIPHER* cipher = aes_cbc(key.size());
    // The cipher follows from the key size, so any size other than 16, 24 or 32 bytes fails here.
    if (!cipher || iv.size() != 16 || data.empty() || data.size() % 16 != 0) return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), cipher, key.data(), iv.data(), nullptr) != 1) return false;
    int written = 0;
    int last = 0;
    // Input and output are the same buffer, so a later failure leaves the data partly overwritten.
    // The last block is held back until its padding can be checked.
    if (EVP_DecryptUpdate(ctx.get(), data.data(), &written, data.data(), static_cast<int>(data.size())) != 1) return false;
    if (EVP_DecryptFinal_ex(ctx.get(), data.data() + written, &last) != 1) return false;
    const auto plain = static_cast<std::size_t>(written + last);
    // Wipes the tail before resize puts it out of reach. With 32 bytes in and 5 of padding,
    // written is 16 and last is 11, so 27 bytes stay and 5 are cleared.
    OPENSSL_cleanse(data.data() + plain, data.size() - plain);
    data.resize(plain);
    return true;
}

std::expected<std::string, KeyError> decrypt_legacy(const PemBlock& block, std::string_view passphrase) {
    // The caller must have checked that dek_info holds a value.
    const DekInfo& dek = *block.dek_info;
    const std::size_t key_length = legacy_key_length(dek.cipher);
    if (key_length == 0) return std::unexpected(KeyError::unsupported("the cipher " + dek.cipher));
    const auto iv = iv_of(dek.iv_hex);
    if (!iv) return std::unexpected(KeyError::damaged("the DEK-Info initialisation vector"));
    auto body = decode_body(block.body);
    if (!body) return std::unexpected(body.error());
    const SecretBytes key = derive_legacy_key(passphrase, *iv, key_length);
    if (!aes_cbc_decrypt(key.bytes, *iv, body->bytes)) return std::unexpected(KeyError::wrong_passphrase());
    // A wrong key yields valid padding by chance about once in 256 tries, so the plaintext must
    // also be one complete SEQUENCE.
    if (!der::single_sequence(body->bytes)) return std::unexpected(KeyError::wrong_passphrase());
    return ua::pki::pem_armour(pkcs1_label, body->bytes);
}

}  // namespace opc_engine::userkey

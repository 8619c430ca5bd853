// The policy table, P_SHA against vectors of an independent implementation, the derived key
// sizes, and the RSA primitives each policy uses.
#include <ua/pki/certificate.hpp>
#include <ua/sec/crypto.hpp>
#include <ua/sec/policy.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua::sec;
using hvx_test::bytes;

// The expected values are written out by hand instead of being taken from the library, so a
// changed table entry shows up here. Each policy is looked up by its URI, compared field by field,
// and then looked up again by its id.
TEST(Policies, TheSixUrisAndTheirSizes) {
    struct Row {
        std::string_view name;
        std::size_t signature, signing_key, encryption_key, nonce;
        std::uint32_t min_bits, max_bits;
        AsymmetricEncryption encryption;
        AsymmetricSignature signature_scheme;
    };
    using AE = AsymmetricEncryption;
    using AS = AsymmetricSignature;
    // Sizes are in bytes and key limits in bits. A signature of 20 bytes is a full SHA-1 digest
    // and one of 32 bytes a full SHA-256 digest. The None row is all zeros because that policy
    // neither signs nor encrypts.
    const std::vector<Row> rows{
        {"None", 0, 0, 0, 0, 0, 0, AE::None, AS::None},
        {"Basic128Rsa15", 20, 16, 16, 16, 1024, 2048, AE::RsaPkcs1v15, AS::RsaPkcs1v15Sha1},
        {"Basic256", 20, 24, 32, 32, 1024, 2048, AE::RsaOaepSha1, AS::RsaPkcs1v15Sha1},
        {"Basic256Sha256", 32, 32, 32, 32, 2048, 4096, AE::RsaOaepSha1, AS::RsaPkcs1v15Sha256},
        {"Aes128_Sha256_RsaOaep", 32, 32, 16, 32, 2048, 4096, AE::RsaOaepSha1, AS::RsaPkcs1v15Sha256},
        {"Aes256_Sha256_RsaPss", 32, 32, 32, 32, 2048, 4096, AE::RsaOaepSha256, AS::RsaPssSha256},
    };
    // The loop below visits only the policies listed in the rows, so a policy added to the library
    // without a row would go unnoticed but for this count.
    ASSERT_EQ(policies().size(), rows.size());
    for (const auto& row : rows) {
        const std::string uri = "http://opcfoundation.org/UA/SecurityPolicy#" + std::string(row.name);
        const SecurityPolicy* p = find_policy(uri);
        // A failed lookup has to end the test here, because the lines below dereference the
        // pointer.
        ASSERT_NE(p, nullptr) << uri;
        EXPECT_EQ(p->name, row.name);
        EXPECT_EQ(p->symmetric_signature_size, row.signature) << uri;
        // The signature size must equal the digest's full length, so no policy truncates its HMAC.
        // The unsecured policy has no meaningful digest and is compared with 0 instead.
        EXPECT_EQ(p->symmetric_signature_size, p->secured() ? digest_size(p->symmetric_digest) : 0u);
        EXPECT_EQ(p->signing_key_size, row.signing_key) << uri;
        EXPECT_EQ(p->encryption_key_size, row.encryption_key) << uri;
        EXPECT_EQ(p->nonce_size, row.nonce) << uri;
        EXPECT_EQ(p->min_key_bits, row.min_bits) << uri;
        EXPECT_EQ(p->max_key_bits, row.max_bits) << uri;
        EXPECT_EQ(p->asymmetric_encryption, row.encryption) << uri;
        EXPECT_EQ(p->asymmetric_signature, row.signature_scheme) << uri;
        // Addresses are compared, not contents: both lookups must give the same table entry, so
        // references and pointers to a policy can stand for its identity.
        EXPECT_EQ(&policy(p->id), p);
    }
    // Exact comparison only.
    EXPECT_EQ(find_policy("http://opcfoundation.org/UA/SecurityPolicy#basic256sha256"), nullptr);
    // The short name alone is not a key for the lookup; the whole URI is needed.
    EXPECT_EQ(find_policy("Basic256Sha256"), nullptr);
}

// P_SHA chains HMAC rounds and cuts the last one to the requested length. Both vectors exercise
// that cut: 100 bytes of SHA-256 output take four rounds of 32 with 4 bytes used from the last,
// and 64 bytes of SHA-1 output take four rounds of 20, again with 4 bytes used from the last.
TEST(Policies, PShaMatchesIndependentVectors) {
    // The TLS 1.2 PRF vector for P_SHA256 (secret, "test label" + seed, 100 bytes).
    std::vector<std::uint8_t> seed{'t', 'e', 's', 't', ' ', 'l', 'a', 'b', 'e', 'l'};
    const auto random = bytes("a0ba9f936cda311827a6f796ffd5198c");
    // TLS passes label and seed separately, while p_sha takes a single seed, so the two are joined
    // here with the label first.
    seed.insert(seed.end(), random.begin(), random.end());
    EXPECT_EQ(p_sha(Digest::Sha256, bytes("9bbe436ba940f017b17652849a71db35"), seed, 100),
              bytes("e3f229ba727be17b8d122620557cd453c2aab21d07c3d495329b52d4e61edb5a6b301791e90d35c9c9a46b4e14baf9af"
                    "0fa022f7077def17abfd3797c0564bab4fbc91666e9def9b97fce34f796789baa48082d122ee42c5a72e5a5110fff7"
                    "0187347b66"));
    // P_SHA1 computed with Python's hmac module.
    const std::string secret = "secret-key", text = "seed-of-the-test";
    // The spans cover exactly the characters of the strings; a terminating zero taken along would
    // change the whole output.
    EXPECT_EQ(p_sha(Digest::Sha1, ByteSpan(reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size()),
                    ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 64),
              bytes("7fe3ce67e3fba6f0c50fea1fe1c3a1ab7462cf1be02540bce4e1a5e7f87226cb7a829b698815de16f455eb0210bb28a6"
                    "2ee1d4b05ad512987541e664c5652d11"));
}

// The client's keys come from P_SHA with the server's nonce as the secret and the client's nonce
// as the seed. The test repeats that call itself and compares slices of the result, so nonces
// taken in the wrong order would fail.
TEST(Policies, DerivedKeysFollowTheNonceOrder) {
    // The two nonces must differ; with equal ones, swapping secret and seed would go unnoticed.
    const auto client_nonce = bytes("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const auto server_nonce = bytes("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");
    for (const auto& p : policies()) {
        if (!p.secured()) continue;
        const ChannelKeys keys = derive_keys(p, client_nonce, server_nonce);
        // The derived bytes are cut in a fixed order: signing key, encryption key, then a 16-byte
        // IV for AES. Basic256 therefore needs 24 + 32 + 16 = 72 bytes.
        const std::size_t length = p.signing_key_size + p.encryption_key_size + 16;
        const Bytes client = p_sha(p.key_derivation, server_nonce, client_nonce, length);
        EXPECT_EQ(keys.client.signing_key, Bytes(client.begin(), client.begin() + p.signing_key_size)) << p.name;
        // The IV is taken from the end, which is right only if exactly the needed length was
        // derived, with nothing left over.
        EXPECT_EQ(keys.client.iv, Bytes(client.end() - 16, client.end())) << p.name;
        EXPECT_EQ(keys.server.encryption_key.size(), p.encryption_key_size);
        EXPECT_NE(keys.server.signing_key, keys.client.signing_key);
    }
}

TEST(Crypto, RsaSchemesRoundTripPerBlock) {
    ua::pki::SelfSignedRequest request;
    request.common_name = "rsa";
    auto made = ua::pki::create_self_signed(request);
    ASSERT_TRUE(made) << made.error().text;
    const auto pub = made->certificate.public_key();
    const auto& priv = made->key.handle();
    for (auto scheme : {AsymmetricEncryption::RsaPkcs1v15, AsymmetricEncryption::RsaOaepSha1, AsymmetricEncryption::RsaOaepSha256}) {
        // The 256 is the key size in bytes, that of a 2048-bit key. The result is how much
        // plaintext fits into one RSA operation under the scheme's padding.
        const std::size_t block = plain_block_size(scheme, 256);
        const Bytes plain = random_bytes(block * 3);
        auto cipher = rsa_encrypt(pub, scheme, plain);
        ASSERT_TRUE(cipher) << cipher.error().text;
        // Every plaintext block becomes one ciphertext block as long as the key, so three full
        // blocks give 768 bytes whatever the scheme.
        EXPECT_EQ(cipher->size(), 3u * 256);
        auto back = rsa_decrypt(priv, scheme, *cipher);
        ASSERT_TRUE(back) << back.error().text;
        EXPECT_EQ(*back, plain);
        // A short last block (as a user token secret has) takes a key-sized block of its own.
        const Bytes uneven = random_bytes(block + 1);
        auto uneven_cipher = rsa_encrypt(pub, scheme, uneven);
        ASSERT_TRUE(uneven_cipher) << uneven_cipher.error().text;
        // With PKCS #1 v1.5 the input is 246 bytes: one block of 245 and one of a single byte,
        // which still encrypts to 256.
        EXPECT_EQ(uneven_cipher->size(), 2u * 256);
        // A failed decryption becomes an empty buffer, which can't equal the input, so one
        // comparison covers both failure and wrong content.
        EXPECT_EQ(rsa_decrypt(priv, scheme, *uneven_cipher).value_or(Bytes{}), uneven);
        EXPECT_FALSE(rsa_encrypt(pub, scheme, Bytes{}));
    }
    // PKCS #1 v1.5 padding costs 11 bytes, and OAEP costs two digests plus 2. So 256 - 11 = 245,
    // 256 - 2 * 20 - 2 = 214 with SHA-1, and 256 - 2 * 32 - 2 = 190 with SHA-256.
    EXPECT_EQ(plain_block_size(AsymmetricEncryption::RsaPkcs1v15, 256), 245u);
    EXPECT_EQ(plain_block_size(AsymmetricEncryption::RsaOaepSha1, 256), 214u);
    EXPECT_EQ(plain_block_size(AsymmetricEncryption::RsaOaepSha256, 256), 190u);
    const Bytes data = random_bytes(100);
    for (auto scheme : {AsymmetricSignature::RsaPkcs1v15Sha1, AsymmetricSignature::RsaPkcs1v15Sha256, AsymmetricSignature::RsaPssSha256}) {
        auto signature = rsa_sign(priv, scheme, data);
        ASSERT_TRUE(signature);
        // An RSA signature is as long as the key, independent of the digest and of the length of
        // the data.
        EXPECT_EQ(signature->size(), 256u);
        EXPECT_TRUE(rsa_verify(pub, scheme, data, *signature));
        Bytes changed = data;
        // A single changed bit must be enough to make verification fail.
        changed[5] ^= 1;
        EXPECT_FALSE(rsa_verify(pub, scheme, changed, *signature));
    }
}

// The cipher works in place and adds no padding, so the caller has to bring whole 16-byte blocks.
// The first argument selects encryption (true) or decryption (false).
TEST(Crypto, AesCbcNeedsWholeBlocks) {
    const Bytes key = random_bytes(32), iv = random_bytes(16);
    Bytes data = random_bytes(48);
    // The copy is needed because the call below overwrites its input.
    const Bytes plain = data;
    ASSERT_TRUE(aes_cbc(true, key, iv, data));
    EXPECT_NE(data, plain);
    ASSERT_TRUE(aes_cbc(false, key, iv, data));
    EXPECT_EQ(data, plain);
    // 20 bytes are one block and 4 bytes more, which must be refused and not silently padded or
    // cut.
    Bytes odd(20);
    EXPECT_FALSE(aes_cbc(true, key, iv, odd));
}

}  // namespace

// Chunks secured and opened again for every policy and mode, and chunks that must be refused:
// a flipped bit anywhere, wrong padding, a cut encrypted part.
#include "identity.hpp"

#include <ua/sec/secure_chunk.hpp>
#include <ua/wire/frame.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua;
using namespace ua::sec;

// A plaintext MSG chunk as split_message makes it.
Bytes plain_message(std::size_t body_size, std::uint32_t token = 7) {
    // The plan holds message type, channel id, security header and request id. The values are
    // arbitrary, since sealing and opening work on the bytes and don't track a channel.
    wire::ChunkPlan plan{wire::MessageType::Message, 5, wire::symmetric_security_header(token), 9};
    std::uint32_t sequence = 3;
    Bytes body(body_size);
    // The varying pattern makes shifted or swapped bytes visible in the comparison, which a
    // constant fill would hide. Values wrap at 256, so index 37 gives 259 - 256 = 3.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7);
    auto chunks = wire::split_message(plan, body, {65536, 0, 0}, sequence, status::Bad_RequestTooLarge);
    // Only the first chunk is returned, so the body must be small enough to fit into one; the
    // 65536-byte limit leaves ample room for the sizes used here.
    return chunks->front();
}

// Fresh random nonces give each call its own key sets. The tests seal and open with the same
// `client` set, because a chunk is opened with the keys of the side that sent it.
ChannelKeys keys_for(const SecurityPolicy& policy) {
    return derive_keys(policy, random_bytes(policy.nonce_size), random_bytes(policy.nonce_size));
}

TEST(SymmetricChunks, SealAndOpenForEveryPolicyAndMode) {
    for (const auto& policy : policies()) {
        if (!policy.secured()) continue;
        const ChannelKeys keys = keys_for(policy);
        for (auto mode : {MessageSecurityMode::Sign, MessageSecurityMode::SignAndEncrypt}) {
            // The sizes lie around an AES block boundary so that the padding varies. With a
            // 32-byte signature, a body of 15 encrypts 8 + 15 + 1 + 32 = 56 bytes and needs 8 of
            // padding; a body of 16 needs 7.
            for (std::size_t body : {0u, 1u, 15u, 16u, 17u, 1000u}) {
                const Bytes plain = plain_message(body);
                auto sealed = seal_symmetric(policy, mode, keys.client, plain);
                ASSERT_TRUE(sealed) << sealed.error().text;
                // Sealing adds the signature and, when encrypting, a size byte with up to 15
                // padding bytes, so never more than one AES block on top.
                EXPECT_LE(sealed->size(), plain.size() + policy.symmetric_signature_size + 16);
                auto header = wire::parse_header(*sealed);
                ASSERT_TRUE(header);
                // The size field must tell the sealed length, since that is what a receiver uses
                // to find the end of the chunk.
                EXPECT_EQ(header->size, sealed->size());
                if (mode == MessageSecurityMode::SignAndEncrypt) {
                    // The prefix stays readable so that the receiver can pick the keys by token;
                    // everything after it must be whole AES blocks.
                    EXPECT_EQ((sealed->size() - symmetric_prefix) % 16, 0u) << policy.name;
                } else {
                    // Signing alone leaves the content readable. The comparison skips the first 8
                    // bytes because bytes 4 to 7 hold the size, which grows by the signature.
                    EXPECT_TRUE(std::equal(plain.begin() + 8, plain.end(), sealed->begin() + 8));
                }
                auto opened = open_symmetric(policy, mode, keys.client, *sealed);
                ASSERT_TRUE(opened) << policy.name << " " << opened.error().text;
                // The whole chunk is compared, header included, so opening must also set the size
                // field back to the plaintext's length.
                EXPECT_EQ(*opened, plain);
                // The other side's keys do not open it.
                EXPECT_FALSE(open_symmetric(policy, mode, keys.server, *sealed));
                // Every flipped byte of the chunk is noticed.
                for (std::size_t at = 8; at < sealed->size(); at += 5) {
                    Bytes changed = *sealed;
                    changed[at] ^= 0x40;
                    auto refused = open_symmetric(policy, mode, keys.client, changed);
                    ASSERT_FALSE(refused) << policy.name << " at " << at;
                    // The status is the same whether the change hit the header, the content, the
                    // padding or the signature.
                    EXPECT_EQ(refused.error().status, status::Bad_SecurityChecksFailed);
                }
            }
        }
    }
}

TEST(SymmetricChunks, WrongPaddingAndCutChunksAreRefused) {
    const auto& policy = sec::policy(PolicyId::Basic256Sha256);
    const ChannelKeys keys = keys_for(policy);
    // A correctly signed and encrypted chunk whose padding bytes disagree with the padding size.
    Bytes chunk = plain_message(10);
    // 16 + 8 + 10 = 34; 18 to encrypt + 32 signature: padding 13 + size byte.
    std::size_t padding = (16 - (chunk.size() - 16 + 1 + 32) % 16) % 16;
    // With 34 bytes so far, 34 - 16 + 1 + 32 = 51 bytes are to be encrypted, 3 over a block
    // boundary, hence 13 bytes of padding. The outer modulo turns 16 into 0 when nothing is
    // missing. One byte more than the padding is inserted, because the size byte holds the same
    // value.
    chunk.insert(chunk.end(), padding + 1, static_cast<std::uint8_t>(padding));
    // The chunk now has 48 bytes, so this changes byte 45, a padding byte, from 13 to 12 while the
    // size byte at 47 still says 13.
    chunk[chunk.size() - 3] ^= 1;
    // The final length, 48 + 32 = 80, has to be in the header before the HMAC is computed, because
    // the signature covers the header too.
    const std::size_t size = chunk.size() + 32;
    for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    // Signing after the padding was altered keeps the signature valid, so only the padding check
    // can refuse the chunk.
    const Bytes mac = hmac(Digest::Sha256, keys.client.signing_key, chunk);
    chunk.insert(chunk.end(), mac.begin(), mac.end());
    // The copy is taken before the encryption below, which works in place; the second case needs
    // the plaintext.
    Bytes padding_too_long = chunk;
    // The first 16 bytes stay in the clear, and the remaining 64 are exactly four AES blocks.
    ASSERT_TRUE(aes_cbc(true, keys.client.encryption_key, keys.client.iv, std::span(chunk).subspan(16)));
    auto refused = open_symmetric(policy, MessageSecurityMode::SignAndEncrypt, keys.client, chunk);
    ASSERT_FALSE(refused);
    // The text shows that the chunk got past the signature check and failed on its padding.
    EXPECT_NE(refused.error().text.find("padding"), std::string::npos);

    // A padding size pointing before the sequence header.
    padding_too_long[size - 33] = 200;
    // The old signature no longer matches the changed size byte, so it is cut off and computed
    // anew; otherwise the signature check would refuse the chunk first.
    padding_too_long.resize(size - 32);
    const Bytes mac2 = hmac(Digest::Sha256, keys.client.signing_key, padding_too_long);
    padding_too_long.insert(padding_too_long.end(), mac2.begin(), mac2.end());
    ASSERT_TRUE(aes_cbc(true, keys.client.encryption_key, keys.client.iv, std::span(padding_too_long).subspan(16)));
    EXPECT_FALSE(open_symmetric(policy, MessageSecurityMode::SignAndEncrypt, keys.client, padding_too_long));

    auto sealed = seal_symmetric(policy, MessageSecurityMode::SignAndEncrypt, keys.client, plain_message(100));
    ASSERT_TRUE(sealed);
    // The sealed chunk has 160 bytes, 144 of them encrypted. Without the last 5, the encrypted
    // part is no longer whole blocks and the size field is wrong.
    Bytes cut(sealed->begin(), sealed->end() - 5);
    EXPECT_FALSE(open_symmetric(policy, MessageSecurityMode::SignAndEncrypt, keys.client, cut));
    // 20 bytes hold the 16-byte prefix and 4 more, fewer than the 32-byte signature alone.
    Bytes tiny(sealed->begin(), sealed->begin() + 20);
    EXPECT_FALSE(open_symmetric(policy, MessageSecurityMode::Sign, keys.client, tiny));
}

// A plaintext OPN chunk with the asymmetric header; returns the chunk and the prefix length.
std::pair<Bytes, std::size_t> plain_open(const SecurityPolicy& policy, const pki::Certificate& sender,
                                         const pki::Certificate& receiver, std::size_t body_size) {
    // The header carries the sender's whole certificate, for checking the signature, but only the
    // thumbprint of the receiver's, which tells the receiver which key was used.
    const Bytes header = asymmetric_header(policy.uri, sender.der(), receiver.thumbprint());
    wire::ChunkPlan plan{wire::MessageType::Open, 0, header, 1};
    std::uint32_t sequence = 1;
    Bytes body(body_size, 0x5A);
    auto chunks = wire::split_message(plan, body, {65536, 0, 0}, sequence, status::Bad_RequestTooLarge);
    // The prefix is the part that stays unencrypted: 12 bytes of message type, size and channel
    // id, then the security header. Its length depends on the sender's certificate, so it is
    // returned with the chunk.
    return {chunks->front(), 12 + header.size()};
}

TEST(AsymmetricChunks, SealAndOpenWithEveryPolicyAndKeySize) {
    const auto client = ua_test::identity("urn:test:client");
    const auto server = ua_test::identity("urn:test:server");
    const auto big = ua_test::identity("urn:test:big", 4096);
    ASSERT_TRUE(client && server && big);
    struct Pair {
        std::shared_ptr<const pki::SelfSigned> from, to;
    };
    for (const auto& policy : policies()) {
        if (!policy.secured()) continue;
        std::vector<Pair> pairs{{client, server}};
        // The comma joins both calls into one statement, so the condition governs both. Policies
        // limited to 2048 bits are tested with the small pair only; the others use the large key
        // once as receiver and once as sender.
        if (policy.max_key_bits >= 4096) pairs.push_back({client, big}), pairs.push_back({big, client});
        for (const auto& [from, to] : pairs) {
            // Each side holds its own private key and the other's public key: the sender signs
            // with the first and encrypts with the second, the receiver decrypts and verifies the
            // other way round.
            const AsymmetricKeys sending{from->key.handle(), to->certificate.public_key()};
            const AsymmetricKeys receiving{to->key.handle(), from->certificate.public_key()};
            // 700 bytes exceed what one RSA block can hold at either key size, so encryption has
            // to split the data.
            for (std::size_t body : {1u, 100u, 700u}) {
                auto [plain, prefix] = plain_open(policy, from->certificate, to->certificate, body);
                auto sealed = seal_asymmetric(policy, sending, plain, prefix);
                ASSERT_TRUE(sealed) << policy.name << ": " << sealed.error().text;
                // The ciphertext blocks follow the receiver's key, 512 bytes for 4096 bits, while
                // the signature inside is as long as the sender's key. Mixed pairs would expose a
                // mix-up of the two.
                EXPECT_EQ((sealed->size() - prefix) % (to->certificate.key_bits() / 8), 0u);
                EXPECT_EQ(wire::parse_header(*sealed)->size, sealed->size());
                // A buffer of exactly the sealed size must admit this plaintext, so the limit may
                // not be smaller than what really fits.
                EXPECT_LE(plain.size(), asymmetric_plain_limit(policy, sending, prefix, sealed->size()));
                auto opened = open_asymmetric(policy, receiving, *sealed, prefix);
                ASSERT_TRUE(opened) << policy.name << " " << to->certificate.key_bits() << ": " << opened.error().text;
                EXPECT_EQ(*opened, plain);
                Bytes changed = *sealed;
                // Just behind the prefix, so the change damages the first RSA block.
                changed[prefix + 3] ^= 1;
                EXPECT_FALSE(open_asymmetric(policy, receiving, changed, prefix));
                // Signed by someone else: the receiver checks with the sender's certificate.
                const AsymmetricKeys wrong_sender{to->key.handle(), to->certificate.public_key()};
                // Decryption succeeds here, as the private key is the right one; the signature
                // check has to refuse the chunk.
                EXPECT_FALSE(open_asymmetric(policy, wrong_sender, *sealed, prefix));
            }
        }
    }
}

TEST(AsymmetricChunks, PlainLimitKeepsSealedChunksWithinTheBuffer) {
    const auto client = ua_test::identity("urn:test:client");
    const auto server = ua_test::identity("urn:test:server");
    const auto& policy = sec::policy(PolicyId::Basic256Sha256);
    const AsymmetricKeys keys{client->key.handle(), server->certificate.public_key()};
    // A one-byte body serves only to learn the prefix length, which the limit depends on.
    auto [probe, prefix] = plain_open(policy, client->certificate, server->certificate, 1);
    const std::size_t limit = asymmetric_plain_limit(policy, keys, prefix, 8192);
    // Taking off the prefix and the 8-byte sequence header leaves the body size that makes the
    // plaintext exactly as long as the limit.
    auto [plain, same_prefix] = plain_open(policy, client->certificate, server->certificate, limit - prefix - 8);
    ASSERT_EQ(plain.size(), limit);
    auto sealed = seal_asymmetric(policy, keys, plain, prefix);
    ASSERT_TRUE(sealed);
    EXPECT_LE(sealed->size(), 8192u);
    // The sealed chunk ends less than one 256-byte RSA block below the buffer size, so the limit
    // doesn't waste a block.
    EXPECT_GT(sealed->size(), 8192u - 256);
    // Encryption reserves 32 bytes for the signature and a full 16 for the padding and its size
    // byte, the worst case; signing alone reserves just the signature.
    EXPECT_EQ(symmetric_plain_limit(policy, MessageSecurityMode::SignAndEncrypt, 8192), 8192u - 48);
    EXPECT_EQ(symmetric_plain_limit(policy, MessageSecurityMode::Sign, 8192), 8192u - 32);
}

}  // namespace

/*
 * Turns plaintext chunks into secured ones and back, with symmetric keys or with RSA key pairs.
 * Sealing pads, writes the final size into the header, signs and then encrypts everything after
 * the prefix; opening undoes these steps in reverse and rewrites the size last. That order matters
 * because the signature covers the header, size field included. The limit functions tell how large
 * a plaintext chunk may be so that its sealed form still fits.
 */
#include <ua/sec/secure_chunk.hpp>

#include <ua/wire/frame.hpp>

#include <opc_core/codec/writer.hpp>

#include <openssl/crypto.h>

namespace ua::sec {

namespace {

namespace w = opc_core::codec::writer;

// The size field is bytes 4 to 7 of the chunk, lowest byte first: 300 becomes 2C 01 00 00. The
// chunk must already hold those eight bytes.
void put_size(Bytes& chunk, std::size_t size) {
    for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

// PaddingSize and the padding bytes (all equal to the low byte of the size), then the
// ExtraPaddingSize byte with the high byte when the receiver's key is longer than 2048 bits.
void append_padding(Bytes& chunk, std::size_t padding, bool extra) {
    // One insert writes both the size byte and the padding since they share a value: a padding of
    // 5 gives six bytes of 5.
    chunk.insert(chunk.end(), padding + 1, static_cast<std::uint8_t>(padding & 0xFF));
    if (extra) chunk.push_back(static_cast<std::uint8_t>(padding >> 8));
}

// `overhead` counts the padding size bytes and the signature. With 20 data bytes, an overhead of
// 33 and blocks of 16, 53 leaves 5 over, so 11 bytes are added to reach 64. The outer remainder
// turns a full block of padding into none.
std::size_t padding_for(std::size_t data, std::size_t overhead, std::size_t block) {
    return (block - (data + overhead) % block) % block;
}

// Takes the padding off the end of `plain` (the signature already gone). `minimum` is the length
// that must remain: prefix and sequence header.
Outcome<void> strip_padding(Bytes& plain, bool extra, std::size_t minimum) {
    const std::size_t tail = extra ? 2 : 1;
    if (plain.size() < minimum + tail) return failure(status::Bad_SecurityChecksFailed, "the chunk is too short for its padding");
    // Read from the end, this is the last padding byte, or the size byte itself when the padding
    // is 0; both hold the low byte of the size.
    const std::uint8_t low = plain[plain.size() - tail];
    const std::size_t padding = extra ? (std::size_t{plain.back()} << 8 | low) : low;
    // Without this check the subtraction below could wrap around, or the cut could reach into the
    // sequence header.
    if (plain.size() < minimum + tail + padding)
        return failure(status::Bad_SecurityChecksFailed, "the padding is longer than the chunk");
    const std::size_t start = plain.size() - tail - padding;
    // The range starts at the PaddingSize byte, so that byte is compared as well.
    for (std::size_t i = start; i < plain.size() - tail; ++i)
        if (plain[i] != low) return failure(status::Bad_SecurityChecksFailed, "the padding bytes are wrong");
    plain.resize(start);
    return {};
}

// CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not tell how much of
// a signature matched. It compares one length only, hence the size test first.
bool same(ByteSpan a, ByteSpan b) { return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0; }

}  // namespace

std::size_t symmetric_plain_limit(const SecurityPolicy& policy, MessageSecurityMode mode, std::size_t max_chunk_size) {
    std::size_t overhead = 0;
    if (mode == MessageSecurityMode::Sign) overhead = policy.symmetric_signature_size;
    // The size byte and up to 15 bytes of padding add at most one block. With a 32-byte signature
    // and a limit of 8192 this leaves 8144, which seals to exactly 8192.
    if (mode == MessageSecurityMode::SignAndEncrypt) overhead = policy.symmetric_signature_size + SecurityPolicy::block_size;
    return max_chunk_size > overhead ? max_chunk_size - overhead : 0;
}

Outcome<Bytes> seal_symmetric(const SecurityPolicy& policy, MessageSecurityMode mode, const SymmetricKeys& keys,
                              ByteSpan plain_chunk) {
    Bytes chunk(plain_chunk.begin(), plain_chunk.end());
    // In any other mode the chunk passes through unchanged.
    if (mode != MessageSecurityMode::Sign && mode != MessageSecurityMode::SignAndEncrypt) return chunk;
    if (chunk.size() < symmetric_prefix + wire::sequence_header_size)
        return failure(status::Bad_InternalError, "the chunk has no sequence header");
    const std::size_t signature = policy.symmetric_signature_size;
    const bool encrypt = mode == MessageSecurityMode::SignAndEncrypt;
    if (encrypt) {
        // Padding is measured from the end of the prefix, because only that part goes through AES.
        append_padding(chunk, padding_for(chunk.size() - symmetric_prefix, 1 + signature, SecurityPolicy::block_size), false);
    }
    // The size must be final before the HMAC is taken over the header. Encryption does not alter
    // it, as CBC without padding keeps the length.
    put_size(chunk, chunk.size() + signature);
    const Bytes mac = hmac(policy.symmetric_digest, keys.signing_key, chunk);
    chunk.insert(chunk.end(), mac.begin(), mac.end());
    if (encrypt) {
        if (auto ok = aes_cbc(true, keys.encryption_key, keys.iv, std::span(chunk).subspan(symmetric_prefix)); !ok)
            return std::unexpected(ok.error());
    }
    return chunk;
}

Outcome<Bytes> open_symmetric(const SecurityPolicy& policy, MessageSecurityMode mode, const SymmetricKeys& keys,
                              ByteSpan chunk) {
    Bytes plain(chunk.begin(), chunk.end());
    if (mode != MessageSecurityMode::Sign && mode != MessageSecurityMode::SignAndEncrypt) return plain;
    const std::size_t signature = policy.symmetric_signature_size;
    const bool encrypt = mode == MessageSecurityMode::SignAndEncrypt;
    const std::size_t minimum = symmetric_prefix + wire::sequence_header_size;
    // This also keeps the subtractions below from wrapping around.
    if (plain.size() < minimum + signature)
        return failure(status::Bad_SecurityChecksFailed, "the chunk is too short for its signature");
    if (encrypt) {
        if ((plain.size() - symmetric_prefix) % SecurityPolicy::block_size != 0)
            return failure(status::Bad_SecurityChecksFailed, "the encrypted part is not a whole number of blocks");
        if (auto ok = aes_cbc(false, keys.encryption_key, keys.iv, std::span(plain).subspan(symmetric_prefix)); !ok)
            return std::unexpected(ok.error());
    }
    // The HMAC is checked against the size field as received, so that field is rewritten only at
    // the end. The padding is looked at only once the signature has matched.
    const std::size_t signed_size = plain.size() - signature;
    const Bytes mac = hmac(policy.symmetric_digest, keys.signing_key, ByteSpan(plain).first(signed_size));
    if (!same(mac, ByteSpan(plain).subspan(signed_size)))
        return failure(status::Bad_SecurityChecksFailed, "the chunk's signature is wrong");
    plain.resize(signed_size);
    if (encrypt) {
        if (auto ok = strip_padding(plain, false, minimum); !ok) return std::unexpected(ok.error());
    }
    put_size(plain, plain.size());
    return plain;
}

Bytes asymmetric_header(std::string_view policy_uri, ByteSpan sender_certificate, ByteSpan receiver_thumbprint) {
    w::Writer out;
    (void)w::write_string(out, policy_uri);
    (void)w::write_byte_string(out, sender_certificate.empty() ? std::nullopt : std::optional(sender_certificate));
    (void)w::write_byte_string(out, receiver_thumbprint.empty() ? std::nullopt : std::optional(receiver_thumbprint));
    // The move is needed because a member of a local object would otherwise be copied.
    return std::move(out.bytes);
}

std::size_t asymmetric_plain_limit(const SecurityPolicy& policy, const AsymmetricKeys& keys, std::size_t prefix,
                                   std::size_t max_chunk_size) {
    // The receiver's key sets the block sizes and the sender's key the signature length. With
    // 2048-bit keys and OAEP-SHA1 a 256-byte block carries 214 bytes; for a limit of 8192 and a
    // prefix of 132, 31 blocks give 6634 bytes of room, less 257 of overhead, so the result is
    // 6509.
    const std::size_t cipher_block = rsa_size(keys.peer_public);
    const std::size_t plain_block = plain_block_size(policy.asymmetric_encryption, cipher_block);
    const std::size_t overhead = 1 + (cipher_block > 256 ? 1 : 0) + rsa_size(keys.own_private);
    // This must come before the division by the block size.
    if (cipher_block == 0 || plain_block == 0 || max_chunk_size <= prefix) return 0;
    const std::size_t blocks = (max_chunk_size - prefix) / cipher_block;
    const std::size_t room = blocks * plain_block;
    return room > overhead ? prefix + room - overhead : 0;
}

Outcome<Bytes> seal_asymmetric(const SecurityPolicy& policy, const AsymmetricKeys& keys, ByteSpan plain_chunk,
                               std::size_t prefix) {
    const std::size_t cipher_block = rsa_size(keys.peer_public);
    const std::size_t plain_block = plain_block_size(policy.asymmetric_encryption, cipher_block);
    const std::size_t signature = rsa_size(keys.own_private);
    if (plain_block == 0 || signature == 0) return failure(status::Bad_SecurityChecksFailed, "the keys are not RSA keys");
    if (plain_chunk.size() < prefix + wire::sequence_header_size)
        return failure(status::Bad_InternalError, "the chunk has no sequence header");
    const bool extra = cipher_block > 256;
    Bytes chunk(plain_chunk.begin(), plain_chunk.end());
    // Padding fills RSA plaintext blocks, not AES ones. With 2048-bit keys and OAEP-SHA1, 300 data
    // bytes and 257 of overhead need 85 more to make 642, three blocks of 214.
    append_padding(chunk, padding_for(chunk.size() - prefix, 1 + (extra ? 1 : 0) + signature, plain_block), extra);
    const std::size_t blocks = (chunk.size() - prefix + signature) / plain_block;
    // The signed header must already carry the encrypted length, here 768 for those three blocks
    // plus the prefix, since the receiver verifies the header as it arrives.
    put_size(chunk, prefix + blocks * cipher_block);
    auto signed_bytes = rsa_sign(keys.own_private, policy.asymmetric_signature, chunk);
    if (!signed_bytes) return std::unexpected(signed_bytes.error());
    chunk.insert(chunk.end(), signed_bytes->begin(), signed_bytes->end());
    auto cipher = rsa_encrypt(keys.peer_public, policy.asymmetric_encryption, ByteSpan(chunk).subspan(prefix));
    if (!cipher) return std::unexpected(cipher.error());
    chunk.resize(prefix);
    chunk.insert(chunk.end(), cipher->begin(), cipher->end());
    return chunk;
}

Outcome<Bytes> open_asymmetric(const SecurityPolicy& policy, const AsymmetricKeys& keys, ByteSpan chunk,
                               std::size_t prefix) {
    // The key roles are swapped against sealing: the own key sets the cipher block and the peer's
    // key the signature length.
    const std::size_t cipher_block = rsa_size(keys.own_private);
    const std::size_t signature = rsa_size(keys.peer_public);
    if (cipher_block == 0 || signature == 0) return failure(status::Bad_SecurityChecksFailed, "the keys are not RSA keys");
    if (chunk.size() <= prefix || (chunk.size() - prefix) % cipher_block != 0)
        return failure(status::Bad_SecurityChecksFailed, "the encrypted part is not a whole number of RSA blocks");
    auto decrypted = rsa_decrypt(keys.own_private, policy.asymmetric_encryption, chunk.subspan(prefix));
    if (!decrypted) return failure(status::Bad_SecurityChecksFailed, decrypted.error().text);
    Bytes plain(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(prefix));
    plain.insert(plain.end(), decrypted->begin(), decrypted->end());
    const std::size_t minimum = prefix + wire::sequence_header_size;
    // The length is tested again after decryption, because each block yields fewer bytes than it
    // occupied.
    if (plain.size() < minimum + signature) return failure(status::Bad_SecurityChecksFailed, "the chunk is too short for its signature");
    const std::size_t signed_size = plain.size() - signature;
    if (!rsa_verify(keys.peer_public, policy.asymmetric_signature, ByteSpan(plain).first(signed_size),
                    ByteSpan(plain).subspan(signed_size)))
        return failure(status::Bad_SecurityChecksFailed, "the chunk's signature does not verify with the sender's certificate");
    plain.resize(signed_size);
    // The second size byte depends on the own key here, the same key the sender tested as its
    // peer's; the two conditions must stay alike.
    if (auto ok = strip_padding(plain, cipher_block > 256, minimum); !ok) return std::unexpected(ok.error());
    put_size(plain, plain.size());
    return plain;
}

}  // namespace ua::sec

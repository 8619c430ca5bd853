#include <ua/sec/channel_security.hpp>

#include <ua/wire/frame.hpp>

#include <fmt/format.h>

namespace ua::sec {

ChannelSecurity::ChannelSecurity(const SecurityPolicy& policy, MessageSecurityMode mode,
                                 std::shared_ptr<const pki::Identity> own, std::optional<pki::Certificate> peer,
                                 bool client)
    : policy_(&policy), mode_(mode), own_(std::move(own)), peer_(std::move(peer)), client_(client) {}

AsymmetricKeys ChannelSecurity::asymmetric_keys() const {
    return {own_ ? own_->key.handle() : nullptr, peer_ ? peer_->public_key() : nullptr};
}

Bytes ChannelSecurity::open_header() const {
    if (!secured() || !own_ || !peer_) return wire::none_asymmetric_header();
    return asymmetric_header(policy_->uri, own_->certificate.der(), peer_->thumbprint());
}

std::size_t ChannelSecurity::open_plain_limit(std::size_t max_chunk_size) const {
    if (!secured()) return max_chunk_size;
    return asymmetric_plain_limit(*policy_, asymmetric_keys(), 12 + open_header().size(), max_chunk_size);
}

Outcome<Bytes> ChannelSecurity::seal_open(ByteSpan plain_chunk) const {
    if (!secured()) return Bytes(plain_chunk.begin(), plain_chunk.end());
    if (!own_ || !peer_) return failure(status::Bad_SecurityChecksFailed, "a secured channel needs both certificates");
    return seal_asymmetric(*policy_, asymmetric_keys(), plain_chunk, 12 + open_header().size());
}

Outcome<Bytes> ChannelSecurity::unseal_open(ByteSpan chunk, std::size_t prefix) const {
    if (!secured()) return Bytes(chunk.begin(), chunk.end());
    if (!own_ || !peer_) return failure(status::Bad_SecurityChecksFailed, "a secured channel needs both certificates");
    return open_asymmetric(*policy_, asymmetric_keys(), chunk, prefix);
}

void ChannelSecurity::install_keys(std::uint32_t token_id, ByteSpan client_nonce, ByteSpan server_nonce) {
    if (!secured()) return;
    std::erase_if(keys_, [&](const auto& entry) { return entry.first == token_id; });
    keys_.emplace_back(token_id, derive_keys(*policy_, client_nonce, server_nonce));
    if (keys_.size() > 2) keys_.erase(keys_.begin());
}

const ChannelKeys* ChannelSecurity::keys_of(std::uint32_t token_id) const {
    for (const auto& [id, keys] : keys_)
        if (id == token_id) return &keys;
    return nullptr;
}

std::size_t ChannelSecurity::message_plain_limit(std::size_t max_chunk_size) const {
    if (!secured()) return max_chunk_size;
    return symmetric_plain_limit(*policy_, mode_, max_chunk_size);
}

Outcome<Bytes> ChannelSecurity::seal(std::uint32_t token_id, ByteSpan plain_chunk) const {
    if (!secured()) return Bytes(plain_chunk.begin(), plain_chunk.end());
    const ChannelKeys* keys = keys_of(token_id);
    if (!keys) return failure(status::Bad_SecureChannelTokenUnknown, fmt::format("no keys for the token {}", token_id));
    return seal_symmetric(*policy_, mode_, client_ ? keys->client : keys->server, plain_chunk);
}

Outcome<Bytes> ChannelSecurity::unseal(std::uint32_t token_id, ByteSpan chunk) const {
    if (!secured()) return Bytes(chunk.begin(), chunk.end());
    const ChannelKeys* keys = keys_of(token_id);
    if (!keys) return failure(status::Bad_SecureChannelTokenUnknown, fmt::format("no keys for the token {}", token_id));
    return open_symmetric(*policy_, mode_, client_ ? keys->server : keys->client, chunk);
}

}  // namespace ua::sec

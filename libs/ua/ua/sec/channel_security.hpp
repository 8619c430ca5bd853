// The security of one secure channel, as both ends keep it: the policy and mode, the own
// identity and the peer's certificate, and the symmetric keys of the current and the previous
// token (the previous one stays usable until the peer first uses the new one).
#pragma once

#include <ua/pki/certificate.hpp>
#include <ua/sec/policy.hpp>
#include <ua/sec/secure_chunk.hpp>
#include <ua/wire/error.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ua::sec {

class ChannelSecurity {
public:
    // Policy None, mode None.
    ChannelSecurity() = default;
    // `client` says which derived keys this end sends with.
    ChannelSecurity(const SecurityPolicy& policy, MessageSecurityMode mode, std::shared_ptr<const pki::Identity> own,
                    std::optional<pki::Certificate> peer, bool client);

    const SecurityPolicy& policy() const { return *policy_; }
    MessageSecurityMode mode() const { return mode_; }
    void set_mode(MessageSecurityMode mode) { mode_ = mode; }
    bool secured() const { return policy_->secured(); }
    const std::optional<pki::Certificate>& peer() const { return peer_; }
    const std::shared_ptr<const pki::Identity>& own() const { return own_; }

    // OPN: the asymmetric security header this end sends, and the sealing of its chunks.
    Bytes open_header() const;
    std::size_t open_plain_limit(std::size_t max_chunk_size) const;
    Outcome<Bytes> seal_open(ByteSpan plain_chunk) const;
    // `prefix`: header, channel id and asymmetric security header of the received chunk.
    Outcome<Bytes> unseal_open(ByteSpan chunk, std::size_t prefix) const;

    // A fresh nonce of the policy's length (empty for None).
    Bytes make_nonce() const { return random_bytes(policy_->nonce_size); }
    // The keys of a newly issued or renewed token; only the newest two tokens keep theirs.
    void install_keys(std::uint32_t token_id, ByteSpan client_nonce, ByteSpan server_nonce);

    // MSG and CLO.
    std::size_t message_plain_limit(std::size_t max_chunk_size) const;
    Outcome<Bytes> seal(std::uint32_t token_id, ByteSpan plain_chunk) const;
    Outcome<Bytes> unseal(std::uint32_t token_id, ByteSpan chunk) const;

private:
    const ChannelKeys* keys_of(std::uint32_t token_id) const;
    AsymmetricKeys asymmetric_keys() const;

    const SecurityPolicy* policy_ = &sec::policy(PolicyId::None);
    MessageSecurityMode mode_ = MessageSecurityMode::None;
    std::shared_ptr<const pki::Identity> own_;
    std::optional<pki::Certificate> peer_;
    bool client_ = true;
    std::vector<std::pair<std::uint32_t, ChannelKeys>> keys_;  // newest last
};

}  // namespace ua::sec

#include <mqtt_engine/sim/credentials.hpp>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>

namespace mqtt_engine::sim::broker {
namespace {

using Digest = std::array<unsigned char, 32>;

// Both sides are hashed first, so that texts of different lengths take the same path.
Digest digest(std::string_view text) {
    Digest out{};
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), out.data(), &size, EVP_sha256(), nullptr);
    return out;
}

}  // namespace

bool same_secret(std::string_view given, std::string_view expected) {
    const Digest a = digest(given);
    const Digest b = digest(expected);
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace mqtt_engine::sim::broker

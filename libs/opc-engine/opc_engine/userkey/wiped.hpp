// Buffers that hold key material: overwritten over their whole capacity before they are released.
#pragma once

#include <openssl/crypto.h>

#include <cstdint>
#include <string>
#include <vector>

namespace opc_engine::userkey {

inline void wipe(std::vector<std::uint8_t>& bytes) {
    if (bytes.capacity() > 0) OPENSSL_cleanse(bytes.data(), bytes.capacity());
    bytes.clear();
}

inline void wipe(std::string& text) {
    OPENSSL_cleanse(text.data(), text.capacity());
    text.clear();
}

// Wipes a buffer when the scope ends, whichever way it ends.
template <class Buffer>
class WipeOnExit {
public:
    explicit WipeOnExit(Buffer& buffer) : buffer_(buffer) {}
    ~WipeOnExit() { wipe(buffer_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    Buffer& buffer_;
};

// A byte vector that wipes itself.
struct SecretBytes {
    std::vector<std::uint8_t> bytes;
    SecretBytes() = default;
    explicit SecretBytes(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
    SecretBytes(SecretBytes&&) = default;
    SecretBytes& operator=(SecretBytes&& other) noexcept {
        if (this != &other) {
            wipe(bytes);
            bytes = std::move(other.bytes);
        }
        return *this;
    }
    ~SecretBytes() { wipe(bytes); }
};

}  // namespace opc_engine::userkey

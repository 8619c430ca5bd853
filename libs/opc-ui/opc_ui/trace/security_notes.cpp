/*
 * Words the note on how a traced message looks on the wire, from the policy number, the mode and
 * the first three bytes. security_note first drops the cases without a note, then picks the cipher
 * and signature names from a table indexed by policy.
 */
#include <opc_ui/trace/security_notes.hpp>

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace opc_ui::trace {
namespace {

// Display names for one policy. Entry 0 of the table is filler that keeps index and policy number
// equal.
struct Protection {
    std::string_view cipher;
    std::string_view signature;
};

// By policy number: 1 Basic256Sha256, 2 Basic128Rsa15, 3 Basic256, 4 Aes128_Sha256_RsaOaep,
// 5 Aes256_Sha256_RsaPss. The older policies sign with HMAC-SHA1 (20 bytes).
constexpr std::array<Protection, 6> protections = {{
    {"", ""},
    {"AES-256-CBC", "32-byte HMAC-SHA256"},
    {"AES-128-CBC", "20-byte HMAC-SHA1"},
    {"AES-256-CBC", "20-byte HMAC-SHA1"},
    {"AES-128-CBC", "32-byte HMAC-SHA256"},
    {"AES-256-CBC", "32-byte HMAC-SHA256"},
}};

}  // namespace

bool is_open_secure_channel(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 'O' && bytes[1] == 'P' && bytes[2] == 'N';
}

std::optional<std::string> security_note(std::uint8_t policy, std::uint8_t mode, std::span<const std::uint8_t> bytes) {
    // Must precede the table access: with six entries, policy 5 is the last valid index and 6 ends
    // here.
    if (policy == 0 || policy >= protections.size() || mode == security_none) return std::nullopt;
    const Protection& p = protections[policy];
    const bool opn = is_open_secure_channel(bytes);
    if (mode == sign_only) {
        if (opn) return std::nullopt;
        return fmt::format("This channel is signed, not encrypted: the wire carries these bytes followed by a {} signature.",
                           p.signature);
    }
    if (mode != sign_and_encrypt) return std::nullopt;
    if (opn)
        return std::string(
            "This channel is encrypted. The OpenSecureChannel is signed and encrypted with the certificates' RSA keys: "
            "its size on the wire depends on their lengths and is not shown, and the codec does not decode its body.");
    // The 16 clear bytes are the 8-byte message header, the channel id and the token id, 4 bytes
    // each.
    return fmt::format(
        "This channel is encrypted. The bytes below are the plaintext: the message as the client encoded it before "
        "sending, or decoded after receiving. On the wire, from byte 16, they are {} ciphertext followed by a {} "
        "signature; bytes 0 to 15 are sent in clear.",
        p.cipher, p.signature);
}

}  // namespace opc_ui::trace

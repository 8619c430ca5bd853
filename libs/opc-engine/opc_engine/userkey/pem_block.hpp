// Finding a key block in a PEM text, with the RFC 1421 header lines of the older encrypted form.
#pragma once

#include <opc_engine/userkey/key_error.hpp>
#include <opc_engine/userkey/wiped.hpp>

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace opc_engine::userkey {

inline constexpr std::string_view encrypted_pkcs8_label = "ENCRYPTED PRIVATE KEY";
inline constexpr std::string_view pkcs8_label = "PRIVATE KEY";
inline constexpr std::string_view pkcs1_label = "RSA PRIVATE KEY";
// In the order in which they are tried.
inline constexpr std::array<std::string_view, 3> key_labels{encrypted_pkcs8_label, pkcs8_label, pkcs1_label};

struct DekInfo {
    std::string cipher;  // upper case
    std::string iv_hex;
};

struct PemBlock {
    std::string_view label;
    std::size_t position = 0;  // of the BEGIN marker in the whole text
    std::string block_text;    // BEGIN marker through END marker
    std::string body;          // the base64 lines, trimmed and joined
    std::optional<DekInfo> dek_info;
    bool has_headers = false;  // any header line at all
    PemBlock() = default;
    PemBlock(PemBlock&&) = default;
    PemBlock& operator=(PemBlock&&) = default;
    ~PemBlock() {
        wipe(block_text);
        wipe(body);
    }
};

// The first block of `label` in `text`: its BEGIN marker anywhere, then the first END marker of
// the same label after it.
std::optional<PemBlock> find_block(std::string_view text, std::string_view label);

// The strict standard base64 of a block body; `Damaged` "the base64 text is not valid" otherwise.
std::expected<SecretBytes, KeyError> decode_body(std::string_view body);

}  // namespace opc_engine::userkey

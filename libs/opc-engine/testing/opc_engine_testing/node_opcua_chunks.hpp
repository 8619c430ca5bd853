// Chunks node-opcua 2.186 sent over a channel without security, captured by
// libs/opc-engine/tests/peers/capture_chunks.js (run it again to make new ones): its client's
// ActivateSession request with the user name "operator" and the clear-text password
// "plain-secret", and its server's Publish responses, one with a data change and one keep-alive.
#pragma once

#include <hvx_core/hex_text.hpp>

#include <cstdint>
#include <vector>

namespace node_opcua_chunks {

// The bytes of one of the chunks below.
inline std::vector<std::uint8_t> hex(const char* chunk) { return hvx_core::hex::parse_pasted(chunk); }

inline constexpr const char* activate_session =
    "4d534746a4000000010000000100000004000000040000000100d30105000010000000af42efb316c47e0a18738e3698"
    "7272db10491a08aa96dd01040000000000000000000000983a0000000000ffffffffffffffff00000000000000000100"
    "4401013500000011000000757365726e616d655f756e736563757265080000006f70657261746f720c000000706c6169"
    "6e2d736563726574ffffffffffffffffffffffff";

inline constexpr const char* publish_with_data =
    "4d5347468c0000000100000001000000070000000600000001003d03700e3608aa96dd01060000000000000000000000"
    "00000000943305000100000001000000000100000000000000000000000100000001002b03012a000000010000000100"
    "00003d0d506d2e08aa96dd01fb7b2e08aa96dd010807fb7b2e08aa96dd010807000000000000000000000000";

inline constexpr const char* publish_keep_alive =
    "4d5347465500000001000000010000000a0000000800000001003d03c0269108aa96dd01080000000000000000000000"
    "00000000943305000000000000020000000000000000000000000000000000000000000000";

}  // namespace node_opcua_chunks

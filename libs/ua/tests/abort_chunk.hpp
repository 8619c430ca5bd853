// Test helper: a chunk turned into the abort chunk of its request, keeping its headers (channel,
// token, sequence number, request id) and carrying an Error body instead of its own.
#pragma once

#include <ua/wire/frame.hpp>

#include <cstdint>
#include <string>

namespace ua_test {

inline ua::wire::Bytes abort_of(const ua::wire::Bytes& chunk, std::uint32_t status_code, const std::string& reason) {
    const auto parsed = ua::wire::parse_secure_chunk(chunk);
    if (!parsed) return {};
    ua::wire::Bytes out(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(parsed->body_start));
    const ua::wire::Bytes err = ua::wire::encode_error({status_code, reason});
    out.insert(out.end(), err.begin() + ua::wire::header_size, err.end());
    out[3] = 'A';
    const auto size = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return out;
}

}  // namespace ua_test

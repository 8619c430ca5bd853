// Small steps shared by the decoders of built-ins, Variants, structures and the built-ins with
// optional parts. Internal to the codec.
#pragma once

#include <opc_core/codec/decoder.hpp>

#include <cstddef>
#include <expected>
#include <utility>

namespace opc_core::codec::detail {

// Hands on the error of a nested decode that failed.
template <class T>
std::unexpected<DecodeError> pass(Decoded<T>& failed) {
    return std::unexpected(std::move(failed.error()));
}

// Rewinds the decoder to `start` and reports `error` there.
inline std::unexpected<DecodeError> reset_to(Decoder& decoder, std::size_t start, DecodeError error) {
    decoder.position = start;
    error.offset = start;
    return std::unexpected(std::move(error));
}

// Raises the nesting depth for a nested decode and lowers it on every way out.
class DepthScope {
public:
    explicit DepthScope(Decoder& decoder) : decoder_(decoder) { ++decoder_.depth; }
    ~DepthScope() { --decoder_.depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    Decoder& decoder_;
};

}  // namespace opc_core::codec::detail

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

// Raises one of the decoder's counters (its depth, or the suppression of nodes) for a nested
// decode and lowers it on every way out.
template <class Counter>
class Raise {
public:
    explicit Raise(Counter& counter) : counter_(counter) { ++counter_; }
    ~Raise() { --counter_; }
    Raise(const Raise&) = delete;
    Raise& operator=(const Raise&) = delete;

private:
    Counter& counter_;
};

}  // namespace opc_core::codec::detail

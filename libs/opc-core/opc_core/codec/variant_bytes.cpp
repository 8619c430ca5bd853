/*
 * Runs write_variant on a fresh Writer and hands out the bytes only on success.
 */
#include <opc_core/codec/variant_bytes.hpp>

namespace opc_core::codec::writer {

std::expected<std::vector<std::uint8_t>, EncodeError> encode_variant_bytes(const Value& value) {
    Writer w;
    // write_variant does not count its own level, so the outermost one is counted here.
    w.depth = 1;
    auto written = write_variant(w, value);
    if (!written) return std::unexpected(std::move(written.error()));
    return std::move(w.bytes);
}

}  // namespace opc_core::codec::writer

#include <opc_core/base64.hpp>

#include <hvx_core/base64.hpp>

namespace opc_core::base64 {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

Fault fault_of(hvx_core::base64::Fault fault) {
    using F = hvx_core::base64::Fault;
    switch (fault) {
    case F::invalid_symbol: return Fault::BadSymbol;
    case F::invalid_last_symbol: return Fault::BadLastSymbol;
    // An unpadded last group and a lone last symbol both leave the text short of whole groups.
    case F::invalid_length:
    case F::invalid_padding: break;
    }
    return Fault::BadLength;
}

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) { return hvx_core::base64::encode(bytes); }

std::expected<std::vector<std::uint8_t>, DecodeError> decode(std::string_view text) {
    auto bytes = hvx_core::base64::decode_detailed(text);
    if (bytes) return std::move(*bytes);
    const hvx_core::base64::DecodeError& e = bytes.error();
    const std::size_t n = text.size();
    // A run of "=" that ends the text but starts too early in its group is too much padding (or, in
    // a text of no whole groups, a wrong length), reported at the text's end.
    if (e.fault == hvx_core::base64::Fault::invalid_symbol && e.byte == '=' &&
        text.find_first_not_of('=', e.offset) == std::string_view::npos)
        return std::unexpected(DecodeError{n % 4 == 0 ? Fault::BadPadding : Fault::BadLength, n});
    // The decoder names a stray last byte (a line feed, typically) first; this one has always named
    // the first byte outside the alphabet.
    if (e.fault == hvx_core::base64::Fault::invalid_symbol && n % 4 == 1 && e.offset == n - 1)
        return std::unexpected(DecodeError{Fault::BadSymbol, text.find_first_not_of(alphabet)});
    const Fault fault = fault_of(e.fault);
    return std::unexpected(DecodeError{fault, fault == Fault::BadLength ? n : e.offset});
}

}  // namespace opc_core::base64

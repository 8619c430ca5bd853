#include <opc_ui/trace/token_redaction.hpp>

#include <algorithm>
#include <optional>

namespace opc_ui::trace {
namespace {

constexpr std::string_view token_field = "AuthenticationToken";
constexpr std::string_view token_redacted = "token redacted";

// How many bytes of a NodeId precede its identifier: the encoding byte, the namespace and, for a
// String or ByteString identifier, its length.
std::optional<std::size_t> identifier_offset(std::uint8_t encoding) {
    switch (encoding & 0x3F) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 7;
    case 4: return 3;
    case 5: return 7;
    default: return std::nullopt;
    }
}

}  // namespace

bool redact_tokens(std::vector<std::uint8_t>& bytes, std::span<opc_core::codec::DecodedField> fields) {
    bool masked = false;
    for (auto& field : fields) {
        if (field.is_container || field.name.view() != token_field) continue;
        const std::size_t end = std::min<std::size_t>(field.end, bytes.size());
        if (field.start >= end) continue;
        const auto offset = identifier_offset(bytes[field.start]);
        // An encoding the reader does not know: nothing of it can be told apart, so all of it goes.
        const std::size_t from = std::min(end, std::size_t(field.start) + offset.value_or(0));
        std::fill(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(end), mask_byte);
        field.value_text = token_redacted;
        masked = true;
    }
    return masked;
}

}  // namespace opc_ui::trace

#include <opc_engine/recording/activate_session_chunk.hpp>

#include <opc_core/recording/redact.hpp>

#include <algorithm>
#include <string_view>

namespace opc_engine::recording::library {

bool is_activate_session_chunk(bool received, std::span<const std::uint8_t> chunk) {
    namespace redact = opc_core::recording::redact;
    static constexpr std::string_view final_message = "MSGF";
    if (received || chunk.size() < final_message.size()) return false;
    if (!std::equal(final_message.begin(), final_message.end(), chunk.begin())) return false;
    if (!redact::starts_activate_session(chunk)) return false;
    const auto secrets = redact::activate_session_secrets(chunk);
    if (!secrets) return false;
    return std::ranges::any_of(*secrets, [&](const redact::ByteRange& r) {
        return r.start < r.end && r.end <= chunk.size() &&
               std::all_of(chunk.begin() + r.start, chunk.begin() + r.end,
                           [](std::uint8_t b) { return b == redact::mask_byte; });
    });
}

}  // namespace opc_engine::recording::library

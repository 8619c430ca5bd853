#include <ua/wire/error.hpp>

#include <opc_core/codec/text/status.hpp>

namespace ua {

Error error(std::uint32_t status, std::string description) {
    namespace text = opc_core::codec::text;
    if (description.empty()) description = std::string(text::status_description(status).value_or(""));
    return Error{status, text::status_code_text(status).str() + ": " + description};
}

}  // namespace ua

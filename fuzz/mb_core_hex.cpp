// Pasted hex text: any text parses or is refused with a sentence, and the bytes that parse come
// back unchanged through their own hex text.
#include <mb_core/decoder.hpp>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto bytes = mb_core::decoder::parse_hex(text);
    if (!bytes) {
        if (bytes.error().empty()) std::abort();
        return 0;
    }
    if (bytes->size() * 2 > size) std::abort();
    auto again = mb_core::decoder::parse_hex(mb_core::decoder::hex_string(*bytes));
    if (!again || *again != *bytes) std::abort();
    (void)mb_core::decoder::be_word(*bytes);
    return 0;
}

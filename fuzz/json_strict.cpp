// Strict JSON reader: never crashes, and what it accepts survives a write and a second read unchanged.
#include <hvx_core/json_strict.hpp>

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto first = hvx_core::json::parse_strict(text);
    if (!first) return 0;
    std::string written = first->dump();
    auto second = hvx_core::json::parse_strict(written);
    if (!second || *second != *first) std::abort();
    return 0;
}

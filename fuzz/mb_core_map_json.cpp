// Register map documents: any text reads or is refused with a positioned message; a map that reads
// writes a file that reads back to the same file text.
#include <mb_core/map.hpp>

#include <nlohmann/json.hpp>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto map = mb_core::Map::from_json(text);
    if (!map) {
        if (map.error().message().empty()) std::abort();
        return 0;
    }
    // Everything read is finite, so writing cannot fail.
    auto written = map->to_json();
    if (!written) std::abort();
    auto back = mb_core::Map::from_json(*written);
    if (!back) std::abort();
    auto rewritten = back->to_json();
    if (!rewritten || *rewritten != *written) std::abort();
    for (const auto& r : back->registers) (void)r.to_json_value().size();
    return 0;
}

// The decoder page's detection and breakdown on pasted bytes: nothing is read outside the input,
// every explained row lies inside it, and bytes that one of the decoders claims decode with it
// without a problem and without bytes left over.
#include <mqtt_ui/decoder/breakdown.hpp>

#include <cstdlib>
#include <span>

namespace decoder = mqtt_ui::decoder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto claimed = decoder::detect(bytes);
    for (std::string_view id : {decoder::mqtt5_id, decoder::mqtt311_id, decoder::sparkplug_id}) {
        const auto b = decoder::decode(bytes, id);
        for (const auto& f : b.fields)
            if (f.start > f.end || f.end > size) std::abort();
        if (b.error_at && *b.error_at > size) std::abort();
        if (claimed && *claimed == id && (b.error || b.trailing != 0)) std::abort();
    }
    return 0;
}

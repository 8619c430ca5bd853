// Saved MQTT connections ("connections.json"): any text reads or is refused with a positioned
// message; a list that reads writes a text that reads back to the same list and the same text.
#include <mqtt_ui/store/profile.hpp>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto list = mqtt_ui::store::read_store_text(text);
    if (!list) {
        if (list.error().find(" at line ") == std::string::npos) std::abort();
        return 0;
    }
    const std::string written = mqtt_ui::store::store_text(*list);
    auto back = mqtt_ui::store::read_store_text(written);
    if (!back || *back != *list) std::abort();
    if (mqtt_ui::store::store_text(*back) != written) std::abort();
    return 0;
}

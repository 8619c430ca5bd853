// Saved Modbus connections ("connections.json") and the Modbus settings file: any text reads or is
// refused with a positioned message; a list that reads writes a text that reads back to the same list
// and the same text.
#include <mb_ui/store/connections_file.hpp>
#include <mb_ui/plugin/settings.hpp>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const mb_ui::plugin::Settings settings = mb_ui::plugin::parse_settings(text);
    const std::string settings_text = mb_ui::plugin::settings_text(settings);
    if (mb_ui::plugin::settings_text(mb_ui::plugin::parse_settings(settings_text)) != settings_text) std::abort();

    auto list = mb_ui::store::read_connections(text);
    if (!list) {
        if (list.error().find(" at line ") == std::string::npos) std::abort();
        return 0;
    }
    const std::string written = mb_ui::store::connections_text(*list);
    auto back = mb_ui::store::read_connections(written);
    if (!back || *back != *list) std::abort();
    if (mb_ui::store::connections_text(*back) != written) std::abort();
    return 0;
}

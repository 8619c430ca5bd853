// MQTT connections from someone else: a transfer object as the application's transfer file hands
// it over. Any text reads or is refused with its reason; a profile that reads has no id, a name and
// a broker URL, is not the bench simulator's, and exports to an object that reads back to it.
#include "property.hpp"

#include <mqtt_ui/transfer/transfer.hpp>

#include <hvx_core/unicode_text.hpp>

#include <cstdint>
#include <string_view>
#include <variant>

namespace {

using fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = mqtt_ui::transfer::read_transfer_object(text);
    if (!read) {
        check(!read.error().empty(), "a refused object says why");
        return 0;
    }
    const mqtt_ui::store::Profile& profile = *read;
    check(profile.id.empty(), "an imported profile has no id");
    check(!hvx_core::unicode::trim(profile.name).empty(), "an imported profile has a name");
    check(!profile.sim, "an imported profile is not the bench simulator's");
    check(profile.url.starts_with("mqtt://") || profile.url.starts_with("mqtts://"), "an imported profile has a broker URL");
    (void)mqtt_ui::transfer::import_note(profile);

    const auto back = mqtt_ui::transfer::read_transfer_object(mqtt_ui::transfer::transfer_object(profile));
    check(back.has_value(), "an exported profile reads back");
    check(*back == profile, "an exported profile reads back unchanged");

    mqtt_ui::store::Profile cleared = profile;
    mqtt_ui::transfer::clear_local_files(cleared);
    const auto* certificate = std::get_if<mqtt_ui::store::Certificate>(&cleared.identity);
    check(!certificate || (certificate->cert.empty() && certificate->key.empty()), "an import keeps no local file paths");
    return 0;
}

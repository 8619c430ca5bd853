// The plug-in's answers on the offline decoder page: which decoder fits pasted bytes, and the page
// that takes them apart.
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/decoder/breakdown.hpp>
#include <mqtt_ui/decoder/page.hpp>

namespace mqtt_ui::plugin {

std::optional<std::string> MqttPlugin::detect_frame(std::span<const std::uint8_t> bytes) { return decoder::detect(bytes); }

void MqttPlugin::decode_view(halvex::PluginCtx&, std::span<const std::uint8_t> bytes, std::string_view decoder_id,
                             tessel_ui::Ui& ui) {
    decoder::show(ui, views_.decoder, bytes, decoder_id);
}

}  // namespace mqtt_ui::plugin

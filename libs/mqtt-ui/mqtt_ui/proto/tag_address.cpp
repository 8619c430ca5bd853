// Reading typed MQTT tag addresses. See tag_address.hpp.
#include <mqtt_ui/proto/tag_address.hpp>


#include <mqtt_core/sparkplug/topic.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

namespace mqtt_ui::proto {

// Splits at the first middle dot and trims both sides. "a/b" gives a bare topic, "a/b · $.temp" a
// path, and any other second part a metric, which is accepted only if the topic parses as a
// Sparkplug message. At most one of metric and path is set.
hvx_core::Result<halvex::project::MqttAddress> parse_tag_address(std::string_view text) {
    constexpr std::string_view separator = "\u00b7";
    const auto at = text.find(separator);
    const std::string_view topic = hvx_core::unicode::trim(text.substr(0, at));
    // The separator takes more than one byte in UTF-8, so its size is skipped, not one character.
    // Without a separator the rest is empty, as it is when nothing follows the dot.
    const std::string_view rest =
        at == std::string_view::npos ? std::string_view{} : hvx_core::unicode::trim(text.substr(at + separator.size()));
    if (topic.empty()) return hvx_core::fail("Write the topic, then \u00b7 and a metric or a $.path");
    if (topic.find_first_of("+#") != std::string_view::npos)
        return hvx_core::fail(fmt::format("{} is a filter: a tag names one topic", topic));
    halvex::project::MqttAddress out{std::string(topic), std::nullopt, std::nullopt};
    if (rest.empty()) return out;
    if (rest.front() == '$') {
        out.path = std::string(rest);
        return out;
    }
    const auto sp = mqtt_core::sparkplug::SparkplugTopic::parse(topic);
    if (!sp || !sp->as_message())
        return hvx_core::fail(fmt::format("{} is not a Sparkplug topic: {} cannot be a metric (write a JSON path, $.{})", topic, rest, rest));
    out.metric = std::string(rest);
    return out;
}

std::vector<halvex::DecoderInfo> decoder_list() {
    return {{"mqtt5", "MQTT 5"}, {"mqtt311", "MQTT 3.1.1"}, {"spb", "Sparkplug B payload"}};
}

}  // namespace mqtt_ui::proto

#include <mqtt_ui/topics/form_hint.hpp>

#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_core/wire_field.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <span>

namespace mqtt_ui::topics {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

FormHint publish_form_hint(std::string_view payload) {
    const auto bytes = bytes_of(payload);
    if (!mqtt_core::looks_like_json(bytes)) return {fmt::format("{} bytes \u00b7 UTF-8 text", payload.size()), false};
    if (views::parse_json(bytes)) return {fmt::format("{} bytes \u00b7 JSON, Content Type application/json", payload.size()), false};
    return {"Not valid JSON; it would go out as plain text", true};
}

const FormHint& FormHints::hint(std::string_view topic, std::string_view payload, bool changed) {
    auto found = hints_.find(topic);
    if (found == hints_.end()) found = hints_.emplace(std::string(topic), publish_form_hint(payload)).first;
    else if (changed) found->second = publish_form_hint(payload);
    return found->second;
}

}  // namespace mqtt_ui::topics

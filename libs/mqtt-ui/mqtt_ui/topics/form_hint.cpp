#include <mqtt_ui/topics/form_hint.hpp>

#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_core/text.hpp>
#include <mqtt_core/wire_field.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <span>

namespace mqtt_ui::topics {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

FormHint hint_of(std::size_t size, bool looks_like_json, bool parses) {
    if (!looks_like_json) return {fmt::format("{} bytes \u00b7 UTF-8 text", size), false};
    if (parses) return {fmt::format("{} bytes \u00b7 JSON, Content Type application/json", size), false};
    return {"Not valid JSON; it would go out as plain text", true};
}

// Whether the first character past white space opens an object or an array, as
// `mqtt_core::looks_like_json` decides it for a text of valid UTF-8.
bool starts_like_json(std::string_view text) {
    const auto bytes = bytes_of(text);
    for (std::size_t i = 0; i < bytes.size();) {
        const mqtt_core::text::Scalar s = mqtt_core::text::decode_at(bytes, i);
        if (s.length == 0) return false;
        if (!mqtt_core::text::is_white_space(s.value)) return s.value == U'{' || s.value == U'[';
        i += s.length;
    }
    return false;
}

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Whether `text`, valid UTF-8 before `edit`, still is: only the characters the edit touched are
// read, from the start of the one its first byte cut to past the last one it reached into. The
// bytes before and after them are whole characters of the text before.
bool still_utf8(std::string_view text, const TextEdit& edit) {
    std::size_t from = edit.start;
    while (from > 0 && continues_character(text[from - 1])) --from;
    if (from > 0) --from;
    std::size_t to = edit.start + edit.inserted;
    while (to < text.size() && continues_character(text[to])) ++to;
    return mqtt_core::text::valid_utf8(bytes_of(text.substr(from, to - from)));
}

}  // namespace

FormHint publish_form_hint(std::string_view payload) {
    const auto bytes = bytes_of(payload);
    const bool json = mqtt_core::looks_like_json(bytes);
    return hint_of(payload.size(), json, json && views::parse_json(bytes));
}

void FormHints::follow(Kept& kept, std::string_view payload) {
    const TextEdit edit = edit_between(kept.payload, payload);
    kept.utf8 = kept.utf8 ? still_utf8(payload, edit) : mqtt_core::text::valid_utf8(bytes_of(payload));
    if (kept.json) kept.json->update(payload, edit);
    // The copy grows with the payload as it is typed into: room is made ahead, so that a key does
    // not copy megabytes into a larger buffer.
    if (kept.payload.capacity() < payload.size()) kept.payload.reserve(payload.size() + payload.size() / 32);
    kept.payload.replace(edit.start, edit.removed, payload.substr(edit.start, edit.inserted));
    const bool json = kept.utf8 && starts_like_json(payload);
    if (json && !kept.json) kept.json.emplace(payload);
    kept.hint = hint_of(payload.size(), json, json && kept.json->valid());
}

const FormHint& FormHints::hint(std::string_view topic, std::string_view payload, bool changed) {
    auto found = kept_.find(topic);
    if (found == kept_.end()) {
        found = kept_.emplace(std::string(topic), Kept{}).first;
        follow(found->second, payload);
    } else if (changed) {
        follow(found->second, payload);
    }
    return found->second.hint;
}

}  // namespace mqtt_ui::topics

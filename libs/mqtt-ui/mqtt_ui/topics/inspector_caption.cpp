/*
 * Builds the inspector's caption in two steps that page.cpp chains: the text is derived from the
 * topic's last message, then drawn with the retained mark beside it.
 */
#include <mqtt_ui/topics/inspector_caption.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/sparkplug/pieces.hpp>

#include <fmt/format.h>

namespace mqtt_ui::topics {

std::string payload_format_text(const mqtt_engine::TopicEntry& topic) {
    if (topic.last)
        if (const auto type = topic.last->properties.first<mqtt_core::ContentType>()) return fmt::format("Content Type {}", *type);
    return "Payload format unspecified";
}

void inspector_caption(tessel_ui::Ui& ui, std::string_view format_text, bool retained) {
    const auto muted = ui.colours().text_muted;
    sparkplug::caption_row(ui, [&](tessel_ui::Ui& row) {
        // The text arrives as a view, so the label is given a string of its own.
        views::text_label_owned(row, std::string(format_text), tessel_ui::FontId::proportional(11), muted);
        if (retained) views::text_label(row, "retained", tessel_ui::FontId::monospace(11), muted);
    });
}

}  // namespace mqtt_ui::topics

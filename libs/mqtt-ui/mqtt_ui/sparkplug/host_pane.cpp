/*
 * Draws the inspector content for a primary host application. The state, its time and the topic
 * line come from what the caller passes in; the payload tree is the one part read from the
 * session, by looking the STATE topic up in its topic table. The explanatory note closes the pane
 * whether or not a payload was found.
 */
#include <mqtt_ui/sparkplug/host_pane.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/views/json_tree.hpp>
#include <mqtt_ui/sparkplug/pieces.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <tessel_ui/widgets/text_blocks.hpp>

namespace mqtt_ui::sparkplug {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;


}  // namespace

void host_caption(Ui& ui) {
    const auto muted = ui.colours().text_muted;
    caption_row(ui, [&](Ui& row) { views::text_label(row, "Sparkplug 3.0 \u00b7 host application", FontId::proportional(11), muted); });
}

TextJob state_rules_note(const tessel_ui::theme::Colours& c) {
    TextJob job = TextJob::simple("STATE is JSON, not protobuf. Edge nodes wait for ", FontId::proportional(12), c.text_secondary);
    job.append("\"online\": true", 0, TextFormat::simple(FontId::monospace(12), c.text));
    job.append(" from their primary host before they publish NBIRTH; when it goes false, they disconnect and look for another server.", 0,
               TextFormat::simple(FontId::proportional(12), c.text_secondary));
    return job;
}

void state_pane(Ui& ui, std::string_view state_topic, const mqtt_engine::HostState& host, const mqtt_engine::ConnState& session) {
    const auto& c = ui.colours();
    // With item spacing at zero, the add_space calls here decide the gaps at the top and bottom of
    // the pane.
    ui.set_spacing({0, 0});
    ui.add_space(4);
    topic_line(ui, state_topic);
    // A host is online or offline; only edge nodes and devices die.
    views::field_row(ui, "State", state_text(host.online, false, c), views::field_caption_width);
    views::field_row(ui, "Since", TextJob::simple(views::format_date_time_ms(std::int64_t(host.seen_at)), FontId::monospace(12), c.text), views::field_caption_width);
    // Fixed text: it tells how Sparkplug has STATE sent, not the QoS or retain flag of the message
    // received.
    views::field_row(ui, "Delivery", TextJob::simple("QoS 1 \u00b7 retained", FontId::monospace(12), c.text), views::field_caption_width);

    // The full topic string is the key. A topic the session has not seen, one without a last
    // message, or a payload that does not parse as JSON leaves the Payload section out and nothing
    // else.
    const auto entry = session.topics.find(state_topic);
    if (entry != session.topics.end() && entry->second.last)
        if (const auto document = views::parse_json(entry->second.last->payload)) {
            tessel_ui::widgets::section_header(ui, "Payload", "JSON, Sparkplug 3.0", false);
            views::json_tree(ui, *document, 0);
        }
    views::icon_note(ui, "\uE0F9", state_rules_note(c), false);
    ui.add_space(16);
}

}  // namespace mqtt_ui::sparkplug

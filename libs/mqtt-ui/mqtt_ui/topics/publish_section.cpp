/*
 * Draws the controls for sending to a topic and turns button clicks into entries in the caller's
 * `actions`. On each call `publish_section` has `publish_kind` choose one of four drawings; the
 * form and the command section queue actions, while the read-only and STATE ones only show a note.
 * Form contents live in the caller's `forms` map, keyed by topic, so they last from one call to
 * the next. Clicks are noted while a row is laid out and acted on after it, through the builders
 * `form_opening` and `command_opening`.
 */
#include <mqtt_ui/topics/publish_section.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/option_picker.hpp>
#include <mqtt_ui/topics/payload_rows.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <array>

namespace mqtt_ui::topics {
namespace {

namespace sp = mqtt_core::sparkplug;
namespace widgets = tessel_ui::widgets;
using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr std::string_view eye_glyph = "\uE0BA";
constexpr std::string_view alert_glyph = "\uE077";
constexpr std::string_view send_glyph = "\uE152";
constexpr std::string_view repeat_glyph = "\uE146";

// Shared by the form and the command section, so both buttons take their colour from the profile's
// safety.
widgets::ButtonSpec send_button(std::string_view label, store::Safety safety) {
    return {.icon = send_glyph, .label = label, .icon_size = 14, .kind = send_button_kind(safety), .small = true};
}

void read_only(Ui& ui, const store::Profile& profile) {
    const auto& c = ui.colours();
    widgets::section_header(ui, "Publish", std::nullopt, false);
    TextJob text = TextJob::simple(fmt::format("{} is read-only.", profile.name), tessel_ui::theme::semibold(12), c.text);
    text.append(" Publishing is hidden for this connection. Change it under Edit connection \u203a Safety.", 0,
                TextFormat::simple(FontId::proportional(12), c.text_secondary));
    views::icon_note(ui, eye_glyph, std::move(text), false);
}

void form(Ui& ui, const PublishSection& in) {
    const auto& c = ui.colours();
    widgets::section_header(ui, "Publish", "to this topic", false);
    auto found = in.forms.find(in.topic.topic);
    // Filled from the last message only when the topic has no form yet. Later messages on the
    // topic therefore leave the user's text, QoS and retain choice alone.
    if (found == in.forms.end())
        found = in.forms.emplace(in.topic.topic, new_publish_form(in.topic.last ? &*in.topic.last : nullptr)).first;
    // A reference into the map: the widgets below write straight into the stored form.
    views::PublishForm& f = found->second;
    ui.add_space(4);
    bool edited = false;
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        // Three rows of 12.5 pt monospace with the field's padding. The id names the topic: a field
        // still being edited when the selection moves must not carry its text into another form.
        edited = widgets::text_area(row, payload_field_id(in.topic.topic), f.payload, "", row.available_width() - 12, 66, true).changed;
    });
    ui.add_space(4);
    // Stands in when the caller keeps no cache. It is declared out here because `hint` may refer
    // into it and is still read in the next row.
    FormHints this_frame;
    // Comes after the text area, since it needs this frame's text and whether it was just edited.
    const FormHint& hint = (in.hints ? *in.hints : this_frame).hint(in.topic.topic, f.payload, edited);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        if (hint.invalid_json) views::icon_text(row, alert_glyph, hint.text, c.warn);
        else views::text_label(row, hint.text, FontId::proportional(11), c.text_muted);
    });
    ui.add_space(6);
    static const std::array<views::OptionItem, 3> qos{{
        {.label = "QoS 0", .value = 0},
        {.label = "QoS 1", .value = 1},
        {.label = "QoS 2", .value = 2},
    }};
    bool publish = false;
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        row.add_space(12);
        views::option_picker(row, f.qos, qos);
        // The switch takes the width it is given: give it the room of its label.
        const tessel_ui::Response room = row.allocate({96, 28}, tessel_ui::Sense::Hover);
        // The cell leaves out the top 5 px of the 28 allocated, so the switch gets 96 by 23 px and
        // sits lower in the row.
        row.child(tessel_ui::Rect{{room.rect.min.x, room.rect.min.y + 5}, room.rect.max},
                  [&](Ui& cell) { widgets::switch_::show(cell, f.retain, "Retain", ""); });
        publish = widgets::button(row, send_button("Publish\u2026", in.profile.safety)).clicked_or_activated();
    });
    // The field, the picker and the switch have all run by now, so the action carries this frame's
    // values.
    if (publish) in.actions.push_back(form_opening(in.profile.id, in.topic.topic, f));
}

void command(Ui& ui, const PublishSection& in, const sp::SparkplugTopic::Message& message) {
    const auto& c = ui.colours();
    widgets::section_header(ui, "Command", std::nullopt, false);
    // The same string is shown in the note and queued on a click, so the dialog opens on the topic
    // the user read.
    const std::string to = command_topic(message);
    TextJob text = TextJob::simple(
        fmt::format("This topic belongs to {}; publishing here would impersonate it. Commands go to ", message.edge_node_id),
        FontId::proportional(12), c.text_secondary);
    text.append(to, 0, TextFormat::simple(FontId::monospace(12), c.text));
    text.append(", QoS 0, never retained.", 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
    views::icon_note(ui, tessel_ui::icons::info, std::move(text), false);
    ui.add_space(4);
    bool send = false;
    bool rebirth = false;
    const std::string rebirth_label = fmt::format("Rebirth {}\u2026", message.edge_node_id);
    // Laid out from the right edge: the send button, drawn first, is the rightmost and the rebirth
    // button stands to its left.
    ui.right_to_left([&](Ui& row) {
        row.set_spacing({6, 0});
        row.add_space(12);
        // The same test on `device_id` as in `command_topic`, so label and topic agree.
        send = widgets::button(row, send_button(message.device_id ? "DCMD\u2026" : "NCMD\u2026", in.profile.safety)).clicked_or_activated();
        // Offered only when the session knows the edge node; otherwise `rebirth` stays false.
        if (in.node)
            rebirth = widgets::button(row, {.icon = repeat_glyph, .label = rebirth_label, .icon_size = 14,
                                            .kind = widgets::ButtonKind::Default, .small = true})
                          .clicked_or_activated();
    });
    if (send) in.actions.push_back(command_opening(in.profile.id, to));
    // Names the group and the edge node only: on a device's topic, too, the request is for the
    // whole node.
    if (rebirth) in.actions.push_back(plugin::action::Rebirth{in.profile.id, message.edge_node_id, message.group_id});
}

void state(Ui& ui) {
    widgets::section_header(ui, "Command", std::nullopt, false);
    views::icon_note(ui, tessel_ui::icons::info,
              TextJob::simple("STATE belongs to the host application. Only the host publishes it: a message here would "
                              "tell edge nodes the host is online or gone when it is not.",
                              FontId::proportional(12), ui.colours().text_secondary),
              false);
}

}  // namespace

std::string payload_field_id(std::string_view topic) { return fmt::format("mq-publish-payload {}", topic); }

// Safety is tested first, so a read-only connection gets its note whatever the topic. A topic that
// does not parse as Sparkplug counts as plain; one that parses without being a message is STATE.
PublishKind publish_kind(store::Safety safety, std::string_view topic) {
    if (safety == store::Safety::ReadOnly) return PublishKind::ReadOnly;
    const auto parsed = sp::SparkplugTopic::parse(topic);
    if (!parsed) return PublishKind::Form;
    return parsed->as_message() ? PublishKind::Command : PublishKind::State;
}

views::PublishForm new_publish_form(const mqtt_engine::LastMessage* last) {
    views::PublishForm form;
    if (!last) return form;
    // A payload that `payload_text` cannot give as text leaves the field empty.
    form.payload = payload_text(last->payload).value_or(std::string());
    form.qos = last->qos >= 1 ? 1 : 0;
    return form;
}

// The payload is always set, even from an empty field, whereas `command_opening` passes nullopt.
// The strings are copied, so the action does not depend on the caller's views.
plugin::action::PrepareCommand form_opening(std::string_view conn, std::string_view topic, const views::PublishForm& form) {
    return {.conn = std::string(conn), .topic = std::string(topic), .payload = form.payload.str(), .qos = form.qos,
            .retain = form.retain, .clear = false};
}

// Only the ids count, not the kind of message seen: group G, node N and device D give
// spBv1.0/G/DCMD/N/D, and without the device spBv1.0/G/NCMD/N.
std::string command_topic(const sp::SparkplugTopic::Message& message) {
    if (message.device_id)
        return fmt::format("spBv1.0/{}/DCMD/{}/{}", message.group_id, message.edge_node_id, *message.device_id);
    return fmt::format("spBv1.0/{}/NCMD/{}", message.group_id, message.edge_node_id);
}

plugin::action::PrepareCommand command_opening(std::string_view conn, std::string command) {
    return {.conn = std::string(conn), .topic = std::move(command), .payload = std::nullopt, .qos = 0, .retain = false, .clear = false};
}

// ReadOnly would give Primary as well, but `publish_kind` keeps both send buttons off such a
// connection.
widgets::ButtonKind send_button_kind(store::Safety safety) {
    return safety == store::Safety::Live ? widgets::ButtonKind::Danger : widgets::ButtonKind::Primary;
}

void publish_section(Ui& ui, const PublishSection& in) {
    switch (publish_kind(in.profile.safety, in.topic.topic)) {
    case PublishKind::ReadOnly: read_only(ui, in.profile); break;
    case PublishKind::Form: form(ui, in); break;
    // `publish_kind` returned Command only because this same parse held a message, so both
    // dereferences have a value. The temporary parse result lives until `command` returns.
    case PublishKind::Command: command(ui, in, *sp::SparkplugTopic::parse(in.topic.topic)->as_message()); break;
    case PublishKind::State: state(ui); break;
    }
    ui.add_space(16);
}

}  // namespace mqtt_ui::topics

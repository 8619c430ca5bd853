/*
 * Draws the body of the publish dialog from top to bottom and writes the user's edits straight
 * into the dialog state. What it shows about problems, sizes and encoded bytes comes from a
 * preview made before the form runs, so an edit shows there on a later frame. The mode decides the
 * middle part: a notice when clearing, a text area for a plain payload, or the metric editor for
 * Sparkplug. The smaller helpers lay out rows and notes, and the text helpers build their
 * sentences without drawing.
 */
#include <mqtt_ui/publish/form.hpp>

#include <mqtt_ui/dialogs/form_widgets.hpp>
#include <mqtt_ui/dialogs/rows.hpp>
#include <mqtt_ui/views/option_picker.hpp>
#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/views/formatters.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/confirm_field.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_area.hpp>
#include <tessel_ui/widgets/text_input.hpp>


#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace mqtt_ui::publish {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Sense;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace theme = tessel_ui::theme;
namespace widgets = tessel_ui::widgets;
// Passed as the width of the topic and payload fields, which asks for as much room as there is.
constexpr float full = std::numeric_limits<float>::infinity();

// The negative space takes back part of the form's 10-point row spacing, so the label sits closer
// to its own control than to the one above.
void field_label(Ui& ui, std::string_view text) {
    dialogs::text_label(ui, TextJob::simple(text, theme::medium(12), ui.colours().text));
    ui.add_space(-6);
}

// A label above its control, `width` wide.
template <class Body>
void labelled_group(Ui& row, std::string_view label, float width, Body&& body) {
    row.vertical([&](Ui& column) {
        column.set_spacing({0, 6});
        dialogs::text_label(column, TextJob::simple(label, theme::medium(12), column.colours().text));
        // The child gets a fixed box 32 high and the column is advanced by the same size
        // afterwards, so the layout does not depend on what the body draws. The label also serves
        // as the child's id and should differ between groups in one row.
        column.child(Rect::from_min_size(column.cursor(), {width, 32}), column.make_id(label), [&](Ui& inner) { body(inner); });
        column.advance({width, 32});
    });
}

// States other than failed and done, such as one still waiting, share the muted colour.
Colour state_colour(const theme::Colours& c, std::uint8_t state) {
    return state == OutcomeLine::failed ? c.bad : state == OutcomeLine::done ? c.good : c.text_muted;
}

// Any value above 1 gets the QoS 2 sentence.
std::string_view qos_line(std::uint8_t qos) {
    if (qos == 0) return "at most once: no packet id, no acknowledgement";
    if (qos == 1) return "at least once: PUBACK, may arrive twice";
    return "exactly once: PUBREC, PUBREL, PUBCOMP";
}

}  // namespace

PublishView publish_view(const PublishDialog& d, const store::Profile& profile, const PublishPreview& preview,
                         const mqtt_engine::ConnState* session) {
    // The view keeps references to the profile and the preview and a plain pointer to the session,
    // so it must not outlive them; it is meant for one frame.
    PublishView view{profile, preview, session};
    // Until a session has negotiated its limits the default of 2 stands and all three levels can
    // be picked.
    if (session && session->negotiated) view.max_qos = session->negotiated->maximum_qos;
    // The guard disappears as soon as the publish is sent, because there is nothing left to
    // confirm.
    view.guard_shown = profile.safety == store::Safety::Live && !d.sent && !d.finished;
    return view;
}

// Several matches are joined in one sentence, each as its id text followed by its filter. The
// answer depends on this session's subscriptions alone, so it says nothing about other clients.
std::string read_back_note(const std::vector<mqtt_engine::SubscriptionItem>& subscriptions, std::string_view topic) {
    const auto matches = mqtt_engine::matching_subscriptions(subscriptions, topic);
    if (matches.empty()) return "No subscription of this session matches; there will be nothing to read back.";
    std::vector<std::string> names;
    for (const auto* s : matches) names.push_back(fmt::format("{} {}", dialogs::sub_id_text(s->id), s->filter));
    return fmt::format("Matches subscription {}: the message comes back as a read-back.", fmt::join(names, ", "));
}

// The flags are the whole first byte of the packet, packet type included. A 10-byte PUBLISH at QoS
// 1 with RETAIN gives "  10 bytes · packet id: the session's next · flags 0x33". At QoS 0 a
// PUBLISH has no packet id, so that part is left out, and an empty packet shows 0x00.
std::string wire_line_text(std::span<const std::uint8_t> packet, std::uint8_t qos) {
    return fmt::format("  {} bytes · {}flags 0x{:02X}", packet.size(), qos > 0 ? "packet id: the session's next · " : "",
                       packet.empty() ? 0 : packet.front());
}

void field_note(Ui& ui, std::string_view text, Colour colour) {
    // Moves the note up into the row spacing, so it reads as part of the field above. The wrap
    // width never falls below 60, which keeps the text from collapsing in a very narrow window.
    ui.add_space(-8);
    dialogs::text_label(ui, TextJob::simple(text, FontId::proportional(12), colour, std::max(ui.available_width(), 60.0f)));
}

void note_box(Ui& ui, std::uint8_t kind, Colour colour, std::string_view lead, std::string_view body) {
    const theme::Colours& c = ui.colours();
    // A kind above 1 gets the danger glyph. The glyph and the tint are chosen separately, so the
    // caller must pass a colour that suits the kind.
    const std::string_view glyph = kind == 0 ? icons::info : kind == 1 ? icons::alert_triangle : icons::x_circle;
    TextJob job;
    job.append(lead, 0, TextFormat::simple(FontId::proportional(12), c.text));
    job.append(body, 4, TextFormat::simple(FontId::proportional(12), c.text_secondary));
    // Takes off the 12 left inset, the 14 glyph, the 8 gap after it and 8 on the right: a box 400
    // wide wraps its text at 358. The drawing offsets below use the same numbers and must change
    // together with these.
    job.wrap.max_width = std::max(ui.available_width() - 12 - 8 - 14 - 8, 60.0f);
    const auto galley = ui.fonts().layout(job);
    // The text, or the 14-point glyph if that is taller, gets 4 points above and below.
    const float height = std::max(galley->size.y, 14.0f) + 8;
    // Space is taken before the visibility check, so a box scrolled out of view still holds its
    // place and the measured form height stays the same.
    const tessel_ui::Response r = ui.allocate({ui.available_width(), height}, Sense::Hover);
    if (!r.visible) return;
    const tessel_ui::Painter painter = ui.painter();
    painter.rect_filled(r.rect, 6, tessel_ui::chrome::mix(colour, c.panel, 0.09f));
    // The glyph is placed by its centre, hence the extra 7, half its size; the text is placed by
    // its top left corner.
    painter.glyph({r.rect.min.x + 12 + 7, r.rect.min.y + 4 + 7}, 14, glyph, colour);
    painter.galley({r.rect.min.x + 12 + 14 + 8, r.rect.min.y + 4}, *galley, c.text);
}

void qos_retain_row(Ui& ui, std::uint8_t max_qos, std::uint8_t& qos, bool& retain, bool clear_retained) {
    // QoS 0 has no condition, so one level can be picked whatever the broker allows. With a
    // maximum of 1, only level 2 is disabled.
    const views::OptionItem options[] = {{.label = "0", .value = 0},
                                         {.label = "1", .value = 1, .enabled = max_qos >= 1},
                                         {.label = "2", .value = 2, .enabled = max_qos >= 2}};
    ui.horizontal(
        [&](Ui& row) {
            row.set_spacing({24, 0});
            row.vertical([&](Ui& column) {
                column.set_spacing({0, 6});
                dialogs::text_label(column, TextJob::simple("QoS", theme::medium(12), column.colours().text));
                const tessel_ui::IdScope scope("mq-pub-qos");
                views::option_picker(column, qos, options);
            });
            row.vertical([&](Ui& column) {
                column.set_spacing({0, 6});
                dialogs::text_label(column, TextJob::simple("Retain", theme::medium(12), column.colours().text));
                // The switch works on a copy that is written back only when not clearing. A clear
                // therefore shows the switch dimmed and leaves the caller's flag as it was.
                bool shown = retain;
                column.set_enabled(!clear_retained);
                if (clear_retained) column.set_opacity(0.45f);
                widgets::switch_::show(column, shown, retain ? "Retained" : "Not retained", "");
                if (!clear_retained) retain = shown;
            });
        },
        tessel_ui::CrossAlign::Start);
}

// Edits the draft in place and does not check whether the value text fits the datatype; the form
// shows such a problem from the preview below this row.
void metric_editor(Ui& ui, MetricDraft& metric) {
    struct Kind {
        std::string_view label;
        std::uint8_t code;
    };
    // The codes are Sparkplug B datatype numbers and are stored in the draft as they are. A draft
    // with another code shows no chip as selected and keeps its code until a chip is clicked.
    static constexpr Kind kinds[] = {{"Boolean", 11}, {"Float", 9}, {"Int32", 3}, {"String", 12}};
    ui.horizontal(
        [&](Ui& row) {
            row.set_spacing({10, 0});
            labelled_group(row, "Metric", 240, [&](Ui& inner) {
                const tessel_ui::IdScope scope("mq-pub-metric");
                widgets::text_input(inner, metric.name, "metric", true, 240, false, false);
            });
            row.vertical([&](Ui& column) {
                column.set_spacing({0, 6});
                dialogs::text_label(column, TextJob::simple("Datatype", theme::medium(12), column.colours().text));
                const theme::Colours& c = column.colours();
                column.horizontal([&](Ui& chips) {
                    chips.set_spacing({2, 0});
                    for (const Kind& k : kinds) {
                        const bool current = metric.datatype == k.code;
                        const auto label = chips.fonts().layout(TextJob::simple(k.label, FontId::proportional(13), current ? c.text : c.text_muted));
                        // The 20 extra points are the 10 on either side of the label, matching the
                        // offset used to draw it. The id comes from the datatype code, so the
                        // codes in the table must stay distinct.
                        tessel_ui::Response r = chips.allocate({label->size.x + 20, 32}, Sense::Click, fmt::format("mq-dt-{}", k.code));
                        // Handled before the visibility check, so skipping the drawing never skips
                        // the choice. The clicked chip itself is drawn as selected from the next
                        // frame, since its state was read above.
                        if (r.clicked_or_activated()) metric.datatype = k.code;
                        if (!r.visible) continue;
                        const tessel_ui::Painter painter = chips.painter();
                        painter.rect(r.rect, 6, current ? c.selection_soft : r.hovered ? c.hover : c.field, {1, current ? c.accent : c.field_border});
                        painter.galley({r.rect.min.x + 10, r.rect.centre().y - label->size.y / 2}, *label, current ? c.text : c.text_muted);
                    }
                });
            });
            labelled_group(row, "Value", 120, [&](Ui& inner) {
                const tessel_ui::IdScope scope("mq-pub-value");
                widgets::text_input(inner, metric.value, "value", true, 120, false, false);
            });
        },
        tessel_ui::CrossAlign::Start);
}

void properties_editor(Ui& ui, std::string& expiry, std::string& content_type, std::string& response_topic,
                       std::string& user_properties, bool payload_is_json) {
    // The label doubles as the id scope, which keeps the four inputs apart; two fields with the
    // same label would share an id.
    auto field = [](Ui& row, std::string_view label, std::string& text, std::string_view hint) {
        labelled_group(row, label, 220, [&](Ui& inner) {
            const tessel_ui::IdScope scope(label);
            widgets::text_input(inner, text, hint, true, 220, false, false);
        });
    };
    ui.horizontal(
        [&](Ui& row) {
            row.set_spacing({16, 0});
            field(row, "Message Expiry Interval", expiry, "none");
            // The JSON content type is just a hint in the empty field. It is not written into the
            // text, so the dialog state stays empty until the user types.
            field(row, "Content Type", content_type, payload_is_json ? "application/json" : "none");
        },
        tessel_ui::CrossAlign::Start);
    ui.horizontal(
        [&](Ui& row) {
            row.set_spacing({16, 0});
            field(row, "Response Topic", response_topic, "none");
            field(row, "User Properties", user_properties, "key=value, key=value");
        },
        tessel_ui::CrossAlign::Start);
}

void result_notes(Ui& ui, std::span<const OutcomeLine> lines) {
    const theme::Colours& c = ui.colours();
    for (const OutcomeLine& line : lines) {
        const Colour colour = state_colour(c, line.state);
        ui.horizontal(
            [&](Ui& row) {
                row.set_spacing({8, 0});
                // The icon gets a cell of fixed size, so the texts of all lines start at the same
                // distance from the left.
                const tessel_ui::Response cell = row.allocate({14, 14}, Sense::Hover);
                if (cell.visible) row.painter().glyph(cell.rect.centre(), 14, line.icon, colour);
                dialogs::text_label(row, TextJob::simple(line.text, FontId::proportional(12), colour, std::max(row.available_width(), 60.0f)));
            },
            tessel_ui::CrossAlign::Start);
    }
}

// The order of the calls is the order on screen. Fields are edited before the parts that depend on
// them are drawn, so the QoS sentence and the retain warning already follow a change made in this
// frame.
void publish_form(Ui& ui, PublishDialog& d, const PublishView& view) {
    const theme::Colours& c = ui.colours();
    const PublishPreview& p = view.preview;
    ui.set_spacing({8, 10});

    dialogs::broker_row_body(ui, "Broker", view.profile, dialogs::identity_text(view.profile.identity));

    field_label(ui, "Topic");
    {
        // The topic is fixed once the publish is sent, and from the start when clearing, where it
        // names the message to delete.
        const bool locked = d.sent || d.clear;
        // The field is drawn on the form's own Ui, so the enabled state and the opacity are saved
        // here and put back after it. Otherwise the lock would spread to everything below.
        const bool was_enabled = ui.enabled();
        const float was_opacity = ui.opacity();
        if (locked) {
            ui.set_enabled(false);
            ui.set_opacity(0.45f);
        }
        {
            const tessel_ui::IdScope scope("mq-pub-topic");
            widgets::text_input(ui, d.topic, "plant/line/cmd", true, full, false, p.topic_problem.has_value());
        }
        ui.set_enabled(was_enabled);
        ui.set_opacity(was_opacity);
    }
    // A topic problem replaces the read-back note, and without a session there are no
    // subscriptions to match, so neither text may appear.
    if (p.topic_problem) field_note(ui, *p.topic_problem, c.bad);
    else if (view.session) field_note(ui, read_back_note(view.session->subscriptions, d.topic), c.text_muted);

    // Clearing is tested first and hides both payload editors, even when the dialog holds a metric
    // draft.
    if (d.clear) {
        note_box(ui, 2, c.bad, "A zero-length PUBLISH with RETAIN 1.",
                 "The broker deletes the message it kept on this topic; subscribers that are online also receive the empty "
                 "message. Nothing else changes.");
    } else if (!d.metric) {
        field_label(ui, "Payload");
        const bool was_enabled = ui.enabled();
        if (d.sent) ui.set_enabled(false);
        widgets::text_area(ui, "mq-pub-payload", d.payload, "", full, 96, true);
        ui.set_enabled(was_enabled);
        // Counts the bytes of the preview's payload and not the typed characters: "é" is one
        // character and two bytes in UTF-8.
        field_note(ui, fmt::format("{} bytes · {}", p.payload.size(), p.payload_is_json ? "JSON" : "UTF-8 text"), c.text_muted);
    } else {
        metric_editor(ui, *d.metric);
        if (p.payload_problem) field_note(ui, *p.payload_problem, c.bad);
    }

    qos_retain_row(ui, view.max_qos, d.qos, d.retain, d.clear);
    field_note(ui, qos_line(d.qos), c.text_muted);

    // Skipped when clearing, whose own box above already explains what RETAIN does there.
    if (d.retain && !d.clear) {
        const std::string_view lead = "Retained: the broker keeps it and hands it to every new subscriber until it is cleared";
        std::string body = "(an empty retained message on the same topic). It outlives this session.";
        if (d.metric) {
            body += " Sparkplug forbids retained NCMD and DCMD: a reconnecting edge node would execute it again.";
            note_box(ui, 2, c.bad, lead, body);
        } else {
            // A plain substring test: "plant/line/cmd" and "plant/cmdlog" match, while "cmd/line"
            // does not, as it has no slash before the word. It affects just this warning text.
            if (d.topic.find("/cmd") != std::string::npos) body += " On a command topic every device that reconnects acts on it again.";
            note_box(ui, 1, c.warn, lead, body);
        }
    }

    // The section is tied to the preview's version flag, so a 3.1.1 publish does not offer
    // properties, and neither does a clear.
    if (p.v5 && !d.clear) {
        TextJob header;
        header.append("v5 properties ", 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
        header.append(std::to_string(p.props.items.size()), 0, TextFormat::simple(FontId::proportional(12), c.text_muted));
        // The section's open state lives in the dialog, so its header text may change with the count.
        const auto galley = ui.fonts().layout(header);
        // The fixed id stays the same while the count in the header changes, so a click is not
        // lost when the text does.
        tessel_ui::Response r = ui.allocate({ui.available_width(), 22}, Sense::Click, "mq-v5props");
        if (r.clicked_or_activated()) d.properties_open = !d.properties_open;
        if (r.visible) {
            const tessel_ui::Painter painter = ui.painter();
            if (r.hovered) painter.rect_filled(r.rect, 4, c.hover);
            painter.glyph({r.rect.min.x + 8, r.rect.centre().y}, 12, d.properties_open ? icons::chevron_down : icons::chevron_right,
                          c.text_muted);
            painter.galley({r.rect.min.x + 20, r.rect.centre().y - galley->size.y / 2}, *galley, c.text_secondary);
        }
        // Read after the click is handled, so the editor opens or closes in the same frame.
        const bool open = d.properties_open;
        if (open)
            properties_editor(ui, d.expiry, d.content_type, d.response_topic, d.user_properties, p.payload_is_json);
    }

    TextJob wire;
    wire.append("PUBLISH", 0, TextFormat::simple(theme::semibold(12), c.text));
    // A QoS outside 0 to 2 is treated as 0 here, which leaves out the packet id part.
    wire.append(wire_line_text(p.packet, d.qos > 2 ? 0 : d.qos), 0, TextFormat::simple(FontId::proportional(12), c.text_muted));
    // Appended to the same text job, so the warning wraps with the wire line; the limit is present
    // only when the packet exceeds it.
    if (p.over_limit)
        wire.append(fmt::format(" · over the broker's Maximum Packet Size {}", views::format_size(*p.over_limit)), 0,
                    TextFormat::simple(FontId::proportional(12), c.bad));
    wire.wrap.max_width = std::max(ui.available_width(), 60.0f);
    dialogs::text_label(ui, wire);
    dialogs::packet_hex(ui, "mq-pub-hex", p.packet, p.fields, c.panel);

    result_notes(ui, d.lines);

    // The confirmation appears once the preview has no problem, so the user is not asked to
    // confirm something that cannot be sent yet. The word comes from the same function as the one
    // in the dialog's title, applied to the current topic, so it follows edits to the topic.
    if (view.guard_shown && !p.has_problem()) {
        const tessel_ui::IdScope scope("mq-pub-confirm");
        widgets::confirm_field(ui, dialogs::hex_colour(view.profile.color), view.profile.initials, view.profile.name, "is a live plant",
                               confirmation_word(d.topic), d.confirm);
    }
}

}  // namespace mqtt_ui::publish

/*
 * Draws one subscription from top to bottom: its saved note, the QoS outcome, the options byte
 * split into bits, explanatory notes, the matching topics and the SUBSCRIBE packet as annotated
 * hex. The text and packet helpers take plain data and draw nothing, so they can be used without a
 * Ui. Drawing changes neither the session nor the profile: clicks are only recorded in the output,
 * which the caller reads after the frame's call. The matching topics and the logged packet must be
 * looked up beforehand and passed in.
 */
#include <mqtt_ui/subscriptions/detail.hpp>

#include <mqtt_ui/packets/inspector_text.hpp>
#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/subscriptions/page.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>
#include <mqtt_core/reason_codes.hpp>
#include <mqtt_core/topic.hpp>

#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::subscriptions {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using Item = mqtt_engine::SubscriptionItem;
namespace widgets = tessel_ui::widgets;

constexpr float caption = 150;

TextJob mono(std::string_view text, tessel_ui::Colour colour) { return TextJob::simple(text, FontId::monospace(12), colour); }

// Builds the sentence from up to three parts: the retain handling, then the effect of Retain As
// Published whether it is set or not, and No Local only when it is set.
std::string retain_sentence(const mqtt_core::SubOptions& o) {
    static constexpr std::array<std::string_view, 3> meaning{"send retained messages at subscribe", "send retained only if the subscription is new",
                                                             "never send retained messages"};
    // Limits the index to the three texts of the table. The field is two bits wide in the options
    // byte, so a 3 could otherwise read past the end.
    const std::uint8_t rh = std::min<std::uint8_t>(o.retain_handling, 2);
    std::string text = fmt::format("Retain handling {}: {}. ", rh, meaning[rh]);
    text += o.retain_as_published ? "Retain As Published: messages keep the RETAIN flag the publisher set."
                                  : "Without Retain As Published, live messages arrive with RETAIN 0 even when the broker keeps them.";
    if (o.no_local) text += " No Local: this client's own publishes are not sent back to it.";
    return text;
}

}  // namespace

// Searches the packet log by sequence number. Null means either that the item has no SUBSCRIBE
// recorded or that the log does not hold that packet. The result points into s.packets, so it must
// not be kept across a change of the log.
const mqtt_engine::PacketRecord* logged_subscribe(const mqtt_engine::ConnState& s, const Item& item) {
    if (!item.subscribe_seq) return nullptr;
    const auto found = std::find_if(s.packets.begin(), s.packets.end(), [&](const auto& p) { return p.seq == *item.subscribe_seq; });
    return found != s.packets.end() ? &*found : nullptr;
}

// Copies the bytes of a logged packet, but the returned pointer still refers to the caller's
// record. Without a record the packet is encoded afresh from the filter, the options and the
// optional identifier. If encoding fails the byte list is empty, which the inspector shows as "0
// bytes".
SubscribeBytes subscribe_bytes(const mqtt_engine::PacketRecord* logged, const Item& item, bool mqtt5) {
    if (logged) return {logged->bytes, logged};
    mqtt_core::Subscribe sub;
    // MQTT does not allow packet identifier 0 in a SUBSCRIBE, so the preview needs some non-zero
    // value.
    sub.pid = 1;
    if (item.id) sub.props.push_back(mqtt_core::SubscriptionIdentifier{*item.id});
    sub.filters.push_back({item.filter, item.opts});
    auto encoded = mqtt_core::encode_packet(sub, mqtt5 ? mqtt_core::Version::V5 : mqtt_core::Version::V311);
    return {encoded ? std::move(*encoded) : std::vector<std::uint8_t>{}, nullptr};
}

// The returned text has a layout that detail() relies on when it colours the line: it starts with
// the requested QoS as one digit, and an arrow appears only when the granted QoS differs.
std::string qos_line(const Item& item, bool mqtt5) {
    const unsigned asked = static_cast<unsigned>(item.opts.qos);
    if (item.state == Item::granted && item.code) {
        if (*item.code == asked) return fmt::format("{} · SUBACK 0x{:02X} Granted QoS {}", asked, *item.code, *item.code);
        return fmt::format("{} → {} SUBACK 0x{:02X} Granted QoS {}", asked, *item.code, *item.code, *item.code);
    }
    // Tested before the general refusal, because an item that was never sent has no SUBACK code to
    // report.
    if (item.state == Item::refused && item.unsent_reason) return fmt::format("{} · not sent: {}", asked, *item.unsent_reason);
    if (item.state == Item::refused) {
        // A refusal without a recorded code is shown as 0x80, the general failure code of a
        // SUBACK.
        const std::uint8_t code = item.code.value_or(0x80);
        return fmt::format("{} · SUBACK 0x{:02X} {}", asked, code, mqtt_core::reason_code_name(code, 9, mqtt5));
    }
    return fmt::format("{} · no SUBACK yet", asked);
}

// The order of the calls is the order on screen. Both fields of the output are set only on a click
// and never cleared here, so the caller passes a fresh DetailOutput for each frame.
void detail(Ui& ui, const DetailInput& in, DetailOutput& out) {
    const auto& c = ui.colours();
    const Item& item = in.item;
    ui.add_space(4);
    // The saved entry is found by its exact filter text, not by its id; with duplicates the first
    // one supplies the note.
    const auto saved = std::find_if(in.profile.subs.begin(), in.profile.subs.end(), [&](const store::Sub& s) { return s.filter == item.filter; });
    if (saved != in.profile.subs.end() && !saved->note.empty())
        views::paragraph(ui, TextJob::simple(saved->note, FontId::proportional(12), c.text_secondary));
    views::field_row(ui, "Subscribed", mono(item.sent_at_ms ? views::format_date_time_ms(std::int64_t(*item.sent_at_ms)) : "—", c.text), caption);
    {
        const std::string line = qos_line(item, in.session.mqtt5);
        // Finds the byte where the colours change. In "2 → 1 SUBACK 0x01 Granted QoS 1" the arrow
        // starts at byte 2 and "→ " takes 4 bytes in UTF-8, so head is 6, the position of the
        // granted digit. In every other case head is 1, just after the requested digit. The
        // condition must stay the same as the one in qos_line(), or find() would have no arrow to
        // find.
        const std::size_t head = item.state == Item::granted && item.code && *item.code != static_cast<unsigned>(item.opts.qos)
                                     ? line.find("→") + std::string_view("→ ").size()
                                     : 1;
        TextJob job = mono(line.substr(0, head), c.text);
        const tessel_ui::Colour rest = item.state == Item::refused ? c.bad : c.text_muted;
        // With an arrow the line has three parts: the text up to it, the one granted digit in the
        // warning colour, and the remainder.
        if (head > 1) {
            job.append(line.substr(head, 1), 0, tessel_ui::TextFormat::simple(FontId{12, tessel_ui::FontFamily::MonoMedium}, c.warn));
            job.append(line.substr(head + 1), 0, tessel_ui::TextFormat::simple(FontId::monospace(12), rest));
        } else {
            job.append(line.substr(head), 0, tessel_ui::TextFormat::simple(FontId::monospace(12), rest));
        }
        views::field_row(ui, "QoS", job, caption);
    }
    views::field_row(ui, "Options byte", mono(fmt::format("0x{:02X}", options_byte(item.opts)), c.text), caption);
    const auto& o = item.opts;
    views::field_row(ui, "bits 0–1 · QoS", mono(std::to_string(static_cast<unsigned>(o.qos)), c.text), caption);
    views::field_row(ui, "bit 2 · No Local", mono(o.no_local ? "1" : "0", c.text), caption);
    views::field_row(ui, "bit 3 · Retain As Published", mono(o.retain_as_published ? "1" : "0", c.text), caption);
    views::field_row(ui, "bits 4–5 · Retain Handling", mono(std::to_string(o.retain_handling), c.text), caption);
    views::field_row(ui, "bits 6–7 · reserved", mono("0", c.text), caption);
    views::icon_note(ui, "\uE0F9", TextJob::simple(retain_sentence(o), FontId::proportional(12), c.text_secondary), false);
    // Only a filter that parses and names a share group gets this note; for
    // "$share/tessel/cold/alarms/#" the group is "tessel".
    if (const auto parsed = mqtt_core::topic::parse_filter(item.filter); parsed && parsed->share_group) {
        TextJob job = TextJob::single("Shared subscription, group ", tessel_ui::TextFormat::simple(FontId{12, tessel_ui::FontFamily::InterSemibold}, c.text));
        job.append(*parsed->share_group, 0, tessel_ui::TextFormat::simple(FontId{12, tessel_ui::FontFamily::MonoMedium}, c.text));
        job.append(".", 0, tessel_ui::TextFormat::simple(FontId{12, tessel_ui::FontFamily::InterSemibold}, c.text));
        job.append(" The broker hands each message to one session of the group, so this client sees only its share. Retained messages "
                   "are never sent to shared subscriptions.",
                   0, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_secondary));
        views::icon_note(ui, "\uE440", job, false);
    }
    if (item.filter.size() >= 4 && item.filter.starts_with("$SYS")) {
        TextJob job = TextJob::single("Topics starting with ", tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_secondary));
        const auto code = [&](std::string_view t) { job.append(t, 0, tessel_ui::TextFormat::simple(FontId::monospace(12), c.text)); };
        const auto prose = [&](std::string_view t) { job.append(t, 0, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_secondary)); };
        code("$");
        prose(" never match a filter that starts with a wildcard: ");
        code("#");
        prose(" alone does not see ");
        code("$SYS");
        prose(".");
        views::icon_note(ui, "\uE0F9", job, false);
    }
    const std::string count = std::to_string(in.matching_count);
    widgets::section_header(ui, "Matching topics", count, false);
    if (in.matching_count == 0) {
        views::paragraph(ui, TextJob::simple("Nothing arrived on this filter yet.", FontId::proportional(12), c.text_muted));
    } else {
        // Bounded by the span as well as by the limit, since the span may hold fewer names than
        // matching_count says. With 20 matches, 14 are listed and the line below reads "+6 more".
        for (std::size_t i = 0; i < in.matching.size() && i < topics_listed; ++i) {
            ui.horizontal([&](Ui& row) {
                row.add_space(12);
                if (views::text_label(row, in.matching[i], FontId::monospace(12), c.link).clicked) out.open_topic = std::string(in.matching[i]);
            });
        }
        if (in.matching_count > topics_listed)
            views::paragraph(ui, TextJob::simple(fmt::format("+{} more", in.matching_count - topics_listed), FontId::proportional(12), c.text_muted));
    }
    const SubscribeBytes packet = subscribe_bytes(in.logged, item, in.session.mqtt5);
    const std::string when = packet.logged ? "sent " + views::format_clock_ms(std::int64_t(packet.logged->time_ms)) : "as it would be sent";
    widgets::section_header(ui, "SUBSCRIBE", fmt::format("{} bytes · {}", packet.bytes.size(), when), false);
    mqtt_core::DecodeOptions options;
    // The version must be that of the session: an MQTT 5 SUBSCRIBE carries a property section that
    // 3.1.1 does not have, so the wrong one would misread the bytes after the packet identifier.
    options.version = in.session.mqtt5 ? mqtt_core::Version::V5 : mqtt_core::Version::V311;
    options.annotate = true;
    const auto decoded = mqtt_core::decode_packet(packet.bytes, options);
    // When decoding fails the field list is empty and the bytes are still shown, without
    // annotations. The view below keeps a pointer to this list, so the list has to outlive the
    // call to show().
    const widgets::hexview::HexFieldList fields(decoded ? packets::hex_spans(decoded->fields) : std::vector<widgets::hexview::HexField>{});
    widgets::hexview::packet_legend(ui);
    widgets::hexview::HexView view;
    // The filter is part of the widget id, so the hex views of different subscriptions do not
    // share an identity.
    view.id = tessel_ui::Id::global("mq-sub-hex").with(item.filter);
    view.bytes = packet.bytes;
    view.fields = &fields;
    view.max_height = 212;
    widgets::hexview::show(ui, view);
    // A read-only profile gets no Unsubscribe button, just as the top bar of the page leaves out
    // Subscribe for it.
    if (in.profile.safety != store::Safety::ReadOnly) {
        ui.add_space(6);
        widgets::ButtonSpec unsubscribe{.icon = "\uE1B2", .label = "Unsubscribe", .kind = widgets::ButtonKind::Quiet};
        if (widgets::button(ui, unsubscribe).clicked_or_activated()) out.unsubscribe = true;
    }
    ui.add_space(16);
}

}  // namespace mqtt_ui::subscriptions

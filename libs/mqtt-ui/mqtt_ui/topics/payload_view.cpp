/*
 * Chooses what the payload section shows for a message and notation, then draws it. The choice is
 * made in body_shape, which leaves large content out of its result. From there payload_body fills
 * the gaps with copies for a caller that wants a self-contained model, while payload_section draws
 * straight from the message bytes and the facts. Facts held by the caller carry the text layout
 * and the JSON tree from one frame to the next, so both paths must agree on which parts body_shape
 * leaves empty.
 */
#include <mqtt_ui/topics/payload_view.hpp>

#include <mqtt_ui/views/compact_table.hpp>
#include <mqtt_ui/views/json_tree.hpp>
#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/option_picker.hpp>

#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <array>

namespace mqtt_ui::topics {
namespace {

namespace sp = mqtt_core::sparkplug;
using mqtt_core::text::as_chars;
using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr std::string_view binary_glyph = "\uE1F2";
constexpr std::string_view error_glyph = "\uE084";

PayloadBody note(std::string_view glyph, std::string text, bool emphasis = false) {
    PayloadBody body;
    body.glyph = glyph;
    body.text = std::move(text);
    body.emphasis = emphasis;
    return body;
}

PayloadBody text_box(std::string text) {
    PayloadBody body;
    body.kind = BodyKind::TextBox;
    body.text = std::move(text);
    return body;
}

// Expects a topic that payload_kind has classed as Sparkplug. The outcome is an error note, a
// no-metrics note with a footer, or a metrics table with a footer.
PayloadBody sparkplug_body(std::string_view topic, std::span<const std::uint8_t> bytes, const mqtt_engine::EdgeNodeState* node,
                           std::span<const topic_maps::TopicMap> maps) {
    const auto decoded = sp::pb::decode_payload(bytes);
    if (!decoded) return note(error_glyph, fmt::format("Not a Sparkplug B payload: {}.", sparkplug_error_text(decoded.error())), true);
    PayloadBody body;
    body.footer = sparkplug_footer(*decoded, bytes.size());
    const auto parsed = sp::SparkplugTopic::parse(topic);
    // Neither the parse nor the message is checked: body_shape calls this only for
    // PayloadKind::Sparkplug, which is given only to topics that parse as a message. A call from
    // elsewhere would need the same guarantee.
    const sp::SparkplugTopic::Message& message = *parsed->as_message();
    if (decoded->metrics.empty()) {
        const sp::MessageType type = message.message_type;
        const bool death = type == sp::MessageType::NDeath || type == sp::MessageType::DDeath;
        body.kind = BodyKind::NoMetrics;
        body.glyph = tessel_ui::icons::info;
        body.text = fmt::format("No metrics: {} carries {}.", sp::message_type_text(type),
                                death ? "only timestamp and seq" : "nothing else");
        return body;
    }
    body.kind = BodyKind::Metrics;
    for (MetricRow& row : metric_rows(*decoded, sparkplug::message_birth(node, message))) {
        std::string unit = row.name_unknown ? std::string() : map_unit(maps, topic, row.metric).value_or(std::string());
        body.metrics.push_back({std::move(row), std::move(unit)});
    }
    return body;
}

}  // namespace

// The maps are tried in the order given and the first one with a unit for this topic and name
// wins, so their order sets the precedence.
std::optional<std::string> map_unit(std::span<const topic_maps::TopicMap> maps, std::string_view topic, std::string_view name) {
    for (const topic_maps::TopicMap& m : maps)
        if (auto unit = topic_maps::unit_for(m.doc.entries, topic, name)) return unit;
    return std::nullopt;
}

namespace {

// The body as `payload_body` gives it, except that a text box showing the payload itself and the
// JSON tree are left for the caller to fill from the bytes and the facts: a frame draws them from
// there without copying a large payload.
struct BodyShape {
    PayloadBody body;
    bool payload_text = false;  // the text box shows the payload as it stands
};

// The order of the tests matters: an empty payload gets its note in every notation, Hex and Text
// are settled next, and what remains is Decoded. For that, Sparkplug is taken before JSON.
BodyShape body_shape(std::string_view topic, const mqtt_engine::LastMessage& last, plugin::PayloadNotation view,
                     const mqtt_engine::EdgeNodeState* node, std::span<const topic_maps::TopicMap> maps, const PayloadFacts& facts) {
    const std::span<const std::uint8_t> bytes = last.payload;
    if (bytes.empty())
        return {note(tessel_ui::icons::info, last.retain ? "Zero-length payload: a retained empty message clears what the broker kept."
                                             : "Zero-length payload.")};
    const bool sparkplug = facts.kind == PayloadKind::Sparkplug;
    if (view == plugin::PayloadNotation::Hex) {
        PayloadBody body;
        body.kind = BodyKind::Hex;
        return {std::move(body)};
    }
    if (view == plugin::PayloadNotation::Text) {
        // The empty string is deliberate: the flag tells the caller to take the text from the
        // message bytes.
        if (facts.utf8) return {text_box({}), true};
        return {note(binary_glyph, fmt::format("Not UTF-8: {} bytes of {}. Pick Decoded or Hex.", bytes.size(),
                                               sparkplug ? "protobuf" : "binary"))};
    }
    if (sparkplug) return {sparkplug_body(topic, bytes, node, maps)};
    // Goes by whether a document was parsed, not by the kind, since bytes that only start like
    // JSON may fail to parse.
    if (facts.json) {
        PayloadBody body;
        body.kind = BodyKind::JsonTree;
        return {std::move(body)};
    }
    return {text_box({}), facts.utf8};
}

}  // namespace

PayloadBody payload_body(std::string_view topic, const mqtt_engine::LastMessage& last, plugin::PayloadNotation view,
                         const mqtt_engine::EdgeNodeState* node, std::span<const topic_maps::TopicMap> maps) {
    PayloadFacts facts = payload_facts(topic, last.payload);
    BodyShape shape = body_shape(topic, last, view, node, maps, facts);
    if (shape.payload_text) shape.body.text = std::string(as_chars(last.payload));
    // The move has to follow body_shape, which looks at facts.json to pick the tree. The facts are
    // local to this call, so nothing else misses the document.
    if (shape.body.kind == BodyKind::JsonTree) shape.body.json = std::move(facts.json);
    // The explicit move is needed because a member of a local is not moved implicitly on return,
    // and the body may hold a whole payload.
    return std::move(shape.body);
}

namespace {

constexpr float box_left = 12, box_right = 12, box_top = 2, box_bottom = 8, box_inset = 12;

// The text width is what remains after the margin outside the frame and the padding inside it, 48
// in total: 400 available gives 352. At 80 the result would be 32, so the floor of 40 applies and
// keeps the wrap width positive.
float box_wrap(const Ui& ui) { return std::max(ui.available_width() - 2 * box_inset - box_left - box_right, 40.0f); }

tessel_ui::GalleyRef box_layout(Ui& ui, std::string_view text, float wrap) {
    TextJob job = TextJob::simple(text, FontId::monospace(12), ui.colours().text);
    job.wrap.max_width = wrap;
    job.wrap.break_anywhere = true;  // a long token (a hex string, a base64 blob) still fits the box
    return ui.fonts().layout(job);
}

void draw_text_box(Ui& ui, const tessel_ui::Galley& galley) {
    const auto& c = ui.colours();
    // The extra 8 is the gap of 4 above and below the frame. A galley 60 high takes 78: the frame
    // is 70 high, with the text 4 below its top edge and 6 left beneath. The offsets used for
    // drawing have to change together with this sum.
    const tessel_ui::Response r =
        ui.allocate({ui.available_width(), galley.size.y + box_top + box_bottom + 8}, tessel_ui::Sense::Hover);
    // The space is claimed before this test, so a box out of view still takes its full height and
    // the content below does not shift.
    if (!r.visible) return;
    const tessel_ui::Painter p = ui.painter();
    const tessel_ui::Rect frame({r.rect.min.x + box_inset, r.rect.min.y + 4}, {r.rect.max.x - box_inset, r.rect.max.y - 4});
    p.rect(frame, 4, c.field, {1, c.field_border});
    p.galley({frame.min.x + box_left, frame.min.y + box_top + 2}, galley, c.text);
}

// The payload in the text box, laid out again only when the message, the box's width, the colour
// or the fonts change: the font cache would otherwise copy and compare the whole payload each frame.
void kept_payload_text_box(Ui& ui, std::string_view text, PayloadFacts& facts) {
    const float wrap = box_wrap(ui);
    const tessel_ui::Colour colour = ui.colours().text;
    const std::uint64_t fonts = ui.fonts().generation();
    std::optional<PayloadFacts::TextLayout>& kept = facts.text_layout;
    // Everything box_layout depends on besides the text is compared here. The text needs no check,
    // because the facts, and this layout with them, are replaced when the message changes. A new
    // input to box_layout has to be added to TextLayout and to this test.
    if (!kept || kept->wrap != wrap || !(kept->colour == colour) || kept->fonts != fonts)
        kept = PayloadFacts::TextLayout{wrap, colour, fonts, box_layout(ui, text, wrap)};
    draw_text_box(ui, *kept->galley);
}

}  // namespace

void payload_text_box(Ui& ui, std::string_view text) {
    draw_text_box(ui, *box_layout(ui, text, box_wrap(ui)));
}

namespace {

void metrics_table(Ui& ui, std::span<const MetricLine> lines) {
    const auto& c = ui.colours();
    static const std::vector<views::TableColumn> columns{
        {"metric", 0, false}, {"alias", 44, true}, {"datatype", 66, false}, {"value", 110, true}, {"timestamp", 92, false},
    };
    const FontId prop = FontId::proportional(11);
    const FontId mono = FontId::monospace(11);
    std::vector<views::TableRow> rows;
    rows.reserve(lines.size());
    for (const MetricLine& line : lines) {
        const MetricRow& m = line.row;
        // The unit is appended to the same job in its own muted format, so value and unit are laid
        // out as one text while only the value takes the colour of its class.
        TextJob value = TextJob::simple(m.value.text, mono, m.value.cls == views::ValueClass::Other ? c.text : value_colour(c, m.value.cls));
        if (!line.unit.empty()) value.append(" " + line.unit, 0, tessel_ui::TextFormat::simple(mono, c.text_muted));
        rows.push_back({TextJob::simple(m.metric, prop, m.name_unknown ? c.warn : c.text), TextJob::simple(m.alias, mono, c.text_secondary),
                        TextJob::simple(m.datatype, prop, c.text_secondary), std::move(value),
                        TextJob::simple(m.timestamp, mono, c.text_muted)});
    }
    views::compact_table(ui, columns, rows, nullptr, false);
}

// Draws the chosen shape. The shape and the facts must come from the same message, since the text
// box and the tree take their content from outside the shape.
void body(Ui& ui, const PayloadSection& in, const BodyShape& shape, PayloadFacts& facts) {
    const PayloadBody& b = shape.body;
    const auto& c = ui.colours();
    switch (b.kind) {
    case BodyKind::Note:
        views::icon_note(ui, b.glyph, TextJob::simple(b.text, FontId::proportional(12), b.emphasis ? c.bad : c.text_secondary), b.emphasis);
        break;
    case BodyKind::TextBox:
        if (shape.payload_text) kept_payload_text_box(ui, as_chars(in.last.payload), facts);
        else payload_text_box(ui, b.text);
        break;
    case BodyKind::Hex: {
        tessel_ui::widgets::hexview::HexView view;
        // The topic is part of the id, so the hex views of two topics do not share one id.
        view.id = tessel_ui::Id::global("mq-topic-hex").with(in.topic);
        view.bytes = in.last.payload;
        tessel_ui::widgets::hexview::show(ui, view);
        break;
    }
    case BodyKind::JsonTree:
        // Dereferencing facts.json relies on body_shape, which picks JsonTree only when the
        // document is there. The tree is built on the first showing and then lives as long as the
        // facts.
        if (!facts.tree) facts.tree.emplace(*facts.json);
        facts.tree->show(ui, 0);
        ui.add_space(4);
        break;
    case BodyKind::Metrics:
    case BodyKind::NoMetrics:
        if (b.kind == BodyKind::Metrics) metrics_table(ui, b.metrics);
        else views::icon_note(ui, b.glyph, TextJob::simple(b.text, FontId::proportional(12), c.text_secondary), false);
        // Reached by both kinds, because sparkplug_body sets the footer before it looks at the
        // metrics.
        views::paragraph(ui, TextJob::simple(b.footer, FontId::proportional(11), c.text_muted));
        break;
    }
}

}  // namespace

void payload_section(Ui& ui, const PayloadSection& in) {
    const auto& c = ui.colours();
    const std::span<const std::uint8_t> bytes = in.last.payload;
    // Stands in when the caller brings no cache. It has to be declared in this scope, as the facts
    // reference may point into it until the end of the function. Without a caller's cache the
    // facts, layout and tree are made anew on each call.
    PayloadFactsCache this_frame;
    PayloadFacts& facts = (in.facts ? *in.facts : this_frame).facts(in.topic, in.last);
    const tessel_ui::Response heading = tessel_ui::widgets::section_header(ui, "Payload", std::nullopt, false);
    if (heading.visible) {
        const std::string size = fmt::format("{} \u00b7 {} B", payload_kind_name(facts.kind), bytes.size());
        const auto galley = ui.fonts().layout(TextJob::simple(size, FontId::proportional(11), c.text_muted));
        // Right-aligned by the measured width: with a heading that ends at 300 and a text 80 wide,
        // drawing starts at 208.
        ui.painter().galley({heading.rect.max.x - 12 - galley->size.x, heading.rect.centre().y - galley->size.y / 2}, *galley,
                            c.text_muted);
    }
    static const std::array<views::OptionItem, 3> views{{
        {.label = "Decoded", .value = std::to_underlying(plugin::PayloadNotation::Decoded)},
        {.label = "Text", .value = std::to_underlying(plugin::PayloadNotation::Text)},
        {.label = "Hex", .value = std::to_underlying(plugin::PayloadNotation::Hex)},
    }};
    std::uint8_t view = std::to_underlying(in.view);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        // The picker changes the local copy, and the action reports the choice to the caller. As
        // the picker runs before the body is drawn, the new notation already shows in this frame,
        // before the action has been handled.
        if (views::option_picker(row, view, views)) in.actions.push_back(plugin::action::SetNotation{plugin::PayloadNotation(view)});
    });
    ui.add_space(6);
    body(ui, in, body_shape(in.topic, in.last, plugin::PayloadNotation(view), in.node, in.maps, facts), facts);
}

}  // namespace mqtt_ui::topics

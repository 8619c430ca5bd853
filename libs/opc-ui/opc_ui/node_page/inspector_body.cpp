/*
 * Fills the side panel for a node with a value or without one, and draws the foot line under it.
 * Both bodies drop the item spacing to zero, add their own margins and start with the node's
 * identity. Texts with mixed colours are built as lists of styled parts, which spans_job turns
 * into one text job by looking up each style in the palette; the helpers that make the parts need
 * no Ui. Sections without data leave themselves out, whereas a missing type fact is shown as a
 * dash.
 */
#include <opc_ui/node_page/inspector.hpp>

#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/value_entry/write_editor.hpp>
#include <opc_ui/views/rows.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/number.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace opc_ui::node_page {
namespace {

using nodes::TextPart;
using nodes::TextStyle;

constexpr tessel_ui::FontId value_font = tessel_ui::FontId::monospace(12.5f);

// Maps a part's meaning to a palette colour, so the code that builds parts never handles colours.
// The return after the switch covers a value outside the listed styles, which is drawn muted.
tessel_ui::Colour style_colour(TextStyle style, const tessel_ui::theme::Colours& c) {
    switch (style) {
    case TextStyle::Plain: return c.text;
    case TextStyle::Number: return c.code_number;
    case TextStyle::Literal: return c.code_keyword;
    case TextStyle::Text: return c.code_string;
    case TextStyle::Muted: return c.text_muted;
    case TextStyle::Bad: return c.bad;
    case TextStyle::Uncertain: return c.warn;
    }
    return c.text_muted;
}

void parts_row(tessel_ui::Ui& ui, std::string_view caption, std::span<const TextPart> parts) {
    views::captioned_rule(ui, caption, spans_job(parts, ui.colours(), value_font), ui.colours());
}

// The unit rows decide whether the section appears at all: without them the sampling and
// historizing rows are left out as well. The type definition, when known, becomes the note beside
// the section's title.
void properties(tessel_ui::Ui& ui, const nodes::NodeSummary& node) {
    if (node.unit_rows.empty()) return;
    const std::optional<std::string_view> note =
        node.type_definition ? std::optional<std::string_view>(*node.type_definition) : std::nullopt;
    tessel_ui::widgets::section_header(ui, "Properties", note, false);
    for (const nodes::UnitRow& row : node.unit_rows) parts_row(ui, row.label, row.parts);
    if (node.min_sampling) parts_row(ui, "Minimum sampling", sampling_parts(*node.min_sampling));
    parts_row(ui, "Historizing", std::array{TextPart{node.historizing ? "true" : "false", TextStyle::Plain}});
}

void access(tessel_ui::Ui& ui, const nodes::NodeSummary& node) {
    // Without this check, levels that were never obtained would be shown as if they had been read.
    if (!node.access_known) return;
    tessel_ui::widgets::section_header(ui, "Access", "AccessLevel \u00b7 UserAccessLevel", false);
    parts_row(ui, "AccessLevel", access_parts(node.access_level));
    parts_row(ui, "UserAccessLevel", access_parts(node.user_access_level));
    const auto withheld = withheld_access(node.access_level, node.user_access_level);
    // The hint line below is drawn only when the two levels differ.
    if (!withheld) return;
    const std::array<views::HintSegment, 5> segments{{
        {"The node allows more than ", false},
        {"this session", true},
        {" may do: ", false},
        {*withheld, false},
        {".", false},
    }};
    views::hint_line(ui, tessel_ui::icons::user_2, segments, false, ui.colours());
}

}  // namespace

tessel_ui::TextJob spans_job(std::span<const TextPart> parts, const tessel_ui::theme::Colours& palette,
                             tessel_ui::FontId font) {
    tessel_ui::TextJob job;
    // Parts are joined with a leading space of 0, so any gap has to be in the text itself. That is
    // why sampling_parts ends its first part with a space and access_parts begins its second with
    // one.
    for (const TextPart& part : parts)
        job.append(part.text, 0, tessel_ui::TextFormat::simple(font, style_colour(part.style, palette)));
    return job;
}

std::vector<TextPart> sampling_parts(double interval_ms) {
    // NaN fails the comparison and joins 0 and the negative intervals.
    if (interval_ms > 0) return {{opc_core::codec::text::format_double(interval_ms) + " ms", TextStyle::Plain}};
    return {{"0 ", TextStyle::Plain}, {"as fast as the server can", TextStyle::Muted}};
}

// The value 3 gives "0x03" followed by the names of its two bits; the two-digit width keeps small
// values aligned with large ones.
std::vector<TextPart> access_parts(std::uint8_t access_level) {
    return {{fmt::format("0x{:02X}", access_level), TextStyle::Plain},
            {fmt::format(" {}", views::access_level_names(access_level)), TextStyle::Muted}};
}

std::optional<std::string> withheld_access(std::uint8_t access_level, std::uint8_t user_access_level) {
    if (access_level == user_access_level) return std::nullopt;
    // Keeps the bits set for the node and clear for the user: 0x03 against 0x01 leaves 0x02. The
    // operands are promoted to int, so the result is cast back to eight bits.
    return views::access_level_names(static_cast<std::uint8_t>(access_level & ~user_access_level));
}

// Expects texts, node, record and reading to be non-null, as none of them is checked here. The
// editor is added for a Variable only and gets the same record as the value view above it.
void attributes_body(tessel_ui::Ui& ui, const NodeBody& body, operations::OperationState& ops, const live::ConnSnapshot& conn) {
    ui.set_spacing({0, 0});
    ui.add_space(4);
    views::node_identity(ui, body.namespace_index, *body.texts, body.current);
    views::data_value_view(ui, *body.record, *body.reading);
    properties(ui, *body.node);
    access(ui, *body.node);
    if (body.node->node_class == nodes::EngineClass::Variable) value_entry::write_editor(ui, ops, conn, *body.record);
    ui.add_space(16);
}

void inspector_foot(tessel_ui::Ui& ui, const nodes::NodeSummary& node) {
    const auto& c = ui.colours();
    const auto small = [&](std::string_view text) {
        return ui.fonts().layout(tessel_ui::TextJob::simple(text, tessel_ui::FontId::proportional(11), c.text_muted));
    };
    const auto left = small("Read with MaxAge 0");
    const auto right = small(node.data_type);
    const float width = ui.available_width();
    const float height = std::max(left->size.y, right->size.y);
    // The row takes its space before the visibility test, so the layout is the same whether or not
    // the texts are painted.
    const tessel_ui::Response r = ui.allocate({width, height}, tessel_ui::Sense::Hover, "inspector-foot");
    if (!r.visible) return;
    // The gap before the type is snapped to 1/32 px so the type does not shimmer as widths change.
    const float gap = std::floor(std::max(0.f, width - 12 - left->size.x - right->size.x - 25) * 32) / 32;
    ui.painter().galley(r.rect.min, *left, c.text_muted);
    ui.painter().galley({r.rect.min.x + left->size.x + 12 + gap, r.rect.min.y}, *right, c.text_muted);
}

namespace {

constexpr std::string_view unknown = "\u2014";

void fact_row(tessel_ui::Ui& ui, std::string_view caption, std::string_view value) {
    const auto& c = ui.colours();
    views::captioned_rule(ui, caption, tessel_ui::TextJob::simple(value, tessel_ui::FontId::monospace(12.5f), c.text), c);
}

void type_description(tessel_ui::Ui& ui, std::string_view text) {
    // An empty description takes no space, not even its insets.
    if (text.empty()) return;
    const auto& c = ui.colours();
    const float width = ui.available_width();
    // The text is laid out before the space is allocated because the wrapped height decides the
    // row's height. The 24 px taken off the width are the two side insets, and the clamp keeps the
    // wrap width from going negative in a very narrow panel.
    const auto galley = ui.fonts().layout(
        tessel_ui::TextJob::simple(text, tessel_ui::FontId::proportional(13), c.text, std::max(0.f, width - 24)));
    // Inset 12 px at the sides, 10 above and 8 below.
    const tessel_ui::Response r = ui.allocate({width, galley->size.y + 18}, tessel_ui::Sense::Hover, "node-description");
    if (r.visible) ui.painter().galley({r.rect.min.x + 12, r.rect.min.y + 10}, *galley, c.text);
}

}  // namespace

void node_type_body(tessel_ui::Ui& ui, std::uint16_t namespace_index, const views::NotationTexts& texts,
                    proto::Notation current, const nodes::NodeSummary& node) {
    ui.set_spacing({0, 0});
    ui.add_space(4);
    views::node_identity(ui, namespace_index, texts, current);
    type_description(ui, node.description);
    tessel_ui::widgets::section_header(ui, "Type", std::nullopt, false);
    fact_row(ui, "TypeDefinition", node.type_definition ? std::string_view(*node.type_definition) : unknown);
    // A count of 0 is a known value and shows "0"; only an absent count shows the dash. The
    // formatted string is a temporary that lives until fact_row returns.
    fact_row(ui, "Children", node.children ? fmt::format("{}", *node.children) : std::string(unknown));
    ui.add_space(16);
}

}  // namespace opc_ui::node_page

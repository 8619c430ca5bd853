/*
 * Lays out the inspector body of a node that has no value: identity, description, then type facts.
 * The calls in node_type_body follow the order on screen, and the helpers above it each add one
 * block.
 */
#include <opc_ui/node_page/type_body.hpp>

#include <opc_ui/views/rows.hpp>

#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::node_page {
namespace {

constexpr std::string_view unknown = "\u2014";

void fact_row(tessel_ui::Ui& ui, std::string_view caption, std::string_view value) {
    const auto& c = ui.colours();
    views::captioned_rule(ui, caption, tessel_ui::TextJob::simple(value, tessel_ui::FontId::monospace(12.5f), c.text), c);
}

void type_description(tessel_ui::Ui& ui, std::string_view text) {
    // An empty description takes no room, not even its insets.
    if (text.empty()) return;
    const auto& c = ui.colours();
    const float width = ui.available_width();
    // The 24 is the two side insets of 12; the max keeps a pane narrower than that from giving a
    // negative wrap width.
    const auto galley = ui.fonts().layout(
        tessel_ui::TextJob::simple(text, tessel_ui::FontId::proportional(13), c.text, std::max(0.f, width - 24)));
    // Inset 12 px at the sides, 10 above and 8 below.
    const tessel_ui::Response r = ui.allocate({width, galley->size.y + 18}, tessel_ui::Sense::Hover, "node-description");
    // The height was allocated above in any case, so skipping the paint does not shift the rows
    // below.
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
    // A count of zero shows as 0; the dash stands only for an absent count.
    fact_row(ui, "Children", node.children ? fmt::format("{}", *node.children) : std::string(unknown));
    ui.add_space(16);
}

}  // namespace opc_ui::node_page

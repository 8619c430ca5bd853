/*
 * Renders a NodeId as text in one of three notations and draws all three as a section of rows.
 * node_id_text picks the form and falls back from browse path to namespace URI to index form when
 * the snapshot lacks the data. notation_texts calls it once per notation; node_identity takes that
 * result, paints one row per entry of notation_rows and ends with a hint for namespaces other than
 * 0. No state is kept between calls.
 */
#include <opc_ui/views/node_identity.hpp>

#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/views/rows.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace opc_ui::views {
namespace {

constexpr float inset = 12;
constexpr float label_top = 4;
constexpr float text_top = 20.95f;  // the label's line and the gap under it
constexpr float bottom_gap = 4;
constexpr float least_text_height = 17.4f;
constexpr float identity_label_size = 11;
constexpr float identity_text_size = 12;

// The member pointer names the NotationTexts string a row shows, so one loop in node_identity can
// serve the whole table.
struct NotationRow {
    std::string_view label;
    std::string_view tag;
    const std::string NotationTexts::* text;
};

// The order matters: node_identity compares a row's position with the numeric value of
// proto::Notation, so moving a row would tint the wrong one.
constexpr std::array<NotationRow, 3> notation_rows{{
    {"Namespace index", "this session", &NotationTexts::ns},
    {"Namespace URI", "portable", &NotationTexts::nsu},
    {"Browse path", "readable", &NotationTexts::path},
}};

tessel_ui::GalleyRef small_text(tessel_ui::Ui& ui, std::string_view text, tessel_ui::Colour colour) {
    return ui.fonts().layout(tessel_ui::TextJob::simple(text, tessel_ui::FontId::proportional(identity_label_size), colour));
}

// The text is laid out before the row is allocated because its wrapped height decides the row's
// height. At a width of 300 it wraps at 300 - 24 = 276; a single line no taller than 17.4 gives a
// row of 17.4 + 20.95 + 4 = 42.35.
void notation_row(tessel_ui::Ui& ui, std::size_t index, const NotationRow& row, std::string_view text, bool current) {
    const auto& c = ui.colours();
    const float width = ui.available_width();
    tessel_ui::TextJob job = tessel_ui::TextJob::simple(text, tessel_ui::FontId::monospace(identity_text_size), c.text);
    job.wrap.max_width = std::max(0.f, width - 2 * inset);
    // An identifier can be one long run without spaces, which word wrapping alone could not keep
    // inside the row.
    job.wrap.break_anywhere = true;
    const auto galley = ui.fonts().layout(job);
    const float height = std::max(galley->size.y, least_text_height) + text_top + bottom_gap;
    const tessel_ui::Response r = ui.allocate({width, height}, tessel_ui::Sense::Hover, fmt::format("notation-row-{}", index));
    // The space is already taken at this point, so a row out of view keeps its place in the layout
    // and only its painting is skipped.
    if (!r.visible) return;
    const tessel_ui::Painter p = ui.painter();
    if (current) p.rect_filled(r.rect, {}, c.selection_soft);
    p.galley({r.rect.min.x + inset, r.rect.min.y + label_top}, *small_text(ui, row.label, c.text_secondary), c.text_secondary);
    const auto tag = small_text(ui, row.tag, c.text_muted);
    p.galley({r.rect.max.x - inset - tag->size.x, r.rect.min.y + label_top}, *tag, c.text_muted);
    p.galley({r.rect.min.x + inset, r.rect.min.y + text_top}, *galley, c.text);
}

}  // namespace

NotationTexts notation_texts(const live::ConnSnapshot& conn, const opc_core::NodeId& node) {
    return {views::node_id_text(conn, node, proto::Notation::Index), views::node_id_text(conn, node, proto::Notation::Uri),
            views::node_id_text(conn, node, proto::Notation::Path)};
}

void node_identity(tessel_ui::Ui& ui, std::uint16_t namespace_index, const NotationTexts& texts,
                   proto::Notation current) {
    tessel_ui::widgets::section_header(ui, "NodeId", "same node, three notations", false);
    ui.add_space(2);
    for (std::size_t i = 0; i < notation_rows.size(); ++i)
        notation_row(ui, i, notation_rows[i], texts.*notation_rows[i].text, static_cast<std::size_t>(current) == i);
    ui.add_space(2);
    // OPC UA fixes index 0 for its own namespace, so the hint about a changing index does not
    // apply there.
    if (namespace_index == 0) return;
    const std::string index = fmt::format("{}", namespace_index);
    const std::array<HintSegment, 3> segments{{
        {"Index ", false},
        {index, true},
        {" comes from the server's NamespaceArray and may change after a restart. Watch lists store the URI.", false},
    }};
    hint_line(ui, tessel_ui::icons::info, segments, false, ui.colours());
}

namespace {

std::string uri_form(const live::ConnSnapshot& conn, const opc_core::NodeId& node) {
    namespace text = opc_core::nodeid::text;
    return text::namespace_uri_text(live::namespaces_of(conn), node).value_or(text::node_id_text(node));
}

// Comes back empty in two cases, when the lookup finds no summary for the node and when the
// summary has no path; node_id_text treats both alike.
std::optional<std::string> path_form(const live::ConnSnapshot& conn, const opc_core::NodeId& node) {
    const address_space::NodeSummary* cached = address_space::cached_summary(conn.node_index.get(), node);
    if (!cached || !cached->path) return std::nullopt;
    return address_space::browse_path_text(*cached->path);
}

}  // namespace

std::string node_id_text(const live::ConnSnapshot& conn, const opc_core::NodeId& node, proto::Notation notation) {
    switch (notation) {
    case proto::Notation::Uri: return uri_form(conn, node);
    // The argument of value_or is evaluated in either case, so the URI form is built even when a
    // path exists.
    case proto::Notation::Path: return path_form(conn, node).value_or(uri_form(conn, node));
    case proto::Notation::Index: break;
    }
    return opc_core::nodeid::text::node_id_text(node);
}

}  // namespace opc_ui::views

// The NamespaceArray section of the information panel. A server can list up to 65,536 namespaces:
// the rows take their whole height in the layout, but only those in view are painted, and only
// their "used by" cells are worked out.
#include <opc_ui/server/info_panel.hpp>

#include <opc_ui/address_space/namespaces.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/server/row_centre.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>
#include <cmath>

namespace opc_ui::server {

namespace {

using tessel_ui::FontId;

// The URI column takes 55 percent of the width left after the index and nodes columns, and "used
// by" gets the rest. The left and right values are offsets from a row's left edge, not screen
// positions.
constexpr float index_column = 44;
constexpr float nodes_column = 110;
constexpr float uri_share = 0.55f;
constexpr float uri_left = 56;
constexpr float uri_cut_gap = 12;
constexpr float used_gap = 16;
constexpr float used_right_gap = 4;
constexpr float header_height = 28;
constexpr float namespace_row_height = 24;
constexpr float label_size = 11;
constexpr float cell_size = 12;
// At this cap the rows are 65,536 * 24 = 1,572,864 high, a whole number that a float still holds
// exactly, so the row positions stay exact relative to the top of the list.
constexpr std::size_t most_rows = 65'536;  // indexes 0 to 65535

constexpr std::size_t base_model = 0;
constexpr std::size_t server_local = 1;

struct Cell {
    tessel_ui::Painter painter;
    tessel_ui::Rect row;
};

// `left` counts from the row's left edge; the height comes from the laid-out galley, so texts of
// different font sizes share one middle line.
void text_from(const Cell& cell, float left, const tessel_ui::GalleyRef& galley, tessel_ui::Colour colour) {
    cell.painter.galley({cell.row.min.x + left, centred_top(cell.row, galley->size.y)}, *galley, colour);
}

// Right-aligns by stepping back the galley's own width, so numbers with different digit counts end
// at the same offset.
void text_ending(const Cell& cell, float right, const tessel_ui::GalleyRef& galley, tessel_ui::Colour colour) {
    text_from(cell, right - galley->size.x, galley, colour);
}

// The band is allocated before the visibility check, so it keeps its 28 of height when scrolled
// out and the rows below don't jump.
void header_band(tessel_ui::Ui& ui, const NamespaceColumns& columns, const tessel_ui::theme::Colours& colours) {
    const tessel_ui::Response r =
        ui.allocate({ui.available_width(), header_height}, tessel_ui::Sense::Hover, "namespace-header");
    if (!r.visible) return;
    const Cell cell{ui.painter(), r.rect};
    cell.painter.hline(r.rect.min.x, r.rect.max.x, r.rect.max.y - 0.5f, tessel_ui::Stroke{1, colours.border});
    const auto label = [&](std::string_view text) {
        return ui.fonts().layout(tessel_ui::TextJob::simple(text, FontId::proportional(label_size), colours.text_secondary));
    };
    text_ending(cell, columns.index_right, label("ns"), colours.text_secondary);
    text_from(cell, columns.uri_left, label("namespace URI"), colours.text_secondary);
    text_ending(cell, columns.nodes_right, label("nodes browsed"), colours.text_secondary);
    text_from(cell, columns.used_left, label("used by"), colours.text_secondary);
}

// `index` must lie below the number of namespaces in `conn`, because the URI is fetched without a
// check; namespace_table ensures this by capping its loop at that number.
void namespace_row(tessel_ui::Ui& ui, const Cell& cell, const live::ConnSnapshot& conn, std::size_t index,
                   std::uint64_t nodes, const NamespaceColumns& columns, const tessel_ui::theme::Colours& colours) {
    const auto uris = address_space::namespaces_of(conn);
    cell.painter.hline(cell.row.min.x, cell.row.max.x, cell.row.max.y - 0.5f, tessel_ui::Stroke{1, colours.divider});
    tessel_ui::Fonts& fonts = ui.fonts();
    const FontId mono = FontId::monospace(cell_size);
    text_ending(cell, columns.index_right,
                fonts.layout(tessel_ui::TextJob::simple(std::to_string(index), mono, colours.text_muted)), colours.text_muted);
    text_from(cell, columns.uri_left, tessel_ui::widgets::one_line(fonts, uris[index], mono, colours.text, columns.uri_width),
              colours.text);
    text_ending(cell, columns.nodes_right,
                fonts.layout(tessel_ui::TextJob::simple(std::to_string(nodes), mono, colours.text)), colours.text);
    // In a narrow panel the fixed columns can pass the row's end. At width 150 the "used by" text
    // would start at 170, leaving 150 - 170 - 4 = -24, which becomes 0.
    const float used_width = std::max(0.0f, cell.row.width() - columns.used_left - used_right_gap);
    text_from(cell, columns.used_left,
              tessel_ui::widgets::one_line(fonts, namespace_user(conn, index), FontId::proportional(cell_size),
                                           colours.text_muted, used_width),
              colours.text_muted);
}

// Stops at the first matching item, so a long watch list costs a full scan just when nothing in it
// matches.
bool monitors_namespace(const items::SubscriptionRow& sub, std::size_t index) {
    return std::any_of(sub.items.begin(), sub.items.end(),
                       [&](const items::SnapshotItem& item) { return item->node.namespace_index == index; });
}

}  // namespace

// The header and the rows both place their texts by this result. For a width of 754, 600 remain
// and the URI column gets 330: its text starts at 56 and may be 318 wide, the node counts end at
// 484 and "used by" starts at 500. The cut gap of 12 equals the inset 56 - 44, so the URI text
// ends at 374, its column's edge; change both together.
NamespaceColumns namespace_columns(float width) {
    const float uri = std::max(0.0f, width - index_column - nodes_column) * uri_share;
    return {index_column, uri_left, uri - uri_cut_gap, index_column + uri + nodes_column,
            index_column + uri + nodes_column + used_gap};
}

// Counts in one pass over the node index instead of one pass per row. The result has `namespaces`
// entries even without an index, so a caller may read each position below that number.
std::vector<std::uint64_t> nodes_per_namespace(const live::ConnSnapshot& conn, std::size_t namespaces) {
    std::vector<std::uint64_t> counts(namespaces, 0);
    if (!conn.node_index) return counts;
    // A node can carry a namespace index beyond the listed ones; the bound skips it instead of
    // writing past the end of the counts.
    for (const auto& entry : conn.node_index->nodes)
        if (entry.first.namespace_index < namespaces) ++counts[entry.first.namespace_index];
    return counts;
}

// The first rule that fits wins: the two fixed indexes, then the titles of subscriptions that
// monitor the namespace, then the URI, then a dash. Two subscriptions titled A and B give "A, B",
// even when the URI would also match.
std::string namespace_user(const live::ConnSnapshot& conn, std::size_t index) {
    if (index == base_model) return "OPC UA base model";
    if (index == server_local) return "server-local nodes";
    std::string names;
    for (const items::SubscriptionRow& sub : conn.subscriptions) {
        if (!monitors_namespace(sub, index)) continue;
        if (!names.empty()) names += ", ";
        names += proto::subscription_title(sub);
    }
    if (!names.empty()) return names;
    const auto uris = address_space::namespaces_of(conn);
    // The size check comes first because this function, unlike namespace_row, accepts an index
    // beyond the list and answers it with the dash.
    return index < uris.size() && uris[index].find("/DI/") != std::string::npos ? "Devices integration" : "—";
}

void namespace_table(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const tessel_ui::theme::Colours& colours) {
    tessel_ui::widgets::section_header(ui, "NamespaceArray",
                                       "i=2255 · read at connect; NodeIds in watch lists are resolved against it", false);
    // Worked out once, so the header's labels stand over the cells of the rows.
    const NamespaceColumns columns = namespace_columns(ui.available_width());
    header_band(ui, columns, colours);
    const std::size_t count = std::min(address_space::namespaces_of(conn).size(), most_rows);
    // An empty list leaves the section title and the column header standing with no rows below.
    if (count == 0) return;
    const tessel_ui::Response rows = ui.allocate({ui.available_width(), static_cast<float>(count) * namespace_row_height},
                                                 tessel_ui::Sense::Hover, "namespace-rows");
    if (!rows.visible) return;
    const tessel_ui::Rect shown = rows.rect.intersect(ui.clip_rect());
    // Rounding down here and up for the end includes rows that are partly in view. With the rows
    // starting at 100 and 340 to 500 in view, 240 / 24 gives first row 10 and 400 / 24 = 16.7
    // gives end 17, so rows 10 to 16 are painted.
    const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor((shown.min.y - rows.rect.min.y) / namespace_row_height)));
    const auto end = std::min(count, static_cast<std::size_t>(std::ceil((shown.max.y - rows.rect.min.y) / namespace_row_height)));
    // Done after the visibility check because it walks the whole node index, which a table out of
    // view should not cost on each frame.
    const std::vector<std::uint64_t> nodes = nodes_per_namespace(conn, count);
    const tessel_ui::Painter painter = ui.painter();
    for (std::size_t i = first; i < end; ++i) {
        // Multiplied from the index rather than summed row by row, since the loop may start far
        // down the list.
        const float top = rows.rect.min.y + static_cast<float>(i) * namespace_row_height;
        const Cell cell{painter, tessel_ui::Rect({rows.rect.min.x, top}, {rows.rect.max.x, top + namespace_row_height})};
        namespace_row(ui, cell, conn, i, nodes[i], columns, colours);
    }
}

}  // namespace opc_ui::server

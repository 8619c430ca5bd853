// The information panel's columns, and its ServerDiagnosticsSummary and NamespaceArray sections.
//
// The ServerDiagnosticsSummary section of the information panel: a card per counter while the
// server keeps its diagnostics, else why every counter reads 0.
//
// The NamespaceArray section of the information panel. A server can list up to 65,536 namespaces:
// the rows take their whole height in the layout, but only those in view are painted, and only
// their "used by" cells are worked out.
#include <opc_ui/server/info_panel.hpp>

#include <opc_ui/proto/queries.hpp>
#include <opc_ui/views/rows.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace opc_ui::server {

namespace {

// Columns hold only what they allocate; their bottom is bounded by nothing but the scroll extent.
constexpr float column_room = 1e7f;

// Draws `body` in a column `width` wide at `left`, from the cursor of `band` (a nested ui, whose
// cursor is its own); returns the column's height.
template <class Body>
float column(tessel_ui::Ui& band, float left, float width, const char* id, Body&& body) {
    // Both columns of info_columns read their top from here, so they start level only as long as
    // nothing advances band between the two calls.
    const ImVec2 top = band.cursor();
    float height = 0;
    // The id keeps the two columns' contents apart. The body has to run before child() returns,
    // because height is set inside it and read straight after.
    band.child(tessel_ui::Rect({left, top.y}, {left + width, top.y + column_room}), band.make_id(id), [&](tessel_ui::Ui& inner) {
        inner.set_spacing({0, 0});
        body(inner);
        // The height is how far the body moved the inner cursor, not the height of the rectangle,
        // which is only generous room.
        height = inner.cursor().y - top.y;
    });
    return height;
}

// The narrow layout keeps the two connection sections together ahead of the two server sections,
// whereas info_columns pairs one of each per column.
void one_column(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
                const tessel_ui::theme::Colours& colours) {
    session_facts(ui, conn, colours);
    channel_facts(ui, conn, colours);
    build_info_facts(ui, facts, colours);
    limit_facts(ui, facts, colours);
}

using tessel_ui::FontFamily;
using tessel_ui::FontId;

// Card measures. The three text tops are offsets from the card's own top, 14 px apart: 6, 20 and
// 34 within 46.
constexpr float three_columns_from = 600;
constexpr float card_height = 46;
constexpr float card_inset = 2;
constexpr float label_top = 6;
constexpr float count_top = 20;
constexpr float hint_top = 34;
constexpr float small_size = 11;
constexpr float count_size = 13;

// Only paints; cards() has already reserved the space for the whole grid, so a card must stay
// within its cell.
void card(const tessel_ui::Ui& ui, ImVec2 corner, const server::DiagnosticCounter& counter,
          const tessel_ui::theme::Colours& colours) {
    const tessel_ui::Painter p = ui.painter();
    tessel_ui::Fonts& fonts = ui.fonts();
    const auto line = [&](float top, std::string_view text, FontId font, tessel_ui::Colour colour) {
        p.galley({corner.x, corner.y + top}, *fonts.layout(tessel_ui::TextJob::simple(text, font, colour)), colour);
    };
    line(label_top, counter.label, FontId::proportional(small_size), colours.text_secondary);
    line(count_top, views::format_grouped(counter.value, 0), FontId{count_size, FontFamily::MonoMedium},
         counter_needs_attention(counter) ? colours.warn : colours.text);
    // A card without a caption leaves its third line blank and keeps its height, so the cards of a
    // row stay aligned.
    if (!counter.caption.empty()) line(hint_top, counter.caption, FontId::proportional(small_size), colours.text_muted);
}

void cards(tessel_ui::Ui& ui, std::span<const server::DiagnosticCounter> counters, const tessel_ui::theme::Colours& colours) {
    const float width = ui.available_width();
    const CardGrid grid = card_grid(width, counters.size());
    // Without counters the grid is 0 high, and nothing is allocated under the header.
    if (grid.height == 0) return;
    const tessel_ui::Response r = ui.allocate({width, grid.height}, tessel_ui::Sense::Hover, "diagnostics-cards");
    if (!r.visible) return;
    const float column_width = width / static_cast<float>(grid.columns);
    for (std::size_t k = 0; k < counters.size(); ++k) {
        // Cards fill row by row. With 3 columns over 660 px, card 4 is in column 1 of row 1, so
        // its text starts at 1 * 220 + 2 = 222 px across and the card 46 px down.
        const auto column = static_cast<float>(k % grid.columns), row = static_cast<float>(k / grid.columns);
        card(ui, {r.rect.min.x + column * column_width + card_inset, r.rect.min.y + row * card_height}, counters[k], colours);
    }
}

void disabled_hint(tessel_ui::Ui& ui, std::optional<bool> enabled, const tessel_ui::theme::Colours& colours) {
    const std::array<views::HintSegment, 5> segments{{
        {"ServerDiagnostics/EnabledFlag is "},
        {enabled ? "false" : "not readable", true},
        {" on this server; the counters read 0. Some servers let an administrator enable it by writing "},
        {"true", true},
        {" to i=2294."},
    }};
    views::hint_line(ui, tessel_ui::icons::info, segments, false, colours);
}

// Namespace table measures. index_column and nodes_column are fixed; the URI takes uri_share of
// what they leave, and "used by" gets the rest.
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
// An OPC UA NodeId holds its namespace index in 16 bits, so no node could refer to an entry beyond
// these.
constexpr std::size_t most_rows = 65'536;  // indexes 0 to 65535

// OPC UA reserves these two indexes: 0 for its own namespace and 1 for the local server.
// namespace_user therefore names them by position, without reading their URIs.
constexpr std::size_t base_model = 0;
constexpr std::size_t server_local = 1;

// One table line to paint on. The offsets given to text_from and text_ending count from the left
// edge of row.
struct Cell {
    tessel_ui::Painter painter;
    tessel_ui::Rect row;
};

void text_from(const Cell& cell, float left, const tessel_ui::GalleyRef& galley, tessel_ui::Colour colour) {
    cell.painter.galley({cell.row.min.x + left, centred_top(cell.row, galley->size.y)}, *galley, colour);
}

// Right-aligns by moving the start back by the text's width: a 7 px wide index ending at 44 starts
// at 37.
void text_ending(const Cell& cell, float right, const tessel_ui::GalleyRef& galley, tessel_ui::Colour colour) {
    text_from(cell, right - galley->size.x, galley, colour);
}

// Takes the same NamespaceColumns as the rows, so the labels stand over their cells, and aligns
// each label to the same side as its column.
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

// index must be below the number of namespaces, since uris[index] is not checked here;
// namespace_table keeps to that through its count. The row allocates nothing and paints into the
// cell it is given.
void namespace_row(tessel_ui::Ui& ui, const Cell& cell, const live::ConnSnapshot& conn, std::size_t index,
                   std::uint64_t nodes, const NamespaceColumns& columns, const tessel_ui::theme::Colours& colours) {
    const auto uris = live::namespaces_of(conn);
    cell.painter.hline(cell.row.min.x, cell.row.max.x, cell.row.max.y - 0.5f, tessel_ui::Stroke{1, colours.divider});
    tessel_ui::Fonts& fonts = ui.fonts();
    const FontId mono = FontId::monospace(cell_size);
    text_ending(cell, columns.index_right,
                fonts.layout(tessel_ui::TextJob::simple(std::to_string(index), mono, colours.text_muted)), colours.text_muted);
    text_from(cell, columns.uri_left, tessel_ui::widgets::one_line(fonts, uris[index], mono, colours.text, columns.uri_width),
              colours.text);
    text_ending(cell, columns.nodes_right,
                fonts.layout(tessel_ui::TextJob::simple(std::to_string(nodes), mono, colours.text)), colours.text);
    // "Used by" runs to 4 px before the right edge. In a 1000 px table it starts at 635.3 and gets
    // 360.7 px; the lower bound covers tables too narrow to leave it any room.
    const float used_width = std::max(0.0f, cell.row.width() - columns.used_left - used_right_gap);
    text_from(cell, columns.used_left,
              tessel_ui::widgets::one_line(fonts, namespace_user(conn, index), FontId::proportional(cell_size),
                                           colours.text_muted, used_width),
              colours.text_muted);
}

// Stops at the first monitored item whose node lies in the namespace; a subscription without items
// never matches.
bool monitors_namespace(const items::SubscriptionRow& sub, std::size_t index) {
    return std::any_of(sub.items.begin(), sub.items.end(),
                       [&](const items::SnapshotItem& item) { return item->node.namespace_index == index; });
}

}  // namespace

void info_columns(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
                  const tessel_ui::theme::Colours& colours) {
    const float width = ui.available_width();
    // At the 760 px threshold each column gets (760 - 24) / 2 = 368 px, and the right one starts
    // at 392.
    const float column_width = std::max(0.0f, (width - column_gap) / 2);
    ui.vertical([&](tessel_ui::Ui& band) {
        const float left = band.cursor().x;
        const float left_height = column(band, left, column_width, "info-left", [&](tessel_ui::Ui& inner) {
            session_facts(inner, conn, colours);
            build_info_facts(inner, facts, colours);
        });
        const float right_height =
            column(band, left + column_width + column_gap, column_width, "info-right", [&](tessel_ui::Ui& inner) {
                channel_facts(inner, conn, colours);
                limit_facts(inner, facts, colours);
            });
        // Moves the band past the taller column in one step. Without it the sections that follow
        // would be laid out from the columns' top, over their contents.
        band.advance({width, std::max(left_height, right_height)});
    });
}

void info_panel(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
                const tessel_ui::theme::Colours& colours) {
    // The sections bring their own gaps, so the caller's spacing is set aside and put back at the
    // end. A return added in between would leave the caller with zero spacing.
    const ImVec2 spacing = ui.spacing();
    ui.set_spacing({0, 0});
    if (ui.available_width() >= two_columns_from) info_columns(ui, conn, facts, colours);
    else one_column(ui, conn, facts, colours);
    namespace_table(ui, conn, colours);
    diagnostics_facts(ui, facts, colours);
    ui.set_spacing(spacing);
}

CardGrid card_grid(float width, std::size_t count) {
    const std::size_t columns = width >= three_columns_from ? 3 : 1;
    // Rounds up, so a part-filled last row counts in full: 7 cards in 3 columns give (7 + 2) / 3 =
    // 3 rows, 138 px. No cards give 0 rows and height 0, which cards() takes as nothing to draw.
    const std::size_t rows = (count + columns - 1) / columns;
    return {columns, static_cast<float>(rows) * card_height};
}

bool counter_needs_attention(const server::DiagnosticCounter& counter) {
    // Goes by the start of the label, with case counting, so the colour of a card depends on how
    // its counter is labelled.
    return counter.label.starts_with("Security") && counter.value != 0;
}

void diagnostics_facts(tessel_ui::Ui& ui, const server::ServerNodesFacts& facts, const tessel_ui::theme::Colours& colours) {
    tessel_ui::widgets::section_header(ui, "ServerDiagnosticsSummary", "i=2275", false);
    // An empty optional does not equal true, so a flag that could not be read leads to the hint
    // just as false does.
    if (facts.diagnostics_enabled == true) cards(ui, facts.diagnostics, colours);
    else disabled_hint(ui, facts.diagnostics_enabled, colours);
}

// For 1000 px: (1000 - 44 - 110) * 0.55 = 465.3 for the URI. Its text starts at 56 and is cut
// after 453.3, so it ends at 509.3, where the 110 px nodes column begins. That column ends at
// 619.3, and "used by" starts 16 px further on, at 635.3.
NamespaceColumns namespace_columns(float width) {
    const float uri = std::max(0.0f, width - index_column - nodes_column) * uri_share;
    return {index_column, uri_left, uri - uri_cut_gap, index_column + uri + nodes_column,
            index_column + uri + nodes_column + used_gap};
}

// Counts all namespaces in one pass over the node cache rather than one pass per row. The result
// has `namespaces` entries even without a node index, so callers can index it freely below that
// number.
std::vector<std::uint64_t> nodes_per_namespace(const live::ConnSnapshot& conn, std::size_t namespaces) {
    std::vector<std::uint64_t> counts(namespaces, 0);
    if (!conn.node_index) return counts;
    for (const auto& entry : conn.node_index->nodes)
        if (entry.first.namespace_index < namespaces) ++counts[entry.first.namespace_index];
    return counts;
}

std::string namespace_user(const live::ConnSnapshot& conn, std::size_t index) {
    if (index == base_model) return "OPC UA base model";
    if (index == server_local) return "server-local nodes";
    std::string names;
    for (const items::SubscriptionRow& sub : conn.subscriptions) {
        // Each subscription is named once, however many of its items lie in the namespace. Two
        // matching ones read as "A, B".
        if (!monitors_namespace(sub, index)) continue;
        if (!names.empty()) names += ", ";
        names += proto::subscription_title(sub);
    }
    if (!names.empty()) return names;
    const auto uris = live::namespaces_of(conn);
    // The bounds test comes first, so an index past the array gives "—" instead of reading outside
    // it.
    return index < uris.size() && uris[index].find("/DI/") != std::string::npos ? "Devices integration" : "—";
}

void namespace_table(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const tessel_ui::theme::Colours& colours) {
    tessel_ui::widgets::section_header(ui, "NamespaceArray",
                                       "i=2255 · read at connect; NodeIds in watch lists are resolved against it", false);
    // Computed once and shared by the header and every row, which keeps them aligned.
    const NamespaceColumns columns = namespace_columns(ui.available_width());
    header_band(ui, columns, colours);
    const std::size_t count = std::min(live::namespaces_of(conn).size(), most_rows);
    if (count == 0) return;
    // One allocation covers all rows. Even 65,536 rows make 1,572,864 px, under the 2^24 up to
    // which a float holds every whole number, so the row offsets stay exact.
    const tessel_ui::Response rows = ui.allocate({ui.available_width(), static_cast<float>(count) * namespace_row_height},
                                                 tessel_ui::Sense::Hover, "namespace-rows");
    if (!rows.visible) return;
    // Only the part inside the clip rectangle decides which rows are drawn.
    const tessel_ui::Rect shown = rows.rect.intersect(ui.clip_rect());
    // Rounding down here and up for the end includes rows that are partly in view: a view from 100
    // to 300 px gives 4 and 13, so rows 4 to 12 are drawn. The lower bound is applied before the
    // cast because converting a negative float to an unsigned type is undefined.
    const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor((shown.min.y - rows.rect.min.y) / namespace_row_height)));
    const auto end = std::min(count, static_cast<std::size_t>(std::ceil((shown.max.y - rows.rect.min.y) / namespace_row_height)));
    // Counted only after the visibility test, so a table out of view does not cost a walk over the
    // node cache.
    const std::vector<std::uint64_t> nodes = nodes_per_namespace(conn, count);
    const tessel_ui::Painter painter = ui.painter();
    for (std::size_t i = first; i < end; ++i) {
        // The top comes from the index, not from a running sum, because the loop starts at the
        // first row in view.
        const float top = rows.rect.min.y + static_cast<float>(i) * namespace_row_height;
        const Cell cell{painter, tessel_ui::Rect({rows.rect.min.x, top}, {rows.rect.max.x, top + namespace_row_height})};
        namespace_row(ui, cell, conn, i, nodes[i], columns, colours);
    }
}

}  // namespace opc_ui::server

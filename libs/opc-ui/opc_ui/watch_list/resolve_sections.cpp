/*
 * Draws two sections of the watch-list page: the list's declared namespaces with their place on
 * the server, and the items that did not resolve. The namespace lines are computed anew on each
 * call from the connection row passed in, while the connection name and the unresolved items come
 * from the stored summary, so the two can differ once the server's array changes.
 */
#include <opc_ui/watch_list/resolve_sections.hpp>

#include <opc_ui/watch_list/page_parts.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::watch_list {
namespace {

using tessel_ui::FontId;

// Indexes past this do not fit a NodeId's namespace field.
constexpr std::size_t namespace_index_end = 65536;
constexpr float resolve_inset = 12;
constexpr float uri_x = 130;
constexpr float status_gap = 16;
constexpr float glyph_x = 20;
constexpr float unresolved_label_x = 34;
constexpr float reason_gap = 14;
constexpr float reason_min_width = 60;
constexpr float reason_slack = 28;

// Counts only items that name their namespace by this alias; an item written in another form is
// left out even if it means the same namespace.
std::size_t alias_uses(const opc_core::watchlist::WatchList& list, const std::string& alias) {
    return static_cast<std::size_t>(std::ranges::count_if(list.items, [&](const opc_core::watchlist::WatchItem& item) {
        const auto* named = std::get_if<opc_core::watchlist::NodeRef::Alias>(&item.node.form);
        return named && named->alias == alias;
    }));
}

std::optional<std::size_t> index_in(const live::ConnSnapshot* server, const std::string& uri) {
    if (!server || !server->namespaces) return std::nullopt;
    const std::vector<std::string>& array = *server->namespaces;
    const auto found = std::find(array.begin(), array.end(), uri);
    const auto index = static_cast<std::size_t>(found - array.begin());
    // 65535 is the last index accepted; a URI found later in the array is reported like one that
    // is not listed.
    if (found == array.end() || index >= namespace_index_end) return std::nullopt;
    return index;
}

void draw_namespace(tessel_ui::Ui& ui, const NamespaceLine& line) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Rect row = list_row(ui);
    const float x = row.min.x;
    paint_in_row(ui, *laid_out(ui, line.alias, FontId::monospace(12), c.code_key), x + resolve_inset, row);
    const auto uri = tessel_ui::widgets::one_line(ui.fonts(), line.uri, FontId::monospace(12), c.text, row.width() / 2);
    paint_in_row(ui, *uri, x + uri_x, row);
    const auto status = laid_out(ui, namespace_status(line), FontId::proportional(12),
                                 line.index ? c.text_secondary : c.warn);
    // Right-aligned, but never closer than 16 to the URI: in a row 600 wide with a URI of 300 and
    // a status of 150, the right-aligned 438 gives way to 446.
    paint_in_row(ui, *status, std::max(x + uri_x + uri->size.x + status_gap, row.max.x - status->size.x - resolve_inset), row);
}

void draw_unresolved(tessel_ui::Ui& ui, const ::opc_ui::watch_list::UnresolvedRow& unresolved) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Rect row = list_row(ui);
    const float x = row.min.x;
    // Placed by its centre: 12 wide at 20, the glyph spans 14 to 26 and leaves 8 before the label
    // at 34.
    ui.painter().glyph({x + glyph_x, row.centre().y}, FontId{12, tessel_ui::FontFamily::Icons},
                       tessel_ui::icons::alert_triangle, c.warn);
    const auto label =
        tessel_ui::widgets::one_line(ui.fonts(), unresolved.label, FontId::proportional(13), c.text, row.width() * 0.4f);
    paint_in_row(ui, *label, x + unresolved_label_x, row);
    // The slack of 28 covers the gap of 14 before the reason and another 14 after it: a row 400
    // wide with a label of 100 gives the reason 238, from 148 to 386. When less than 60 is left,
    // the minimum wins.
    const float reason_width =
        std::max(reason_min_width, row.width() - unresolved_label_x - label->size.x - reason_slack);
    const auto reason =
        tessel_ui::widgets::one_line(ui.fonts(), unresolved.reason, FontId::proportional(12), c.text_secondary, reason_width);
    paint_in_row(ui, *reason, x + unresolved_label_x + label->size.x + reason_gap, row);
}

}  // namespace

std::vector<NamespaceLine> namespace_lines(const opc_core::watchlist::WatchList& list,
                                           const live::ConnSnapshot* server) {
    std::vector<NamespaceLine> out;
    for (const opc_core::watchlist::Namespace& ns : list.namespaces)
        out.push_back({ns.alias, ns.uri, index_in(server, ns.uri), alias_uses(list, ns.alias)});
    return out;
}

std::string namespace_status(const NamespaceLine& line) {
    // Tests whether an index is present, not its value, so a namespace at index 0 reads "ns=0
    // today".
    if (line.index) return fmt::format("ns={} today · {} items", *line.index, line.items);
    return fmt::format("not in the NamespaceArray · {} items", line.items);
}

void resolve_section(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list,
                     const ::opc_ui::watch_list::Resolution& summary, const live::ConnSnapshot* server) {
    const std::string note = fmt::format("on {}", summary.connection_name);
    tessel_ui::widgets::section_header(ui, "Resolve", note, false);
    for (const NamespaceLine& line : namespace_lines(list, server)) draw_namespace(ui, line);
}

void unresolved_section(tessel_ui::Ui& ui, const ::opc_ui::watch_list::Resolution& summary) {
    // Returns before the header is drawn, so a fully resolved list shows no empty section.
    if (summary.unresolved.empty()) return;
    tessel_ui::widgets::section_header(ui, "Not resolved", "these items were not subscribed", false);
    for (const auto& row : summary.unresolved) draw_unresolved(ui, row);
}

}  // namespace opc_ui::watch_list

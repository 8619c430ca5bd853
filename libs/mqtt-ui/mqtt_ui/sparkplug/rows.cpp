/*
 * Turns hosts, edge nodes and devices into nine text cells a row and paints them in a grid. The
 * grid calls back for each cell it paints; the row's kind picks the builder for its cells, and the
 * painter maps each cell's face and role to a font and a theme colour. The builders thus know no
 * colours, and their cell order must match the column list. The message rate is summed from the
 * topic table when a row is built, not stored.
 */
#include <mqtt_ui/sparkplug/rows.hpp>

#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/sparkplug/texts.hpp>

#include <tessel_ui/widgets/rich_grid.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace mqtt_ui::sparkplug {
namespace {

using tessel_ui::FontId;
namespace widgets = tessel_ui::widgets;

constexpr std::string_view online_glyph = "\uE226";   // check-circle-2
constexpr std::string_view offline_glyph = "\uE076";  // circle
constexpr std::string_view dead_glyph = "\uE221";     // skull
constexpr std::string_view gap_glyph = "\uE193";      // alert-triangle

// A plain cell, with no glyph and no gap mark; the seq cell of a node gets its mark afterwards.
RowCell cell(std::string text, Face face, Role role) { return {std::move(text), face, role, {}, Role::Muted, false}; }
RowCell muted_dash() { return cell(std::string(dash), Face::Mono, Role::Muted); }

// A host that isn't online is "Offline" in quiet colours, while a node or device that isn't alive
// is "Dead" with a warning glyph.
RowCell status(bool alive, bool host) {
    if (alive) return {"Online", Face::Prop, Role::Strong, online_glyph, Role::Success, false};
    if (host) return {"Offline", Face::Prop, Role::Secondary, offline_glyph, Role::Muted, false};
    return {"Dead", Face::Prop, Role::Strong, dead_glyph, Role::Warning, false};
}

// Gives an empty cell, not a dash, where there is no time.
std::string clock_or_empty(std::optional<mqtt_engine::Time> at) { return at ? views::format_clock_ms(std::int64_t(*at)) : std::string(); }

// The newest message of the node or any of its devices. With the node at 1,000 and devices at
// 1,500 and none, the result is 1,500; it is empty only if none of them has sent anything.
std::optional<mqtt_engine::Time> latest_message(const mqtt_engine::EdgeNodeState& node) {
    std::optional<mqtt_engine::Time> latest = node.last_message;
    for (const auto& [name, device] : node.devices)
        if (device.last_message && (!latest || *device.last_message > *latest)) latest = device.last_message;
    return latest;
}

// Needs `row.host`. The columns that don't apply to a host hold dashes, and its rate is a fixed
// "0".
std::array<RowCell, grid_columns> host_cells(const Row& row) {
    return {status(row.host->online, true),
            cell(std::string(row.name), Face::MonoMedium, Role::Strong),
            cell("Primary host", Face::Prop, Role::Muted),
            muted_dash(),
            muted_dash(),
            cell("STATE retained", Face::Prop, Role::Muted),
            cell(views::format_clock_ms(std::int64_t(row.host->seen_at)), Face::Mono, Role::Muted),
            muted_dash(),
            cell("0", Face::Mono, Role::Muted)};
}

// Needs `row.node`. The last message takes in the devices, but the rate covers the node's own
// NDATA alone, so a node can show a recent message beside a rate of 0.
std::array<RowCell, grid_columns> node_cells(const Row& row, const mqtt_engine::TopicTable& topics, std::int64_t now_ms) {
    const mqtt_engine::EdgeNodeState& n = *row.node;
    RowCell seq = cell(n.last_seq ? std::to_string(*n.last_seq) : std::string(dash), Face::Mono, Role::Strong);
    // Marks the row as long as any gap is on record, not just when the latest message came after
    // one.
    seq.gap_mark = !n.seq_gaps.empty();
    const std::string prefix = fmt::format("spBv1.0/{}/NDATA/{}", n.group_id, n.edge_node_id);
    return {status(n.born, false),
            cell(n.edge_node_id, Face::MonoMedium, Role::Strong),
            cell("Edge node", Face::Prop, Role::Muted),
            cell(n.bd_seq ? std::to_string(*n.bd_seq) : std::string(dash), Face::Mono, Role::Strong),
            std::move(seq),
            cell(clock_or_empty(n.birth), Face::Mono, Role::Strong),
            cell(clock_or_empty(latest_message(n)), Face::Mono, Role::Muted),
            cell(std::to_string(n.metrics.size()), Face::Mono, Role::Strong),
            cell(std::to_string(messages_per_minute(topics, prefix, now_ms)), Face::Mono, Role::Strong)};
}

// Needs both `row.node` and `row.device`, because the topic is built from the group and node ids
// as well. The three spaces before the name indent a device under its node.
std::array<RowCell, grid_columns> device_cells(const Row& row, const mqtt_engine::TopicTable& topics, std::int64_t now_ms) {
    const mqtt_engine::EdgeNodeState& n = *row.node;
    const mqtt_engine::DeviceState& d = *row.device;
    // A living device shows its last message, or a dash before the first. Otherwise the cell tells
    // how long ago it died: a death at 60,000 seen at 90,000 gives a duration of 30,000 ms, and
    // one with no recorded time gives 0.
    RowCell last = d.born ? cell(d.last_message ? views::format_clock_ms(std::int64_t(*d.last_message)) : std::string(dash), Face::Mono, Role::Strong)
                          : cell(fmt::format("DDEATH {} ago", views::format_duration_ms(d.death ? now_ms - std::int64_t(*d.death) : 0)),
                                 Face::Mono, Role::Warning);
    // Only DDATA is counted, so births and deaths don't add to a device's rate.
    const std::string prefix = fmt::format("spBv1.0/{}/DDATA/{}/{}", n.group_id, n.edge_node_id, d.device_id);
    return {status(d.born, false),
            cell("   " + d.device_id, Face::Mono, Role::Strong),
            cell("Device", Face::Prop, Role::Muted),
            muted_dash(),
            muted_dash(),
            cell(clock_or_empty(d.birth), Face::Mono, Role::Muted),
            std::move(last),
            cell(std::to_string(d.metrics.size()), Face::Mono, Role::Strong),
            cell(std::to_string(messages_per_minute(topics, prefix, now_ms)), Face::Mono, Role::Strong)};
}

tessel_ui::Colour colour_of(const tessel_ui::theme::Colours& c, Role role) {
    switch (role) {
    case Role::Strong: return c.text;
    case Role::Secondary: return c.text_secondary;
    case Role::Muted: return c.text_muted;
    case Role::Success: return c.good;
    case Role::Warning: return c.warn;
    }
    // A role with no case above is drawn in the normal text colour.
    return c.text;
}

FontId font_of(Face face) {
    switch (face) {
    case Face::MonoMedium: return FontId{12.5f, tessel_ui::FontFamily::MonoMedium};
    case Face::Mono: return FontId::monospace(12.5f);
    case Face::Prop: return FontId::proportional(12);
    }
    return FontId::monospace(12.5f);
}

// A cell with a glyph is finished by the icon painter: its `face` and `gap_mark` have no effect.
void paint(const widgets::rich_grid::CellContext& cx, tessel_ui::Fonts& fonts, const RowCell& cell, const tessel_ui::theme::Colours& c) {
    if (!cell.glyph.empty()) {
        widgets::rich_grid::icon_cell(cx, fonts, cell.glyph, colour_of(c, cell.glyph_role), cell.text, colour_of(c, cell.role));
        return;
    }
    // The drawn width is kept to place the gap mark. With the cell's right edge at 200 and a
    // number 20 wide, the mark goes to x = 200 - 10 - 20 - 10 = 160, and it moves left as the
    // number grows.
    const float width = widgets::rich_grid::cell_text(cx, fonts, cell.text, font_of(cell.face), colour_of(c, cell.role));
    // The triangle sits left of the right-aligned number, where the eye reads the seq.
    if (cell.gap_mark) cx.painter.glyph({cx.rect.max.x - 10 - width - 10, cx.rect.centre().y}, 12, gap_glyph, c.warn);
}

}  // namespace

// For group "plant" and node "press" this is "plant/press"; device_key adds the device to it, as
// in "plant/press/motor". Both must keep the form of the selection keys.
std::string node_key(const mqtt_engine::EdgeNodeState& node) { return fmt::format("{}/{}", node.group_id, node.edge_node_id); }

std::string device_key(const mqtt_engine::EdgeNodeState& node, std::string_view device_id) {
    return fmt::format("{}/{}", node_key(node), device_id);
}

// Relies on the table being sorted by name: topics that share a prefix lie side by side, so the
// walk starts at the first and stops at the first that doesn't fit. A prefix that matches nothing
// gives 0.
std::uint64_t messages_per_minute(const mqtt_engine::TopicTable& topics, std::string_view prefix, std::int64_t now_ms) {
    std::uint64_t total = 0;
    for (auto it = topics.lower_bound(prefix); it != topics.end() && it->first.starts_with(prefix); ++it) {
        const std::string_view name = it->first;
        // Keeps the topic itself and those below it, but not a longer id: for ".../press",
        // ".../press/x" counts and ".../press2" doesn't. It must skip rather than stop, because
        // ".../press-2" sorts before ".../press/x" and would otherwise end the walk too soon.
        if (name.size() > prefix.size() && name[prefix.size()] != '/') continue;
        // The window is 60,000 ms, which makes the sum a count per minute without scaling.
        total += mqtt_engine::topic_arrivals(it->second, now_ms, 60'000);
    }
    return total;
}

std::array<RowCell, grid_columns> row_cells(const Row& row, const mqtt_engine::TopicTable& topics, std::int64_t now_ms) {
    switch (row.kind) {
    case Row::Kind::Host: return host_cells(row);
    case Row::Kind::Node: return node_cells(row, topics, now_ms);
    // Leaves the switch for the device cells below, so the function returns on every path.
    case Row::Kind::Device: break;
    }
    return device_cells(row, topics, now_ms);
}

// The order here is the order of the cells in the three builders, so a column added or moved must
// change in all of them. The list is built on the first call and lives on, which keeps the
// returned span valid.
std::span<const widgets::GridColumn> grid_column_set() {
    static const std::vector<widgets::GridColumn> list{
        {"", std::nullopt, 86, false, false},          {"name", std::nullopt, 150, false, true},
        {"role", std::nullopt, 96, false, false},      {"bdSeq", std::nullopt, 58, true, false},
        {"seq", std::nullopt, 58, true, false},        {"birth", std::nullopt, 92, false, false},
        {"last message", std::nullopt, 124, false, false}, {"metrics", std::nullopt, 66, true, false},
        {"msg/min", std::nullopt, 70, true, false},
    };
    return list;
}

widgets::GridOutput grid_rows(tessel_ui::Ui& ui, tessel_ui::Id grid_id, std::span<const Row> rows, const mqtt_engine::TopicTable& topics,
                              std::int64_t now_ms, std::optional<std::size_t> selected, std::optional<std::size_t> reveal) {
    // A reveal index past the end, as after the list has shrunk, is dropped instead of being
    // passed to the grid.
    if (reveal && *reveal >= rows.size()) reveal.reset();
    const auto& c = ui.colours();
    // The cells of a row are worked out once, when its first visible cell is painted.
    std::optional<std::size_t> cached_row;
    // One row's cells, kept for this call only, so the next frame works them out from fresh data.
    std::array<RowCell, grid_columns> cells;
    return widgets::rich_grid::show(ui, grid_id, grid_id.with("scroll"), grid_column_set(), rows.size(), selected, reveal, nullptr,
                                    [&](tessel_ui::Ui& body, const widgets::rich_grid::CellContext& cx) {
                                        // An empty `cached_row` equals no row, so the first cell
                                        // painted always fills the cache. Cells painted out of row
                                        // order would still be right, only worked out more often.
                                        if (cached_row != cx.row) {
                                            cells = row_cells(rows[cx.row], topics, now_ms);
                                            cached_row = cx.row;
                                        }
                                        // Keeps a column without a cell from reading past the
                                        // array.
                                        if (cx.column < grid_columns) paint(cx, body.fonts(), cells[cx.column], c);
                                    });
}

}  // namespace mqtt_ui::sparkplug

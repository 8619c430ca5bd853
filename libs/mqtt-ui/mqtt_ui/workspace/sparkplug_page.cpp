/*
 * Draws the Sparkplug page of one connection: a header, the banners, a grid of hosts, edge nodes
 * and devices, and an inspector for the selected row. rows flattens the session's tracker into a
 * list of pointers into it, and the grid, the selection and the inspector all work from that list.
 * The selection is stored by name and settled to an index on each draw that has rows. Banner
 * clicks are handled before that step and grid clicks after it. Requests to other parts of the
 * application are queued in page.actions.
 */
#include <mqtt_ui/workspace/sparkplug_page.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/workspace/formatters.hpp>
#include <mqtt_ui/workspace/host_pane.hpp>
#include <mqtt_ui/workspace/map_check.hpp>
#include <mqtt_ui/workspace/notice_banner.hpp>
#include <mqtt_ui/workspace/sparkplug_banners.hpp>

#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace mqtt_ui::views::sparkplug {
namespace {

using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;
namespace sp = mqtt_core::sparkplug;

constexpr std::string_view sparkplug_glyph = "\uE404";

// The order must match the case numbers in cell, which picks its content by column index.
const std::vector<widgets::GridColumn>& columns() {
    static const std::vector<widgets::GridColumn> list{
        {"", std::nullopt, 86, false, false},          {"name", std::nullopt, 150, false, true},
        {"role", std::nullopt, 96, false, false},      {"bdSeq", std::nullopt, 58, true, false},
        {"seq", std::nullopt, 58, true, false},        {"birth", std::nullopt, 92, false, false},
        {"last message", std::nullopt, 124, false, false}, {"metrics", std::nullopt, 66, true, false},
        {"msg/min", std::nullopt, 70, true, false},
    };
    return list;
}

// Messages of the last minute by (edge node, device or ""), from the topic table.
using MinuteCounts = std::map<std::pair<std::string, std::string>, std::uint64_t>;

// Adds up arrivals of the last 60,000 ms. The table is sorted by topic, so the topics with the
// prefix lie together: the scan starts at the first one and stops at the first key without it.
MinuteCounts minute_counts(const mqtt_engine::TopicTable& topics, std::int64_t now_ms) {
    MinuteCounts out;
    for (auto it = topics.lower_bound(std::string_view("spBv1.0/")); it != topics.end() && it->first.starts_with("spBv1.0/"); ++it) {
        const auto parsed = sp::SparkplugTopic::parse(it->first);
        const auto* m = parsed ? parsed->as_message() : nullptr;
        // Topics under the prefix that do not parse as a node or device message are left out of
        // the counts.
        if (!m) continue;
        const std::uint64_t n = mqtt_engine::topic_arrivals(it->second, now_ms, 60'000);
        // A device's messages count for its edge node too. With 10 messages on the topics of node
        // N in group G and 5 on those of its device D, {"G/N", ""} holds 15 and {"G/N", "D"} holds
        // 5.
        out[{m->group_id + "/" + m->edge_node_id, ""}] += n;
        if (m->device_id) out[{m->group_id + "/" + m->edge_node_id, *m->device_id}] += n;
    }
    return out;
}

std::string when(std::optional<std::uint64_t> at) { return at ? format_clock_ms(std::int64_t(*at)) : std::string("—"); }

// Which pointers of a row may be followed depends on its kind: host for a host, node for an edge
// node, node and device for a device. Each column therefore tests the kind before it reads through
// one, and shows a dash where the kind has no such value.
void cell(const widgets::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const Row& row, const MinuteCounts& counts,
          std::int64_t now_ms, const tessel_ui::theme::Colours& c) {
    const FontId mono = FontId::monospace(12.5f);
    const FontId text = FontId::proportional(12);
    const auto put = [&](std::string_view t, FontId f, tessel_ui::Colour colour) { widgets::rich_grid::cell_text(cell, fonts, t, f, colour); };
    const bool online = row.kind == Row::Kind::Host ? row.host->online : row.kind == Row::Kind::Node ? row.node->born : row.device->born;
    // Built exactly like the keys in minute_counts, as the msg/min column looks it up there. It
    // stays empty for hosts, which have no node.
    const auto node_key = row.node ? row.node->group_id + "/" + row.node->edge_node_id : std::string();
    switch (cell.column) {
    case 0: put(online ? "● online" : "○ offline", text, online ? c.good : c.warn); break;
    case 1: put(row.name, mono, c.text); break;
    case 2: put(row.kind == Row::Kind::Host ? "primary host" : row.kind == Row::Kind::Node ? "edge node" : "device", text, c.text_secondary); break;
    case 3:
        if (row.kind == Row::Kind::Node && row.node->bd_seq) put(std::to_string(*row.node->bd_seq), mono, c.text);
        else put("—", mono, c.text_muted);
        break;
    case 4:
        if (row.kind == Row::Kind::Node && row.node->last_seq) put(std::to_string(*row.node->last_seq), mono, c.text);
        else put("—", mono, c.text_muted);
        break;
    case 5:
        put(when(row.kind == Row::Kind::Host ? std::optional(row.host->seen_at) : row.kind == Row::Kind::Node ? row.node->birth : row.device->birth),
            mono, c.text_secondary);
        break;
    case 6: {
        // A host has one time, seen_at, which serves for both this column and the birth column.
        const auto last = row.kind == Row::Kind::Host ? std::optional(row.host->seen_at)
                          : row.kind == Row::Kind::Node ? row.node->last_message
                                                        : row.device->last_message;
        // The cast keeps the subtraction signed: a message stamped slightly ahead of now_ms gives
        // a small negative number instead of a huge unsigned one.
        put(last ? fmt::format("{} ago", format_duration_ms(now_ms - std::int64_t(*last))) : std::string("—"), text, c.text_muted);
        break;
    }
    case 7:
        if (row.kind == Row::Kind::Host) put("—", mono, c.text_muted);
        else put(std::to_string(row.kind == Row::Kind::Node ? row.node->metrics.size() : row.device->metrics.size()), mono, c.text);
        break;
    case 8: {
        if (row.kind == Row::Kind::Host) {
            put("—", mono, c.text_muted);
            break;
        }
        // The empty device name selects the node's total. No entry means that no message was
        // counted, and is shown as 0.
        const auto found = counts.find({node_key, row.kind == Row::Kind::Device ? row.device->device_id : std::string()});
        put(std::to_string(found == counts.end() ? 0 : found->second), mono, c.text);
        break;
    }
    default: break;
    }
}

// Shows the group of the tracker's first edge node and offers a rebirth for that same node. Clicks
// are collected in flags and turned into actions after the drawing.
void header(Ui& ui, const PageContext& page, const mqtt_engine::SparkplugTracker& tracker) {
    const auto& c = ui.colours();
    const float top = ui.cursor().y;
    const Rect area{{ui.max_rect().min.x, top}, {ui.max_rect().max.x, top + 38}};
    const auto first = tracker.nodes.empty() ? nullptr : &tracker.nodes.begin()->second;
    bool rebirth = false, packets = false;
    ui.child(Rect{{area.min.x + 10, area.min.y}, {area.max.x - 10, area.max.y}}, [&](Ui& strip) {
        strip.horizontal([&](Ui& row) {
            row.set_spacing({6, 0});
            text_label(row, sparkplug_glyph, tessel_ui::FontId{14, tessel_ui::FontFamily::Icons}, c.text_secondary);
            text_label(row, "Group", FontId::proportional(12), c.text);
            text_label_owned(row, first ? first->group_id : std::string("—"), FontId::monospace(12), c.text);
            text_label_owned(row, header_counts(tracker), FontId::proportional(12), c.text_muted);
        });
    });
    // The same rectangle is used a second time, filled from the right, so the buttons keep to the
    // right edge however long the labels on the left are.
    ui.child(Rect{{area.min.x + 10, area.min.y}, {area.max.x - 10, area.max.y}}, [&](Ui& strip) {
        strip.right_to_left([&](Ui& row) {
            row.set_spacing({8, 0});
            packets = widgets::button(row, badge("\uE24A", "Packets")).clicked_or_activated();
            // A read-only profile gets no Rebirth button, so rebirth stays false and no such
            // action can be queued. On a live profile the button is drawn as dangerous.
            if (first && page.profile.safety != Safety::ReadOnly) {
                const std::string label = fmt::format("Rebirth {}…", first->edge_node_id);
                widgets::ButtonSpec spec = badge("\uE146", label);
                spec.kind = page.profile.safety == Safety::Live ? widgets::ButtonKind::Danger : widgets::ButtonKind::Primary;
                rebirth = widgets::button(row, spec).clicked_or_activated();
            }
        });
    });
    const tessel_ui::Painter p = ui.painter();
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, c.border});
    ui.advance({area.width(), 38});
    if (rebirth && first) page.actions.push_back(proto::action::Rebirth{page.profile.id, first->edge_node_id});
    if (packets)
        page.actions.push_back(proto::action::Open{proto::TabFocus{1, 0, "spBv1.0/"}, page.profile.id, WorkspaceTab::Packets});
}

// Describes the device when one is given and otherwise the edge node; group and edge node are
// listed in both cases. bdSeq belongs to the node and is left out for a device. The death row
// appears just when a death is known, while a missing birth shows a dash.
void node_detail(Ui& ui, const mqtt_engine::EdgeNodeState& node, const mqtt_engine::DeviceState* device, std::int64_t now_ms) {
    const auto& c = ui.colours();
    const auto mono = [&](std::string_view t, tessel_ui::Colour colour) { return TextJob::simple(t, FontId::monospace(12), colour); };
    field_row(ui, "group", mono(node.group_id, c.text), 110);
    field_row(ui, "edge node", mono(node.edge_node_id, c.text), 110);
    if (device) field_row(ui, "device", mono(device->device_id, c.text), 110);
    const bool online = device ? device->born : node.born;
    field_row(ui, "state", mono(online ? "online" : "offline", online ? c.good : c.warn), 110);
    if (!device) field_row(ui, "bdSeq", mono(node.bd_seq ? std::to_string(*node.bd_seq) : "—", c.text), 110);
    const auto birth = device ? device->birth : node.birth;
    const auto death = device ? device->death : node.death;
    field_row(ui, "birth", mono(birth ? format_date_time_ms(std::int64_t(*birth)) : "—", c.text), 110);
    if (death) field_row(ui, "death", mono(fmt::format("{} · {} ago", format_date_time_ms(std::int64_t(*death)), format_duration_ms(now_ms - std::int64_t(*death))), c.warn), 110);
    for (const mqtt_engine::MetricState& m : device ? device->metrics : node.metrics) {
        // A metric that has no current value is listed as null, in the style of a JSON null.
        const ValueText v = m.current.value ? map::typed_value_text(*m.current.value) : ValueText{"null", ValueClass::Null};
        field_row(ui, m.name, mono(v.text, value_colour(c, v.cls)), 110);
    }
}

}  // namespace

// Lists the hosts first, then each edge node followed by its own devices. The rows point into the
// tracker, so the list is valid just as long as the tracker is unchanged; show builds it anew for
// each draw.
std::vector<Row> rows(const mqtt_engine::SparkplugTracker& tracker) {
    std::vector<Row> out;
    for (const auto& [id, host] : tracker.hosts) out.push_back({Row::Kind::Host, id, &host, nullptr, nullptr});
    for (const auto& [key, node] : tracker.nodes) {
        out.push_back({Row::Kind::Node, node.edge_node_id, nullptr, &node, nullptr});
        // Kept as an index, since the push_back calls below may move the vector's storage and
        // invalidate an iterator.
        const std::size_t first_device = out.size();
        for (const auto& [name, device] : node.devices) out.push_back({Row::Kind::Device, name, nullptr, &node, &device});
        // The map is in name order: a stable partition keeps it within each group.
        std::stable_partition(out.begin() + std::ptrdiff_t(first_device), out.end(), [](const Row& r) { return r.device->born; });
    }
    return out;
}

// Finds the row of the remembered name. A name instead of an index lets the selection follow its
// row when others appear or when a device changes place after a birth or death. An empty list
// returns none and leaves the name untouched.
std::optional<std::size_t> settle_selection(const std::vector<Row>& list, std::optional<std::string>& selected) {
    if (list.empty()) return std::nullopt;
    std::optional<std::size_t> at;
    if (selected)
        for (std::size_t i = 0; i < list.size() && !at; ++i)
            if (list[i].name == *selected) at = i;
    // Falls back to the first edge node, or to the first row when there is none. With host H, node
    // N1 and the vanished name "gone", the result is 1.
    if (!at) {
        const auto node = std::find_if(list.begin(), list.end(), [](const Row& r) { return r.kind == Row::Kind::Node; });
        at = node == list.end() ? 0 : std::size_t(node - list.begin());
    }
    // Writing the name back makes the fallback the new selection, so it does not jump back if the
    // old row returns later.
    selected = std::string(list[*at].name);
    return at;
}

// Two edge nodes with 3 and 1 devices and no host give "2 edge nodes · 4 devices · no primary
// host" after three leading spaces. When there are several hosts, the first in the tracker's order
// is named.
std::string header_counts(const mqtt_engine::SparkplugTracker& tracker) {
    std::size_t devices = 0;
    for (const auto& [key, node] : tracker.nodes) devices += node.devices.size();
    const std::size_t nodes = tracker.nodes.size();
    const std::string host = tracker.hosts.empty() ? std::string(" · no primary host") : fmt::format(" · primary host {}", tracker.hosts.begin()->first);
    return fmt::format("   {} edge node{} · {} devices{}", nodes, nodes == 1 ? "" : "s", devices, host);
}

void show(Ui& ui, const PageContext& page, SparkplugViewState& state) {
    if (!page.session) {
        connection_banner(ui, page.profile.name, page.profile.url, nullptr);
        return;
    }
    const mqtt_engine::ConnState& s = *page.session;
    ui.set_spacing({0, 0});
    // Drawn before the test for an empty list, so the Packets button is there even without
    // Sparkplug traffic.
    header(ui, page, s.sparkplug);
    const std::vector<Row> list = rows(s.sparkplug);
    if (list.empty()) {
        widgets::empty_state(ui, sparkplug_glyph, "No Sparkplug traffic", "No edge node was born on this session's subscriptions (spBv1.0/#).");
        return;
    }
    // Starts at 1 because notice_banner treats 0 as no key. Several banners can carry the same
    // "Show" link, and the rising number keeps their ids apart.
    std::uint64_t key = 1;
    for (const Banner& b : banners(s, page.now_ms)) {
        const std::optional<std::string_view> link = b.action == Banner::Action::ShowDevice ? std::optional<std::string_view>("Show")
                                                     : b.action == Banner::Action::ShowTopic ? std::optional<std::string_view>("Show topic")
                                                                                             : std::nullopt;
        if (notice_banner(ui, BannerKind(b.kind), b.title, b.text, link, key++)) {
            // Set before settle_selection runs, so the device is selected in the same draw. If it
            // has no row, the usual fallback applies.
            if (b.action == Banner::Action::ShowDevice) state.selected = b.target;
            if (b.action == Banner::Action::ShowTopic)
                page.actions.push_back(proto::action::Open{proto::TabFocus{2, 0, b.target}, page.profile.id, WorkspaceTab::Topics});
        }
    }
    // Dereferencing is allowed because the list is not empty here, the one case in which
    // settle_selection returns none.
    const std::size_t selected = *settle_selection(list, state.selected);
    const Row& row = list[selected];

    const Id panel_id = Id::global("mq-sp-insp").with(page.profile.id);
    // The panel comes before the grid because it returns the rectangle the grid is drawn in.
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        if (row.kind == Row::Kind::Host) {
            const std::string topic = fmt::format("spBv1.0/STATE/{}", row.name);
            widgets::inspector::frame(pane, panel_id, {row.name, "primary host application", topic},
                                      [&](Ui& body) {
                                          host_caption(body);
                                          state_pane(body, topic, *row.host, s);
                                      });
        } else {
            const std::string subtitle = row.kind == Row::Kind::Device ? fmt::format("device of {}", row.node->edge_node_id)
                                                                        : fmt::format("edge node of {}", row.node->group_id);
            widgets::inspector::frame(pane, panel_id, {row.name, subtitle, row.name},
                                      [&](Ui& body) { node_detail(body, *row.node, row.device, page.now_ms); });
        }
    });
    // Counted once per draw and shared by the cells, so the topic table is not scanned again for
    // each row.
    const MinuteCounts counts = minute_counts(s.topics, page.now_ms);
    const Id grid_id = Id::global("mq-sp").with(page.profile.id);
    const auto& c = ui.colours();
    widgets::GridOutput grid;
    ui.child(rest, [&](Ui& area) {
        grid = widgets::rich_grid::show(area, grid_id, grid_id.with("scroll"), columns(), list.size(), selected, std::nullopt, nullptr,
                                        [&](Ui& body, const widgets::rich_grid::CellContext& cx) {
                                            cell(cx, body.fonts(), list[cx.row], counts, page.now_ms, c);
                                        });
    });
    // The inspector and the grid have already used the old selection, so the click shows on the
    // next draw.
    if (grid.clicked && *grid.clicked < list.size()) state.selected = std::string(list[*grid.clicked].name);
}

}  // namespace mqtt_ui::views::sparkplug

/*
 * Draws the Sparkplug page: a header strip, banners, and a grid of hosts, nodes and devices with
 * an inspector beside it. show flattens the tracker into one row list per frame, and the selection
 * is an index into that list, settled from the string kept in the view state. Banners come first
 * since a click may change that string, then the inspector, which takes its panel and leaves the
 * rest to the grid. Grid clicks write the string back, and other requests are queued as page
 * actions.
 */
#include <mqtt_ui/sparkplug/page.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/sparkplug/host_pane.hpp>
#include <mqtt_ui/views/notice_banner.hpp>
#include <mqtt_ui/sparkplug/banners.hpp>
#include <mqtt_ui/sparkplug/inspector.hpp>

#include <mqtt_engine/topic_table.hpp>

#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::sparkplug {
namespace {

using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;

constexpr std::string_view sparkplug_glyph = "\uE404";

void header(Ui& ui, const views::PageContext& page, const mqtt_engine::SparkplugTracker& tracker) {
    const auto& c = ui.colours();
    const float top = ui.cursor().y;
    const Rect area{{ui.max_rect().min.x, top}, {ui.max_rect().max.x, top + 38}};
    // The strip speaks for the first node in the tracker's map order, whatever row is selected
    // below; it is null before any node is known.
    const auto first = tracker.nodes.empty() ? nullptr : &tracker.nodes.begin()->second;
    // Clicks are noted while drawing and turned into actions at the end, once the strip is laid
    // out.
    bool rebirth = false, packets = false;
    ui.child(Rect{{area.min.x + 10, area.min.y}, {area.max.x - 10, area.max.y}}, [&](Ui& strip) {
        strip.horizontal([&](Ui& row) {
            row.set_spacing({6, 0});
            views::text_label(row, sparkplug_glyph, tessel_ui::FontId{14, tessel_ui::FontFamily::Icons}, c.text_secondary);
            views::text_label(row, "Group", FontId::proportional(12), c.text);
            views::text_label_owned(row, first ? first->group_id : std::string("—"), FontId::monospace(12), c.text);
            views::text_label_owned(row, header_counts(tracker), FontId::proportional(12), c.text_muted);
        });
    });
    // A second child over the same rectangle: the texts run from the left edge, the buttons from
    // the right, so the first button added ends up rightmost.
    ui.child(Rect{{area.min.x + 10, area.min.y}, {area.max.x - 10, area.max.y}}, [&](Ui& strip) {
        strip.right_to_left([&](Ui& row) {
            row.set_spacing({8, 0});
            packets = widgets::button(row, views::badge("\uE24A", "Packets")).clicked_or_activated();
            // A read-only profile gets no Rebirth button, since a rebirth request is a publish.
            // Packets stays, as it just opens another tab.
            if (first && page.profile.safety != store::Safety::ReadOnly) {
                const std::string label = fmt::format("Rebirth {}…", first->edge_node_id);
                widgets::ButtonSpec spec = views::badge("\uE146", label);
                // On a live profile the button takes the danger look to set it apart from the
                // ordinary one.
                spec.kind = page.profile.safety == store::Safety::Live ? widgets::ButtonKind::Danger : widgets::ButtonKind::Primary;
                rebirth = widgets::button(row, spec).clicked_or_activated();
            }
        });
    });
    const tessel_ui::Painter p = ui.painter();
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, c.border});
    // Claims the same 38 points the rectangle above was given; the two numbers must change
    // together, or the content below overlaps the strip or leaves a gap.
    ui.advance({area.width(), 38});
    if (rebirth && first) page.actions.push_back(plugin::action::Rebirth{page.profile.id, first->edge_node_id, first->group_id});
    if (packets)
        page.actions.push_back(plugin::action::Open{plugin::TabFocus{plugin::FocusKind::PacketsUnder, 0, "spBv1.0/"}, page.profile.id, plugin::WorkspaceTab::Packets});
}

}  // namespace

// Hosts come first, then each node followed directly by its devices. The rows point into the
// tracker, so the list must not outlive it or be used after the tracker changes.
std::vector<Row> rows(const mqtt_engine::SparkplugTracker& tracker) {
    std::vector<Row> out;
    for (const auto& [id, host] : tracker.hosts) out.push_back({Row::Kind::Host, id, &host, nullptr, nullptr});
    for (const auto& [key, node] : tracker.nodes) {
        out.push_back({Row::Kind::Node, node.edge_node_id, nullptr, &node, nullptr});
        // An index and not an iterator, because the push_back calls below may reallocate the
        // vector. Devices a (dead), b and c (born) end up as b, c, a; earlier rows are not
        // touched.
        const std::size_t first_device = out.size();
        for (const auto& [name, device] : node.devices) out.push_back({Row::Kind::Device, name, nullptr, &node, &device});
        // The map is in name order: a stable partition keeps it within each group.
        std::stable_partition(out.begin() + std::ptrdiff_t(first_device), out.end(), [](const Row& r) { return r.device->born; });
    }
    return out;
}

// Names can repeat across groups and nodes, so nodes and devices get a composed key. A host is
// known by its name alone.
std::string row_key(const Row& row) {
    if (row.kind == Row::Kind::Host) return std::string(row.name);
    if (row.kind == Row::Kind::Node) return node_key(*row.node);
    return device_key(*row.node, row.device->device_id);
}

// The stored string may be a full key, as a grid click leaves for a node or device, or a bare
// name. Keys are tried first, then names, where the first match in list order wins. With neither,
// the first node is taken, or row 0 if there are only hosts. The result is empty only for an empty
// list.
std::optional<std::size_t> settle_selection(const std::vector<Row>& list, std::optional<std::string>& selected) {
    if (list.empty()) return std::nullopt;
    std::optional<std::size_t> at;
    if (selected && selected->find('/') != std::string::npos) {
        // Host rows are skipped, so a host whose name contains a slash cannot be taken for a
        // node's key; the name search below still finds it.
        for (std::size_t i = 0; i < list.size() && !at; ++i)
            if (list[i].kind != Row::Kind::Host && row_key(list[i]) == *selected) at = i;
        if (at) return at;
    }
    if (selected)
        for (std::size_t i = 0; i < list.size() && !at; ++i)
            if (list[i].name == *selected) at = i;
    if (!at) {
        const auto node = std::find_if(list.begin(), list.end(), [](const Row& r) { return r.kind == Row::Kind::Node; });
        at = node == list.end() ? 0 : std::size_t(node - list.begin());
    }
    // A key match has returned by now and leaves the string alone. Here it becomes the row's bare
    // name: with rows H (host), N1 and D1, a stale "X" turns into "N1" at index 1.
    selected = std::string(list[*at].name);
    return at;
}

std::string header_counts(const mqtt_engine::SparkplugTracker& tracker) {
    std::size_t devices = 0;
    for (const auto& [key, node] : tracker.nodes) devices += node.devices.size();
    const std::size_t nodes = tracker.nodes.size();
    // Names the first host in map order when the session has seen several.
    const std::string host = tracker.hosts.empty() ? std::string(" · no primary host") : fmt::format(" · primary host {}", tracker.hosts.begin()->first);
    return fmt::format("   {} edge node{} · {} devices{}", nodes, nodes == 1 ? "" : "s", devices, host);
}

void show(Ui& ui, const views::PageContext& page, views::SparkplugViewState& state, std::span<const proto::GatewayFinding> findings) {
    if (!page.session) {
        views::connection_banner(ui, page.profile.name, page.profile.url, nullptr);
        return;
    }
    const mqtt_engine::ConnState& s = *page.session;
    ui.set_spacing({0, 0});
    // Drawn before the empty check, so the Packets button is there even when no Sparkplug sender
    // is known.
    header(ui, page, s.sparkplug);
    const std::vector<Row> list = rows(s.sparkplug);
    if (list.empty()) {
        widgets::empty_state(ui, sparkplug_glyph, "No Sparkplug traffic", "No edge node was born on this session's subscriptions (spBv1.0/#).");
        return;
    }
    // Goes up with each banner, so that no two in a frame share a key.
    std::uint64_t key = 1;
    for (const Banner& b : banners(s, page.now_ms)) {
        const std::optional<std::string_view> link = b.action == Banner::Action::ShowDevice ? std::optional<std::string_view>("Show")
                                                     : b.action == Banner::Action::ShowTopic ? std::optional<std::string_view>("Show topic")
                                                                                             : std::nullopt;
        if (views::notice_banner(ui, views::BannerKind(b.kind), b.title, b.text, link, key++)) {
            // Set before settle_selection runs below, so the device shows as selected in this same
            // frame.
            if (b.action == Banner::Action::ShowDevice) state.selected = b.target;
            if (b.action == Banner::Action::ShowTopic)
                page.actions.push_back(plugin::action::Open{plugin::TabFocus{plugin::FocusKind::Topic, 0, b.target}, page.profile.id, plugin::WorkspaceTab::Topics});
        }
    }
    // The dereference relies on the return above: a list that is not empty gives an index.
    const std::size_t selected = *settle_selection(list, state.selected);
    const Row& row = list[selected];

    // The profile id is part of the panel's and the grid's ids, which keeps those of two
    // connections apart.
    const Id panel_id = Id::global("mq-sp-insp").with(page.profile.id);
    // The panel has to come before the grid, since it returns the rectangle the grid may fill.
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        if (row.kind == Row::Kind::Host) {
            const std::string topic = fmt::format("spBv1.0/STATE/{}", row.name);
            widgets::inspector::frame(pane, panel_id, {row.name, "primary host application", topic},
                                      [&](Ui& body) {
                                          host_caption(body);
                                          state_pane(body, topic, *row.host, s);
                                      });
        } else {
            // For a node row `device` is null, which is how the inspector tells a node from a
            // device.
            inspector(pane, panel_id, page, findings, Sender{*row.node, row.device});
        }
    });
    const Id grid_id = Id::global("mq-sp").with(page.profile.id);
    widgets::GridOutput grid;
    ui.child(rest, [&](Ui& area) { grid = grid_rows(area, grid_id, list, s.topics, page.now_ms, selected, std::nullopt); });
    // The inspector has already been drawn, so a click on a row shows there from the next frame.
    // The bound guards the list access, and the key, not the index, is stored because rows move as
    // senders come and go.
    if (grid.clicked && *grid.clicked < list.size()) state.selected = row_key(list[*grid.clicked]);
}

}  // namespace mqtt_ui::sparkplug

// The repeated shapes of the canned connections: a bare connection, the explorer rows of each kind
// and the status segments of an OPC UA session.
#include <halvex/demo/fixture.hpp>

#include <tessel_ui/icons.hpp>

namespace halvex::demo::fixture {
namespace {

namespace icons = tessel_ui::icons;

// Leaves target and item at their defaults; the device and subscription loops below set them on
// the returned row.
ExplorerRow row(std::string_view key, Glyph icon, std::string_view label, std::vector<RowBadge> badges = {}) {
    ExplorerRow r;
    r.badges = std::move(badges);
    r.key = key;
    r.icon = icon;
    r.label = label;
    return r;
}

// Differs from figure_badge only in the first field, 0 here and 1 there, so a badge that needs
// another value is written out in place, as the alarms row does with 4.
RowBadge state_badge(std::string_view text) { return {0, 0, text, {}}; }
RowBadge figure_badge(std::string_view text) { return {1, 0, text, {}}; }

ExplorerRow simulator_row() { return row("sim", icons::flask_conical, "Simulator", {state_badge("serving")}); }

}  // namespace

// Sets just the fields it has parameters for. The rest, such as the palette that breadcrumbs
// reads, keep their defaults until the caller fills them.
DemoConnection connection(std::string id, std::string name, std::string initials, std::string colour,
                          std::string site, bool live_plant, bool read_only, LinkState state) {
    DemoConnection c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.initials = std::move(initials);
    c.colour = std::move(colour);
    c.site = std::move(site);
    c.live_plant = live_plant;
    c.read_only = read_only;
    c.state = state;
    return c;
}

// Puts three fixed rows first and then one row per device in the order given, so an empty span
// still yields the bus, traffic and scan rows. Any dot in `bus` selects the "Devices" label, so
// the text of a serial line must not contain one.
std::vector<ExplorerRow> modbus_rows(std::string_view bus, std::span<const DeviceRow> devices) {
    // A TCP connection shows its address ("Devices"), a serial one its port or line settings ("Bus").
    const std::string_view bus_label = bus.find('.') != std::string_view::npos ? "Devices" : "Bus";
    std::vector<ExplorerRow> rows;
    rows.push_back(row("bus", icons::activity, bus_label, {figure_badge(bus)}));
    rows.push_back(row("traffic", icons::arrow_left_right, "Traffic"));
    rows.push_back(row("scan", icons::radar, "Scan"));
    for (const auto& device : devices) {
        ExplorerRow r = row("device", icons::cpu, device.name, device.badges);
        // Every device row has the key "device", so the unit is what tells one row from the next.
        r.target = device.unit;
        r.item = device.unit;
        rows.push_back(std::move(r));
    }
    return rows;
}

// The space, server and trace rows are always there. The simulator row goes before them, the alarm
// and history rows come as a pair after them, and the subscriptions close the list.
std::vector<ExplorerRow> opcua_rows(bool with_simulator, bool with_alarms, std::span<const SubscriptionRow> subscriptions) {
    std::vector<ExplorerRow> rows;
    if (with_simulator) rows.push_back(simulator_row());
    rows.push_back(row("space", icons::list_tree, "Address space", {state_badge("4 ns")}));
    rows.push_back(row("server", icons::server, "Server", {state_badge("Running")}));
    rows.push_back(row("trace", icons::activity, "Trace"));
    if (with_alarms) {
        rows.push_back(row("alarms", icons::bell, "Alarms & events", {{4, 0, "2 unacked", {}}}));
        rows.push_back(row("history", icons::rotate_ccw_clock, "History"));
    }
    for (const auto& subscription : subscriptions) {
        ExplorerRow r = row("items", subscription.icon, subscription.name, subscription.badges);
        // Subscription rows share the key "items" and are told apart by their number, as device
        // rows are by their unit.
        r.target = subscription.number;
        r.item = subscription.number;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<ExplorerRow> mqtt_rows(const MqttFigures& figures, std::span<const ExplorerRow> sparkplug) {
    std::vector<ExplorerRow> rows;
    if (figures.with_simulator) rows.push_back(simulator_row());
    rows.push_back(row("session", icons::plug, "Session", {figure_badge(figures.keep_alive)}));
    rows.push_back(row("topics", icons::rss, "Topics", {figure_badge(figures.topics)}));
    // The Sparkplug rows arrive ready-made and are copied in between Topics and Packets; an empty
    // span adds nothing there.
    rows.insert(rows.end(), sparkplug.begin(), sparkplug.end());
    rows.push_back(row("packets", icons::arrow_left_right, "Packets", {figure_badge(figures.packets)}));
    rows.push_back(row("subs", icons::list_filter, "Subscriptions", {figure_badge(figures.subscriptions)}));
    return rows;
}

std::vector<StatusSegment> opcua_status_segments(std::string identity, std::string latency) {
    // All three segments exist from the start and are filled by index, so a fourth needs a larger
    // count here. Fields not assigned below keep their defaults: the first segment alone gets a
    // command and a tone, the last alone a minimum width.
    std::vector<StatusSegment> segments(3);
    segments[0].text = "Publishing · 500 ms";
    segments[0].command = "publishing";
    segments[0].tone = Tone::Lit;
    segments[1].text = std::move(identity);
    segments[1].icon = icons::user_2;
    segments[2].text = std::move(latency);
    segments[2].icon = icons::timer;
    segments[2].min_width = 960.0f;
    return segments;
}

}  // namespace halvex::demo::fixture

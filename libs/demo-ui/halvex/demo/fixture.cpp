// The canned connections of the three kinds, and the lookup of a connection's name across them.
#include <halvex/demo/fixture.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <array>

namespace halvex::demo::fixture {
namespace {

namespace icons = tessel_ui::icons;

using namespace std::string_view_literals;

// The base of the other segment helpers. Fields other than text and icon keep their defaults, so a
// plain segment is given no command.
StatusSegment segment(std::string text, Glyph icon = {}) {
    StatusSegment s;
    s.text = std::move(text);
    s.icon = icon;
    return s;
}

// A clickable, lit segment.
StatusSegment lit(std::string text, std::string command, Tone tone) {
    StatusSegment s = segment(std::move(text));
    s.command = std::move(command);
    s.tone = tone;
    return s;
}

// Takes and returns the segment by value, so it can wrap a call to segment directly. Only the
// minimum width changes; text, icon and command pass through.
StatusSegment wide(StatusSegment s) {
    s.min_width = 960.0f;
    return s;
}

// An endpoint's address: machine text, shown only in a wide window.
StatusSegment address(std::string text) {
    StatusSegment s = wide(segment(std::move(text)));
    s.mono = true;
    return s;
}

// "1 s" with "Bus 14% busy" gives two segments: "Polling · 1 s", which carries the command
// "pause", and the load with an icon. Without a load only the first is made.
std::vector<StatusSegment> polling(std::string_view every, std::optional<std::string_view> busy) {
    std::vector<StatusSegment> out{lit(::fmt::format("Polling · {}", every), "pause", Tone::Lit)};
    if (busy) out.push_back(segment(std::string(*busy), icons::activity));
    return out;
}

// The callers of these badge helpers pass string literals for text, so a view of it stays valid
// however long the row lives. Text built at run time would not give that.
RowBadge figure(std::string_view text) { return {1, 0, text, {}}; }
RowBadge trouble(std::uint8_t kind, Glyph icon, std::string_view text) { return {kind, 0, icon, text}; }
RowBadge mark(std::uint8_t colour, Glyph icon) { return {5, colour, icon, {}}; }

// The name serves as both label and target. All Sparkplug rows share one key, so the target is
// what tells them apart, and names must differ within a connection.
ExplorerRow sparkplug_row(Glyph icon, std::string_view name, std::uint64_t depth, std::vector<RowBadge> badges) {
    ExplorerRow r;
    r.badges = std::move(badges);
    r.key = "sparkplug";
    r.icon = icon;
    r.label = name;
    r.depth = depth;
    r.target = name;
    r.mono = true;
    return r;
}

// Leaves target and depth at their defaults. The missing target is what separates the group from
// the rows under it, which have the same key.
ExplorerRow sparkplug_group(std::vector<RowBadge> badges) {
    ExplorerRow r;
    r.badges = std::move(badges);
    r.key = "sparkplug";
    r.icon = icons::radio_tower;
    r.label = "Sparkplug";
    return r;
}

// Sets the view a connection opens on and, where given, the part of that view. Leaving the part
// out clears it.
DemoConnection opened_on(DemoConnection c, std::string_view view, std::optional<std::string_view> part = {}) {
    c.default_view = view;
    c.default_part = part;
    return c;
}

}  // namespace

// Builds a new list on every call, so callers may change or move from the result. The order
// matters: the first entry is the pattern for connections added in the dialog.
std::vector<DemoConnection> modbus_bench() {
    std::vector<DemoConnection> list;

    auto bench = opened_on(connection("bench", "Bench RS-485", "BR", "#1E9AA6", "bench", false, false, LinkState::Connected), "bus");
    bench.status = "RTU · 57600 8N1";
    bench.status_segments = polling("1 s", "Bus 14% busy");
    // The address comes first because the edit dialog shows the text of the first endpoint as the
    // connection's address.
    bench.endpoints = {address("/dev/ttyUSB0"), segment("FTDI FT232R · 0403:6001")};
    // Repeats the bus name given to modbus_rows below, so a rename has to touch both to keep them
    // alike.
    bench.palette = {{"ttyUSB0", icons::activity, 1}};
    // Trouble is shown per device: 41 does not reply while the connection itself stays Connected.
    // The array ends with this function, so the rows must not point into it.
    const DeviceRow bench_devices[] = {
        {"10", "Cold room 1 controller", {figure("30 ms")}},
        {"21", "Main panel meter", {figure("27 ms")}},
        {"30", "Phase monitor", {figure("33 ms")}},
        {"41", "EEV controller", {trouble(2, icons::x_circle, "no reply")}},
        {"50", "Relay output board", {figure("19 ms")}},
    };
    bench.rows = modbus_rows("ttyUSB0", bench_devices);
    list.push_back(std::move(bench));

    auto sim = opened_on(connection("mbsim", "Modbus simulator", "MS", "#7B61D1", "bench", false, false, LinkState::Serving), "sim");
    sim.status = "Simulator · RTU + TCP";
    sim.status_segments = {lit("Serving · RTU + TCP", "sim", Tone::LitOther)};
    sim.endpoints = {segment("Simulator · RTU + TCP")};
    sim.palette = {{"Simulator", icons::flask_conical, 0}};
    // These rows are filled by hand instead of through modbus_rows. The key "sim" is also the view
    // this connection opens on and the command of its status segment.
    ExplorerRow sim_row;
    sim_row.badges = {{0, 0, "serving", {}}};
    sim_row.key = "sim";
    sim_row.icon = icons::flask_conical;
    sim_row.label = "Simulator";
    ExplorerRow served;
    served.badges = {{0, 0, "served", {}}};
    served.key = "device";
    served.icon = icons::cpu;
    served.label = "Simulated cold room";
    // "10" is also a device on the bench connection. Device addresses are unique only within one
    // connection, so a lookup needs the connection's id as well.
    served.target = "10";
    served.item = "10";
    sim.rows = {sim_row, served};
    list.push_back(std::move(sim));

    auto linea = opened_on(connection("linea", "Cold rooms, line A", "CR", "#D6453D", "cold", true, false, LinkState::Connected), "bus");
    // The status and the second endpoint take the host from the same constant, so they cannot
    // drift apart. The address is written out in both places.
    linea.status = ::fmt::format("RTU over TCP · 10.20.4.15:4001 via {}", hosts::bastion);
    linea.status_segments = polling("2 s", "Bus 8% busy");
    linea.endpoints = {address("10.20.4.15:4001"), segment(::fmt::format("via {}", hosts::bastion))};
    linea.palette = {{"19200 8E1", icons::activity, 1}};
    const DeviceRow rooms[] = {
        {"1", "Cold room 1", {figure("40 ms")}},
        {"2", "Cold room 2", {figure("41 ms")}},
        {"3", "Cold room 3", {trouble(3, icons::alert_triangle, "alarm")}},
        {"4", "Antechamber", {figure("39 ms")}},
    };
    linea.rows = modbus_rows("19200 8E1", rooms);
    list.push_back(std::move(linea));

    auto irr = opened_on(connection("irr", "Irrigation PLC", "IP", "#4FA25A", "irr", true, true, LinkState::Connected), "bus");
    irr.status = "TCP · 192.168.50.10:502";
    // No bus load is given here, so the status bar gets the polling segment alone.
    irr.status_segments = polling("5 s", std::nullopt);
    irr.endpoints = {address("192.168.50.10:502")};
    const DeviceRow irrigation[] = {
        {"1", "Fertigation PLC", {figure("6 ms")}},
        {"2", "Valve module, sectors C-D", {figure("6 ms")}},
    };
    irr.rows = modbus_rows("192.168.50.10", irrigation);
    list.push_back(std::move(irr));

    // The first connect failed, so no rows or palette entries are set here. Code that walks the
    // rows of a connection has to cope with finding none.
    auto pump = opened_on(connection("pump", "Pump house", "PH", "#C9912C", "irr", true, true, LinkState::FailedOther), "bus");
    pump.status = "TCP · 192.168.50.31:502";
    pump.status_segments = {segment("Not connected · first connect failed", icons::unplug)};
    pump.endpoints = {address("192.168.50.31:502")};
    list.push_back(std::move(pump));
    return list;
}

std::vector<DemoConnection> opcua_session() {
    std::vector<DemoConnection> list;
    // Fills what all OPC UA connections have in common. Status segments and rows are left to the
    // callers, because the failed connections at the end go without them.
    auto session = [](DemoConnection c, std::string status, std::string endpoint, std::string path_entry) {
        c.status = std::move(status);
        c.endpoints = {address(std::move(endpoint))};
        c.palette = {{std::move(path_entry), icons::globe, 1}};
        return c;
    };
    // The short name of a host: its first label.
    auto short_name = [](std::string_view host) { return host.substr(0, host.find('.')); };

    // The endpoint keeps the full host and the palette entry only its first label:
    // "scada-02.plant" would become "scada-02:4840". A host without a dot stays whole, since
    // substr then runs to the end.
    auto wtp = session(opened_on(connection("wtp", "Treatment SCADA", "TS", "#D6453D", "wtp", true, false, LinkState::Connected), "items", "1"),
                       "Aes256_Sha256_RsaPss · Sign & Encrypt", ::fmt::format("opc.tcp://{}:4840/ua", hosts::scada),
                       ::fmt::format("{}:4840", short_name(hosts::scada)));
    wtp.status_segments = opcua_status_segments("X.509 CN=ops-laptop-07 · 41 min", "6 ms");
    // The connection opens on part "1" of its items, which is the first subscription here.
    // Renumbering that row means changing the part given to opened_on too; the same holds for the
    // other OPC UA lists.
    const SubscriptionRow wtp_subscriptions[] = {
        {"1", "Intake overview", icons::list, {mark(2, icons::alert_triangle), figure("500 ms")}},
        {"2", "Fast trend", icons::list, {figure("250 ms*")}},
        {"3", "Alarms", icons::bell, {{0, 0, "events", {}}}},
    };
    wtp.rows = opcua_rows(false, true, wtp_subscriptions);
    list.push_back(std::move(wtp));

    auto hist = session(opened_on(connection("hist", "Plant historian", "PL", "#C9912C", "wtp", false, true, LinkState::Connected), "items", "1"),
                        "Basic256Sha256 · Sign", ::fmt::format("opc.tcp://{}:62541", hosts::historian),
                        ::fmt::format("{}:62541", short_name(hosts::historian)));
    hist.status_segments = opcua_status_segments("User viewer · 39 min", "9 ms");
    const SubscriptionRow hist_subscriptions[] = {{"1", "Historian check", icons::list, {figure("5 s")}}};
    hist.rows = opcua_rows(false, false, hist_subscriptions);
    list.push_back(std::move(hist));

    auto lab = session(opened_on(connection("lab", "Lab PLC", "LP", "#3574F0", "bench", false, false, LinkState::Connected), "items", "1"),
                       "Basic256Sha256 · Sign & Encrypt", "opc.tcp://192.168.10.20:4840", "192.168.10.20:4840");
    lab.status_segments = opcua_status_segments("User engineer · 12 min", "3 ms");
    const SubscriptionRow lab_subscriptions[] = {{"1", "Extruder", icons::list, {figure("1 s")}}};
    lab.rows = opcua_rows(false, false, lab_subscriptions);
    list.push_back(std::move(lab));

    auto sim = session(opened_on(connection("uasim", "OPC UA simulator", "OU", "#7B61D1", "bench", false, false, LinkState::Serving), "items", "1"),
                       "No security", ::fmt::format("opc.tcp://{}:4841/halvex", hosts::local), ::fmt::format("{}:4841", hosts::local));
    sim.status_segments = opcua_status_segments("Anonymous · 55 min", "1 ms");
    // Numbers and names repeat those of the treatment connection, so a subscription is identified
    // only together with its connection's id.
    const SubscriptionRow sim_subscriptions[] = {
        {"1", "Intake overview", icons::list, {mark(2, icons::alert_triangle), figure("500 ms")}},
        {"2", "Fast trend", icons::list, {figure("250 ms*")}},
    };
    sim.rows = opcua_rows(true, false, sim_subscriptions);
    list.push_back(std::move(sim));

    // The last two never got a session: the status text holds the cause, and no opening view,
    // segments or rows are set here.
    list.push_back(session(connection("gw2", "Line 2 edge gateway", "L2", "#1E9AA6", "pkg", false, false, LinkState::Failed),
                           "certificate not trusted", "opc.tcp://10.4.2.15:4840", "10.4.2.15:4840"));
    list.push_back(session(connection("pal", "Palletizer", "PA", "#B4448F", "pkg", false, false, LinkState::FailedOther),
                           "rejected", "opc.tcp://10.4.2.31:4840", "10.4.2.31:4840"));
    return list;
}

std::vector<DemoConnection> mqtt_session() {
    std::vector<DemoConnection> list;
    // Goes further than its OPC UA namesake: it also sets the opening view and the status
    // segments, which leaves only the rows to the callers.
    auto session = [](DemoConnection c, std::string status, std::string rate, std::string keep_alive, std::string_view scheme,
                      std::string_view host, int port) {
        // The parameter is moved through opened_on and assigned back, which saves copying the
        // whole connection. The fields below are set on the returned value.
        c = opened_on(std::move(c), "topics");
        c.status = std::move(status);
        // Only the keep-alive gets a minimum width, so a narrow window can drop it and still show
        // the message rate.
        c.status_segments = {segment(std::move(rate), icons::arrow_down), wide(segment(std::move(keep_alive), icons::heart_pulse))};
        c.endpoints = {address(::fmt::format("{}://{}:{}", scheme, host, port))};
        c.palette = {{::fmt::format("{}:{}", host, port), icons::globe, 1}};
        return c;
    };

    auto broker = session(connection("broker", "Plant broker", "PB", "#1E9AA6", "cold", true, false, LinkState::Connected),
                          "MQTT 5 · TLS 1.3", "3.6 msg/s", "keep-alive 30 s · 17 ms", "mqtts", hosts::broker, 8883);
    // The tree is a flat list in which depth alone shows nesting, so devices at depth 4 must
    // directly follow their gateway at depth 3. DDEATH is Sparkplug's message that a device has
    // gone offline, hence the skull on that row.
    const ExplorerRow plant[] = {
        sparkplug_group({mark(2, icons::skull), figure("15")}),
        sparkplug_row(icons::router, "gw-line-a", 3, {figure("seq 33")}),
        sparkplug_row(icons::radio, "cold-room-1", 4, {}),
        sparkplug_row(icons::radio, "cold-room-2", 4, {mark(3, icons::equal_not)}),
        sparkplug_row(icons::radio, "cold-room-3", 4, {}),
        sparkplug_row(icons::radio, "antechamber", 4, {trouble(3, icons::skull, "DDEATH")}),
    };
    // "30 s" and "3.6/s" repeat the keep-alive and the rate given to session above. Change them
    // together, or the explorer and the status bar will disagree; the other two brokers follow the
    // same pattern.
    broker.rows = mqtt_rows({false, "30 s", "21 · 3.6/s", "252", "6"}, plant);
    list.push_back(std::move(broker));

    auto sim = session(connection("mqsim", "MQTT simulator", "MQ", "#7B61D1", "bench", false, false, LinkState::Serving),
                       "MQTT 5 · no TLS", "1.4 msg/s", "keep-alive 60 s", "mqtt", hosts::local, 1883);
    const ExplorerRow bench[] = {
        sparkplug_group({figure("3")}),
        sparkplug_row(icons::router, "bench-edge", 3, {figure("seq 81")}),
        sparkplug_row(icons::radio, "pump-sim", 4, {}),
        sparkplug_row(icons::radio, "tank-sim", 4, {}),
    };
    sim.rows = mqtt_rows({true, "60 s", "7 · 1.4/s", "123", "2"}, bench);
    list.push_back(std::move(sim));

    auto tele = session(connection("tele", "Telemetry broker", "TB", "#3574F0", "wtp", true, true, LinkState::Connected),
                        "MQTT 5 · mutual TLS 1.3", "2.2 msg/s", "keep-alive 60 s · 22 ms", "mqtts", hosts::telemetry, 8883);
    // The empty list means this broker has no Sparkplug group or rows to add.
    tele.rows = mqtt_rows({false, "60 s", "4 · 2.2/s", "140", "3"}, {});
    list.push_back(std::move(tele));
    return list;
}

std::vector<DemoConnection> connections_of(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return modbus_bench();
        case ProtocolKind::OpcUa: return opcua_session();
        case ProtocolKind::Mqtt: return mqtt_session();
    }
    // Reached only for a value outside the enum. The empty list is a valid answer, and template_of
    // in the dialog code tests for it.
    return {};
}

// Searches freshly built lists, so it knows neither names changed in the dialog nor connections
// added there: "mb-new1" comes back as itself. The first match wins, which is why ids must be
// unique across all three kinds.
std::string connection_name(std::string_view id) {
    // The three builders can stand in one list because they have the same signature. Moving the
    // name out is harmless, since the loop owns the temporary list it comes from.
    for (auto build : {modbus_bench, opcua_session, mqtt_session})
        for (auto& c : build())
            if (c.id == id) return std::move(c.name);
    return std::string(id);
}

}  // namespace halvex::demo::fixture

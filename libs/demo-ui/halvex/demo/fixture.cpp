#include <halvex/demo/fixture.hpp>

#include <tessel_ui/icons.hpp>

#include <array>

namespace halvex::demo::fixture {
namespace {

namespace icons = tessel_ui::icons;

using namespace std::string_view_literals;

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

ExplorerRow row(std::string_view key, Glyph icon, std::string_view label) {
    ExplorerRow r;
    r.key = key;
    r.icon = icon;
    r.label = label;
    return r;
}

struct Subscription {
    std::string_view number;
    std::string_view name;
    Glyph icon;
};

std::vector<ExplorerRow> opcua_rows(bool with_simulator, bool with_alarms, std::span<const Subscription> subscriptions) {
    std::vector<ExplorerRow> rows;
    if (with_simulator) rows.push_back(row("sim", icons::flask_conical, "Simulator"));
    rows.push_back(row("space", icons::list_tree, "Address space"));
    rows.push_back(row("server", icons::server, "Server"));
    rows.push_back(row("trace", icons::activity, "Trace"));
    if (with_alarms) {
        rows.push_back(row("alarms", icons::bell, "Alarms & events"));
        rows.push_back(row("history", icons::rotate_ccw_clock, "History"));
    }
    for (const auto& subscription : subscriptions) {
        ExplorerRow r = row("items", subscription.icon, subscription.name);
        r.target = subscription.number;
        r.item = subscription.number;
        rows.push_back(r);
    }
    return rows;
}

struct Sparkplug {
    std::string_view node;
    std::span<const std::string_view> devices;
};

std::vector<ExplorerRow> mqtt_rows(bool with_simulator, const Sparkplug* sparkplug) {
    std::vector<ExplorerRow> rows;
    if (with_simulator) rows.push_back(row("sim", icons::flask_conical, "Simulator"));
    rows.push_back(row("session", icons::plug, "Session"));
    rows.push_back(row("topics", icons::rss, "Topics"));
    if (sparkplug) {
        rows.push_back(row("sparkplug", icons::radio_tower, "Sparkplug"));
        auto named = [](Glyph icon, std::string_view name, std::uint64_t depth) {
            ExplorerRow r = row("sparkplug", icon, name);
            r.depth = depth;
            r.target = name;
            r.mono = true;
            return r;
        };
        rows.push_back(named(icons::router, sparkplug->node, 3));
        for (auto device : sparkplug->devices) rows.push_back(named(icons::radio, device, 4));
    }
    rows.push_back(row("packets", icons::arrow_left_right, "Packets"));
    rows.push_back(row("subs", icons::list_filter, "Subscriptions"));
    return rows;
}

}  // namespace

std::vector<DemoConnection> opcua_session() {
    std::vector<DemoConnection> list;
    auto items_first = [](DemoConnection c) {
        c.default_view = "items";
        c.default_part = "1";
        return c;
    };

    auto wtp = items_first(connection("wtp", "Treatment SCADA", "TS", "#D6453D", "wtp", true, false, LinkState::Connected));
    static constexpr std::array<Subscription, 3> wtp_subs{
        {{"1", "Intake overview", icons::list}, {"2", "Fast trend", icons::list}, {"3", "Alarms", icons::bell}}};
    wtp.rows = opcua_rows(false, true, wtp_subs);
    list.push_back(std::move(wtp));

    auto hist = items_first(connection("hist", "Plant historian", "PL", "#C9912C", "wtp", false, true, LinkState::Connected));
    static constexpr std::array<Subscription, 1> hist_subs{{{"1", "Historian check", icons::list}}};
    hist.rows = opcua_rows(false, false, hist_subs);
    list.push_back(std::move(hist));

    auto lab = items_first(connection("lab", "Lab PLC", "LP", "#3574F0", "bench", false, false, LinkState::Connected));
    static constexpr std::array<Subscription, 1> lab_subs{{{"1", "Extruder", icons::list}}};
    lab.rows = opcua_rows(false, false, lab_subs);
    list.push_back(std::move(lab));

    auto sim = items_first(connection("uasim", "OPC UA simulator", "OU", "#7B61D1", "bench", false, false, LinkState::Serving));
    static constexpr std::array<Subscription, 2> sim_subs{
        {{"1", "Intake overview", icons::list}, {"2", "Fast trend", icons::list}}};
    sim.rows = opcua_rows(true, false, sim_subs);
    list.push_back(std::move(sim));

    list.push_back(connection("gw2", "Line 2 edge gateway", "L2", "#1E9AA6", "pkg", false, false, LinkState::Failed));
    list.push_back(connection("pal", "Palletizer", "PA", "#B4448F", "pkg", false, false, LinkState::FailedOther));
    return list;
}

std::vector<DemoConnection> mqtt_session() {
    std::vector<DemoConnection> list;
    auto topics_first = [](DemoConnection c) {
        c.default_view = "topics";
        return c;
    };

    auto broker = topics_first(connection("broker", "Plant broker", "PB", "#1E9AA6", "cold", true, false, LinkState::Connected));
    static constexpr std::array<std::string_view, 4> broker_devices{"cold-room-1", "cold-room-2", "cold-room-3",
                                                                     "antechamber"};
    const Sparkplug broker_sparkplug{"gw-line-a", broker_devices};
    broker.rows = mqtt_rows(false, &broker_sparkplug);
    list.push_back(std::move(broker));

    auto sim = topics_first(connection("mqsim", "MQTT simulator", "MQ", "#7B61D1", "bench", false, false, LinkState::Serving));
    static constexpr std::array<std::string_view, 2> sim_devices{"pump-sim", "tank-sim"};
    const Sparkplug sim_sparkplug{"bench-edge", sim_devices};
    sim.rows = mqtt_rows(true, &sim_sparkplug);
    list.push_back(std::move(sim));

    auto tele = topics_first(connection("tele", "Telemetry broker", "TB", "#3574F0", "wtp", true, true, LinkState::Connected));
    tele.rows = mqtt_rows(false, nullptr);
    list.push_back(std::move(tele));
    return list;
}

std::vector<DemoConnection> connections_of(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return {};  // the real Modbus plug-in lists its saved connections
        case ProtocolKind::OpcUa: return opcua_session();
        case ProtocolKind::Mqtt: return mqtt_session();
    }
    return {};
}

std::string connection_name(std::string_view id) {
    for (auto build : {opcua_session, mqtt_session})
        for (auto& c : build())
            if (c.id == id) return std::move(c.name);
    return std::string(id);
}

std::vector<ProjectDocument> watch_list(std::uint8_t kind) {
    struct Row {
        std::uint64_t count;
        std::string_view file;
        std::string_view title;
        std::string_view connection;  // empty for none
    };
    static constexpr std::array<Row, 3> watches{{{12, "intake-overview.uawatch.yaml", "Intake overview", "wtp"},
                                                 {5, "extruder.uawatch.yaml", "Extruder", "lab"},
                                                 {2, "shift-report.uawatch.yaml", "Historian, 8 h report", "hist"}}};
    static constexpr std::array<Row, 1> topics{{{12, "cold-storage.mqmap.yaml", "Cold storage topics", "broker"}}};

    // Register maps are the real Modbus plug-in's.
    std::span<const Row> rows = kind == 0   ? std::span<const Row>()
                                : kind == 1 ? std::span<const Row>(watches)
                                            : std::span<const Row>(topics);
    const std::uint8_t byte = kind <= 1 ? kind : 2;
    const std::string_view open_kind = byte == 1 ? "watch" : "map";
    const std::string_view label = byte == 0 ? "Register map" : byte == 1 ? "Watch list" : "Topic map";
    std::vector<ProjectDocument> out;
    for (const auto& r : rows) {
        ProjectDocument document;
        document.count = r.count;
        document.file = std::string(r.file);
        document.title = std::string(r.title);
        if (!r.connection.empty()) document.connection = std::string(r.connection);
        document.open = hvx_core::TabKey::make(std::string(open_kind));
        document.open.item = std::string(r.file);
        document.open.protocol = byte;
        document.kind_label = label;
        out.push_back(std::move(document));
    }
    return out;
}

std::span<const SampleFrame> decoder_samples() {
    // "ua-broken" is the first 70 bytes of "ua-read".
    static constexpr std::array<SampleFrame, 7> samples{{
        {"ua-read", ProtocolKind::OpcUa, "ReadRequest",
         "4D 53 47 46 85 00 00 00 07 00 00 00 01 00 00 00 44 2F 00 00 E8 17 00 00 01 00 77 02 00 01 E0 EF B9 DA DE "
         "5F DD 01 E8 17 00 00 00 00 00 00 FF FF FF FF 10 27 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 02 "
         "00 00 00 03 02 00 15 00 00 00 44 6F 73 69 6E 67 2E 44 6F 73 69 6E 67 53 65 74 70 6F 69 6E 74 0D 00 00 00 "
         "FF FF FF FF 00 00 FF FF FF FF 01 00 D2 08 0D 00 00 00 FF FF FF FF 00 00 FF FF FF FF"},
        {"ua-err", ProtocolKind::OpcUa, "ERR Bad_SecurityChecksFailed",
         "45 52 52 46 2D 00 00 00 00 00 13 80 1D 00 00 00 43 65 72 74 69 66 69 63 61 74 65 20 76 61 6C 69 64 61 74 "
         "69 6F 6E 20 66 61 69 6C 65 64"},
        {"ua-broken", ProtocolKind::OpcUa, "Truncated chunk",
         "4D 53 47 46 85 00 00 00 07 00 00 00 01 00 00 00 44 2F 00 00 E8 17 00 00 01 00 77 02 00 01 E0 EF B9 DA DE "
         "5F DD 01 E8 17 00 00 00 00 00 00 FF FF FF FF 10 27 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 02"},
        {"mq-pub", ProtocolKind::Mqtt, "v5 PUBLISH QoS 1 with properties",
         "32 8E 01 00 20 63 6F 6C 64 2F 6C 69 6E 65 2D 61 2F 63 6F 6D 70 72 65 73 73 6F 72 2F 63 31 2F 73 74 61 74 "
         "75 73 47 91 31 01 01 02 00 00 03 84 03 00 10 61 70 70 6C 69 63 61 74 69 6F 6E 2F 6A 73 6F 6E 26 00 06 73 "
         "6F 75 72 63 65 00 0A 6C 69 6E 65 2D 61 2D 70 6C 63 0B 03 7B 22 72 75 6E 6E 69 6E 67 22 3A 74 72 75 65 2C "
         "22 73 75 63 74 69 6F 6E 5F 62 61 72 22 3A 31 2E 34 32 2C 22 64 69 73 63 68 61 72 67 65 5F 62 61 72 22 3A "
         "31 34 2E 38 7D"},
        {"mq-connack", ProtocolKind::Mqtt, "CONNACK with properties",
         "20 1C 00 00 19 11 00 00 07 08 21 00 14 27 00 04 00 00 22 00 0A 13 00 1E 28 01 29 01 2A 01"},
        {"mq-sub", ProtocolKind::Mqtt, "SUBSCRIBE, shared, QoS 2",
         "82 23 0C 22 02 0B 05 00 1B 24 73 68 61 72 65 2F 74 65 73 73 65 6C 2F 63 6F 6C 64 2F 61 6C 61 72 6D 73 2F "
         "23 02"},
        {"mq-ddata", ProtocolKind::Mqtt, "Sparkplug DDATA payload (protobuf)",
         "08 DE D3 A6 A6 95 34 12 10 10 10 18 BE CD A6 A6 95 34 20 09 65 66 66 92 C1 12 10 10 16 18 BE CD A6 A6 95 "
         "34 20 09 65 00 1C 81 45 18 D6 01"},
    }};
    return samples;
}

}  // namespace halvex::demo::fixture

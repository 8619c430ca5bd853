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

std::vector<DemoConnection> connections_of(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus:  // the real Modbus and MQTT plug-ins list their saved connections
        case ProtocolKind::Mqtt: return {};
        case ProtocolKind::OpcUa: return opcua_session();
    }
    return {};
}

std::string connection_name(std::string_view id) {
    for (auto& c : opcua_session())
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
    // Register maps and topic maps are the real Modbus and MQTT plug-ins'.
    std::vector<ProjectDocument> out;
    if (kind != 1) return out;
    for (const auto& r : watches) {
        ProjectDocument document;
        document.count = r.count;
        document.file = std::string(r.file);
        document.title = std::string(r.title);
        if (!r.connection.empty()) document.connection = std::string(r.connection);
        document.open = halvex::TabKey::make("watch");
        document.open.item = std::string(r.file);
        document.open.protocol = ProtocolKind::OpcUa;
        document.kind_label = "Watch list";
        out.push_back(std::move(document));
    }
    return out;
}

std::span<const SampleFrame> decoder_samples() {
    // "ua-broken" is the first 70 bytes of "ua-read".
    static constexpr std::array<SampleFrame, 3> samples{{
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
    }};
    return samples;
}

}  // namespace halvex::demo::fixture

/*
 * Turns hand-written tables into the rows of the demo's lists. A public list function reduces the
 * kind byte to 0, 1 or 2 with list_kind, picks that kind's branch and fills its result through the
 * small row builders at the top. Rows carry their destination as data, be it a command text, a
 * side section or a tab key, so building a list runs and opens nothing. The tables refer to each
 * other only by repeated literals such as connection ids, unit numbers and item counts, so a
 * change to one of these has to be made wherever it recurs.
 */
#include <halvex/demo/fixture_lists.hpp>

#include <halvex/demo/fixture.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <array>
#include <utility>

namespace halvex::demo::fixture {
namespace {

namespace icons = tessel_ui::icons;

// These values double as indexes into the label table in document(), so they can't be renumbered
// on their own. MQTT has no constant and appears as the literal 2 or as a switch's default branch.
constexpr std::uint8_t modbus = 0;
// list_kind tests kind <= opcua, so this has to stay the highest kind that is handled by name.
constexpr std::uint8_t opcua = 1;

// Only wraps the text in a target; the command is not carried out here. Where a command has an
// argument it follows a colon, as in "scan:bench".
NavTarget run(std::string command) { return nav::Command{std::move(command)}; }
NavTarget page(SideSection section) { return nav::Section{section}; }

// action_entry takes neither the connection nor the mono flag, so both are set on the finished
// entry. Group, title and detail are adjacent strings, and swapping two of them still compiles.
ProtocolAction action(std::string group, std::string title, std::string detail, std::optional<std::string> connection,
                      NavTarget target, Glyph icon, bool mono) {
    ProtocolAction a = action_entry(std::move(group), std::move(title), std::move(detail), std::move(target), icon);
    a.connection = std::move(connection);
    a.mono = mono;
    return a;
}

// Fields are assigned by name, so the field order of ProblemRow doesn't matter here. The argument
// order does: the first four are all strings, and a swap would go unnoticed by the compiler.
ProblemRow problem(std::string connection, std::string title, std::string subject, std::string detail, NavTarget target,
                   ProblemLevel level) {
    ProblemRow p;
    p.connection_id = std::move(connection);
    p.title = std::move(title);
    p.subject = std::move(subject);
    p.detail = std::move(detail);
    p.target = std::move(target);
    p.level = level;
    return p;
}

// The returned braces fill RecordingRow by position, so the order must follow its fields: id,
// connection, name, started, duration, counts, target.
RecordingRow recording(std::string id, std::string connection, std::string name, std::string started, std::string duration,
                       std::string counts) {
    // Built before the return because the braced list is evaluated left to right: its first
    // element moves id away, and a target made at the end would read a moved-from string. For
    // "mbr1" the command is "recording:mbr1".
    NavTarget target = run("recording:" + id);
    return {std::move(id), std::move(connection), std::move(name), std::move(started), std::move(duration), std::move(counts),
            std::move(target)};
}

// Requires a kind of 0, 1 or 2, since it indexes a table of three labels without a check. Callers
// pass constants, not the byte they were given.
ProjectDocument document(std::uint8_t kind, std::uint64_t count, std::string file, std::string title,
                         std::optional<std::string> connection) {
    // Static, and made of literals, so the view kept in kind_label stays valid after the return.
    static constexpr std::string_view labels[] = {"Register map", "Watch list", "Topic map"};
    ProjectDocument d;
    d.count = count;
    d.open = TabKey::make(kind == opcua ? "watch" : "map");
    // Copies the file name, and so has to come before the move into d.file below; the tab's item
    // and the document's file are then equal.
    d.open.item = file;
    d.open.protocol = ProtocolKind(kind);
    d.file = std::move(file);
    d.title = std::move(title);
    d.connection = std::move(connection);
    d.kind_label = labels[kind];
    return d;
}

// The kind byte as the lists read it: anything past OPC UA is MQTT.
std::uint8_t list_kind(std::uint8_t kind) { return kind <= opcua ? kind : 2; }

// Connection names looked up once per list: each lookup builds every kind's connections.
class NameCache {
public:
    // The first call for an id pays for connection_name, later ones find the stored text. In
    // modbus_actions the twelve devices use four ids, so there are four lookups, and the register
    // rows add none because bench and linea are already known. The name is returned by value, as a
    // reference into names_ would dangle once the vector grows.
    std::string operator()(std::string_view id) {
        // A linear search is enough for the handful of ids in one list.
        for (const auto& [known, name] : names_)
            if (known == id) return name;
        return names_.emplace_back(id, connection_name(id)).second;
    }

private:
    // The ids are views, not copies, so the characters behind them must outlive the cache. The ids
    // passed in come from static tables of literals; a temporary string would leave a dangling
    // key.
    std::vector<std::pair<std::string_view, std::string>> names_;
};

// Appends 4 general actions, 12 devices and 7 x 3 = 21 registers, which makes the 37 entries the
// header promises.
void modbus_actions(std::vector<ProtocolAction>& out) {
    NameCache name_of;
    out.push_back(action("Actions", "Scan unit IDs on Bench RS-485", "Modbus", std::nullopt, run("scan:bench"), icons::radar, false));
    out.push_back(action("Actions", "Scan for serial ports", "Modbus", std::nullopt, run("ports"), icons::usb, false));
    out.push_back(action("Actions", "Pause Modbus polling", "every Modbus connection", std::nullopt, run("pause"), icons::pause, false));
    // The "3 sessions" is plain text, not counted from recordings(), whose Modbus branch returns
    // three rows; the two change together.
    out.push_back(action("Actions", "Open Modbus recordings", "3 sessions", std::nullopt, page(SideSection::Recordings),
                         icons::circle_dot, false));
    struct Device {
        std::string_view connection, unit, name, model;
    };
    // A unit number is unique only within its connection: "10" occurs on bench and mbsim, "1" on
    // linea and irr. That is why the tab needs both the connection and the unit.
    static constexpr Device devices[] = {
        {"bench", "10", "Cold room 1 controller", "Cold-room controller"},
        {"bench", "21", "Main panel meter", "Three-phase energy meter"},
        {"bench", "30", "Phase monitor", "Phase and voltage monitor"},
        {"bench", "41", "EEV controller", "EEV controller"},
        {"bench", "50", "Relay output board", "Relay output module"},
        {"mbsim", "10", "Simulated cold room", "Cold-room controller"},
        {"linea", "1", "Cold room 1", "Cold-room controller"},
        {"linea", "2", "Cold room 2", "Cold-room controller"},
        {"linea", "3", "Cold room 3", "Cold-room controller"},
        {"linea", "4", "Antechamber", "Cold-room controller"},
        {"irr", "1", "Fertigation PLC", "Irrigation PLC"},
        {"irr", "2", "Valve module, sectors C-D", "Valve expansion module"},
    };
    // The first row becomes the title "unit 10 · Cold room 1 controller" and a tab of kind
    // "device" on bench with item "10".
    for (const auto& d : devices)
        out.push_back(action("Devices", ::fmt::format("unit {} · {}", d.unit, d.name),
                             ::fmt::format("{} · {}", d.model, name_of(d.connection)), std::string(d.connection),
                             tab_target("device", d.connection, d.unit), icons::cpu, false));
    struct Register {
        std::string_view name;
        int address;
        Glyph icon;
    };
    static constexpr Register registers[] = {
        {"temp_room", 0, icons::hash},   {"temp_evaporator", 1, icons::hash}, {"temp_aux", 2, icons::hash},
        {"setpoint", 3, icons::pencil},  {"differential", 4, icons::pencil},  {"status", 5, icons::hash},
        {"energy_total", 12, icons::hash},
    };
    // The units whose registers are listed. Each pair also occurs in devices above, so a register
    // entry opens the same tab as its device entry.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> polled{
        {{"bench", "10"}, {"linea", "1"}, {"linea", "2"}}};
    // Registers are the outer loop, which puts the three units' temp_room entries next to each
    // other. They share a title, and only the detail tells them apart. The target names the unit
    // but not the register, so a unit's seven entries all open one tab.
    for (const auto& r : registers)
        for (const auto& [connection, unit] : polled)
            out.push_back(action("Registers", std::string(r.name),
                                 ::fmt::format("{} · unit {} · {}", r.address, unit, name_of(connection)),
                                 std::string(connection), tab_target("device", connection, unit), r.icon, true));
}

// Appends 4 general actions, 2 x (7 + 3) = 20 nodes and methods, and 4 subscriptions: 28 in all.
// Connection names are spelt out in the tables instead of looked up, so renaming a connection
// elsewhere doesn't change them here.
void opcua_actions(std::vector<ProtocolAction>& out) {
    out.push_back(action("Actions", "Pause OPC UA publishing", "SetPublishingMode on every subscription", std::nullopt,
                         run("publishing"), icons::pause, false));
    out.push_back(action("Actions", "Discover OPC UA servers (GetEndpoints)", "", std::nullopt, run("discover"), icons::radar, false));
    out.push_back(action("Actions", "OPC UA certificates", "", std::nullopt, page(SideSection::Certificates), icons::shield_check, false));
    out.push_back(action("Actions", "OPC UA simulator: faults", "", std::nullopt, tab_target("sim", "uasim"), icons::flask_conical, false));
    struct Member {
        std::string_view path, name;
    };
    static constexpr Member nodes[] = {
        {"Intake.P101", "Speed"},   {"Intake.P101", "SpeedSetpoint"}, {"Intake.P101", "MotorCurrent"},
        {"Intake.P101", "Running"}, {"Intake.P102", "Speed"},         {"Storage.T301", "Level"},
        {"Filtration.F202", "Turbidity"},
    };
    static constexpr Member methods[] = {{"Intake.P101", "Start"}, {"Intake.P101", "Stop"}, {"Filtration.F201", "StartBackwash"}};
    // Both servers get the full set of nodes and methods, so one line added to nodes yields two
    // entries.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> servers{
        {{"wtp", "Treatment SCADA"}, {"uasim", "OPC UA simulator"}}};
    for (const auto& [connection, name] : servers) {
        // Shared by nodes and methods, which differ only in group, target and icon. "Intake.P101"
        // with "Speed" on wtp gives the title "Pump P-101 · Speed" and the detail
        // "ns=2;s=Intake.P101.Speed · Treatment SCADA". Capturing by reference is fine because the
        // lambda is used only within its own loop pass.
        auto entry = [&](std::string group, const Member& m, NavTarget target, Glyph icon) {
            out.push_back(action(std::move(group), ::fmt::format("{} · {}", path_display_name(m.path), m.name),
                                 ::fmt::format("ns=2;s={}.{} · {}", m.path, m.name, name), std::string(connection),
                                 std::move(target), icon, false));
        };
        // The tab's item is the bare "Intake.P101.Speed"; the "ns=2;s=" prefix appears only in the
        // detail text.
        for (const auto& n : nodes)
            entry("Nodes", n, tab_target("node", connection, ::fmt::format("{}.{}", n.path, n.name)), icons::tag);
        // Yields commands such as "call:wtp:Intake.P101.Start", with colons between the parts; no
        // id or path in these tables contains one.
        for (const auto& m : methods)
            entry("Methods", m, run(::fmt::format("call:{}:{}.{}", connection, m.path, m.name)), icons::function_square);
    }
    struct Subscription {
        std::string_view connection, number, title, detail;
    };
    // Numbers are per connection, so "1" occurs three times. The item counts of Intake overview
    // (12), Historian check (2) and Extruder (5) recur as document counts in watch_list.
    static constexpr Subscription subscriptions[] = {
        {"wtp", "1", "Intake overview", "12 items · 500 ms · Treatment SCADA"},
        {"wtp", "2", "Fast trend", "3 items · 250 ms · Treatment SCADA"},
        {"hist", "1", "Historian check", "2 items · 5 s · Plant historian"},
        {"lab", "1", "Extruder", "5 items · 1 s · Lab PLC"},
    };
    for (const auto& s : subscriptions)
        out.push_back(action("Subscriptions", std::string(s.title), std::string(s.detail), std::string(s.connection),
                             tab_target("items", s.connection, s.number), icons::list, false));
}

// Appends 3 general actions, 7 topics and 5 Sparkplug nodes, 15 in all.
void mqtt_actions(std::vector<ProtocolAction>& out) {
    out.push_back(action("Actions", "Publish to Plant broker…", "MQTT", std::nullopt, run("publish:broker"), icons::send, false));
    out.push_back(action("Actions", "Rebirth gw-line-a…", "Plant broker · NCMD", std::nullopt, run("rebirth:broker"), icons::repeat, false));
    out.push_back(action("Actions", "Find MQTT brokers (mDNS)", "Discover", std::nullopt, run("discover"), icons::radar, false));
    static constexpr std::pair<std::string_view, Glyph> topics[] = {
        {"spBv1.0/STATE/scada-host", icons::rss},
        {"cold/line-a/compressor/c1/status", icons::rss},
        {"cold/line-a/compressor/c2/status", icons::rss},
        {"spBv1.0/ColdStorage/DCMD/gw-line-a/cold-room-2", icons::radio},
        {"spBv1.0/ColdStorage/NBIRTH/gw-line-a", icons::radio},
        {"spBv1.0/ColdStorage/DDATA/gw-line-a/cold-room-1", icons::radio},
        {"$SYS/broker/version", icons::rss},
    };
    // The target carries no topic, so all seven entries open the same "topics" tab of the broker.
    for (const auto& [topic, icon] : topics)
        out.push_back(action("Topics", std::string(topic), "Plant broker", "broker", tab_target("topics", "broker"), icon, true));
    // The part is the title's last segment and becomes the tab's item: "gw-line-a/cold-room-1"
    // opens "cold-room-1".
    struct Node {
        std::string_view title, detail, connection, part;
        Glyph icon;
    };
    static constexpr Node nodes[] = {
        {"ColdStorage/gw-line-a", "Plant broker · edge node", "broker", "gw-line-a", icons::router},
        {"gw-line-a/cold-room-1", "Plant broker · device", "broker", "cold-room-1", icons::radio},
        {"gw-line-a/cold-room-2", "Plant broker · device", "broker", "cold-room-2", icons::radio},
        {"gw-line-a/antechamber", "Plant broker · dead device", "broker", "antechamber", icons::radio},
        {"Bench/bench-edge", "MQTT simulator · edge node", "mqsim", "bench-edge", icons::router},
    };
    for (const auto& n : nodes)
        out.push_back(action("Sparkplug", std::string(n.title), std::string(n.detail), std::string(n.connection),
                             tab_target("sparkplug", n.connection, n.part), n.icon, true));
}

}  // namespace

// "Filtration.F202" is cut after its last dot to "F202" and becomes "Filter F-202". A path without
// a dot is used whole. The letter test is case-sensitive, so "p101" gives "Unit p-101".
std::string path_display_name(std::string_view path) {
    const auto dot = path.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? path : path.substr(dot + 1);
    // Catches an empty path and one that ends in a dot; front() below needs at least one
    // character.
    if (last.empty()) return "Unit";
    const char first = last.front();
    const std::string_view word = first == 'F' ? "Filter" : first == 'P' ? "Pump" : first == 'T' ? "Tank" : "Unit";
    return ::fmt::format("{} {}-{}", word, first, last.substr(1));
}

// Copies the views into the key's strings, so callers may pass temporaries, as opcua_actions does
// with formatted node names. Without a part the item is left as with_target made it; a part that
// is present but empty is still assigned.
NavTarget tab_target(std::string_view kind, std::string_view target, std::optional<std::string_view> part) {
    auto key = TabKey::with_target(std::string(kind), std::string(target));
    if (part) key.item = std::string(*part);
    return OpenTab{std::move(key)};
}

// Returns the documents of whichever kind is asked for, not just watch lists. The Modbus maps name
// no connection, while the OPC UA and MQTT documents each name one.
std::vector<ProjectDocument> watch_list(std::uint8_t kind) {
    switch (list_kind(kind)) {
        case modbus:
            return {document(modbus, 18, "cold-room-controller.mbmap.json", "Cold-room controller", std::nullopt),
                    document(modbus, 13, "three-phase-meter.mbmap.json", "Three-phase energy meter", std::nullopt),
                    document(modbus, 8, "phase-monitor.mbmap.json", "Phase and voltage monitor", std::nullopt),
                    document(modbus, 5, "eev-controller.mbmap.json", "EEV controller", std::nullopt),
                    document(modbus, 15, "irrigation-plc.mbmap.json", "Irrigation PLC", std::nullopt),
                    document(modbus, 12, "valve-expansion.mbmap.json", "Valve expansion module", std::nullopt),
                    document(modbus, 8, "relay-output-module.mbmap.json", "Relay output module", std::nullopt)};
        case opcua:
            return {document(opcua, 12, "intake-overview.uawatch.yaml", "Intake overview", "wtp"),
                    document(opcua, 5, "extruder.uawatch.yaml", "Extruder", "lab"),
                    document(opcua, 2, "shift-report.uawatch.yaml", "Historian, 8 h report", "hist")};
        // Passes a literal 2, not kind, because any larger byte also lands here: a kind of 7 would
        // index past document()'s three labels.
        default: return {document(2, 12, "cold-storage.mqmap.yaml", "Cold storage topics", "broker")};
    }
}

// The helpers append to out, so the order of their push_back calls is the order of the list.
std::vector<ProtocolAction> actions(std::uint8_t kind) {
    std::vector<ProtocolAction> out;
    switch (list_kind(kind)) {
        case modbus: modbus_actions(out); break;
        case opcua: opcua_actions(out); break;
        default: mqtt_actions(out); break;
    }
    return out;
}

// Within each kind the rows run from Error through Warning to Info. Nothing here sorts them, so a
// new row has to be placed by hand to keep that order.
std::vector<ProblemRow> problems(std::uint8_t kind) {
    using enum ProblemLevel;
    // Made once for the OPC UA and MQTT branches, whose certificate expiry rows both lead to this
    // section; each use takes a copy.
    const auto certificates = page(SideSection::Certificates);
    switch (list_kind(kind)) {
        case modbus:
            // The target follows the cause: the refused connection offers the command
            // "retry:pump", while the other rows open the device or bus tab concerned. 32767 is
            // the largest signed 16-bit value, here read as a marker and not as a temperature.
            return {
                problem("bench", "Unit not answering", "unit 41 · EEV controller",
                        "11 consecutive timeouts; backing off, next try in 8 s", tab_target("device", "bench", "41"), Error),
                problem("pump", "Connection refused", "192.168.50.31:502",
                        "The first connect failed 12 min ago; nothing is polled until you retry", run("retry:pump"), Error),
                problem("linea", "Door open too long", "unit 3 · Cold room 3", "alarm_code 3 · room at -12.1 °C",
                        tab_target("device", "linea", "3"), Warning),
                problem("bench", "Sentinel value", "unit 10 · temp_aux", "reads 32767: probe not fitted",
                        tab_target("device", "bench", "10"), Info),
                problem("bench", "Adapter latency timer at 16 ms", "/dev/ttyUSB0",
                        "Adds ~15 ms to every request; 1 ms is safe on FTDI", tab_target("bus", "bench"), Info),
            };
        // The braces are required: without them the jump to default would pass the initialisation
        // of the two strings below, which doesn't compile.
        case opcua: {
            const std::string sensor = "There has been a failure in the sensor from which the value is derived";
            // The granted 250 ms is also the Fast trend interval in opcua_actions and in the queue
            // overflow row. That row's figures follow from it: 250 / 50 gives 5 samples per
            // publish against a queue of 4, so one doesn't fit.
            const std::string revised = "Requested 100 ms, the server granted 250 ms";
            return {
                problem("gw2", "Server certificate not trusted", "CN=edge-gw-l2", "Review the thumbprint before trusting it",
                        run("review:gw2"), Error),
                problem("pal", "Server rejected this client's certificate", "10.4.2.31:4840",
                        "ERR Bad_SecurityChecksFailed on OpenSecureChannel", run("retry:pal"), Error),
                problem("wtp", "Bad_SensorFailure", "Filter F-202 · Turbidity", sensor, tab_target("items", "wtp", "1"), Warning),
                problem("wtp", "Uncertain_LastUsableValue", "Remote RTU-7 · OutletFlow", "No update for 6 min",
                        tab_target("items", "wtp", "1"), Warning),
                problem("wtp", "Queue overflow", "Fast trend · MotorCurrent",
                        "Sampled every 50 ms, published every 250 ms, queue 4: samples dropped", tab_target("items", "wtp", "2"),
                        Warning),
                problem("wtp", "2 unacknowledged alarms", "Alarms & events", "Highest severity 700: Tank T-301 level high",
                        tab_target("alarms", "wtp"), Warning),
                problem("uasim", "Bad_SensorFailure", "Filter F-202 · Turbidity", sensor, tab_target("items", "uasim", "1"), Warning),
                problem("uasim", "Uncertain_LastUsableValue", "Remote RTU-7 · OutletFlow", "No update for 6 min",
                        tab_target("items", "uasim", "1"), Warning),
                problem("wtp", "Publishing interval revised", "Fast trend", revised, tab_target("items", "wtp", "2"), Info),
                problem("wtp", "Source clock 74 s behind the server", "Pump P-101, P-102",
                        "SourceTimestamp lags ServerTimestamp by 74.0 s", tab_target("items", "wtp", "1"), Info),
                problem("wtp", "Server certificate expires in 23 days", ::fmt::format("CN={}", hosts::scada), "Valid to 2026-11-05",
                        certificates, Info),
                problem("lab", "Session timeout revised to 5 min", "Lab PLC", "Requested 60 min; reconnect after 5 min idle",
                        tab_target("server", "lab"), Info),
                problem("uasim", "Publishing interval revised", "Fast trend", revised, tab_target("items", "uasim", "2"), Info),
            };
        }
        default:
            // The Modbus source row is filed under broker although it speaks of linea; its
            // registers 12–13 begin at the energy_total address 12 listed in modbus_actions. It
            // builds its key directly because tab_target always wants a connection, and this tab
            // is given only a kind.
            return {
                problem("broker", "Retained command on a Sparkplug DCMD topic", "DCMD/gw-line-a/cold-room-2",
                        "Replayed to the gateway on every reconnect: setpoint 4.0 °C for cold-room-2", tab_target("topics", "broker"),
                        Error),
                problem("broker", "Published value disagrees with its Modbus source", "cold-room-2 · energy_total",
                        "The gateway decodes linea unit 2 registers 12–13 as CDAB", OpenTab{TabKey::make("tags")}, Warning),
                problem("broker", "Device dead (DDEATH): metrics stale", "gw-line-a/antechamber", "4 min ago · last data 4 min ago",
                        tab_target("sparkplug", "broker", "antechamber"), Warning),
                problem("tele", "Client certificate expires in 12 days", "CN=halvex-ops07",
                        "Valid to 2026-10-31; the TLS handshake fails after that", certificates, Warning),
                problem("broker", "Sparkplug seq gap: 3 messages lost", "gw-line-a · seq 117 → 120",
                        "QoS 0 messages dropped while the gateway's cellular backup link flapped",
                        tab_target("sparkplug", "broker", "gw-line-a"), Info),
                problem("broker", "Keep-alive revised to 30 s", "CONNACK Server Keep Alive", "Requested 60 s",
                        tab_target("session", "broker"), Info),
                problem("tele", "Maximum QoS 1: a QoS 2 subscription was downgraded", "wtp/alarms/#", "SUBACK granted QoS 1",
                        tab_target("subs", "tele"), Info),
            };
    }
}

// Recording ids differ across the kinds (mbr, ua-r and mq-r prefixes), so a "recording:" command
// identifies its row without naming the kind. Start times, durations and counts are fixed display
// text: "Yesterday" doesn't move with the clock, and a changed duration doesn't adjust the counts.
std::vector<RecordingRow> recordings(std::uint8_t kind) {
    switch (list_kind(kind)) {
        case modbus:
            return {recording("mbr1", "bench", "bench-20261012-090214", "Oct 12, 09:02", "29 min", "6,912 reads · 41 errors"),
                    recording("mbr2", "linea", "linea-20261010-134003", "Oct 10, 13:40", "3 h 12 min", "23,020 reads · 7 errors"),
                    recording("mbr3", "mbsim", "mbsim-20261009-171522", "Oct 9, 17:15", "6 min", "1,440 reads · 288 errors")};
        case opcua:
            return {recording("ua-r1", "wtp", "wtp-backwash-2610091402", "Fri, 14:02", "18 min", "129,600 values · 41,220 messages"),
                    recording("ua-r2", "lab", "lab-recipe-2610081120", "Thu, 11:20", "6 min", "8,640 values · 2,904 messages"),
                    recording("ua-r3", "uasim", "uasim-republish-2610161530", "Yesterday, 15:30", "4 min",
                              "11,520 values · 3,010 messages · 412 lost")};
        default: return {recording("mq-r1", "broker", "broker-gw-reconnect", "Oct 17, 06:12", "18 min", "61,920 packets")};
    }
}

}  // namespace halvex::demo::fixture

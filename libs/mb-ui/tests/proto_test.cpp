/*
 * Checks how views are addressed and opened: a view target becomes a tab key and back, the first
 * opening of a view creates its state and may queue a connect, and closing the tab drops that
 * state again. The plug-in tests run without an engine, so commands stay in a queue where they can
 * be written, passed through the simulator link step and read back. That step puts a local
 * simulator's start ahead of the clients that need it, or asks for consent first. Most steps
 * overwrite or clear the queue beforehand, because each expectation covers its entire content.
 */
#include <mb_ui/store/connections_file.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <map>

using mb_ui_test::PluginProbe;

namespace {

namespace proto = mb_ui::proto;
using halvex::TabKey;
using Command = mb_engine::engine::Command;

// An absent target and an empty one are different keys: nullopt means that no connection belongs
// to the view, while "" is a connection id that happens to be empty.
TabKey key(std::string kind, std::optional<std::string> target, std::optional<std::string> item = {}) {
    TabKey k = TabKey::make(std::move(kind));
    k.target = std::move(target);
    k.item = std::move(item);
    return k;
}

TEST(ViewKeys, RoundTripEveryTarget) {
    // Units 0 and 255 are the two ends of what the one-byte unit can hold.
    const proto::ViewTarget targets[] = {proto::Device{0}, proto::Device{255}, proto::Bus{},       proto::Traffic{},
                                         proto::Scan{},    proto::Simulator{}, proto::Address{},   proto::Map{"cold-room-controller.mbmap.json"},
                                         proto::Recordings{}};
    for (const auto& t : targets) {
        const TabKey k = proto::tab_key(t, "plant-a");
        EXPECT_EQ(proto::parse_tab_key(k), t) << k.kind;
        EXPECT_FALSE(k.hint);
    }
    const TabKey device = proto::tab_key(proto::Device{7}, "plant-a");
    EXPECT_EQ(device, key("device", "plant-a", "7"));
    // A map belongs to no connection, so the given id is dropped. The key carries the protocol
    // instead, as does the one for the recordings.
    const TabKey map = proto::tab_key(proto::Map{"m.json"}, "ignored");
    EXPECT_FALSE(map.target);
    EXPECT_EQ(map.protocol, halvex::ProtocolKind::Modbus);
    EXPECT_EQ(proto::tab_key(proto::Recordings{}, std::nullopt).protocol, halvex::ProtocolKind::Modbus);
    // A bus view needs a connection, so a missing one gives an empty target and not an absent one.
    EXPECT_EQ(proto::tab_key(proto::Bus{}, std::nullopt).target, "");
}

TEST(ViewKeys, ParsingRefusesWhatDoesNotFit) {
    struct Case {
        const char* name;
        TabKey key;
        std::optional<proto::ViewTarget> target;
    };
    // A unit has to be the whole text and fit one byte: "+12" gives 12, while "256", "-1" and "1a"
    // are refused. Kinds are case-sensitive. A superfluous item on a bus key is ignored, but a
    // superfluous connection on a map or recordings key makes it invalid.
    const Case cases[] = {
        {"plus_unit", key("device", "a", "+12"), proto::Device{12}},
        {"unit_256", key("device", "a", "256"), std::nullopt},
        {"unit_negative", key("device", "a", "-1"), std::nullopt},
        {"lone_plus", key("device", "a", "+"), std::nullopt},
        {"empty_unit", key("device", "a", ""), std::nullopt},
        {"unit_letters", key("device", "a", "1a"), std::nullopt},
        {"device_without_connection", key("device", std::nullopt, "1"), std::nullopt},
        {"bus_without_connection", key("bus", std::nullopt), std::nullopt},
        {"bus_with_item", key("bus", "a", "x"), proto::Bus{}},
        {"capital_bus", key("Bus", "a"), std::nullopt},
        {"map_with_connection", key("map", "a", "m.json"), std::nullopt},
        {"map_without_item", key("map", std::nullopt), std::nullopt},
        {"recordings_with_connection", key("recordings", "a"), std::nullopt},
        {"other_kind", key("topics", "a"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(proto::parse_tab_key(c.key), c.target) << c.name;
}

TEST(ViewStates, NewDeviceViewsTakeTheEnvironmentPresets) {
    struct Case {
        std::map<std::string, std::string> env;
        std::optional<mb_ui::device::Page> page;
        std::optional<std::size_t> selected;
        std::uint8_t write = 0;
        bool extra = false;
    };
    using enum mb_ui::device::Page;
    // An unset page variable leaves the page open, whereas a set one that matches no page name,
    // such as "Chart" here, gives Registers. Numbers out of range fall back quietly: "-1" selects
    // nothing and 256 leaves the write request at 0, though 255 is taken. Only "1" switches the
    // extra block on; "true" does not.
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt, 0, false},
        {{{"MB_UI_DEVICE_VIEW", "traffic"}}, Traffic, std::nullopt},
        {{{"MB_UI_DEVICE_VIEW", "Chart"}}, Registers, std::nullopt},
        {{{"MB_UI_DEVICE_VIEW", "block"}, {"MB_UI_DEVICE_SEL", "+4"}, {"MB_UI_DEVICE_WRITE", "255"}, {"MB_UI_DEVICE_BLOCK_EXTRA", "1"}},
         BlockWrite, 4, 255, true},
        {{{"MB_UI_DEVICE_SEL", "-1"}, {"MB_UI_DEVICE_WRITE", "256"}, {"MB_UI_DEVICE_BLOCK_EXTRA", "true"}},
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Answers from the case's own table, so the process environment is neither read nor
        // changed. It holds a reference to the case and must not outlive this pass of the loop.
        auto env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional(it->second);
        };
        const auto s = mb_ui::plugin::new_device_view(3, env);
        EXPECT_EQ(s.unit, 3u);
        EXPECT_EQ(s.page, c.page);
        EXPECT_EQ(s.selected, c.selected);
        EXPECT_EQ(s.write_request, c.write);
        EXPECT_EQ(s.block_extra, c.extra);
    }
    // The std::get doubles as a check that each target gets its own kind of state, since it throws
    // for another one.
    const auto scan = std::get<mb_ui::plugin::ScanViewState>(mb_ui::plugin::first_state(proto::Scan{}, mb_ui::plugin::process_env));
    EXPECT_EQ(scan.form, (std::array<std::string, 4>{"1", "247", "50", "10"}));
    const auto address = std::get<mb_ui::plugin::AddressViewState>(mb_ui::plugin::first_state(proto::Address{}, mb_ui::plugin::process_env));
    EXPECT_EQ(address.unit, "1");
    EXPECT_EQ(address.count, "1");
}

// A plug-in without an engine on a scratch folder with the example connections, plus any given.
struct Plugin {
    // Comes before the plug-in so that it is destroyed after it.
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;

    // The connections have to be on disk before the plug-in is built on the folder. EXPECT is used
    // because GoogleTest's ASSERT macros return from the function, which a constructor does not
    // allow.
    explicit Plugin(std::vector<mb_engine::ConnectionProfile> extra = {}) {
        auto list = mb_ui::store::example_connections();
        list.insert(list.end(), extra.begin(), extra.end());
        EXPECT_TRUE(mb_ui::store::save_connections(dir / "modbus" / "connections.json", list));
        mb_ui::plugin::PluginOptions options;
        options.start_engine = false;
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(
            mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
    }
    // Lists plain Start commands only, in queue order. An Upsert or a StartSimulator in the queue
    // does not show up here and has to be checked separately.
    std::vector<std::string> starts() const {
        std::vector<std::string> out;
        for (const auto& c : mb_ui_test::PluginProbe::engine(*plugin).commands())
            if (const auto* s = std::get_if<Command::Start>(&c.value)) out.push_back(s->id);
        return out;
    }
};

// Starts from the example TCP client and changes its id and endpoint; the other settings, devices
// included, stay as in the example. With ssh set the same host and port are reached through a
// tunnel.
mb_engine::ConnectionProfile tcp_client(std::string id, std::string host, std::uint16_t port, bool ssh = false) {
    auto c = mb_ui::store::example_connections()[1];
    c.id = std::move(id);
    auto& t = std::get<mb_engine::TcpTransport>(c.transport.value);
    t.host = std::move(host);
    t.port = port;
    if (ssh) t.ssh = mb_engine::SshProfile{"bastion", 22, "op", {}};
    return c;
}

TEST(LocalSimulatorLink, StartsTheSimulatorBeforeItsLocalTcpClientsOnce) {
    Plugin p({tcp_client("second", "localhost", 5020), tcp_client("remote", "10.0.0.9", 5020),
              tcp_client("tunnel", "localhost", 5020, true), tcp_client("v6", "::1", 5020)});
    auto& plugin = *p.plugin;
    // Three clients of one simulator, spelled as localhost and ::1 among others, must lead to a
    // single simulator start, placed ahead of them all.
    PluginProbe::commands(plugin) = {{Command::Start{"simulator-client"}}, {Command::Start{"second"}}, {Command::Start{"v6"}}};
    mb_ui::plugin::link_commands(plugin);
    EXPECT_EQ(p.starts(), (std::vector<std::string>{"simulator", "simulator-client", "second", "v6"}));

    // Neither client needs the local simulator, although the port is the same: one host is another
    // machine, and the other's "localhost" is meant as seen from the far end of the SSH tunnel.
    PluginProbe::commands(plugin) = {{Command::Start{"remote"}}, {Command::Start{"tunnel"}}};
    mb_ui::plugin::link_commands(plugin);
    EXPECT_EQ(p.starts(), (std::vector<std::string>{"remote", "tunnel"}));

    // While polling is paused an open-or-replace does not bring the simulator up; a connect does.
    mb_ui_test::PluginProbe::set_polling(plugin, false);
    PluginProbe::commands(plugin) = {{Command::Upsert{*mb_ui_test::PluginProbe::store(plugin).saved("simulator-client")}}};
    mb_ui::plugin::link_commands(plugin);
    EXPECT_TRUE(p.starts().empty());
    mb_ui_test::PluginProbe::set_polling(plugin, true);
    // The Upsert is still in the queue from the paused step, so only the polling switch differs
    // between the two results.
    mb_ui::plugin::link_commands(plugin);
    EXPECT_EQ(p.starts(), (std::vector<std::string>{"simulator"}));
    EXPECT_TRUE(mb_ui_test::PluginProbe::statuses(plugin).dirty());

    // Without an engine the flush drops the queue.
    mb_ui::plugin::link_local_simulator(plugin);
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(plugin).commands().empty());
}

TEST(LocalSimulatorLink, ASimulatorOnTheNetworkWaitsForTheUsersConsent) {
    auto open = mb_ui::store::example_connections()[0];
    open.id = "open";
    open.name = "Open bench";
    std::get<mb_engine::SimulatorTransport>(open.transport.value).tcp_bind = "0.0.0.0:5021";
    Plugin p({open});
    auto& plugin = *p.plugin;
    PluginProbe::commands(plugin) = {{Command::Start{"open"}}, {Command::Start{"simulator"}}};
    mb_ui::plugin::link_commands(plugin);
    EXPECT_EQ(p.starts(), (std::vector<std::string>{"simulator"}));
    ASSERT_TRUE(PluginProbe::dialogs(plugin).confirmation);
    EXPECT_NE(PluginProbe::dialogs(plugin).confirmation->message.find("0.0.0.0:5021"), std::string::npos);
    EXPECT_NE(PluginProbe::dialogs(plugin).confirmation->message.find("Open bench"), std::string::npos);

    PluginProbe::commands(plugin).clear();
    // Queues the dialog's own action, as agreeing to it would. Applying it gives a StartSimulator
    // with the consent flag set, not the plain Start that was held back.
    plugin.page_ctx().sink.queue(mb_ui_test::PluginProbe::dialogs(plugin).confirmation->action);
    std::vector<halvex::PluginRequest> requests;
    mb_ui_test::PluginProbe::action_flow(plugin).apply(requests);
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(plugin).commands().size(), 1u);
    const auto& start = std::get<Command::StartSimulator>(mb_ui_test::PluginProbe::engine(plugin).commands()[0].value);
    EXPECT_EQ(start.id, "open");
    EXPECT_TRUE(start.remote_bind_confirmed);

    for (auto [bind, loopback] : {std::pair{"127.0.0.1:5020", true}, {"127.1.2.3:1", true}, {"[::1]:5020", true},
                                  {"localhost:5020", true}, {"0.0.0.0:5020", false}, {"[::]:1", false},
                                  {"192.168.1.4:502", false}, {"plant.example:502", false}})
        EXPECT_EQ(mb_ui::plugin::loopback_bind(bind), loopback) << bind;
}

TEST(ViewStates, TheFirstViewOfAnIdleConnectionConnectsIt) {
    Plugin p;
    auto& plugin = *p.plugin;
    mb_ui::plugin::view_state(plugin.page_ctx(), "simulator-client", proto::Traffic{});
    EXPECT_EQ(p.starts(), (std::vector<std::string>{"simulator-client"}));
    PluginProbe::commands(plugin).clear();
    mb_ui::plugin::view_state(plugin.page_ctx(), "simulator-client", proto::Traffic{});
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(plugin).commands().empty()) << "the state exists: no second connect";
    // An id without a saved connection must not queue a start.
    mb_ui::plugin::view_state(plugin.page_ctx(), "nobody", proto::Bus{});
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(plugin).commands().empty());

    // A failed connection reconnects when a view of it is first opened.
    mb_engine::model::ConnectionModel failed;
    failed.profile = *mb_ui_test::PluginProbe::store(plugin).saved("simulator");
    failed.state.value = mb_engine::conn::ConnState::Failed{"no", std::nullopt, 0};
    // Put into the idle state by hand, since no engine runs that could report a failure.
    PluginProbe::idle_state(plugin).connections.push_back(failed);
    mb_ui::plugin::view_state(plugin.page_ctx(), "simulator", proto::Device{10});
    EXPECT_EQ(p.starts(), (std::vector<std::string>{"simulator"}));
}

TEST(ViewStates, TheAddressPageStartsAtTheFirstUnitAndKeepsWhatTheUserTyped) {
    auto bare = mb_ui::store::example_connections()[1];
    bare.id = "bare";
    bare.devices.clear();
    Plugin p({bare});
    auto& plugin = *p.plugin;
    std::vector<halvex::PluginRequest> requests;
    // Reads the kept state and returns a copy of the text, so each call sees what the latest
    // opening left there.
    auto unit_text = [&](std::string id) {
        return std::get<mb_ui::plugin::AddressViewState>(plugin.view_memory().kept({id, proto::Address{}})).unit;
    };
    mb_ui::plugin::ops::open_address_view(plugin.page_ctx(), requests, "simulator-client", std::nullopt);
    EXPECT_EQ(unit_text("simulator-client"), "10");
    // Counted before the later openings, which add to the same list of requests.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::get<halvex::OpenTab>(requests[0]).key, key("address", "simulator-client"));
    EXPECT_EQ(p.starts(), (std::vector<std::string>{"simulator-client"}));

    // Plays the part of the user typing. Opening the page again without a unit must keep "33",
    // while an explicit unit such as 5 replaces it.
    std::get<mb_ui::plugin::AddressViewState>(plugin.view_memory().kept({"simulator-client", proto::Address{}})).unit = "33";
    mb_ui::plugin::ops::open_address_view(plugin.page_ctx(), requests, "simulator-client", std::nullopt);
    EXPECT_EQ(unit_text("simulator-client"), "33");
    mb_ui::plugin::ops::open_address_view(plugin.page_ctx(), requests, "simulator-client", 5);
    EXPECT_EQ(unit_text("simulator-client"), "5");
    // Without devices there is no first unit to take, so the page's initial "1" stays.
    mb_ui::plugin::ops::open_address_view(plugin.page_ctx(), requests, "bare", std::nullopt);
    EXPECT_EQ(unit_text("bare"), "1");
}

TEST(TabClosed, DropsTheViewStateUnlessAMapHoldsUnsavedEdits) {
    Plugin p;
    auto& plugin = *p.plugin;
    // The flag is set on the kept state itself, through the reference, which is what tab_closed
    // looks at later.
    auto& map = std::get<mb_ui::plugin::MapEditorState>(mb_ui::plugin::view_state(plugin.page_ctx(), std::nullopt, proto::Map{"m.json"}));
    map.unsaved = true;
    mb_ui::plugin::view_state(plugin.page_ctx(), "simulator", proto::Simulator{});
    plugin.tab_closed(proto::tab_key(proto::Map{"m.json"}, std::nullopt));
    plugin.tab_closed(proto::tab_key(proto::Simulator{}, "simulator"));
    // A key that cannot be parsed must be ignored without touching the states that are left. Of
    // the two states created above only the map's remains, hence the count of 1.
    plugin.tab_closed(key("nonsense", "x"));
    ASSERT_EQ(plugin.view_memory().count(), 1u);
    EXPECT_TRUE(plugin.view_memory().keeps({std::nullopt, proto::Map{"m.json"}})) << "an unsaved map keeps its state";
}

TEST(DefaultItem, SimulatorsOpenTheirSimulatorPageOthersTheBus) {
    Plugin p;
    EXPECT_EQ(p.plugin->default_item("simulator"), key("sim", "simulator"));
    EXPECT_EQ(p.plugin->default_item("simulator-client"), key("bus", "simulator-client"));
    // An unknown id gives no tab at all, not a bus tab for a connection that does not exist.
    EXPECT_EQ(p.plugin->default_item("nobody"), std::nullopt);
}

}  // namespace

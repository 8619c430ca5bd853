/*
 * Checks the texts and starting values the Modbus plugin derives while no engine runs: a
 * connection's notices, tab titles, breadcrumbs and a newly opened connection form. Each test
 * starts from a fresh plugin in a temporary folder, whose store already holds a simulator and its
 * client, plus one serial connection, "line", added by the fixture. The notice tests write into
 * that connection's status row and ask the plugin again, so the same row is shared by test and
 * plugin. The form test opens dialogs by plugin calls and reads their state through the probe,
 * without drawing a frame.
 */
#include <mb_ui/connection_dialog/form.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

using mb_ui_test::PluginProbe;

namespace {

namespace proto = mb_ui::proto;
using halvex::Tone;

// The folder is declared before the plugin, so it is destroyed after it and still exists while the
// plugin goes down.
struct Rules : ::testing::Test {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    halvex_test::CtxFixture f;

    void SetUp() override {
        mb_ui::plugin::PluginOptions options;
        // With no engine running, the status rows keep the values the tests put into them by hand.
        options.start_engine = false;
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(
            mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
        mb_engine::ConnectionProfile serial;
        serial.id = "line";
        serial.name = "Line";
        serial.site = "plant-2";
        // The missing "#" matters: the form test expects this text to be refused as a colour and
        // replaced by the accent.
        serial.color = "3574f0";
        // Seven data bits with even parity is a framing outside the form's presets, which the form
        // test relies on. The activity notice prints the same settings as "9600 7E1".
        serial.transport.value = mb_engine::RtuTransport{"/dev/ttyUSB0", {9600, 7, mb_core::Parity::Even, 1}, false};
        serial.devices = {{"Pump", "", std::nullopt, true, 4}};
        ASSERT_TRUE(PluginProbe::store(*plugin).upsert(serial));
        // The profile went straight into the store, so the statuses are marked stale and rebuilt
        // here. Without a row for "line", status() below would throw.
        PluginProbe::statuses(*plugin).mark_dirty();
        mb_ui_test::PluginProbe::refresh_status(*plugin);
    }
    // Hands out the row itself, not a copy, so a field set through it changes the next answer of
    // connection_notices.
    mb_ui::plugin::ConnectionStatus& status(std::string_view id) {
        if (auto* row = PluginProbe::statuses(*plugin).find(id)) return *row;
        throw std::runtime_error("no status");
    }
    std::vector<std::string> notice_texts(std::string_view id) {
        std::vector<std::string> out;
        for (const auto& n : plugin->connection_notices(id)) out.push_back(n.text);
        return out;
    }
};

TEST_F(Rules, AFailedLinkShowsOnlyTheFailureAndTheRetry) {
    auto& s = status("line");
    s.error_class = "refused";
    s.faults = 1;
    // Read-only would add a notice of its own on a healthy link. Setting it here shows that a
    // failed link suppresses it, as it does the problem count for the one fault.
    s.read_only = true;
    const auto notices = plugin->connection_notices("line");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].text, "refused") << "no engine failure text: the class stands";
    EXPECT_EQ(notices[0].level, Tone::Bad);
    EXPECT_EQ(notices[1].command, "retry:line");
    EXPECT_EQ(notices[1].label, "Retry");
}

// Faults and alarms are added into one count: 1 + 2 gives "3 problems". A single fault is enough
// to make the level Bad, while alarms alone give Warning, and a count of one takes the singular.
TEST_F(Rules, ProblemCountsGuardsAndActivity) {
    auto& s = status("line");
    s.faults = 1;
    s.alarms = 2;
    auto notices = plugin->connection_notices("line");
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0].text, "3 problems");
    EXPECT_EQ(notices[0].level, Tone::Bad);
    s.faults = 0;
    notices = plugin->connection_notices("line");
    EXPECT_EQ(notices[0].text, "2 problems");
    EXPECT_EQ(notices[0].level, Tone::Warning);
    s.alarms = 1;
    EXPECT_EQ(plugin->connection_notices("line")[0].text, "1 problem");

    s.alarms = 0;
    s.read_only = true;
    // Both guards are set, yet one notice is expected: read-only hides the writes, so the
    // live-plant line about confirming them is left out.
    s.live_plant = true;
    EXPECT_EQ(notice_texts("line"), std::vector<std::string>{"Read-only: every write is hidden"});
    s.read_only = false;
    // A link that is up adds its activity as the last notice, after the live-plant guard.
    s.up = true;
    EXPECT_EQ(notice_texts("line"),
              (std::vector<std::string>{"Live plant: writes ask for the register name", "Polling · RTU · 9600 7E1"}));
    EXPECT_TRUE(plugin->connection_notices("nobody").empty());
}

// A serial connection puts its port in front of the page's crumb, so "line" has two crumbs, while
// the TCP client has the page's crumb alone.
TEST_F(Rules, TitlesAndCrumbs) {
    const auto traffic = proto::tab_key(proto::Traffic{}, "line");
    const auto crumbs = plugin->breadcrumbs(traffic);
    ASSERT_EQ(crumbs.size(), 2u);
    EXPECT_EQ(crumbs[0].label, "/dev/ttyUSB0");
    EXPECT_EQ(crumbs[1].label, "Traffic");
    const auto tcp_crumbs = plugin->breadcrumbs(proto::tab_key(proto::Traffic{}, "simulator-client"));
    ASSERT_EQ(tcp_crumbs.size(), 1u);
    EXPECT_EQ(tcp_crumbs[0].label, "Traffic");
    const auto unit_crumbs = plugin->breadcrumbs(proto::tab_key(proto::Device{4}, "line"));
    ASSERT_EQ(unit_crumbs.size(), 2u);
    EXPECT_EQ(unit_crumbs[1].label, "unit 4");

    // The same tab kind is titled by transport: "Bus" on a serial line, "Devices" over TCP, and no
    // title for the simulator. A missing title means that the tab does not fit the connection, as
    // with a simulator tab on "line".
    EXPECT_EQ(plugin->tab_title(proto::tab_key(proto::Bus{}, "line"))->title, "Bus");
    EXPECT_EQ(plugin->tab_title(proto::tab_key(proto::Bus{}, "simulator-client"))->title, "Devices");
    EXPECT_FALSE(plugin->tab_title(proto::tab_key(proto::Bus{}, "simulator")));
    EXPECT_FALSE(plugin->tab_title(proto::tab_key(proto::Simulator{}, "line")));
    EXPECT_FALSE(plugin->tab_title(proto::tab_key(proto::Device{5}, "line"))) << "no device with unit 5";
    EXPECT_EQ(plugin->tab_title(proto::tab_key(proto::Device{4}, "line"))->title, "unit 4 · Pump");
    const auto map = proto::tab_key(proto::Map{"cold-room-controller.mbmap.json"}, std::nullopt);
    ASSERT_TRUE(plugin->tab_title(map));
    // Erasing the entry from the store in memory is enough to lose the title, so titles are looked
    // up at each call.
    PluginProbe::store(*plugin).maps.erase("cold-room-controller.mbmap.json");
    EXPECT_FALSE(plugin->tab_title(map)) << "the map file is gone";

    EXPECT_TRUE(plugin->has_connection("line"));
    // Connections are found by id with case respected: "line" is the id and "Line" is the display
    // name.
    EXPECT_FALSE(plugin->has_connection("Line"));
    EXPECT_EQ(std::get<halvex::nav::Command>(plugin->address_action()->command).command, "address");
    EXPECT_EQ(plugin->simulator_action()->detail, "RTU + TCP on 127.0.0.1:5020");
}

TEST_F(Rules, TheConnectionFormFromASavedConnectionOrBlank) {
    mb_ui_test::PluginProbe::host(*plugin).follow_sites(std::vector<halvex::project::ProjectSite>{{"plant-1", "Plant one"}});
    plugin->open_connection(f.ctx, "line");
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).connection);
    // This is a copy, so it keeps the values of the saved connection when open_in_site puts
    // another form in the dialog.
    auto form = mb_ui_test::PluginProbe::dialogs(*plugin).connection->form;
    EXPECT_EQ(form.id, "line");
    EXPECT_EQ(form.framing, "7E1") << "a saved line outside the presets keeps its framing";
    EXPECT_EQ(form.baud, 9600u);
    EXPECT_EQ(form.colour, 0xfff07435u) << "a colour without # is the accent";
    EXPECT_EQ(form.site, "plant-2") << "an unknown site shows its id";
    EXPECT_EQ(form.new_units, "");

    // Packed colours hold alpha in the top byte and red in the lowest, so #102030 becomes
    // 0xff302010. The accent #3574F0 reads 0xfff07435 in the same way.
    EXPECT_EQ(mb_ui::connection_dialog::form_colour("#102030"), 0xff302010u);
    const auto tcp = mb_ui::connection_dialog::form_from_profile(*mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client"), mb_ui_test::PluginProbe::host(*plugin).known_sites());
    EXPECT_EQ(tcp.transport_choice, mb_ui::connection_dialog::TransportKind::ModbusTcp);
    EXPECT_EQ(tcp.ssh.port, "22");
    EXPECT_FALSE(tcp.ssh.key_method);

    // The site is passed by id, but the form holds the name a user reads. A form without an id
    // stands for a connection not saved yet.
    plugin->open_in_site(f.ctx, "plant-1");
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).connection->form.id);
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).connection->form.site, "Plant one");
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).connection->form.new_units, "10");
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).connection->form.retries, 1u);
    plugin->run_command(f.ctx, "ports");
    EXPECT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).connection->form.scan_ports);
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).connection->form.site, "Bench") << "a fresh form replaces the open one";
}

}  // namespace

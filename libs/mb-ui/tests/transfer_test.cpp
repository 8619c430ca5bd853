/*
 * Checks how connections leave and enter the program as JSON text. The entry tests work on plain
 * functions: a profile is exported, turned into text and parsed back, and refused texts are
 * compared with the messages expected for them. The plugin tests then send such text through a
 * whole plugin in a temporary folder and look at its store, the engine's queued commands, the
 * secrets and the file on disk. Each of these builds its own plugin, but the steps within one
 * depend on their order, because the ids already taken decide what the next import gets.
 */
#include <mb_ui/store/connections_file.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/transfer/entry.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::ConnectionProfile;
using mb_ui::transfer::parse_entry;

// A profile the reader accepts as it stands, with one device at unit 1. Tests change one part of
// it at a time, so a different text or a refusal can be traced to that part.
ConnectionProfile tcp_connection() {
    ConnectionProfile c;
    c.id = "boiler-1";
    c.name = "Boiler";
    c.site = "plant";
    c.color = "#3b82f6";
    c.transport.value = mb_engine::TcpTransport{"10.0.0.7", 502, std::nullopt};
    c.devices.push_back(mb_engine::DeviceProfile{"Burner", "burner.mbmap.json", std::nullopt, true, 1});
    return c;
}

// The id is erased from the exported tree before it becomes text, which is why the writer test can
// count it among the absent keys.
std::string entry_text(const ConnectionProfile& c) {
    auto entry = mb_ui::transfer::export_connection(c);
    entry.erase("id");
    return entry.dump();
}

TEST(TransferEntry, WriterLeavesOutWhatIsNotThereAndSortsKeys) {
    const std::string text = entry_text(tcp_connection());
    // The first and last keys pin the alphabetical order, and the transport object is sorted in
    // the same way: host, port, type.
    EXPECT_TRUE(text.starts_with("{\"allow_broadcast\":false,\"color\":")) << text;
    EXPECT_TRUE(text.ends_with("\"transport\":{\"host\":\"10.0.0.7\",\"port\":502,\"type\":\"tcp\"}}")) << text;
    // An optional value that is not set is left out as a whole key, not written as null.
    for (std::string_view absent : {"\"ssh\"", "inter_frame_us", "\"interval_ms\":null", "\"id\""})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_NE(text.find("{\"enabled\":true,\"map_file\":\"burner.mbmap.json\",\"name\":\"Burner\",\"unit\":1}"),
              std::string::npos);

    ConnectionProfile sim = tcp_connection();
    sim.transport.value = mb_engine::SimulatorTransport{"cold.mbmap.json", 10, "127.0.0.1:5020", true, std::nullopt};
    const std::string sim_text = entry_text(sim);
    // The simulator's line is the exception to leaving out unset values: it is written as null,
    // and the reader has to take that null back as not set.
    EXPECT_NE(sim_text.find("\"line\":null"), std::string::npos);
    auto back = parse_entry(sim_text);
    ASSERT_TRUE(back) << back.error();
    // The text has no id, so the parsed profile's id is empty. The source must lose its own before
    // the two can compare equal.
    sim.id.clear();
    EXPECT_EQ(back->profile, sim);
}

TEST(TransferEntry, ReaderDefaultsAndIgnoredKeys) {
    // The id, the extra object and the note inside the transport must all be passed over without
    // an error, and the id must not reach the profile.
    auto read = parse_entry(R"({"id":"boiler-1","name":"B","site":"s","color":"c","extra":{"x":1},
        "transport":{"type":"tcp","host":"h","port":502,"note":"ignored"}})");
    ASSERT_TRUE(read) << read.error();
    ConnectionProfile expected;
    expected.name = "B";
    expected.site = "s";
    expected.color = "c";
    expected.transport.value = mb_engine::TcpTransport{"h", 502, std::nullopt};
    EXPECT_EQ(read->profile, expected);  // empty id, 300 ms, 1000 ms, read-back on, 64 per read, ...
    EXPECT_TRUE(read->secrets.empty());
}

TEST(TransferEntry, Refusals) {
    // Holds neither the opening brace nor the name nor the final brace, so each case puts its own
    // keys in front and closes the object itself.
    const std::string base = R"("site":"s","color":"c","transport":{"type":"tcp","host":"h","port":502})";
    struct Case {
        std::string text;
        std::string error;
    };
    // A missing key is reported one at a time: with only a name given, site is named although
    // color and transport are missing too. A name of blanks counts as no name, so the message
    // falls back to the position, counted from 1.
    const Case cases[] = {
        {R"({"name":"Boiler","site":"s","color":"c"})", "\"Boiler\" can't be read: missing field `transport`"},
        {R"({"name":"Boiler"})", "\"Boiler\" can't be read: missing field `site`"},
        {R"({"name":"   ",)" + base + "}", "\"Connection 1\": no name"},
        {R"({"name":"Boiler","max_per_read":126,)" + base + "}",
         "\"Boiler\": 126 registers per read (the protocol allows 1 to 125)"},
        {R"({"name":"Boiler","max_per_read":0,)" + base + "}",
         "\"Boiler\": 0 registers per read (the protocol allows 1 to 125)"},
        {R"({"name":"Boiler","devices":[{"unit":5,"name":"a","map_file":"m"},{"unit":5,"name":"b","map_file":"m"}],)" +
             base + "}",
         "\"Boiler\": unit ID 5 appears twice"},
        {R"({"name":"Boiler","devices":[{"unit":0,"name":"a","map_file":"m"}],)" + base + "}",
         "\"Boiler\": unit ID 0 (devices use 1 to 247)"},
        {R"({"name":"Boiler","devices":[{"unit":248,"name":"a","map_file":"m"}],)" + base + "}",
         "\"Boiler\": unit ID 248 (devices use 1 to 247)"},
        {"[1, 2]", "Entry 1 is not a connection"},
        {"null", "Entry 1 is not a connection"},
    };
    for (const Case& c : cases) {
        auto read = parse_entry(c.text);
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error(), c.error);
    }
    // Text that is not JSON as a whole fails before any field is looked at. Only the start of the
    // message and the position are compared, which leaves the parser free in its wording.
    auto trailing = parse_entry("{} x");
    ASSERT_FALSE(trailing);
    EXPECT_TRUE(trailing.error().starts_with("not a connection: ")) << trailing.error();
    EXPECT_NE(trailing.error().find(" at line 1 column "), std::string::npos);
    auto kind = parse_entry(R"({"name":"B","site":"s","color":"c","transport":{"type":"modem"}})");
    ASSERT_FALSE(kind);
    EXPECT_TRUE(kind.error().starts_with("\"B\" can't be read: unknown variant `modem`")) << kind.error();

    // The position names the entry of a longer list.
    auto tree = hvx_core::json::parse_tree(R"({"name":" ",)" + base + "}");
    ASSERT_TRUE(tree);
    // The index counts from 0 and the message from 1, so index 4 gives "Connection 5".
    auto fifth = mb_ui::transfer::read_entry(4, *tree);
    ASSERT_FALSE(fifth);
    EXPECT_EQ(fifth.error(), "\"Connection 5\": no name");

    // Both upper limits are inclusive: 125 registers and unit 247 pass, while 126 and 248 are
    // refused above.
    EXPECT_TRUE(parse_entry(R"({"name":"B","max_per_read":125,"devices":[{"unit":247,"name":"a","map_file":"m"}],)" +
                            base + "}"));
}

// The connection dialog saves unit 255 on Modbus TCP: that connection's export comes back in.
TEST(TransferEntry, ATcpDeviceAtUnit255ComesBackIn) {
    ConnectionProfile c = tcp_connection();
    c.devices[0].unit = 255;
    auto read = parse_entry(entry_text(c));
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->profile.devices.size(), 1u);
    EXPECT_EQ(read->profile.devices[0].unit, 255);

    // The same device is now refused because the unit range depends on the transport. A check that
    // looks at the devices alone would either lose the TCP export or let this one through.
    c.transport.value = mb_engine::RtuTransport{"/dev/ttyUSB0", {19200, 8, mb_core::Parity::Even, 1}, false};
    auto serial = parse_entry(entry_text(c));
    ASSERT_FALSE(serial) << "a serial line's 255 is reserved";
    EXPECT_EQ(serial.error(), "\"Boiler\": unit ID 255 (devices use 1 to 247)");
}

TEST(TransferEntry, SecretKeysBecomePairsAndNeverReachTheRecord) {
    auto read = parse_entry(R"({"name":"B","site":"s","color":"c","ssh_key_passphrase":"pp","ssh_password":"pw",
        "transport":{"type":"tcp","host":"h","port":502}})");
    ASSERT_TRUE(read) << read.error();
    using Pair = std::pair<std::string, std::string>;
    // The password comes first although the entry names the passphrase first, so the order is the
    // reader's own and not that of the keys.
    EXPECT_EQ(read->secrets, (std::vector<Pair>{{"ssh_password", "pw"}, {"ssh_key_passphrase", "pp"}}));
    EXPECT_EQ(entry_text(read->profile).find("ssh_pass"), std::string::npos);
    auto number = parse_entry(R"({"name":"B","site":"s","color":"c","ssh_password":7,
        "transport":{"type":"tcp","host":"h","port":502}})");
    // A secret that is not a string is dropped, and the rest of the entry is still read.
    ASSERT_TRUE(number);
    EXPECT_TRUE(number->secrets.empty());
}

TEST(TransferEntry, SummariesAndMissingMaps) {
    using mb_ui::transfer::transport_summary;
    mb_engine::SshProfile bastion{"bastion", 22, "ops", {}};
    EXPECT_EQ(transport_summary({mb_engine::TcpTransport{"10.0.0.7", 502, bastion}}), "TCP \u00B7 10.0.0.7:502 via bastion");
    EXPECT_EQ(transport_summary({mb_engine::TcpTransport{"10.0.0.7", 502, std::nullopt}}), "TCP \u00B7 10.0.0.7:502");
    // The line is put together from data bits, the parity's letter and stop bits: 8, None and 1
    // give 8N1.
    EXPECT_EQ(transport_summary({mb_engine::RtuTransport{"/dev/ttyUSB0", {9600, 8, mb_core::Parity::None, 1}, false}}),
              "RTU \u00B7 /dev/ttyUSB0 \u00B7 9600 8N1");
    EXPECT_EQ(transport_summary({mb_engine::RtuOverTcpTransport{"gw", 4001, std::nullopt, {}}}),
              "RTU over TCP \u00B7 gw:4001");
    EXPECT_EQ(transport_summary({mb_engine::SimulatorTransport{"m", 1, "127.0.0.1:5020", true, std::nullopt}}),
              "Simulator \u00B7 serves 127.0.0.1:5020");

    ConnectionProfile c = tcp_connection();
    // Covers each way a device can stand to its map: one missing file shared by two devices,
    // another missing file, no file named, a loaded map, and a map that is there but failed to
    // load.
    c.devices = {{"x", "b.mbmap.json", {}, true, 1}, {"y", "b.mbmap.json", {}, true, 2},
                 {"z", "a.mbmap.json", {}, true, 3}, {"e", "", {}, true, 4}, {"w", "here.json", {}, true, 5},
                 {"v", "broken.json", {}, true, 6}};
    std::map<std::string, mb_ui::store::MapEntry> maps{{"here.json", std::make_shared<const mb_core::Map>()},
                                                {"broken.json", std::string("map JSON: bad")}};
    // A missing file is named once however many devices use it, and the names are sorted: a comes
    // first although its device is third. The empty name is passed over, and the broken map counts
    // as present.
    EXPECT_EQ(mb_ui::transfer::missing_maps_note(c, maps), "Maps a.mbmap.json, b.mbmap.json are not in the maps folder");
    // Takes out the only user of a.mbmap.json, which leaves one name and so the singular wording.
    c.devices.erase(c.devices.begin() + 2);
    EXPECT_EQ(mb_ui::transfer::missing_maps_note(c, maps), "Map b.mbmap.json is not in the maps folder");
    c.devices.erase(c.devices.begin(), c.devices.begin() + 2);
    EXPECT_EQ(mb_ui::transfer::missing_maps_note(c, maps), std::nullopt);
}

// The folder is declared before the plugin and is therefore destroyed after it, so the plugin's
// files outlive the plugin.
struct TransferPlugin {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    halvex_test::CtxFixture f;
    TransferPlugin() {
        const mb_ui::plugin::Folders folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
        auto seeded = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
        // The loaded store is emptied and saved before the plugin is built on the same folders, so
        // the plugin starts with no connections and the tests can count from zero.
        seeded.connections.clear();
        EXPECT_TRUE(seeded.save());
        mb_ui::plugin::PluginOptions options;
        // With the engine not started, the commands stay in its queue, where a test can count
        // them.
        options.start_engine = false;
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(folders, options);
    }
};

TEST(ModbusTransfer, ExportCarriesNoIdAndNoSecrets) {
    TransferPlugin p;
    EXPECT_TRUE(p.plugin->export_connections().empty());
    ConnectionProfile c = tcp_connection();
    c.transport.value = mb_engine::TcpTransport{"10.0.0.7", 502, mb_engine::SshProfile{"bastion", 22, "ops", {}}};
    ASSERT_TRUE(PluginProbe::store(*p.plugin).upsert(c));
    // Stored under the connection's own id, so an export that looked up secrets would find this
    // one and show it in the text.
    ASSERT_TRUE(p.f.secrets.write("modbus/boiler-1/ssh-password", hvx_core::Secret("hunter2")));
    const auto exported = p.plugin->export_connections();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].id, "boiler-1");
    EXPECT_EQ(exported[0].name, "Boiler");
    for (std::string_view absent : {"\"id\"", "ssh_password", "ssh_key_passphrase", "hunter2"})
        EXPECT_EQ(exported[0].settings_json.find(absent), std::string::npos) << absent;
    auto preview = p.plugin->check_import(exported[0].settings_json);
    ASSERT_TRUE(preview) << preview.error();
    EXPECT_EQ(preview->name, "Boiler");
    EXPECT_EQ(preview->summary, "TCP \u00B7 10.0.0.7:502 via bastion");
    EXPECT_EQ(preview->note, "Map burner.mbmap.json is not in the maps folder");
}

TEST(ModbusTransfer, ImportTakesAFreeIdAndQueuesTheConnection) {
    TransferPlugin p;
    const std::string entry =
        R"({"id":"x1","name":"Boiler","site":"s","color":"c","ssh_password":"pw","transport":{"type":"tcp","host":"h","port":502}})";
    auto first = p.plugin->import_connection(p.f.ctx, entry, {});
    ASSERT_TRUE(first) << first.error();
    // The id is made from the name, and the entry's own "x1" is not used.
    EXPECT_EQ(*first, "boiler");
    // The last argument lists ids that are taken outside the store. "boiler" is in the store and
    // "boiler-2" in the list, so the next free one is "boiler-3".
    auto second = p.plugin->import_connection(p.f.ctx, entry, {{"boiler-2"}});
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, "boiler-3");
    ASSERT_EQ(mb_ui_test::PluginProbe::store(*p.plugin).connections.size(), 2u);
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*p.plugin).connections[1].name, "Boiler");
    EXPECT_EQ(mb_ui_test::PluginProbe::engine(*p.plugin).commands().size(), 2u);
    EXPECT_TRUE(mb_ui_test::PluginProbe::statuses(*p.plugin).dirty());
    // Saved on disk, and no secret stored from the entry.
    auto on_disk = mb_ui::store::read_connections(hvx_test::read_text(mb_ui_test::PluginProbe::store(*p.plugin).connections_file()));
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(*on_disk, mb_ui_test::PluginProbe::store(*p.plugin).connections);
    // A failed read is turned into no value here, so it counts the same as a secret that is not
    // there.
    EXPECT_FALSE(p.f.secrets.read("modbus/boiler/ssh-password").value_or(std::nullopt));

    // Makes the save fail. The import must then pass on the reason and leave both the store and
    // the engine's queue at two, or the engine would run a connection that is gone after a
    // restart.
    PluginProbe::store(*p.plugin).save_blocked = "connections.json cannot be read";
    auto unsaved = p.plugin->import_connection(p.f.ctx, entry, {});
    ASSERT_FALSE(unsaved);
    EXPECT_EQ(unsaved.error(), "connections.json cannot be read");
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*p.plugin).connections.size(), 2u) << "a connection that was not saved is not listed";
    EXPECT_EQ(mb_ui_test::PluginProbe::engine(*p.plugin).commands().size(), 2u);
    // Lifted again so that the next refusal can only come from the entry.
    PluginProbe::store(*p.plugin).save_blocked.reset();

    auto refused = p.plugin->import_connection(p.f.ctx, "null", {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Entry 1 is not a connection");
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*p.plugin).connections.size(), 2u);
}

}  // namespace

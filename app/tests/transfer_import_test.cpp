// The connections transfer file read back, previewed and imported through the real Modbus and OPC UA
// plug-ins.
#include "frame/dialogs/transfer_file.hpp"
#include "frame/dialogs/transfer_read.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/store/store.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using halvex::transfer::read_transfer_file;
using halvex_test::MockProtocol;

// Two levels of failure: a file that cannot be recognised is refused as a whole, while a bad entry
// stays in the list with its own error, so the good ones beside it can still be imported.
TEST(TransferRead, FileLevelAndEntryLevelTexts) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // The version must be a JSON integer: 1.0 and "1" are refused as foreign files. Only an
    // integer above the known version gets the text about a newer program.
    const Case refused[] = {
        {R"({"type":"Halvex Connections","version":2,"connections":[]})",
         "This file is version 2, from a newer Halvex: update to import it"},
        {R"({"type":"Halvex Connections","version":1.0})", "Not a connections file of Halvex, Pellam or Tamsel"},
        {R"({"type":"Halvex Connections","version":"1"})", "Not a connections file of Halvex, Pellam or Tamsel"},
        {R"({"type":"Other"})", "Not a connections file of Halvex, Pellam or Tamsel"},
        {"[]", "Not a connections file of Halvex, Pellam or Tamsel"},
    };
    for (const Case& c : refused) {
        auto read = read_transfer_file(c.text);
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error(), c.error);
    }
    auto broken = read_transfer_file("{");
    ASSERT_FALSE(broken);
    // Only the prefix is fixed; what follows describes the syntax error and is not pinned here.
    EXPECT_TRUE(broken.error().starts_with("Not a connections file: ")) << broken.error();

    // Version 0 is accepted, as only newer versions are refused. Messages count entries from 1, so
    // entries[0] is "Entry 1".
    auto own = read_transfer_file(R"({"type":"Halvex Connections","version":0,"connections":[
        {"protocol":"op-cua","connection":{}}, {"protocol":"modbus"}, {"protocol":"mqtt","connection":3},
        {"protocol":"modbus","connection":{"name":"B"}}]})");
    ASSERT_TRUE(own) << own.error();
    ASSERT_EQ(own->entries.size(), 4u);
    EXPECT_EQ(own->entries[0].error, "Entry 1 names no protocol Halvex knows");
    EXPECT_EQ(own->entries[1].error, "Entry 2 holds no connection");
    EXPECT_EQ(own->entries[2].error, "Entry 3 is not a connection");
    EXPECT_EQ(own->entries[3].kind, halvex::ProtocolKind::Modbus);
    // The text is the connection object alone, without the protocol wrapper, ready to be handed to
    // the plug-in.
    EXPECT_EQ(own->entries[3].text, R"({"name":"B"})");

    // This sibling format has no version and no protocol for each entry: the connections stand
    // bare in the list and are taken as Modbus.
    auto pellam = read_transfer_file(R"({"type":"Pellam Connections","connections":[{"name":"B"}, 7]})");
    ASSERT_TRUE(pellam);
    ASSERT_EQ(pellam->entries.size(), 2u);
    EXPECT_EQ(pellam->entries[0].kind, halvex::ProtocolKind::Modbus);
    EXPECT_EQ(pellam->entries[1].error, "Entry 2 is not a connection");
}

// A plug-in that exports one connection of its own protocol and previews any object by its name.
class OneConnection : public testing::NiceMock<MockProtocol> {
public:
    OneConnection(halvex::ProtocolKind kind, std::string json) : NiceMock<MockProtocol>(kind), json_(std::move(json)) {}
    // The id and name given here are fixed for every instance. The names the tests expect come
    // from the JSON itself, which is what the file carries.
    std::vector<halvex::ExportEntry> export_connections() override { return {{"x", "X", json_}}; }
    // An object without a name previews with an empty one. The text must be valid JSON holding an
    // object, since parse() and value() throw otherwise.
    hvx_core::Result<halvex::ImportPreview> check_import(std::string_view text) override {
        return halvex::ImportPreview{nlohmann::json::parse(text).value("name", ""), "summary", std::nullopt};
    }

private:
    std::string json_;
};

// Makes one plug-in for each pair and keeps the order given, which is also the order of the
// entries in the written file. The list is taken by value so that the JSON can be moved out of it.
halvex::Registry registry_of(std::vector<std::pair<halvex::ProtocolKind, std::string>> exports) {
    std::vector<halvex::PluginEntry> entries;
    for (auto& [kind, json] : exports) entries.push_back({std::make_unique<OneConnection>(kind, std::move(json)), false});
    return halvex::Registry::from_entries(std::move(entries));
}

TEST(TransferRead, TheThreeProtocolsAndTheSitesComeBackAsWritten) {
    const halvex::Registry source = registry_of({
        {halvex::ProtocolKind::Modbus, R"({"name":"Press","host":"10.0.0.7","port":502})"},
        {halvex::ProtocolKind::OpcUa, R"({"name":"Line server","url":"opc.tcp://plc:4840","nested":{"b":[1,2.5,"x"],"a":null}})"},
        {halvex::ProtocolKind::Mqtt, R"({"name":"Broker","host":"broker.local"})"},
    });
    auto file = halvex::frame::write_transfer_file(source, {{"hall", "Hall"}, {"bench", "Test bench"}});
    ASSERT_TRUE(file) << file.error();
    // Each plug-in exports one connection, so three plug-ins make three entries.
    EXPECT_EQ(file->count, 3u);

    auto read = read_transfer_file(file->text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->sites, (std::vector<halvex::project::ProjectSite>{{"hall", "Hall"}, {"bench", "Test bench"}}));
    ASSERT_EQ(read->entries.size(), 3u);
    EXPECT_EQ(read->entries[0].kind, halvex::ProtocolKind::Modbus);
    EXPECT_EQ(read->entries[1].kind, halvex::ProtocolKind::OpcUa);
    EXPECT_EQ(read->entries[2].kind, halvex::ProtocolKind::Mqtt);
    // An OPC UA entry is kept whole, keys in order, so that it can be written back unchanged.
    EXPECT_EQ(read->entries[1].text, R"({"name":"Line server","nested":{"a":null,"b":[1,2.5,"x"]},"url":"opc.tcp://plc:4840"})");

    // A build without OPC UA previews the others and says why that one cannot come in.
    const halvex::Registry two = registry_of({{halvex::ProtocolKind::Modbus, "{}"}, {halvex::ProtocolKind::Mqtt, "{}"}});
    const auto preview = halvex::frame::import_preview(two, *read);
    ASSERT_EQ(preview.entries.size(), 3u);
    EXPECT_EQ(preview.entries[0].name, "Press");
    EXPECT_EQ(preview.entries[1].problem, "OPC UA is not in this build");
    EXPECT_EQ(preview.entries[2].name, "Broker");
    // The row without a plug-in keeps its place, so indexes still match the file and the selection
    // skips 1.
    EXPECT_EQ(preview.selection, (std::set<std::size_t>{0, 2}));
    EXPECT_EQ(preview.sites, read->sites);

    // Sites that are not objects of two texts are passed over, as are those with an empty id or
    // name, which a project file cannot hold; sibling files bring none.
    auto odd = read_transfer_file(R"({"type":"Halvex Connections","version":1,"sites":[{"id":"a","name":"A"},
        {"id":"b"}, {"id":1,"name":"C"}, "d", {"id":"","name":"E"}, {"id":"f","name":""}],"connections":[]})");
    ASSERT_TRUE(odd) << odd.error();
    EXPECT_EQ(odd->sites, (std::vector<halvex::project::ProjectSite>{{"a", "A"}}));
    // This sibling format is told by its "format" key and keeps its entries under "profiles", each
    // taken as OPC UA. The sites listed here are valid, so the empty result shows that the format
    // itself brings none.
    auto tamsel = read_transfer_file(R"({"format":"opc-ui-connections","sites":[{"id":"a","name":"A"}],"profiles":[{"name":"S"}]})");
    ASSERT_TRUE(tamsel) << tamsel.error();
    EXPECT_TRUE(tamsel->sites.empty());
    ASSERT_EQ(tamsel->entries.size(), 1u);
    EXPECT_EQ(tamsel->entries[0].kind, halvex::ProtocolKind::OpcUa);
    // Text after a complete JSON value makes the whole file unreadable, although what precedes it
    // would be accepted alone.
    auto trailing = read_transfer_file(R"({"type":"Halvex Connections","version":1} x)");
    ASSERT_FALSE(trailing);
    EXPECT_TRUE(trailing.error().starts_with("Not a connections file: ")) << trailing.error();
}

// A machine is simply a plug-in with its own root folder, so two sub-folders of one temporary
// folder stand for two computers that share nothing.
struct TwoMachines {
    hvx_test::TempDir dir;
    static std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin_in(const std::filesystem::path& root) {
        mb_ui::plugin::PluginOptions options;
        // The tests only use the stored connections and their export and import, so no engine
        // needs to run.
        options.start_engine = false;
        return std::make_unique<mb_ui::plugin::ModbusPlugin>(
            mb_ui::plugin::Folders{root / "modbus", root / "modbus" / "maps", root / "modbus" / "recordings"},
            options);
    }
    // The registry owns the plug-in from here on. A raw pointer taken before the move stays valid
    // as long as the registry lives.
    static halvex::Registry registry_of(std::unique_ptr<halvex::Protocol> plugin) {
        std::vector<halvex::PluginEntry> entries;
        entries.push_back({std::move(plugin), false});
        return halvex::Registry::from_entries(std::move(entries));
    }
};

TEST(TransferRead, ModbusConnectionsMoveToAnotherMachine) {
    TwoMachines m;
    // The first machine has the two example connections; the second starts with none.
    halvex::Registry source = TwoMachines::registry_of(TwoMachines::plugin_in(m.dir / "a"));
    auto target_plugin = TwoMachines::plugin_in(m.dir / "b");
    mb_ui::plugin::ModbusPlugin* target = target_plugin.get();
    auto& store = mb_ui_test::PluginProbe::store(*target);
    // A new folder is filled with the examples, so the second machine is emptied by hand. The list
    // is saved so that disk and memory agree, and the maps are rescanned only once their files are
    // gone, or the store would still know them.
    store.connections.clear();
    ASSERT_TRUE(store.save());
    std::filesystem::remove_all(store.maps_dir);
    std::filesystem::create_directories(store.maps_dir);
    mb_ui::store::rescan_maps(store);
    halvex::Registry destination = TwoMachines::registry_of(std::move(target_plugin));
    // Comes after the store was emptied, so the registry starts without connections and both
    // entries count as new.
    destination.merge_connections();

    auto file = halvex::frame::write_transfer_file(source, {});
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->count, 2u);
    auto entries = read_transfer_file(file->text);
    ASSERT_TRUE(entries) << entries.error();
    halvex::frame::ImportList list = halvex::frame::import_preview(destination, *entries);
    ASSERT_EQ(list.entries.size(), 2u);
    // A missing map is only a note, not a problem, so both entries still start ticked.
    EXPECT_EQ(list.selection, (std::set<std::size_t>{0, 1}));
    EXPECT_FALSE(list.entries[0].problem);
    ASSERT_TRUE(list.sources[0]);
    // Only the start is compared, because the rest depends on the example's own content.
    EXPECT_TRUE(list.sources[0]->summary.starts_with("Simulator \u00B7 serves ")) << list.sources[0]->summary;
    EXPECT_TRUE(list.sources[0]->note && list.sources[0]->note->ends_with(" is not in the maps folder"));

    halvex_test::CtxFixture f;
    // The same list that was previewed is imported, and its selection decides which entries are
    // saved; no dialog takes part.
    const auto report = halvex::frame::import_selected(destination, f.ctx, list);
    ASSERT_EQ(mb_ui_test::PluginProbe::store(*target).connections.size(), 2u);
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*target).connections[0].name, list.entries[0].name);
    // The plug-in must give each imported connection an id of its own.
    EXPECT_NE(mb_ui_test::PluginProbe::store(*target).connections[0].id, mb_ui_test::PluginProbe::store(*target).connections[1].id);
    EXPECT_EQ(report.notes.size(), 2u);  // both name a map the second machine lacks
    EXPECT_EQ(report.imported.size(), 2u);
    // Brings the registry up to date with what the import added, before the same entries are
    // previewed against it.
    destination.merge_connections();

    // Previewed again, both are already saved and start unselected.
    halvex::frame::ImportList again = halvex::frame::import_preview(destination, *entries);
    EXPECT_TRUE(again.selection.empty());
    EXPECT_TRUE(again.sources[1]->already_saved);

    // A protocol without a plug-in in this build.
    auto mqtt = read_transfer_file(R"({"type":"Halvex Connections","version":1,"connections":[
        {"protocol":"mqtt","connection":{}}, {"protocol":"modbus","connection":{"name":"x"}}]})");
    ASSERT_TRUE(mqtt);
    auto rows = halvex::frame::import_preview(destination, *mqtt);
    // Two sources of problems: the preview itself reports a protocol without a plug-in, while a
    // refusal by a plug-in is passed on behind the protocol's name. Neither row may be ticked.
    EXPECT_EQ(rows.entries[0].problem, "MQTT is not in this build");
    EXPECT_EQ(rows.entries[1].problem, "Modbus: \"x\" can't be read: missing field `site`");
    EXPECT_TRUE(rows.selection.empty());
}

// The OPC UA plug-in of a computer whose configuration lives under `root`; its bench simulator
// listens on a port the system picks.
std::unique_ptr<opc_ui::plugin::OpcPlugin> opc_plugin_in(const std::filesystem::path& root) {
    opc_ui::plugin::PluginOptions options;
    // Stands in for the real environment: every other variable reads as unset, so settings on the
    // computer running the tests cannot change the result.
    options.env = [](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "OPC_UI_SIM_PORT") return "0";
        return std::nullopt;
    };
    // All host folders point at the one root, so the plug-in keeps its workspace in
    // root/opcua/workspace.json, the path the test writes and reads.
    return std::make_unique<opc_ui::plugin::OpcPlugin>(halvex::HostFolders{halvex::HostFolders::App{root, root}, root, root},
                                               std::move(options));
}

TEST(TransferRead, OpcUaConnectionsMoveToAnotherMachine) {
    hvx_test::TempDir dir;
    // The first computer trusts the server and logs in with a user name; the second has nothing saved.
    opc_ui::store::Profile saved;
    saved.id = "line-server";
    saved.name = "Line server";
    saved.site = "Hall";
    saved.url = "opc.tcp://plc.local:4840";
    // Only the user name is stored with the profile, so the import has a missing password to
    // report.
    saved.login = opc_ui::store::UserName{"operator"};
    // Trust in a server's certificate is a decision made on this computer; these two fields must
    // not travel with the file.
    saved.last_trusted_thumbprint = "AA:BB:CC";
    saved.last_trusted_on = "2026-01-01";
    // Written before the plug-in is made, so that it finds the profile in its folder.
    hvx_test::write_text(dir / "a" / "opcua" / "workspace.json", opc_ui::store::workspace_text({"Hall"}, {saved}));
    halvex::Registry source = TwoMachines::registry_of(opc_plugin_in(dir / "a"));
    auto target_plugin = opc_plugin_in(dir / "b");
    opc_ui::plugin::OpcPlugin* target = target_plugin.get();
    halvex::Registry destination = TwoMachines::registry_of(std::move(target_plugin));
    destination.merge_connections();

    auto file = halvex::frame::write_transfer_file(source, {});
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->count, 1u);
    // Parsed directly rather than through the reader, so the layout of the file itself is checked
    // and a matching mistake in writer and reader would show.
    const auto written = nlohmann::json::parse(file->text);
    ASSERT_EQ(written["connections"].size(), 1u);
    EXPECT_EQ(written["connections"][0]["protocol"], "opcua");
    EXPECT_EQ(written["connections"][0]["connection"]["url"], saved.url);
    EXPECT_FALSE(written["connections"][0]["connection"].contains("id"));

    auto entries = read_transfer_file(file->text);
    ASSERT_TRUE(entries) << entries.error();
    const halvex::frame::ImportList list = halvex::frame::import_preview(destination, *entries);
    ASSERT_EQ(list.entries.size(), 1u);
    // The streamed message is evaluated only when the check fails, and then the problem is set, so
    // the dereference is sound. The same holds for front() on the report's problems below.
    EXPECT_FALSE(list.entries[0].problem) << *list.entries[0].problem;
    EXPECT_EQ(list.entries[0].name, "Line server");
    EXPECT_EQ(list.selection, (std::set<std::size_t>{0}));
    ASSERT_TRUE(list.sources[0]);
    EXPECT_EQ(list.sources[0]->summary, saved.url);

    halvex_test::CtxFixture f;
    const auto report = halvex::frame::import_selected(destination, f.ctx, list);
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    // The file holds no id, so the importing side makes this one; it is the name in lower case
    // with a dash.
    ASSERT_EQ(report.imported, (std::vector<std::string>{"line-server"}));
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_TRUE(report.notes[0].starts_with("Line server: its password is not in the file: Connect asks for it"))
        << report.notes[0];
    // The registry lists the imported connection only after this merge, so it must come before the
    // lookup.
    destination.merge_connections();
    const halvex::ConnectionSummary* listed = destination.summary("line-server");
    ASSERT_NE(listed, nullptr) << "the explorer lists the new connection at once";
    EXPECT_EQ(listed->kind, halvex::ProtocolKind::OpcUa);
    EXPECT_EQ(listed->name, "Line server");

    target->shutdown();  // writes what the import left, as the exit does
    // The result wraps an optional: loading can fail, or can succeed without finding a workspace,
    // so both layers are checked before the profiles are read.
    auto on_disk = opc_ui::store::load_workspace(dir / "b" / "opcua" / "workspace.json");
    ASSERT_TRUE(on_disk && *on_disk) << "workspace.json of the second computer";
    // Starts from the profile of the first computer and changes only what must differ, so each
    // remaining field, such as the site, has to arrive unchanged. Comparing the whole list also
    // shows that no other profile was added.
    opc_ui::store::Profile want = saved;
    want.password_missing = true;  // asked for on the first connect
    want.last_trusted_thumbprint.reset();
    want.last_trusted_on.reset();
    EXPECT_EQ((*on_disk)->profiles, std::vector<opc_ui::store::Profile>{want});

    // An entry the plug-in refuses is a row that says why.
    auto refused = read_transfer_file(R"({"type":"Halvex Connections","version":1,"connections":[
        {"protocol":"opcua","connection":{"name":"Web","url":"http://plc:80"}}]})");
    ASSERT_TRUE(refused) << refused.error();
    const auto rows = halvex::frame::import_preview(destination, *refused);
    ASSERT_EQ(rows.entries.size(), 1u);
    // The entry is well formed and its protocol has a plug-in; it is the scheme of the address
    // that the plug-in turns down, and the row quotes the address.
    EXPECT_EQ(rows.entries[0].problem, "OPC UA: http://plc:80 is not an opc.tcp:// URL");
    EXPECT_TRUE(rows.selection.empty());
}

}  // namespace

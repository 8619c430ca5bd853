// The roads into the plug-in's dialogs: the delete confirmation (Delete queues exactly one delete,
// Escape and Cancel none), the write command and a project tag write, one dialog at a time, and the
// refusals of a tag write.
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <mb_core/examples.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

using mb_ui_test::PluginProbe;

namespace {

// Draws only the plug-in's dialogs, with the engine not started. Tests put a dialog up through the
// probe, a command or a tag write, then look at the dialog state and the store to see what came of
// it.
struct Dialogs : ::testing::Test {
    hvx_test::TempDir dir;
    std::optional<mb_ui::plugin::ModbusPlugin> plugin;
    tessel_ui::testing::Harness h;
    halvex_test::CtxFixture f;

    void SetUp() override {
        mb_ui::plugin::PluginOptions options;
        options.start_engine = false;
        // Runs the body on the spot, so this work is finished when the call returns and no thread
        // outlives the test.
        options.spawn_secrets = [](std::function<void()> body) {
            body();
            return true;
        };
        plugin.emplace(mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
    }
    void ask_delete() {
        // Puts the confirmation straight into the dialog state, skipping the page that would ask
        // for it. The action travels with the question and is carried out only if Delete is
        // pressed.
        PluginProbe::dialogs(*plugin).confirmation = mb_ui::plugin::PendingConfirmation{
            "Delete connection", "Delete the connection \"Simulator\"?", "Delete",
            mb_ui::plugin::ModbusAction{mb_ui::plugin::ModbusAction::DeleteConnection{"simulator"}}};
    }
    void frame() {
        // No tick here, unlike the device page tests: drawing the dialogs is enough to handle
        // their keys and buttons.
        h.frame([&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); });
    }
    // The id is a fixed filler; the cases differ in the connection and the address alone.
    static halvex::project::ProjectTag tag_at(std::string_view connection, halvex::project::TagAddress address) {
        halvex::project::ProjectTag tag;
        tag.id = "t";
        tag.connection = std::string(connection);
        tag.address = std::move(address);
        return tag;
    }
};

TEST_F(Dialogs, DeleteAsksFirstAndEscapeOrCancelKeepTheConnection) {
    ask_delete();
    frame();
    frame();
    ASSERT_TRUE(h.item("Delete"));
    ASSERT_TRUE(h.item("Cancel"));
    // The key takes effect in the frame drawn after it, so the state is checked only after that
    // frame.
    h.press_key(tessel_ui::Key::Escape);
    frame();
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).confirmation) << "Escape closes the confirmation";
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("simulator")) << "and deletes nothing";

    ask_delete();
    // The dialog has to be drawn once before the harness knows where its button is.
    frame();
    h.click(h.rect("Cancel").centre(), [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); });
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).confirmation);
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("simulator"));

    ask_delete();
    frame();
    h.click(h.rect("Delete").centre(), [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); });
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).confirmation);
    // Pressing Delete closes the dialog at once, but the connection leaves the store only when the
    // save has gone through.
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin, f.requests));
    EXPECT_FALSE(mb_ui_test::PluginProbe::store(*plugin).saved("simulator")) << "Delete deletes once the list is written";
    // The client polls the deleted simulator but is a connection of its own, so it has to stay.
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client"));
}

TEST_F(Dialogs, TheWriteCommandAndATagWriteOpenTheWriteDialogInPlaceOfAnyOther) {
    ask_delete();
    // The parts are connection, unit, register index and starting text, parted by colons. The
    // confirmation opened just before must give way to the new dialog.
    plugin->run_command(f.ctx, "write:simulator-client:10:7:12");
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).write);
    EXPECT_FALSE(PluginProbe::dialogs(*plugin).confirmation) << "one dialog at a time";
    EXPECT_EQ(PluginProbe::dialogs(*plugin).write->connection, "simulator-client");
    EXPECT_EQ(PluginProbe::dialogs(*plugin).write->unit, 10);
    EXPECT_EQ(PluginProbe::dialogs(*plugin).write->register_index, 7u);
    EXPECT_EQ(PluginProbe::dialogs(*plugin).write->value_text, "12");

    // Closed by hand, otherwise the dialog of the first command would still be there and the check
    // below could not pass.
    PluginProbe::dialogs(*plugin).write.reset();
    // Three refusals in a row: an unknown connection, a unit number of 300 that does not fit eight
    // bits, and the simulator itself. Any of them opening the dialog fails the one check after
    // them.
    plugin->run_command(f.ctx, "write:nobody:10:7:12");
    plugin->run_command(f.ctx, "write:simulator-client:300:7");
    plugin->run_command(f.ctx, "write:simulator:10:7:12");
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).write)
        << "only a saved connection and a unit number open it, and never on the simulator, which the engine sends no write to";

    // A tag write opens it on the register at the tag's address, from the engine's reading of it
    // as a write field edits it; the value the shell hands over is not what the dialog starts from.
    ask_delete();
    // The engine is not running, so no reading would ever arrive; the connection, its unit and one
    // reading are built by hand and placed in the idle state.
    mb_engine::model::ConnectionModel link;
    link.profile = *mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client");
    link.units.push_back(mb_engine::model::UnitModel::make("cold room", "cold-room-controller.mbmap.json", true, 10, 1000,
                                                           std::make_shared<const mb_core::Map>(mb_core::examples::cold_room_map())));
    // 0xFF4C is 65356, as a signed word -180, and with the set point's one decimal that is -18.0.
    link.units[0].readings[3] = mb_engine::model::Reading{{0xFF4C}, 0};  // setpoint -18.0
    PluginProbe::idle_state(*plugin).connections.push_back(std::move(link));
    // Register 3 has the reading made above and register 4 has none. Both calls hand over 12,
    // which must not turn up in either dialog.
    for (const auto& [reg, first_text] : {std::pair<std::uint16_t, std::string>{3, "-18.0"}, {4, ""}}) {
        ASSERT_TRUE(plugin->write_tag(f.ctx, tag_at("simulator-client", halvex::project::ModbusAddress{10, reg}),
                                      halvex::TagValue{std::int64_t{12}}));
        ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).write);
        EXPECT_FALSE(PluginProbe::dialogs(*plugin).confirmation) << "one dialog at a time";
        EXPECT_EQ(PluginProbe::dialogs(*plugin).write->connection, "simulator-client");
        EXPECT_EQ(PluginProbe::dialogs(*plugin).write->unit, 10);
        EXPECT_EQ(PluginProbe::dialogs(*plugin).write->register_index, reg) << "the example map lists 0 to 9 in order";
        EXPECT_EQ(PluginProbe::dialogs(*plugin).write->value_text, first_text) << "a register without a reading starts empty";
    }
}

// Every tag write the dialog could not carry out is refused before it opens, in one sentence that
// names what stands in the way and the remedy.
TEST_F(Dialogs, ATagWriteIsRefusedInOneSentenceNamingTheRemedy) {
    auto& store = PluginProbe::store(*plugin);
    // A copy of the client with another id and name, so its unit 10 and map still resolve and
    // read-only is the one thing in the way.
    auto read_only = store.connections.at(1);
    read_only.id = "read-only";
    read_only.name = "Read-only plant";
    read_only.read_only = true;
    // A bench whose unit 10 names a map file that is gone and whose unit 11 has a discrete input
    // marked rw: its table cannot be written all the same.
    auto bench = store.connections.at(1);
    bench.id = "bench";
    bench.name = "Bench";
    // Both units are marked writable, so a refusal for them comes from the map and not from the
    // device.
    bench.devices = {{"gone", "gone.mbmap.json", std::nullopt, true, 10}, {"inputs", "inputs.mbmap.json", std::nullopt, true, 11}};
    mb_core::Map inputs;
    inputs.registers.emplace_back();
    inputs.registers[0].name = "door";
    inputs.registers[0].kind = mb_core::RegisterKind::Discrete;
    inputs.registers[0].type = mb_core::ValueType{mb_core::ValueType::Bool};
    inputs.registers[0].address = 4;
    // Marked writable on purpose: Modbus has no write for discrete inputs, so the kind has to win
    // over the flag.
    inputs.registers[0].writable = true;
    // Placed directly among the loaded maps, so no file is needed for it. Nothing is placed for
    // "gone.mbmap.json", which is what makes unit 10 fail.
    store.maps["inputs.mbmap.json"] = std::make_shared<const mb_core::Map>(std::move(inputs));
    store.connections.push_back(std::move(read_only));
    store.connections.push_back(std::move(bench));

    using halvex::project::ModbusAddress;
    // Each case meets one obstacle, and its text is compared whole, names included. A register
    // that takes two words is named by its range, 12–13, a single one by its address.
    const struct {
        std::string_view connection;
        halvex::project::TagAddress address;
        std::string_view refusal;
    } cases[] = {
        {"simulator-client", halvex::project::MqttAddress{"plant/setpoint", {}, {}}, "This is not a Modbus address"},
        {"elsewhere", ModbusAddress{10, 3}, "The connection is not saved"},
        {"read-only", ModbusAddress{10, 3}, "Read-only plant is read-only: every write is refused"},
        {"simulator", ModbusAddress{10, 3}, "Simulator is the simulator: edit its values in the Simulator tab"},
        {"simulator-client", ModbusAddress{11, 3}, "Unit 11 is not configured on Simulator over TCP: add it in Edit connection"},
        {"bench", ModbusAddress{10, 3}, "gone.mbmap.json does not load: open it to fix it"},
        {"simulator-client", ModbusAddress{10, 60}, "Register 60 is not in cold-room-controller.mbmap.json: add it to the map"},
        {"simulator-client", ModbusAddress{10, 12},
         "Register 12\u201313 energy_total is read-only in cold-room-controller.mbmap.json: set Access to rw in the map"},
        {"bench", ModbusAddress{11, 4}, "Register 4 door is read-only in inputs.mbmap.json: set Access to rw in the map"},
    };
    for (const auto& c : cases) {
        const auto written = plugin->write_tag(f.ctx, tag_at(c.connection, c.address), halvex::TagValue{std::int64_t{12}});
        // Has to stop the test: reading the error of a write that was accepted would not be valid.
        ASSERT_FALSE(written) << c.refusal;
        EXPECT_EQ(written.error(), c.refusal);
        // A refusal must not leave a dialog behind; checking inside the loop ties a failure to its
        // case.
        EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).write) << c.refusal;
    }
}

}  // namespace

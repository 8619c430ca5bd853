// Writes through the write dialog against the bench simulator on loopback: a write with read-back
// changes the simulator's register and the dialog announces the verdict; a write outside the
// register's limits is refused, by the dialog and by the engine, and the simulator keeps its value.
// Also frames of the dialog in the headless harness, with the live-plant name.
#include <mb_ui/store/connections_file.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/writes/open_write.hpp>
#include <mb_ui/writes/write_dialog.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <mb_core/examples.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include "engine_wakes.hpp"

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::conn::ConnState;
using mb_engine::engine::Command;
using mb_engine::model::WriteResult;
using mb_engine::shared::EngineState;
namespace writes = mb_ui::writes;

// Serves as an index as well as a register number: simulator values, unit readings and the
// dialog's register_index are all looked up with it.
constexpr std::size_t defrost_register = 7;  // in the cold-room map: holding register 7, limits 1..24 h
constexpr std::uint8_t cold_room_unit = 10;

// Runs the real plugin with its engine, with a simulator and a client of that simulator seeded as
// two connections. SetUp returns only once the client has read the simulator, so a test body
// starts from a connected link with a known reading. simulated() looks at the device's side and
// reading() at the client's side of the same register.
struct BenchPlant : ::testing::Test {
    // Members are destroyed in reverse order of declaration, so the folder outlives the plugin
    // that was given paths inside it.
    hvx_test::TempDir dir;
    std::optional<mb_ui::plugin::ModbusPlugin> plugin;
    mb_ui_test::Wakes wakes;
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;

    // The order matters: the connections are seeded into the folders before the plugin is built on
    // them, and the repaint handle is set before the first tick, ahead of the wait at the end. A
    // failed ASSERT here makes gtest skip the test body but still run TearDown.
    void SetUp() override {
        const mb_ui::plugin::Folders folders = mb_ui_test::folders_in(dir);
        ASSERT_TRUE(mb_ui_test::seed_bench_pair(folders));
        plugin.emplace(folders);
        ASSERT_TRUE(mb_ui_test::PluginProbe::engine(*plugin).running());
        // The waits in these tests all go through wakes, so the plugin's host gets its handle
        // before anything is waited for.
        mb_ui_test::PluginProbe::host(*plugin).set_window_repaint(wakes.handle());
        plugin->tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) {
            plugin->show_tab(f.ctx, mb_ui::proto::tab_key(mb_ui::proto::Bus{}, "simulator-client"), ui);
        });
        // A value here means three things at once: the client is connected, it has a unit, and
        // register 7 has been read at least once.
        ASSERT_TRUE(wakes.until([&] { return reading().has_value(); })) << "the client reads the simulator";
    }
    void TearDown() override {
        // The plugin is still empty when seeding failed in SetUp, since TearDown runs in that case
        // too.
        if (plugin) plugin->shutdown();
    }

    // Reads the register as the simulator itself holds it, independent of what the client has
    // polled. Gives nullopt until the simulator runs and has at least eight values, so callers
    // wait for a value before dereferencing it.
    std::optional<double> simulated() {
        return mb_ui_test::PluginProbe::engine(*plugin).read_state([](const EngineState& s) -> std::optional<double> {
            for (const auto& sim : s.simulators)
                if (sim.connection_id == "simulator" && sim.running && defrost_register < sim.values.size())
                    return sim.values[defrost_register];
            return std::nullopt;
        });
    }
    // Gives the raw words the client last read, not a scaled number. It is empty while the link is
    // not Connected, so a reading left from before a lost link does not count as current.
    std::optional<std::vector<std::uint16_t>> reading() {
        return mb_ui_test::PluginProbe::engine(*plugin).read_state([](const EngineState& s) -> std::optional<std::vector<std::uint16_t>> {
            const auto* c = s.connection("simulator-client");
            if (!c || c->units.empty() || !std::holds_alternative<ConnState::Connected>(c->state.value)) return std::nullopt;
            // The reading is itself optional: a register that has not been read yet has no words.
            const auto& r = c->units[0].readings[defrost_register];
            return r ? std::optional(r->words) : std::nullopt;
        });
    }
    // Treats a write that is still Pending like one that is not listed, so waiting for a value
    // here means waiting for the final outcome, whether that is a read-back or an error.
    std::optional<WriteResult> result_of(std::uint64_t id) {
        return mb_ui_test::PluginProbe::engine(*plugin).read_state([&](const EngineState& s) -> std::optional<WriteResult> {
            const auto* c = s.connection("simulator-client");
            for (const auto& w : c->writes)
                if (w.request_id == id && !std::holds_alternative<WriteResult::Pending>(w.result.value)) return w.result;
            return std::nullopt;
        });
    }
    // Draws one frame with only the dialogs in it. Keys given to the harness beforehand are
    // handled in that frame, which is why the tests call press_key first and then this.
    void dialog_frame() {
        harness.frame([&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); });
    }
    std::vector<std::string> toasts() const { return mb_ui_test::toast_titles(f.requests); }
};

TEST_F(BenchPlant, AWriteWithReadBackChangesTheSimulatorAndShowsTheVerdict) {
    ASSERT_TRUE(wakes.until([&] { return simulated().has_value(); }));
    // If the simulator already held 12, the final comparison would pass without any write.
    ASSERT_NE(*simulated(), 12.0);
    mb_ui::plugin::ViewSink sink = plugin->page_ctx().sink;
    writes::open_write_dialog(sink, "simulator-client", cold_room_unit, defrost_register, "12");
    // The harness finds items by what was drawn, so a frame has to come before the button can be
    // looked up.
    dialog_frame();
    ASSERT_TRUE(harness.item("Write defrost_interval")) << "the write button is drawn";
    // Sense::Click marks the button as enabled; 12 lies inside 1..24. The refused write in the
    // next test gives Sense::Hover at the same place.
    EXPECT_EQ(harness.item("Write defrost_interval")->sense, tessel_ui::Sense::Click);

    harness.click(harness.rect("Write defrost_interval").centre(),
                  [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); });
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).write);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).write->pending_write) << "the click sent the write";
    // Copied out of the dialog so that the lookups below rest on the id alone and not on the
    // dialog's later state.
    const std::uint64_t id = *mb_ui_test::PluginProbe::dialogs(*plugin).write->pending_write;

    ASSERT_TRUE(wakes.until([&] { return result_of(id).has_value(); }));
    const auto result = *result_of(id);
    ASSERT_TRUE(std::holds_alternative<WriteResult::ReadBack>(result.value)) << "the connection reads back";
    // The register takes one word and is unscaled here, so the typed 12 goes out and comes back as
    // the single word 12.
    EXPECT_EQ(std::get<WriteResult::ReadBack>(result.value).words, std::vector<std::uint16_t>{12});
    // The read-back shows what the client was told; this checks the simulator's own value.
    EXPECT_EQ(simulated(), 12.0);

    // Dropping earlier requests leaves only toasts from the next two frames. Two frames are drawn
    // on purpose: a verdict announced in each frame would give two entries and fail the comparison
    // with a one-element list.
    f.requests.clear();
    dialog_frame();
    dialog_frame();
    EXPECT_EQ(toasts(), std::vector<std::string>{"defrost_interval written and verified"});
    ASSERT_TRUE(harness.item("Done")) << "a finished write offers only Done";
    EXPECT_FALSE(harness.item("Write defrost_interval"));
    harness.press_key(tessel_ui::Key::Enter);
    dialog_frame();
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).write) << "Enter closes a finished write";
}

TEST_F(BenchPlant, AWriteOutsideTheLimitsIsRefusedAndTheSimulatorKeepsItsValue) {
    ASSERT_TRUE(wakes.until([&] { return simulated().has_value(); }));
    // Kept for both final checks: the device's own value and the client's fresh reading must equal
    // it.
    const double before = *simulated();
    mb_ui::plugin::ViewSink sink = plugin->page_ctx().sink;
    writes::open_write_dialog(sink, "simulator-client", cold_room_unit, defrost_register, "30");
    dialog_frame();
    ASSERT_TRUE(harness.item("Write defrost_interval"));
    // 30 is above the maximum of 24, so the button is drawn but takes no click.
    EXPECT_EQ(harness.item("Write defrost_interval")->sense, tessel_ui::Sense::Hover) << "the dialog refuses before sending";
    // The keyboard is a second way to send, so Enter is tried as well. The dialog must stay open
    // and must not have given out a request id.
    harness.press_key(tessel_ui::Key::Enter);
    dialog_frame();
    ASSERT_TRUE(PluginProbe::dialogs(*plugin).write);
    EXPECT_FALSE(PluginProbe::dialogs(*plugin).write->pending_write);

    // Whatever a screen sends, the engine checks the same limits.
    PluginProbe::commands(*plugin).push_back(Command{Command::Write{cold_room_unit, defrost_register, 900, "simulator-client", {30}}});
    // Between queuing the command and waiting for its result this is the only call into the
    // plugin, so it has to stay after the push_back. The ReadNow below follows the same pattern.
    mb_ui::plugin::link_local_simulator(*plugin);
    // 900 is a request id picked by the test itself, as no dialog hands one out on this path.
    ASSERT_TRUE(wakes.until([&] { return result_of(900).has_value(); }));
    const auto refused = *result_of(900);
    // A refusal is not dropped silently: it is filed as an Error under the request id, so whoever
    // sent the command can find it.
    ASSERT_TRUE(std::holds_alternative<WriteResult::Error>(refused.value));
    EXPECT_EQ(std::get<WriteResult::Error>(refused.value).text, "defrost_interval: 30 is outside 1..=24");
    // A read after the refusal still finds the old value on the device.
    PluginProbe::commands(*plugin).push_back(Command{Command::ReadNow{cold_room_unit, "simulator-client"}});
    mb_ui::plugin::link_local_simulator(*plugin);
    EXPECT_EQ(simulated(), before);
    // simulated() gives a double while reading() gives raw words, hence the cast to one 16-bit
    // word. It is a wait rather than a plain check because the read completes in its own time.
    EXPECT_TRUE(wakes.until([&] { return reading() == std::vector<std::uint16_t>{static_cast<std::uint16_t>(before)}; }));
}

// A hand-built live plant: the dialog in the harness, without an engine.
struct LivePlantFrame : ::testing::Test {
    mb_engine::shared::EngineState live;
    // Nothing takes commands out of this list, so its size is the number of commands the dialog
    // has sent since the test began.
    std::vector<Command> commands;
    std::uint64_t seq = 0;
    // Lives across frames, since the typed name and the focus flag are kept in it between one
    // frame and the next.
    writes::WriteConfirm dialog;

    void SetUp() override {
        mb_engine::model::ConnectionModel c;
        c.profile.id = "plant";
        c.profile.name = "North plant";
        c.profile.color = "#D95926";
        // This flag makes the dialog ask for the register's name before it lets a write go; the
        // Enter test switches it off.
        c.profile.live_plant = true;
        auto map = std::make_shared<const mb_core::Map>(mb_core::examples::example_maps().front().second);
        c.units.push_back(mb_engine::model::UnitModel::make("Cold room", "cold-room-controller.mbmap.json", true, cold_room_unit, 1000, map));
        c.state = ConnState{ConnState::Connected{}};
        live.connections.push_back(std::move(c));
        // Connection id and unit number repeat those given to the model above; resolve_write gets
        // only this dialog and the live state to find the register from.
        dialog.connection = "plant";
        dialog.unit = cold_room_unit;
        dialog.register_index = 3;  // setpoint
        dialog.value_text = "-4.5";
    }
    // Draws the dialog once and returns whether it wants to stay open. The target is resolved anew
    // in each frame, so a change to live between frames shows in the next one.
    bool frame(tessel_ui::testing::Harness& h) {
        bool open = true;
        h.frame_raw([&](tessel_ui::Context& ctx) {
            writes::WriteEnv env{commands, seq, mb_core::Notation::Modicon, {}};
            open = writes::show_write_dialog(ctx, env, dialog, writes::resolve_write(dialog, live));
        });
        return open;
    }
};

TEST_F(LivePlantFrame, TheWriteButtonWaitsForTheRegistersName) {
    for (bool dark : {true, false}) {
        tessel_ui::testing::Harness h({.dark = dark});
        // The dialog is shared by both theme passes. Without this reset the light pass would begin
        // with the name already typed and the button enabled, and the field would not ask for
        // focus in the new harness.
        dialog.confirm_text.clear();
        dialog.focused = false;
        ASSERT_TRUE(frame(h));
        ASSERT_TRUE(frame(h));
        ASSERT_TRUE(h.item("Write setpoint"));
        EXPECT_EQ(h.item("Write setpoint")->sense, tessel_ui::Sense::Hover);
        EXPECT_TRUE(dialog.focused) << "the name field asked for the keyboard once";
        h.type_text("setpoint");
        frame(h);
        frame(h);
        EXPECT_EQ(dialog.confirm_text, "setpoint") << "the focused field took the typing";
        EXPECT_EQ(h.item("Write setpoint")->sense, tessel_ui::Sense::Click);
        // Typing the right name only enables the button; nothing is sent until it is used.
        EXPECT_TRUE(commands.empty());
    }
    // The name typed in the last pass is still in the dialog, so Escape is tried on a write that
    // is ready to go, not on one still waiting for confirmation.
    tessel_ui::testing::Harness h;
    ASSERT_TRUE(frame(h));
    h.press_key(tessel_ui::Key::Escape);
    EXPECT_FALSE(frame(h)) << "Escape closes the dialog";
    EXPECT_TRUE(commands.empty()) << "and sends nothing";
}

TEST_F(LivePlantFrame, TheEnterThatOpenedTheDialogDoesNotWrite) {
    // Without the live-plant flag no name has to be typed, so an Enter is enough to write and the
    // timing of the key is the only thing left under test.
    live.connections[0].profile.live_plant = false;
    tessel_ui::testing::Harness h;
    // Pressed before any frame exists, so the dialog's first frame sees the key. It must ignore
    // it, otherwise the Enter that opens a dialog would also confirm it.
    h.press_key(tessel_ui::Key::Enter);
    ASSERT_TRUE(frame(h));
    EXPECT_TRUE(commands.empty()) << "the key was pressed before the dialog was on screen";
    h.press_key(tessel_ui::Key::Enter);
    frame(h);
    EXPECT_EQ(commands.size(), 1u) << "an Enter in the open dialog writes";
}

// The new value the dialog asks the user to approve is the value of the words that go out, not the
// number as typed: a scaled integer rounds, a float32 keeps its own digits, a bool is on or off.
TEST(WriteConfirmFrame, TheNewValueIsWhatTheWordsCarry) {
    using mb_core::Scale;
    using mb_core::ValueType;
    auto reg = [](ValueType type, Scale scale) {
        mb_core::Register r;
        r.name = "level";
        r.type = type;
        r.scale = scale;
        r.writable = true;
        return r;
    };
    struct Case {
        mb_core::Register reg;
        std::string typed;
        std::string value_row;  // as read on screen, where blanks paint nothing
    };
    // 15 at scale 10 is 1.5, which rounds to the word 2 and reads 20. 5 at scale 2 is 2.5, which
    // rounds up to 3 and reads 6; rounding half to even would give 4. 9007199254740993 is 2^53 +
    // 1, which a double cannot hold, so it fails if the text passes through one. The dash before
    // the arrow is the old value, as these units have no reading.
    const Case cases[] = {
        {reg(ValueType::U16, Scale::mul(10)), "15", "Value\u2014\u219220"},
        {reg(ValueType::U16, Scale::mul(2)), "5", "Value\u2014\u21926"},
        {reg(ValueType::F32, Scale{}), "0.05", "Value\u2014\u21920.05"},
        {reg(ValueType::Bool, Scale{}), "2", "Value\u2014\u2192ON"},
        {reg(ValueType::I64, Scale{}), "9007199254740993", "Value\u2014\u21929007199254740993"},
    };
    for (const auto& c : cases) {
        mb_engine::shared::EngineState live;
        mb_engine::model::ConnectionModel conn;
        conn.profile.id = "plant";
        conn.profile.name = "Plant";
        mb_core::Map map;
        map.registers.push_back(c.reg);
        conn.units.push_back(mb_engine::model::UnitModel::make("Tank", "tank.mbmap.json", true, 1, 1000,
                                                               std::make_shared<const mb_core::Map>(map)));
        conn.state = ConnState{ConnState::Connected{}};
        live.connections.push_back(std::move(conn));
        writes::WriteConfirm dialog;
        dialog.connection = "plant";
        dialog.unit = 1;
        dialog.register_index = 0;
        dialog.value_text = c.typed;
        std::vector<Command> commands;
        std::uint64_t seq = 0;
        tessel_ui::testing::Harness h;
        h.frame_raw([&](tessel_ui::Context& ctx) {
            writes::WriteEnv env{commands, seq, mb_core::Notation::Modicon, {}};
            writes::show_write_dialog(ctx, env, dialog, writes::resolve_write(dialog, live));
        });
        std::string value_row;
        // Takes the last line that starts with "Value". If none is drawn the string stays empty,
        // which matches no case and so fails.
        for (const auto& line : h.text_lines_in(tessel_ui::Rect({0, 0}, {2000, 2000})))
            if (line.starts_with("Value")) value_row = line;
        EXPECT_EQ(value_row, c.value_row) << c.typed;
    }
}

}  // namespace

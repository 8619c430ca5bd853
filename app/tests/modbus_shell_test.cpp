// The shell over the real Modbus plug-in (without its engine): what a user reaches of it through the
// explorer, drawn frame by frame in the headless harness.
#include "shell_fixture.hpp"

#include <mb_ui/map_editor/csv.hpp>
#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <mb_core/examples.hpp>

#include <hvx_test/support.hpp>
#include <tessel_ui/focus.hpp>
#include <tessel_ui/frame_loop.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace halvex;
using halvex_test::Pointer;

struct ModbusShell {
    hvx_test::TempDir dir;
    std::unique_ptr<frame::App> app;
    std::unique_ptr<tessel_ui::testing::Harness> harness = std::make_unique<tessel_ui::testing::Harness>();
    mb_ui::plugin::ModbusPlugin* modbus = nullptr;

    // With `mqtt_mock`, a mock MQTT plug-in after it: a new connection then asks which protocol. With
    // `chooser`, the file chooser the plug-in's file dialogs run.
    explicit ModbusShell(bool mqtt_mock = false, FileChooser chooser = {}) {
        mb_ui::plugin::PluginOptions options;
        options.start_engine = false;
        std::vector<PluginEntry> entries;
        auto plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(
            mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"},
            options);
        modbus = plugin.get();
        entries.push_back(PluginEntry{std::move(plugin), false});
        if (mqtt_mock) {
            using Mock = testing::NiceMock<halvex_test::ShellMock>;
            auto mqtt = std::make_unique<Mock>(ProtocolKind::Mqtt, std::vector<ConnectionSummary>{});
            entries.push_back(PluginEntry{std::move(mqtt), false});
        }
        project::Project project;
        project.name = "Test";
        project.default_file_name = "test.hvx.yaml";
        app = std::make_unique<frame::App>(Registry::from_entries(std::move(entries)), std::move(project), Settings{},
                                           std::nullopt);
        if (chooser) halvex_test::AppProbe::file_chooser(*app) = std::move(chooser);
    }
    void frame() {
        harness->frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    void click(ImVec2 p) {
        harness->move_mouse(p);
        frame();
        harness->mouse_down();
        frame();
        harness->mouse_up();
        frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
};

constexpr std::string_view cold_room = "cold-room-controller.mbmap.json";

// The shell with a saved project (a project save writes it without a dialog) and the cold-room map's
// tab open.
struct MapShell : ModbusShell {
    std::filesystem::path project_file = dir / "plant.hvx.yaml";
    TabKey tab = mb_ui::proto::tab_key(mb_ui::proto::Map{std::string(cold_room)}, std::nullopt);
    std::string saved_map;

    explicit MapShell(bool mqtt_mock = false, FileChooser chooser = {}) : ModbusShell(mqtt_mock, std::move(chooser)) {
        halvex_test::AppProbe::project(*app).file_path = project_file;
        app->open_tab(tab);
        frames(3);
        saved_map = hvx_test::read_text(map_file());
    }
    std::filesystem::path map_file() const { return mb_ui_test::PluginProbe::store(*modbus).maps_dir / cold_room; }
    // One register added on the page: the map holds edits that are not saved.
    void add_register() {
        ASSERT_TRUE(harness->item("Add register"));
        click(harness->rect("Add register").centre());
        frames(2);
    }
};

TEST(ModbusShell, CtrlSOnAnEditedMapSavesTheMapAndNotTheProject) {
    MapShell shell;
    ASSERT_NO_FATAL_FAILURE(shell.add_register());
    ASSERT_EQ(hvx_test::read_text(shell.map_file()), shell.saved_map) << "the edit is not saved yet";

    shell.harness->press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    shell.frames(2);
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*shell.modbus)) << "the map's write ends";
    shell.frame();
    EXPECT_TRUE(hvx_test::read_text(shell.map_file()) != shell.saved_map) << "the page saved the map";
    EXPECT_FALSE(shell.modbus->tab_title(shell.tab)->unsaved);
    EXPECT_FALSE(std::filesystem::exists(shell.project_file)) << "the project was not saved";

    // Without unsaved edits the shell takes Ctrl+S again and saves the project.
    shell.harness->press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    shell.frames(2);
    EXPECT_TRUE(std::filesystem::exists(shell.project_file));
}

// The map's edits are kept with its tab open and after it closed; either way closing the window asks
// first, and Discard closes it without writing the map.
TEST(ModbusShell, ClosingTheWindowWithAnEditedMapAsksFirst) {
    for (const bool tab_open : {true, false}) {
        SCOPED_TRACE(tab_open ? "tab open" : "tab closed");
        MapShell shell;
        tessel_ui::Context& ctx = shell.harness->ctx();
        EXPECT_TRUE(shell.app->may_close(ctx)) << "nothing unsaved: the window closes at once";
        ASSERT_NO_FATAL_FAILURE(shell.add_register());
        if (!tab_open) {
            shell.harness->press_key(tessel_ui::Key::W, tessel_ui::mods::ctrl);
            shell.frames(2);
            ASSERT_FALSE(shell.app->strip().active());
        }
        EXPECT_FALSE(shell.app->may_close(ctx));
        shell.frames(2);
        ASSERT_TRUE(shell.harness->item("Discard")) << "the question is up";
        shell.click(shell.harness->rect("Discard").centre());
        shell.frames(1);
        EXPECT_TRUE(ctx.take_close_request());
        EXPECT_EQ(hvx_test::read_text(shell.map_file()), shell.saved_map) << "nothing saved";
    }
}

// The plug-in's connection dialog is drawn after the shell's own dialogs and holds the keyboard even
// while none of its fields is active: the shell's shortcuts wait, so that no question or picker opens
// out of sight under it and neither the tab nor the project changes behind it.
TEST(ModbusShell, ShellShortcutsWaitWhileThePluginsDialogIsUp) {
    struct KeyCase {
        const char* name;
        tessel_ui::Key key;
    };
    const KeyCase cases[] = {{"Ctrl+N", tessel_ui::Key::N},
                             {"Ctrl+O", tessel_ui::Key::O},
                             {"Ctrl+W", tessel_ui::Key::W},
                             {"Ctrl+S", tessel_ui::Key::S},
                             {"Ctrl+B", tessel_ui::Key::B}};
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapShell shell(true);
        halvex_test::AppProbe::project(*shell.app).dirty = true;  // opening another project would ask first
        shell.app->queue(frame::act::NewConnection{0});
        shell.frames(3);
        ASSERT_TRUE(shell.harness->item("nc-title")) << "the connection dialog is up";
        shell.click(shell.harness->rect("nc-title").centre());  // its name field lets go of the keyboard
        shell.frame();
        ASSERT_FALSE(tessel_ui::text_field_holds_keyboard());
        const bool side = shell.app->side().visible();

        shell.harness->press_key(c.key, tessel_ui::mods::ctrl);
        shell.frames(2);
        EXPECT_TRUE(shell.harness->item("nc-title")) << "the dialog stays";
        EXPECT_FALSE(shell.app->picker().is_open());
        EXPECT_FALSE(shell.app->dialogs().unsaved);
        EXPECT_FALSE(shell.app->file_dialog_busy());
        const model::Tab* active = shell.app->strip().active();
        EXPECT_TRUE(active && active->key == shell.tab) << "the tab stays open";
        EXPECT_FALSE(std::filesystem::exists(shell.project_file)) << "the project was not saved";
        EXPECT_EQ(shell.app->side().visible(), side);
    }
}

// "Record this connection" in the top bar's menu of one connection while another records switches
// the recording over: the plug-in stops the old one and starts this one. "Stop recording" then stops it.
TEST(ModbusShell, RecordingAnotherConnectionSwitchesTheRecordingToIt) {
    ModbusShell shell;
    const std::string client = "simulator-client";
    const std::string client_name = mb_ui_test::PluginProbe::store(*shell.modbus).saved(client)->name;
    shell.app->queue(frame::act::ToggleRecording{std::string("simulator")});
    shell.app->open_tab(mb_ui::proto::tab_key(mb_ui::proto::Bus{}, client));
    shell.frames(2);
    ASSERT_TRUE(shell.app->recording());
    ASSERT_EQ(shell.app->recording()->first, "simulator");
    ASSERT_EQ(mb_ui_test::PluginProbe::recordings(*shell.modbus).connection(), "simulator");

    // The entry's click is applied at the end of its frame; the toast takes the notice in the next.
    const auto choose = [&](std::string_view entry, std::string_view toast) {
        shell.click(shell.harness->rect("workspace-chip").centre());
        shell.frame();
        ASSERT_TRUE(shell.harness->item(entry)) << entry;
        shell.click(shell.harness->rect(entry).centre());
        ASSERT_TRUE(shell.app->notice()) << entry;
        EXPECT_EQ(shell.app->notice()->title, toast);
        shell.frames(2);
    };
    ASSERT_NO_FATAL_FAILURE(choose("Record this connection", "Recording " + client_name));
    ASSERT_TRUE(shell.app->recording());
    EXPECT_EQ(shell.app->recording()->first, client);
    EXPECT_EQ(mb_ui_test::PluginProbe::recordings(*shell.modbus).connection(), client) << "the engine records this connection now";

    ASSERT_NO_FATAL_FAILURE(choose("Stop recording", "Recording stopped"));
    EXPECT_FALSE(shell.app->recording());
    EXPECT_FALSE(mb_ui_test::PluginProbe::recordings(*shell.modbus).connection());
}

// Deleting the recorded connection ends the recording in the shell too: a connection made later
// under the same id must not start recording by itself.
TEST(ModbusShell, DeletingTheRecordedConnectionStopsTheRecording) {
    ModbusShell shell;
    const std::string client = "simulator-client";
    shell.app->queue(frame::act::ToggleRecording{client});
    shell.frames(2);
    ASSERT_TRUE(shell.app->recording());
    ASSERT_EQ(mb_ui_test::PluginProbe::recordings(*shell.modbus).connection(), client);

    mb_ui::plugin::ops::delete_connection(*shell.modbus, client);
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*shell.modbus)) << "the list is written";
    // The delete's own toast and tab requests stay out, as the call's requests did: the shell's
    // recording is what this test reads.
    auto& outbox = mb_ui_test::PluginProbe::action_flow(*shell.modbus).outbox();
    outbox.toast().reset();
    (void)outbox.take_requests();
    shell.frame();
    EXPECT_FALSE(shell.app->recording()) << "the top bar no longer says it records";
    shell.harness->advance(0.5);  // the toast has entered
    shell.frame();
    std::string shown;
    for (const auto& line : shell.harness->text_lines_in({{0, 0}, {100'000, 100'000}})) shown += line;
    EXPECT_NE(shown.find("Recordingstopped"), std::string::npos) << shown;  // the harness reads no spaces
    shell.frame();
    EXPECT_FALSE(mb_ui_test::PluginProbe::recordings(*shell.modbus).connection());
}

// With the project changed as well, the project's question comes first; once it is saved or its
// changes are discarded, the map's edits are asked about on their own, with no Save that would only
// save the project, and Discard there closes the window.
TEST(ModbusShell, ClosingAfterTheProjectsQuestionStillAsksAboutTheMap) {
    struct Case {
        std::string_view project_answer;
        bool project_written;
    };
    for (const Case& c : {Case{"Save", true}, Case{"Discard", false}}) {
        SCOPED_TRACE(c.project_answer);
        MapShell shell;
        tessel_ui::Context& ctx = shell.harness->ctx();
        // What the last frame shows, line by line joined (the harness reads no spaces).
        const auto shows = [&](std::string_view words) {
            std::string text;
            for (const auto& line : shell.harness->text_lines_in({{0, 0}, {100'000, 100'000}})) text += line;
            return text.find(words) != std::string::npos;
        };
        ASSERT_NO_FATAL_FAILURE(shell.add_register());
        // The map's tab closes (its edits are kept), so that the only Save on screen is the question's.
        shell.harness->press_key(tessel_ui::Key::W, tessel_ui::mods::ctrl);
        shell.frames(2);
        ASSERT_FALSE(shell.app->strip().active());
        halvex_test::AppProbe::project(*shell.app).dirty = true;
        EXPECT_FALSE(shell.app->may_close(ctx));
        shell.frames(2);
        ASSERT_TRUE(shows("plant.hvx.yamlhaschanges"));
        shell.click(shell.harness->rect(c.project_answer).centre());
        shell.frames(3);
        EXPECT_EQ(std::filesystem::exists(shell.project_file), c.project_written);
        EXPECT_FALSE(ctx.take_close_request()) << "the map's edits are still held";
        ASSERT_TRUE(shows("Mapshaveedits"));
        EXPECT_FALSE(shows("plant.hvx.yamlhaschanges")) << "the project's question is not asked again";
        EXPECT_FALSE(shell.harness->item("Save")) << "the map is saved in its own tab";
        shell.click(shell.harness->rect("Discard").centre());
        shell.frames(1);
        EXPECT_TRUE(ctx.take_close_request());
        EXPECT_EQ(std::filesystem::exists(shell.project_file), c.project_written);
        EXPECT_EQ(hvx_test::read_text(shell.map_file()), shell.saved_map);
    }
}

TEST(ModbusShell, DoubleClickingTheSimulatorConnectionOpensItsTab) {
    ModbusShell shell;
    // A page of the TCP client first, so that the home page's own "Simulator" row is not drawn.
    shell.app->open_tab(mb_ui::proto::tab_key(mb_ui::proto::Bus{}, "simulator-client"));
    shell.frame();
    shell.frame();
    ASSERT_TRUE(shell.harness->item("Simulator"));
    const ImVec2 row = shell.harness->rect("Simulator").centre();
    shell.click(row);
    shell.click(row);
    shell.frame();
    ASSERT_TRUE(shell.app->strip().active());
    EXPECT_EQ(shell.app->strip().active()->key, mb_ui::proto::tab_key(mb_ui::proto::Simulator{}, "simulator"));
}

// A file chooser that answers, from the dialog's own thread, only once the test lets it.
struct HeldChooser {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    FileChooser answering(FileAnswer answer) {
        return [released = released, answer](const FileRequest&) {
            released.wait();
            return answer;
        };
    }
};

// The map page's CSV dialogs: their answer shows in the frames the window draws after the dialog's
// thread woke it, with no input (the tools come back, the export and the import are told).
TEST(ModbusShell, TheMapPagesFileDialogAnswersShowWithoutInput) {
    const hvx_test::ScopedEnv display("DISPLAY", ":0");  // the chooser below stands in for the desktop's
    struct Case {
        const char* name;
        const char* tool;
        bool cancel;
        std::string toast;  // the toast's title, spaces left out; empty: none
        bool csv_there;     // the picked file holds the map's registers as CSV
    };
    const Case cases[] = {
        {"export_cancelled", "Export CSV", true, "", false},
        {"import_cancelled", "Import CSV", true, "", false},
        {"export", "Export CSV", false, "Mapexported", false},
        {"import", "Import CSV", false, "CSVimported", true},
        {"import_of_a_missing_file", "Import CSV", false, "CouldnotimporttheCSV", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldChooser held;
        const hvx_test::TempDir out;
        if (c.csv_there)
            hvx_test::write_text(out / "cold-room.csv", mb_ui::map_editor::map_csv_text(mb_core::examples::cold_room_map().registers));
        MapShell shell(false, held.answering(c.cancel ? FileAnswer{std::nullopt} : FileAnswer{out / "cold-room.csv"}));
        auto& h = *shell.harness;
        const auto idle = [&] { return h.idle([&] { shell.frame(); }, 30); };
        ASSERT_TRUE(h.item(c.tool));
        shell.click(h.rect(c.tool).centre());
        shell.frames(tessel_ui::frames_after_input - 1);  // the runner's frames after the click
        idle();
        ASSERT_FALSE(h.item(c.tool)->sense == tessel_ui::Sense::Click) << "greyed while the dialog is up";
        ASSERT_FALSE(h.scheduler().sleep_budget(h.now())) << "the window is idle";

        held.release.set_value();
        for (int i = 0; i < 10'000 && !h.scheduler().sleep_budget(h.now()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(h.scheduler().sleep_budget(h.now())) << "the dialog's thread woke the window";
        idle();
        EXPECT_EQ(h.item(c.tool)->sense, tessel_ui::Sense::Click) << "back once the dialog answered";
        std::string shown;
        for (const auto& line : h.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}))) shown += line + "|";
        if (!c.toast.empty()) {
            EXPECT_NE(shown.find(c.toast), std::string::npos) << shown;
        }
    }
}

// The connection's menu from a row near the window's bottom, taller than the window with 24 sites to
// move to: the frames the window asks for after the opening click put it inside, with no input.
TEST(ModbusShell, AConnectionsMenuFromALowRowIsInsideTheWindowWithoutInput) {
    ModbusShell shell;
    shell.harness = std::make_unique<tessel_ui::testing::Harness>(tessel_ui::testing::HarnessOptions{.display = {1280, 900}});
    for (int i = 1; i <= 24; ++i)
        halvex_test::AppProbe::project(*shell.app).sites.push_back({fmt::format("site-{}", i), fmt::format("Site {}", i)});
    shell.frames(3);
    const tessel_ui::Rect window({0, 0}, {1280, 900});
    ASSERT_TRUE(shell.harness->item("Simulator over TCP/more"));
    const tessel_ui::Rect more = shell.harness->rect("Simulator over TCP/more");
    ASSERT_GT(more.min.y, 900 - 160) << "a row near the bottom";
    shell.click(more.centre());
    EXPECT_LT(shell.harness->idle([&] { shell.frame(); }), 16) << "settles";
    for (const std::string_view entry : {"Traffic", "Delete connection…"}) {
        ASSERT_TRUE(shell.harness->item(entry)) << entry;
        EXPECT_TRUE(window.contains(shell.harness->rect(entry))) << entry << " at " << shell.harness->rect(entry).min.y;
    }
}

// The start scene "transfer": the saved connections as an export to the sample project's folder, read
// back as the file to import, each one already saved.
TEST(ModbusShell, TheTransferSceneOffersTheSavedConnectionsBackAsAnImport) {
    ModbusShell shell;
    halvex_test::AppProbe::start_scene(*shell.app) = "transfer";
    shell.frames(3);
    ASSERT_TRUE(shell.app->dialogs().transfer);
    std::string all;
    for (const auto& line : shell.harness->text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}))) all += line + "|";
    EXPECT_NE(all.find("Exported2connections.~/plant-floor/connections.hvx.json|"), std::string::npos) << all;
    for (const std::string_view row : {"Simulator · MB", "Simulator over TCP · MB"})
        EXPECT_TRUE(shell.harness->item(row)) << row;
    EXPECT_TRUE(shell.harness->item("Import 0 connections")) << "both are saved already";
}

// "Write…" on a project tag opens the plug-in's own write dialog on the register and sends nothing:
// the dialog asks first.
TEST(ModbusShell, WritingATagOpensThePluginsWriteDialogAndSendsNothing) {
    ModbusShell shell;
    mb_engine::model::ConnectionModel link;
    link.profile = *mb_ui_test::PluginProbe::store(*shell.modbus).saved("simulator-client");
    auto map = std::make_shared<const mb_core::Map>(mb_core::examples::cold_room_map());
    link.units.push_back(mb_engine::model::UnitModel::make("cold room", "cold-room-controller.mbmap.json", true, 10,
                                                           1000, map));
    mb_ui_test::PluginProbe::idle_state(*shell.modbus).connections.push_back(std::move(link));
    halvex_test::AppProbe::registry(*shell.app).merge_connections();
    project::ProjectTag setpoint;
    setpoint.id = "cr.setpoint";
    setpoint.label = "Setpoint";
    setpoint.connection = "simulator-client";
    setpoint.address = project::ModbusAddress{10, 3};
    halvex_test::AppProbe::project(*shell.app).tags = {setpoint};
    mb_ui_test::PluginProbe::commands(*shell.modbus).clear();

    shell.app->queue(frame::act::WriteTag{"cr.setpoint"});
    shell.app->drain_actions();
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*shell.modbus).write) << (shell.app->notice() ? shell.app->notice()->body : "no toast");
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*shell.modbus).write->connection, "simulator-client");
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*shell.modbus).write->unit, 10);
    EXPECT_EQ(map->registers[mb_ui_test::PluginProbe::dialogs(*shell.modbus).write->register_index].address, 3u);
    EXPECT_FALSE(shell.app->notice());
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(*shell.modbus).commands().empty()) << "nothing goes to the engine before the dialog is answered";

    // An address no register of the map holds is refused in the plug-in's words.
    mb_ui_test::PluginProbe::dialogs(*shell.modbus).write.reset();
    halvex_test::AppProbe::project(*shell.app).tags[0].address = project::ModbusAddress{10, 60};
    shell.app->queue(frame::act::WriteTag{"cr.setpoint"});
    shell.app->drain_actions();
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*shell.modbus).write);
    ASSERT_TRUE(shell.app->notice());
    EXPECT_EQ(shell.app->notice()->title, "Setpoint cannot be written");
    EXPECT_EQ(shell.app->notice()->body, "Register 60 is not in cold-room-controller.mbmap.json: add it to the map");
}

// "Write…" on a tag of the simulator itself opens no dialog that could never send: the notice points
// to the Simulator tab, where its values are edited.
TEST(ModbusShell, WritingATagOfTheSimulatorPointsToTheSimulatorTab) {
    ModbusShell shell;
    // Wide enough for the grid's last column, the row's menu button.
    shell.harness = std::make_unique<tessel_ui::testing::Harness>(tessel_ui::testing::HarnessOptions{.display = {1800, 1100}});
    project::ProjectTag setpoint;
    setpoint.id = "sim.setpoint";
    setpoint.label = "Setpoint";
    setpoint.connection = "simulator";
    setpoint.address = project::ModbusAddress{10, 3};
    halvex_test::AppProbe::project(*shell.app).tags = {setpoint};
    shell.app->queue(frame::act::OpenTags{std::nullopt, frame::act::TagsView::Tags});
    shell.frames(2);
    halvex_test::AppProbe::fusion(*shell.app).pending_menu = "t:sim.setpoint";
    shell.frames(3);
    ASSERT_TRUE(shell.harness->item("Write…"));
    shell.click(shell.harness->rect("Write…").centre());
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*shell.modbus).write);
    ASSERT_TRUE(shell.app->notice());
    EXPECT_EQ(shell.app->notice()->title, "Setpoint cannot be written");
    EXPECT_EQ(shell.app->notice()->body, "Simulator is the simulator: edit its values in the Simulator tab");
}

}  // namespace

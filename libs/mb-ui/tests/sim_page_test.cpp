// The simulator page through the headless harness: a fault switched on from the page reaches the
// bench simulator, and the client polling it over TCP sees its poll time out; a sine edited in its
// params cell goes on around its centre; a simulator that would listen beyond this computer is
// started only after the user agreed; with its port taken, the page takes a new TCP address, saves it
// with the connection and serves there.
#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/simulator/request_cells.hpp>
#include <mb_ui/simulator/sim_page.hpp>
#include <mb_ui/simulator/tcp_address.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::engine::Command;
using mb_engine::sim::device::Generator;
using mb_engine::sim::device::GeneratorKind;
using mb_engine::shared::EngineState;
using mb_ui_test::folders_in;
using mb_ui_test::Wakes;

// The plug-in of the bench pair with its engine, drawing the simulator's page in the harness.
struct BenchPage {
    hvx_test::TempDir dir;
    mb_ui::plugin::Folders folders = folders_in(dir);
    bool seeded = mb_ui_test::seed_bench_pair(folders).has_value();
    mb_ui::plugin::ModbusPlugin plugin{folders};
    Wakes wakes;
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    halvex::TabKey tab = mb_ui::proto::tab_key(mb_ui::proto::Simulator{}, "simulator");

    BenchPage() { mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle()); }
    void draw(tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); }
    void frame() {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) { draw(ui); });
    }
    std::optional<mb_engine::model::SimStatus> status() const {
        return mb_ui_test::PluginProbe::engine(plugin).read_state([](const EngineState& s) -> std::optional<mb_engine::model::SimStatus> {
            for (const auto& sim : s.simulators)
                if (sim.connection_id == "simulator") return sim;
            return std::nullopt;
        });
    }
    // Shows the page and starts the simulator with its Start button unless it runs already.
    void start() {
        ASSERT_TRUE(seeded);
        ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
        frame();
        auto running = [&] {
            const auto s = status();
            return s && s->running;
        };
        ASSERT_TRUE(wakes.until([&] {
            frame();
            return harness.item("Start") || harness.item("Stop");
        })) << "the page shows its Start or Stop button";
        if (!running()) {
            harness.click(harness.rect("Start").centre(), [&](tessel_ui::Ui& ui) { draw(ui); });
            plugin.tick(f.ctx, harness.ctx());
        }
        ASSERT_TRUE(wakes.until([&] {
            frame();
            return running();
        })) << "Start starts the bench simulator";
    }
};

}  // namespace

TEST(SimulatorPageEndToEnd, SilenceSwitchedOnFromThePageTimesTheClientsPollOut) {
    BenchPage t;
    ASSERT_NO_FATAL_FAILURE(t.start());
    auto& plugin = t.plugin;
    auto& harness = t.harness;
    auto& wakes = t.wakes;
    const auto draw = [&](tessel_ui::Ui& ui) { t.draw(ui); };
    const auto frame = [&] { t.frame(); };
    auto& f = t.f;

    // The client polls the simulator; it answers until the page switches silence on.
    PluginProbe::commands(plugin).push_back(Command{Command::Start{"simulator-client"}});
    const auto client_frames = [&](auto pred) {
        return mb_ui_test::PluginProbe::engine(plugin).read_state([&](const EngineState& s) {
            const auto* c = s.connection("simulator-client");
            return c && std::any_of(c->frames.begin(), c->frames.end(), pred);
        });
    };
    const auto answered = [](const mb_engine::FrameRecord& r) { return std::holds_alternative<mb_engine::FrameOutcome::Ok>(r.outcome.value); };
    const auto timed_out = [](const mb_engine::FrameRecord& r) {
        return std::holds_alternative<mb_engine::FrameOutcome::Timeout>(r.outcome.value);
    };
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return client_frames(answered);
    })) << "the client's polls are answered";
    ASSERT_FALSE(client_frames(timed_out));

    auto& view = std::get<mb_ui::plugin::SimulatorViewState>(plugin.view_memory().kept({"simulator", mb_ui::proto::Simulator{}}));
    view.pane = mb_ui::plugin::SimPane::Faults;
    frame();
    const std::string silence = "Silence 1 in 0 requests";
    ASSERT_TRUE(harness.item(silence)) << "the Faults pane shows the silence switch";
    harness.click(harness.rect(silence).centre(), draw);
    EXPECT_EQ(view.faults.silence_n, 5u) << "a switched-on silence gets 1 in 5";
    EXPECT_EQ(view.fault_texts[2], "5");
    plugin.tick(f.ctx, harness.ctx());
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return client_frames(timed_out);
    })) << "a poll of the silenced unit times out";
    const auto faults = mb_ui_test::PluginProbe::engine(plugin).read_state([](const EngineState& s) {
        for (const auto& sim : s.simulators)
            if (sim.connection_id == "simulator") return sim.faults;
        return mb_engine::sim::device::Faults{};
    });
    EXPECT_TRUE(faults.silence_on);
    EXPECT_EQ(faults.silence_n, 5u);

    // The Requests pane lists the unanswered request as the simulator saw it.
    view.pane = mb_ui::plugin::SimPane::Requests;
    ASSERT_TRUE(wakes.until([&] {
        frame();
        if (!view.log) return false;
        for (std::size_t i : view.request_rows)
            if ((*view.log)[i].response.empty()) return true;
        return false;
    })) << "a request without a reply among the answered ones";
    EXPECT_GT(mb_ui_test::PluginProbe::engine(plugin).read_state([](const EngineState& s) {
        for (const auto& sim : s.simulators)
            if (sim.connection_id == "simulator") return sim.tcp_clients;
        return 0u;
    }), 0u) << "the client counts among the simulator's TCP clients";
    plugin.shutdown();
}

TEST(SimulatorPageEndToEnd, ASineEditedInItsParamsCellGoesOnAroundItsCentre) {
    BenchPage t;
    ASSERT_NO_FATAL_FAILURE(t.start());
    const auto started = t.status();
    ASSERT_TRUE(started && started->map);
    const auto& registers = started->map->registers;
    const auto found = std::find_if(registers.begin(), registers.end(), [](const auto& r) { return r.name == "temp_room"; });
    ASSERT_NE(found, registers.end());
    const auto row = static_cast<std::size_t>(found - registers.begin());
    ASSERT_EQ(started->generators.at(row), (Generator{GeneratorKind::Sine, 600, 0.3})) << "the cold room's sine";
    const std::string cell = fmt::format("sim-regssimulator-cell-{}-", row);
    // The glyphs of a cell, without blanks.
    const auto cell_text = [&](std::size_t column) { return t.harness.text_in(t.harness.rect(cell + std::to_string(column))); };
    auto& view = std::get<mb_ui::plugin::SimulatorViewState>(t.plugin.view_memory().kept({"simulator", mb_ui::proto::Simulator{}}));

    // After each edit the simulator ticks on with the new sine.
    struct Edit {
        std::string opened;   // the text the cell opens with
        std::size_t erased;   // characters erased from its end; 0: the whole text is typed over
        std::string typed;
        std::uint32_t period;
    } edits[] = {
        {"\u221218.4 ± 0.30 · 600 s", 0, "-10 ± 0.30 · 600 s", 600},  // a new centre
        {"\u221210 ± 0.30 · 600 s", 5, "60 s", 60},                     // the period alone
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.opened + " to " + e.typed);
        // The cell is opened once the register has left its centre, so that the centre and the value
        // it shows differ.
        ASSERT_TRUE(t.wakes.until([&] {
            t.frame();
            const auto s = t.status();
            return s && s->values.at(row) != s->base_values.at(row);
        }));
        t.harness.click(t.harness.rect(cell + "6").centre(), [&](tessel_ui::Ui& ui) { t.draw(ui); });
        t.frame();
        t.frame();
        ASSERT_TRUE(view.cell_edit.has_value()) << "a click opens the params cell";
        EXPECT_EQ(view.cell_edit->text, e.opened);
        if (e.erased == 0) t.harness.press_key(tessel_ui::Key::A, tessel_ui::mods::ctrl);
        t.frame();
        for (std::size_t i = 0; i < e.erased; ++i) {
            t.harness.press_key(tessel_ui::Key::Backspace);
            t.frame();
            t.frame();  // with the key up, so that the next press is a new one
        }
        t.harness.type_text(e.typed);
        t.frame();
        t.harness.press_key(tessel_ui::Key::Enter);
        t.frame();
        EXPECT_FALSE(view.cell_edit.has_value()) << "the text is accepted";
        const Generator wanted{GeneratorKind::Sine, e.period, 0.3};
        ASSERT_TRUE(t.wakes.until([&] {
            t.frame();
            const auto s = t.status();
            // The first edit keeps the sine as it was: only the centre tells the edit has landed.
            return s && s->generators.at(row) == wanted && s->base_values.at(row) == -10 && s->values.at(row) != -10;
        })) << "the register goes on as the edited sine";
        t.frame();  // drawn from a state at least as new as the one just seen
        const auto now = t.status();
        EXPECT_EQ(now->base_values.at(row), -10) << "around the typed centre";
        EXPECT_NEAR(now->values.at(row), -10, 0.3 + 1e-9) << "within the amplitude";
        EXPECT_TRUE(cell_text(5).starts_with("sine")) << cell_text(5);
        EXPECT_EQ(cell_text(6), fmt::format("\u221210±0.30·{}s", e.period));
    }
    t.plugin.shutdown();
}

TEST(SimulatorPage, AStartBeyondLoopbackAsksFirstAndAbsentSimulatorsSaySo) {
    hvx_test::TempDir dir;
    auto plugin = mb_ui_test::offline_plugin(dir);
    auto saved = std::find_if(PluginProbe::store(*plugin).connections.begin(), PluginProbe::store(*plugin).connections.end(),
                              [](const auto& c) { return c.id == "simulator"; });
    ASSERT_NE(saved, PluginProbe::store(*plugin).connections.end());
    std::get<mb_engine::SimulatorTransport>(saved->transport.value).tcp_bind = "0.0.0.0:5020";
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Simulator{}, "simulator");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); };
    harness.frame(draw);
    EXPECT_FALSE(harness.item("Start")) << "no simulator in the engine: only the notice";

    mb_engine::model::SimStatus sim;
    sim.connection_id = "simulator";
    sim.unit = 10;
    PluginProbe::idle_state(*plugin).simulators.push_back(sim);
    harness.frame(draw);
    ASSERT_TRUE(harness.item("Start"));
    harness.click(harness.rect("Start").centre(), draw);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).confirmation.has_value()) << "listening on 0.0.0.0 needs the user's consent";
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).confirmation->title, "Serve Modbus on the network?");
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).confirmation->action,
              mb_ui::plugin::ModbusAction{mb_ui::plugin::ModbusAction::StartRemoteSimulator{"simulator"}});
}

namespace {

// An offline plug-in whose idle state holds a simulator of an int16, a uint16, a uint16 in tenths
// and a bool register.
struct OfflineSim {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = mb_ui_test::offline_plugin(dir);
    mb_ui::plugin::ViewCtx host = plugin->page_ctx();
    mb_ui::plugin::SimulatorViewState view;
    tessel_ui::testing::Harness harness;

    OfflineSim() {
        auto map = std::make_shared<mb_core::Map>();
        const auto add = [&](std::string name, mb_core::ValueType type, mb_core::Scale scale = {}) {
            mb_core::Register r;
            r.name = std::move(name);
            r.type = type;
            r.scale = scale;
            r.address = static_cast<std::uint16_t>(map->registers.size());
            map->registers.push_back(r);
        };
        add("level", mb_core::ValueType::I16);
        add("flow", mb_core::ValueType::U16);
        add("flow_tenths", mb_core::ValueType::U16, mb_core::Scale::div(10));
        add("pump_on", mb_core::ValueType::Bool);
        mb_engine::model::SimStatus sim;
        sim.connection_id = "simulator";
        sim.unit = 10;
        sim.map = map;
        sim.values = {5, 7, 7, 0};
        sim.generators = {{}, {}, {}, {}};
        PluginProbe::idle_state(*plugin).simulators.push_back(sim);
    }
    void draw(tessel_ui::Ui& ui) { mb_ui::simulator::show_simulator(ui, host, view, "simulator"); }
    // Clicks the value cell of `row`, types `text` after the value shown (or over it, with
    // `over`) and presses Enter; returns the commands that frame queued.
    std::vector<Command> commit(std::string_view text, std::size_t row = 0, bool over = false) {
        const auto body = [&](tessel_ui::Ui& ui) { draw(ui); };
        harness.frame(body);
        const auto cell = harness.rect(fmt::format("sim-regssimulator-cell-{}-2", row));
        const std::string shown = harness.text_in(cell);
        harness.click(cell.centre(), body);
        harness.frame(body);  // the editor asks for the focus
        harness.frame(body);  // and holds it
        EXPECT_TRUE(view.cell_edit.has_value()) << "a click opens the value cell";
        EXPECT_EQ(view.cell_edit ? view.cell_edit->text : "", shown) << "with the value as shown";
        if (over) {
            harness.press_key(tessel_ui::Key::A, tessel_ui::mods::ctrl);
            harness.frame(body);
        }
        harness.type_text(text);
        harness.frame(body);
        harness.press_key(tessel_ui::Key::Enter);
        harness.frame(body);
        harness.frame(body);
        return std::exchange(PluginProbe::commands(*plugin), {});
    }
};

}  // namespace

TEST(SimulatorPage, ARefusedValueReopensTheCellAndAnAcceptedOneIsSent) {
    OfflineSim t;
    auto sent = t.commit("0 0");
    EXPECT_TRUE(sent.empty()) << "a value with a blank inside is refused";
    ASSERT_TRUE(t.view.cell_edit.has_value()) << "the cell opens again";
    EXPECT_EQ(t.view.cell_edit->text, "50 0");
    EXPECT_TRUE(t.view.cell_edit->rejected);
    EXPECT_EQ(t.view.cell_edit->column, 2u);

    t.view.cell_edit.reset();
    sent = t.commit("0");
    ASSERT_EQ(sent.size(), 1u);
    const auto* value = std::get_if<Command::SimSetValue>(&sent[0].value);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->value, 50);
    EXPECT_EQ(value->register_index, 0u);
    EXPECT_EQ(value->id, "simulator");
    EXPECT_FALSE(t.view.cell_edit.has_value());

    // A number the register cannot carry is refused the same way, and one it can is sent.
    struct Case {
        std::size_t row;
        std::string typed;
        std::optional<double> sent;
    } cases[] = {
        {1, "70000", std::nullopt},  // past 65535
        {1, "-1", std::nullopt},     // below 0
        {1, "65535", 65535},
        {2, "7000", std::nullopt},   // 70000 tenths
        {2, "6553.5", 6553.5},
        {3, "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        t.view.cell_edit.reset();
        sent = t.commit(c.typed, c.row, true);
        if (!c.sent) {
            EXPECT_TRUE(sent.empty());
            ASSERT_TRUE(t.view.cell_edit.has_value()) << "the cell opens again";
            EXPECT_EQ(t.view.cell_edit->text, c.typed);
            EXPECT_TRUE(t.view.cell_edit->rejected);
            EXPECT_EQ(t.view.cell_edit->row, c.row);
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const auto* v = std::get_if<Command::SimSetValue>(&sent[0].value);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->value, *c.sent);
        EXPECT_EQ(v->register_index, c.row);
        EXPECT_FALSE(t.view.cell_edit.has_value());
    }
}

TEST(SimulatorPage, TheGeneratorMenuOfARowWithoutGeneratorsOffersOnlyFixed) {
    OfflineSim t;
    const auto body = [&](tessel_ui::Ui& ui) { t.draw(ui); };
    // Opens the generator menu of `row` and clicks its "ramp"; returns the commands queued.
    const auto pick_ramp = [&](std::size_t row) {
        t.harness.frame(body);
        t.harness.click(t.harness.rect(fmt::format("sim-regssimulator-cell-{}-5", row)).centre(), body);
        t.harness.frame(body);
        EXPECT_TRUE(t.harness.item("ramp")) << "the menu is open";
        if (t.harness.item("ramp")) t.harness.click(t.harness.rect("ramp").centre(), body);
        t.harness.frame(body);
        return std::exchange(PluginProbe::commands(*t.plugin), {});
    };
    const auto sent = pick_ramp(1);
    ASSERT_EQ(sent.size(), 1u) << "a uint16 register runs a ramp";
    const auto* g = std::get_if<Command::SimSetGenerator>(&sent[0].value);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->generator.kind, GeneratorKind::Ramp);
    EXPECT_EQ(g->register_index, 1u);
    EXPECT_TRUE(pick_ramp(3).empty()) << "a bool register runs none";
}

TEST(SimulatorPage, TheHeaderShowsTheWholeConnectionLineInA1440PointWindow) {
    // A 1440-point window leaves the page 1100 points right of the 40-point stripe and the
    // 300-point side panel.
    hvx_test::TempDir dir;
    auto plugin = mb_ui_test::offline_plugin(dir);
    auto map = std::make_shared<mb_core::Map>();
    map->title = "cold-room-controller.mbmap.json";
    mb_engine::model::SimStatus sim;
    sim.connection_id = "simulator";
    sim.running = true;
    sim.unit = 10;
    sim.map = map;
    sim.serial_path = "/dev/pts/7";
    sim.tcp_address = "127.0.0.1:5020";
    PluginProbe::idle_state(*plugin).simulators.push_back(sim);
    mb_ui::plugin::ViewCtx host = plugin->page_ctx();
    mb_ui::plugin::SimulatorViewState view;
    tessel_ui::testing::Harness harness({.display = {1440, 900}});
    const tessel_ui::Rect page({340, 0}, {1440, 900});
    const auto draw = [&](tessel_ui::Ui& ui) {
        ui.child(page, [&](tessel_ui::Ui& inner) { mb_ui::simulator::show_simulator(inner, host, view, "simulator"); });
    };
    harness.frame(draw);
    harness.frame(draw);
    const std::string header = harness.text_in(tessel_ui::Rect(page.min, {page.max.x, page.min.y + 36}));
    EXPECT_NE(header.find("unit10·cold-room-controller.mbmap.json·RTU/dev/pts/7"), std::string::npos) << header;
    EXPECT_NE(header.find("TCP127.0.0.1:5020"), std::string::npos) << header;
    EXPECT_EQ(header.find("\u2026"), std::string::npos) << "nothing is cut: " << header;

    // With room to spare the count of TCP clients follows the address.
    const tessel_ui::Rect wide({0, 0}, {1440, 900});
    const auto draw_wide = [&](tessel_ui::Ui& ui) {
        ui.child(wide, [&](tessel_ui::Ui& inner) { mb_ui::simulator::show_simulator(inner, host, view, "simulator"); });
    };
    harness.frame(draw_wide);
    harness.frame(draw_wide);
    const std::string wide_header = harness.text_in(tessel_ui::Rect(wide.min, {wide.max.x, 36}));
    EXPECT_NE(wide_header.find("TCP127.0.0.1:5020·0of16clients"), std::string::npos) << wide_header;
}

namespace {

// The address "host:port" held for the test: by a listener of its own while no other listens there,
// else by the program that does. Either way a simulator cannot listen there.
class TakenAddress {
public:
    explicit TakenAddress(const std::string& bind) {
        const std::size_t colon = bind.rfind(':');
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(std::uint16_t(std::stoi(bind.substr(colon + 1))));
        if (::inet_pton(AF_INET, bind.substr(0, colon).c_str(), &at.sin_addr) != 1) ADD_FAILURE() << bind;
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // As the simulator's own listener does: a connection of an earlier run waiting out its
        // TIME_WAIT on the port must not keep this listener off it.
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) {
            if (::listen(fd_, 1) != 0) ADD_FAILURE() << "listen on " << bind << ": " << std::strerror(errno);
        } else if (errno != EADDRINUSE) {
            ADD_FAILURE() << "bind " << bind << ": " << std::strerror(errno);
        }
    }
    ~TakenAddress() { ::close(fd_); }
    TakenAddress(const TakenAddress&) = delete;
    TakenAddress& operator=(const TakenAddress&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

TEST(SimulatorPage, ATcpAddressIsCheckedAsTheTcpFormChecksAHostAndPort) {
    const struct {
        const char* typed;
        std::optional<std::string_view> problem;
    } cases[] = {
        {"127.0.0.1:1502", std::nullopt},
        {"  localhost:1502 ", std::nullopt},
        {"[::1]:1502", std::nullopt},
        {"0.0.0.0:+502", std::nullopt},
        {"127.0.0.1:0", "Port is 1\u201365535."},
        {"127.0.0.1:65536", "Port is 1\u201365535."},
        {"127.0.0.1", "Port is 1\u201365535."},
        {"127.0.0.1:", "Port is 1\u201365535."},
        {":1502", "Enter the address to listen on, as host:port."},
        {"[]:1502", "Enter the address to listen on, as host:port."},
        {"", "Enter the address to listen on, as host:port."},
        {"bench host:1502", "No spaces in a host name."},
    };
    for (const auto& c : cases) EXPECT_EQ(mb_ui::simulator::tcp_address_problem(c.typed), c.problem) << '"' << c.typed << '"';
}

// Another program holds the simulator's default port: its start fails, the explorer's notice points
// to the Simulator tab, the tab takes a new address (refusing one it cannot listen on), saves it with
// the connection, and Start serves there, where a Modbus client reads the map.
TEST(SimulatorPageEndToEnd, WithItsPortTakenTheSimulatorServesWhereItsPageIsTold) {
    hvx_test::TempDir dir;
    const mb_ui::plugin::Folders folders = folders_in(dir);
    const auto saved_bind = [&](const mb_ui::store::ConnectionStore& store) {
        const auto* sim = store.saved("simulator");
        return sim ? std::get<mb_engine::SimulatorTransport>(sim->transport.value).tcp_bind : std::string();
    };
    // The simulator's saved address is a port of this test's own, held as another program would hold
    // the usual 5020: the test neither needs 5020 free nor takes it from a Halvex or a test beside it.
    const std::string default_bind = "127.0.0.1:" + std::to_string(hvx_test::reserved_tcp_port());
    {
        auto store = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
        ASSERT_FALSE(saved_bind(store).empty());
        mb_engine::ConnectionProfile simulator = *store.saved("simulator");
        std::get<mb_engine::SimulatorTransport>(simulator.transport.value).tcp_bind = default_bind;
        ASSERT_TRUE(store.upsert(std::move(simulator)));
        ASSERT_TRUE(store.save());
    }
    const TakenAddress taken(default_bind);

    mb_ui::plugin::ModbusPlugin plugin{folders};
    ASSERT_TRUE(PluginProbe::engine(plugin).running());
    Wakes wakes;
    PluginProbe::host(plugin).set_window_repaint(wakes.handle());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Simulator{}, "simulator");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
    const auto frame = [&] {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame(draw);
    };
    const auto read = [&](auto look) { return PluginProbe::engine(plugin).read_state(look); };
    const auto failure = [&] {
        return read([](const EngineState& s) -> std::optional<std::string> {
            const auto* c = s.connection("simulator");
            const auto* failed = c ? std::get_if<mb_engine::conn::ConnState::Failed>(&c->state.value) : nullptr;
            return failed ? std::optional(failed->message) : std::nullopt;
        });
    };
    const auto serving_at = [&] {
        return read([](const EngineState& s) -> std::optional<std::string> {
            for (const auto& sim : s.simulators)
                if (sim.connection_id == "simulator" && sim.running) return sim.tcp_address.value_or("");
            return std::nullopt;
        });
    };
    const auto click_start = [&] {
        ASSERT_TRUE(wakes.until([&] {
            frame();
            return harness.item("Start").has_value();
        })) << "the page shows Start";
        harness.click(harness.rect("Start").centre(), draw);
    };
    // Types `text` over the whole of the address field.
    const auto retype = [&](std::string_view text) {
        harness.click(harness.rect("host:port").centre(), draw);
        frame();
        harness.press_key(tessel_ui::Key::A, tessel_ui::mods::ctrl);
        frame();
        harness.type_text(text);
        frame();
    };

    ASSERT_NO_FATAL_FAILURE(click_start());
    auto& view = std::get<mb_ui::plugin::SimulatorViewState>(plugin.view_memory().kept({"simulator", mb_ui::proto::Simulator{}}));
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return failure().has_value();
    })) << "the start on " << default_bind << " fails";
    EXPECT_NE(failure()->find("in use"), std::string::npos) << *failure();
    frame();
    const auto notices = plugin.connection_notices("simulator");
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0].label, "port in use");
    EXPECT_EQ(notices[0].text, *failure() + "; set another TCP address in the Simulator tab");

    // The field shows the saved address; one the simulator cannot listen on is refused and not saved.
    ASSERT_TRUE(harness.item("host:port")) << "a simulator that is not running takes a new address";
    EXPECT_EQ(view.tcp_address, default_bind);
    retype("127.0.0.1:0");
    harness.click(harness.rect("Save").centre(), draw);
    frame();
    const auto lines = harness.text_lines_in(tessel_ui::Rect({0, 0}, {4096, 4096}));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("TCPaddress") && line.ends_with("SavePortis1\u201365535.");
    })) << ::testing::PrintToString(lines);
    EXPECT_EQ(saved_bind(PluginProbe::store(plugin)), default_bind);

    // A free port, saved with Enter: on disk with the connection, and Start serves there.
    const std::string moved = "127.0.0.1:" + std::to_string(hvx_test::reserved_tcp_port());
    retype(moved);
    EXPECT_FALSE(view.tcp_address_problem) << "typing clears the refusal";
    harness.press_key(tessel_ui::Key::Enter);
    frame();
    EXPECT_EQ(saved_bind(PluginProbe::store(plugin)), moved);
    EXPECT_EQ(saved_bind(mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings)), moved)
        << "connections.json holds the new address";
    ASSERT_NO_FATAL_FAILURE(click_start());
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return serving_at().has_value();
    })) << "Start serves on the new address; failure: " << failure().value_or("none");
    EXPECT_EQ(serving_at(), moved);
    frame();
    EXPECT_FALSE(harness.item("host:port")) << "a running simulator keeps its address";

    // A Modbus TCP client pointed at the new port reads every register of the map.
    auto client = *PluginProbe::store(plugin).saved("simulator-client");
    std::get<mb_engine::TcpTransport>(client.transport.value).port = std::uint16_t(std::stoi(moved.substr(moved.rfind(':') + 1)));
    PluginProbe::commands(plugin).push_back(Command{Command::Upsert{client}});
    PluginProbe::commands(plugin).push_back(Command{Command::Start{client.id}});
    EXPECT_TRUE(wakes.until([&] {
        frame();
        return read([](const EngineState& s) {
            const auto* c = s.connection("simulator-client");
            if (!c || c->units.empty() || !c->units[0].map || c->units[0].readings.empty()) return false;
            return std::all_of(c->units[0].readings.begin(), c->units[0].readings.end(), [](const auto& r) { return r.has_value(); });
        });
    })) << "the client reads the map at " << moved;
    plugin.shutdown();
}

// A connection list that cannot be written keeps the address it had: the user is told, and the
// field keeps what was typed.
TEST(SimulatorPage, AnAddressThatCannotBeSavedIsToldAndNotTaken) {
    hvx_test::TempDir dir;
    auto plugin = mb_ui_test::offline_plugin(dir);
    auto& store = PluginProbe::store(*plugin);
    const auto* saved = store.saved("simulator");
    ASSERT_NE(saved, nullptr);
    const std::string before = std::get<mb_engine::SimulatorTransport>(saved->transport.value).tcp_bind;
    auto& live = PluginProbe::idle_state(*plugin).connections.emplace_back();
    live.profile = *saved;  // in the engine, never started
    store.save_blocked = "connections.json cannot be read";
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Simulator{}, "simulator");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); };
    harness.frame(draw);
    ASSERT_TRUE(harness.item("Start")) << "a simulator that never started can be started from its page";
    ASSERT_TRUE(harness.item("host:port"));
    harness.click(harness.rect("host:port").centre(), draw);
    harness.press_key(tessel_ui::Key::A, tessel_ui::mods::ctrl);
    harness.frame(draw);
    harness.type_text("127.0.0.1:1502");
    harness.frame(draw);
    f.requests.clear();
    harness.click(harness.rect("Save").centre(), draw);
    const auto toasts = mb_ui_test::toast_titles(f.requests);
    EXPECT_EQ(toasts, std::vector<std::string>{"Address not saved"});
    EXPECT_EQ(std::get<mb_engine::SimulatorTransport>(store.saved("simulator")->transport.value).tcp_bind, before);
    auto& view = std::get<mb_ui::plugin::SimulatorViewState>(plugin->view_memory().kept({"simulator", mb_ui::proto::Simulator{}}));
    EXPECT_EQ(view.tcp_address, "127.0.0.1:1502");
}

// The action queue against the real plug-in (bench simulator on any free port, or an engine whose
// connections only wait): queue order, what an action queues waits for the next dispatch, the
// requests' order across the flush, the command ids, and connect and disconnect.
#include "plugin_run.hpp"
#include "saved_connections_run.hpp"

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/store/store.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_core/overloaded.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace engine = opc_engine::engine;
namespace action = opc_ui::action;
using namespace std::chrono_literals;
using opc_ui::state::ViewKey;

// Builds a saved connection in site "Lab" without security. Only the id, the name and the login
// vary; a test that needs another policy or a missing password sets that field on the returned
// profile.
opc_ui::store::Profile action_profile(std::string id, std::string name, opc_ui::store::Login login = opc_ui::store::Anonymous{}) {
    opc_ui::store::Profile p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.site = "Lab";
    p.url = "opc.tcp://127.0.0.1:4/" + p.id;
    p.policy = "None";
    p.mode = opc_ui::store::SecurityMode::None;
    p.login = std::move(login);
    return p;
}

// The plug-in on a temporary folder holding `saved`; with `waiting`, connections never get further
// than the engine's first state, so tests decide what the engine's records say.
struct ActionRun : opc_ui_test::PluginRun {
    // The workspace file has to be on disk before the plug-in is built, since the saved profiles
    // reach it only through that file. Site "Lab" is written even when `saved` is empty.
    explicit ActionRun(const std::vector<opc_ui::store::Profile>& saved, bool waiting = false) {
        hvx_test::write_text(dir / "opcua" / "workspace.json", opc_ui::store::workspace_text({"Lab"}, saved));
        opc_ui::plugin::PluginOptions o = options();
        // Only the connection task is swapped; the other start inputs pass through to the real
        // engine. Without `waiting` the engine runs as the options set it up, which the bench
        // tests need for a real session.
        if (waiting)
            o.starters.engine = [](engine::StartInputs inputs) {
                inputs.tasks.connection = opc_ui_test::connection_that_waits;
                return engine::EngineHandle::start(std::move(inputs));
            };
        build(std::move(o));
    }
    // Shuts the plug-in down here, while the host and the temporary folder of the base class still
    // exist; those go only after this body has run.
    ~ActionRun() { plugin->shutdown(); }

    // Row keys carry a prefix: "c:" and the connection's id, or "s:" and a lower-case form of the
    // site's name, so site "Lab" is "s:lab".
    bool expanded(const std::string& key) const { return opc_ui_test::PluginProbe::pages(*plugin).explorer.expanded.contains(key); }
    // The shell's requests so far, each as a short text, and then none.
    std::vector<std::string> take_requests() {
        std::vector<std::string> out;
        // The exchange leaves the host's list empty, so each call returns just what came since the
        // previous one. Tests therefore call it once and drop the result to clear requests raised
        // by their own setup.
        for (const halvex::PluginRequest& r : std::exchange(host.requests, {}))
            out.push_back(std::visit(hvx_core::overloaded{
                                         [](const halvex::OpenTab& t) { return "tab " + t.key.kind; },
                                         [](const halvex::request::RevealConnection& c) {
                                             return "reveal " + c.connection;
                                         },
                                         [](const halvex::request::ShowToast& t) {
                                             return "toast " + t.title + ": " + t.body;
                                         },
                                         [](const halvex::request::ToggleRecording& t) {
                                             // The request's connection is optional; a request
                                             // without one reads "record (none)" and cannot be
                                             // mistaken for a named server.
                                             return "record " + t.connection.value_or("(none)");
                                         },
                                         [](const halvex::request::ShowSide& s) {
                                             // The section appears as its enum value, so a plain
                                             // request reads "side 3" and a toggling one "side 3
                                             // toggle". Reordering that enum changes the texts the
                                             // tests expect.
                                             return "side " + std::to_string(static_cast<int>(s.section)) +
                                                    (s.toggle ? " toggle" : "");
                                         },
                                         [](const auto&) { return std::string("other"); },
                                     },
                                     r));
        return out;
    }
    // What the engine's own record says about a connection. Empty has two meanings: the plug-in
    // has no live entry for the id, or it has one but the engine holds no record for it yet. A
    // test that must tell them apart also checks the entry.
    std::optional<engine::shared::ConnState> engine_state(std::string_view id) const {
        const opc_ui::live::LiveEntry* entry = opc_ui_test::PluginProbe::live(*plugin).entry(id);
        if (!entry) return std::nullopt;
        return opc_ui_test::PluginProbe::live(*plugin).shared->read([&](const engine::shared::State& s) {
            const auto* record = s.connection(entry->conn);
            // The state is copied out inside the callback, so no pointer into the engine's shared
            // state leaves the read.
            return record ? std::optional(record->state) : std::nullopt;
        });
    }
};

// Covers two different failures, an id that is not saved and a saved profile whose policy name is
// unknown, followed by a connect that must still be performed.
TEST(OpcActions, FailuresBecomeToastsInQueueOrderAndTheLoopGoesOn) {
    opc_ui::store::Profile typo = action_profile("typo", "Typo");
    // The lower-case spelling is what makes this profile fail; the policy name is not matched
    // regardless of case.
    typo.policy = "basic256sha256";
    ActionRun run({action_profile("plant", "Plant"), typo}, true);
    opc_ui_test::PluginProbe::queue(*run.plugin, action::Connect{"nowhere"});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::Connect{"typo"});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::Connect{"plant"});
    // One frame performs all three queued actions and then hands the shell its requests, so both
    // toasts can be read right after it.
    run.tick();
    EXPECT_EQ(run.take_requests(),
              (std::vector<std::string>{"toast Could not connect: That connection is not saved.",
                                        "toast Could not connect: Halvex does not know the security policy "
                                        "basic256sha256."}));
    ASSERT_NE(opc_ui_test::PluginProbe::live(*run.plugin).entry("plant"), nullptr) << "the third action ran after two failures";
    EXPECT_TRUE(run.expanded("c:plant")) << "a connect opens the connection's row";
    // The failed connect leaves its row closed; only a connect that gets going opens it.
    EXPECT_FALSE(run.expanded("c:typo"));
}

// Duplicating queues a follow-up action that reveals the copy. The test holds the plug-in between
// the two dispatches to show that the running one does not perform what it queued itself.
TEST(OpcActions, WhatAnActionQueuesWaitsForTheNextDispatch) {
    // The user-name login matters here: with an anonymous one there would be no password for the
    // copy to lack.
    ActionRun run({action_profile("pump", "Pump house", opc_ui::store::UserName{"operator"})}, true);
    opc_ui_test::PluginProbe::queue(*run.plugin, action::DuplicateConnection{"pump"});
    run.tick();
    const auto& profiles = opc_ui_test::PluginProbe::live(*run.plugin).store.profiles;
    ASSERT_EQ(profiles.size(), 2u);
    // The copy's id comes from its new name, not from the original's id: "Pump house copy" becomes
    // "pump-house-copy", although the original is "pump".
    EXPECT_EQ(profiles[1].id, "pump-house-copy");
    EXPECT_EQ(profiles[1].name, "Pump house copy");
    EXPECT_TRUE(profiles[1].password_missing) << "the password is saved under the original's id";
    EXPECT_EQ(run.take_requests(), std::vector<std::string>{"toast Connection duplicated: Pump house copy"});
    EXPECT_FALSE(run.expanded("c:pump-house-copy")) << "the reveal was queued by the running dispatch";
    // The second dispatch performs the waiting reveal, which opens the site's row as well as the
    // connection's, so that the copy is in sight.
    opc_ui_test::PluginProbe::apply(*run.plugin);
    EXPECT_TRUE(run.expanded("c:pump-house-copy"));
    EXPECT_TRUE(run.expanded("s:lab"));
}

// The queue is filled in an order that differs from the expected one: the failing connect comes
// first, yet its toast arrives last. The order of the result thus comes from the flush and not
// from the queue.
TEST(OpcActions, TheFlushHandsTabsThenRevealsThenNoticesAndNeverTheDecoder) {
    ActionRun run({action_profile("plant", "Plant")}, true);
    opc_ui_test::PluginProbe::queue(*run.plugin, action::Connect{"nowhere"});
    // This view leaves no request at all; the expected list below has tabs only for the recording
    // and the server.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenView{ViewKey::Decoder{}});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenView{ViewKey::Recording{"plant-20261228-2000"}});
    // A server's view asks for two things, its tab and a reveal of its connection. The recording's
    // view asks for a tab alone.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenView{ViewKey::Server{"plant"}});
    // Queueing by itself starts nothing, so the load found after the frame was started by
    // performing the action.
    EXPECT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).recording_loads.loads.empty());
    run.tick();
    EXPECT_EQ(run.take_requests(),
              (std::vector<std::string>{"tab recording", "tab server", "reveal plant",
                                        "toast Could not connect: That connection is not saved."}));
    EXPECT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).recording_loads.loads.contains("plant-20261228-2000"))
        << "the recording's read starts with its tab";
    // Opening the server's view also opens the rows that lead to it in the explorer, site first
    // and then connection.
    EXPECT_TRUE(run.expanded("s:lab"));
    EXPECT_TRUE(run.expanded("c:plant"));
}

// The action a command id gives, as its tag and the connection it names (none: no such field).
struct CommandCase {
    // The text as a menu or a shortcut would send it: a name, or a name, a colon and an argument.
    std::string_view command;
    // The position of the expected action in the `UiAction` variant, empty when the command must
    // give no action. Inserting or moving an alternative there shifts these numbers.
    std::optional<std::size_t> tag;
    std::optional<std::string> conn = std::nullopt;
};

// Flattens an action of any type to the one name it carries, so that a single table can check them
// all. A `conn` field is looked at first, then `site`, and an action with neither gives an empty
// result.
std::optional<std::string> conn_of(const opc_ui::action::UiAction& a) {
    return std::visit(
        [](const auto& x) -> std::optional<std::string> {
            // The test for the field is made at compile time for each alternative. With a plain
            // `if`, the branch that names `conn` would not compile for actions that lack it.
            if constexpr (requires { x.conn; }) {
                // `decltype` of the member gives its declared type, without the const of `x`, so
                // comparing with plain `std::string` works. A missing optional becomes "(none)",
                // which keeps it apart from an empty string: "edit" gives "" and "go-to" gives
                // "(none)".
                if constexpr (std::is_same_v<decltype(x.conn), std::string>) return x.conn;
                else return x.conn.value_or("(none)");
            } else if constexpr (requires { x.site; }) {
                // Site commands go the same way: "site-rename:Hall 3" gives "Hall 3", and
                // "new-connection", which names no site, gives "(none)".
                if constexpr (std::is_same_v<decltype(x.site), std::string>) return x.site;
                else return x.site.value_or("(none)");
            } else {
                return std::nullopt;
            }
        },
        a);
}

TEST(OpcActions, CommandIdsQueueTheirActions) {
    // The argument is everything after the first colon, untrimmed: "connect:a:b" names "a:b" and
    // "site-delete: Hall 3" keeps its leading space. An empty argument counts as none for
    // "go-to:", "new-sub:" and "record:". Arguments can be case-sensitive, as "notation:NS" gives
    // nothing, and "sim" accepts no argument.
    const CommandCase cases[] = {
        {"edit:plant", 41, "plant"},           {"edit", 41, ""},
        {"credentials:plant", 41, "plant"},    {"duplicate:plant", 44, "plant"},
        {"delete:plant", 45, "plant"},         {"connect", 42, ""},
        {"connect:a:b", 42, "a:b"},            {"disconnect:plant", 43, "plant"},
        {"review:plant", 47, "plant"},         {"browse:plant", 4, "plant"},
        {"space-refresh:plant", 5, "plant"},   {"space-props", 6},
        {"search-server:plant", 7, "plant"},   {"stop-search:plant", 8, "plant"},
        {"go-to", 9, "(none)"},                {"go-to:", 9, "(none)"},
        {"go-to:plant", 9, "plant"},           {"new-sub:", 10, "(none)"},
        {"new-sub:plant", 10, "plant"},        {"notation:ns", 20},
        {"notation:NS", std::nullopt},         {"publishing", 19},
        {"record", 21},                        {"record:", 21},
        {"record:plant", 22, "plant"},         {"open-watch", 25},
        {"export-cert", 55},                   {"site-new", 49},
        {"site-rename:Hall 3", 50, "Hall 3"},  {"site-delete: Hall 3", 51, " Hall 3"},
        {"import-export", 52},                 {"new-connection", 40, "(none)"},
        {"sim:x", std::nullopt},               {"nonsense:plant", std::nullopt},
        {"", std::nullopt},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.command);
        const auto a = action::command_action(c.command);
        // Presence is compared before anything is read, so a command that wrongly gives no action
        // stops the test here and is never dereferenced.
        ASSERT_EQ(a.has_value(), c.tag.has_value());
        if (!a) continue;
        EXPECT_EQ(a->index(), *c.tag);
        EXPECT_EQ(conn_of(*a), c.conn);
    }
    // "edit" and "credentials" share tag 41, so the table cannot tell them apart. What differs is
    // the section on which the dialog opens.
    EXPECT_EQ(std::get<action::EditConnection>(*action::command_action("credentials:p")).section,
              action::DialogSection::Credentials);
    EXPECT_EQ(std::get<action::EditConnection>(*action::command_action("edit:p")).section,
              action::DialogSection::AsOpened);
    // The first pair spells out its type so that the bare braces after it can follow. The three
    // words map to 0, 1 and 2 in this order.
    for (auto [argument, notation] : {std::pair{"ns", 0}, {"nsu", 1}, {"path", 2}})
        EXPECT_EQ(std::get<action::SetNotation>(*action::command_action(std::string("notation:") + argument)).notation,
                  notation);
}

// Runs against a real engine and the bench simulator, because it needs a session that truly
// connects, closes and connects again. The connection id is watched throughout: reopening must not
// create a second connection.
TEST(OpcActions, SimCommandConnectsTheBenchAndOpensItsPanelThenDisconnectCloses) {
    ActionRun run({});
    // The bench starts on its own and its address appears some frames later. Until then "sim"
    // would have nothing to connect to.
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).bench_url.has_value(); }));
    run.tick();
    // Clears whatever the start-up frames raised, so that the next list holds only what the
    // command did.
    run.take_requests();
    run.plugin->run_command(run.host.ctx, "sim");
    EXPECT_EQ(run.take_requests(), (std::vector<std::string>{"tab sim", "reveal uasim"})) << "within the same call";
    ASSERT_NE(opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim"), nullptr) << "connected first";
    // The live entry exists at once, but the session comes later from the engine, so the test runs
    // frames until the snapshot shows it connected.
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        return row && row->is_connected;
    }));
    // Kept by value to compare after the second "sim" and after the reconnect.
    const opc_engine::ConnId conn = opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->conn;
    run.take_requests();
    // On a connected bench the command still opens the tab and reveals the row, but skips the
    // connect.
    run.plugin->run_command(run.host.ctx, "sim");
    EXPECT_EQ(run.take_requests(), (std::vector<std::string>{"tab sim", "reveal uasim"}));
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->conn, conn) << "a live session is left alone";

    run.plugin->run_command(run.host.ctx, "disconnect:uasim");
    // The disconnect only asks the engine to close, so the closed state is awaited over several
    // frames and not expected right after the command.
    ASSERT_TRUE(run.frames_until([&] { return run.engine_state("uasim") == engine::shared::ConnState::Closed; }));
    EXPECT_NE(opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim"), nullptr) << "the entry stays and follows the engine";
    run.plugin->run_command(run.host.ctx, "connect:uasim");
    ASSERT_TRUE(run.frames_until([&] { return run.engine_state("uasim") == engine::shared::ConnState::Connected; }));
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->conn, conn) << "connected again under its id";
    // The last take was after the second "sim", so this covers both the disconnect and the
    // reconnect: neither hands the shell a tab, a reveal or a toast.
    EXPECT_TRUE(run.take_requests().empty());
}

TEST(OpcActions, CertsCommandShowsTheCertificatesSectionAndOpensNoTab) {
    ActionRun run({});
    run.tick();
    run.take_requests();
    run.plugin->run_command(run.host.ctx, "certs");
    // An exact match on one entry also proves that no tab request came along, and a toggle would
    // have read "side 3 toggle".
    EXPECT_EQ(run.take_requests(), (std::vector<std::string>{"side 3"})) << "within the same call, never a toggle";
}

// Two connects wait for their passwords and one is dropped. The second serves as a marker: when it
// has gone through, the dropped one has had its chance to be sent by mistake.
TEST(OpcActions, DisconnectDropsAConnectWaitingForItsSecret) {
    ActionRun run({action_profile("op", "Operator", opc_ui::store::UserName{"operator"}),
                   action_profile("op2", "Second operator", opc_ui::store::UserName{"operator"})},
                  true);
    // Secrets are stored per connection id, for example under "opcua/op/password". Both must
    // exist, or the connects would end for want of a password and not because of the disconnect.
    for (std::string id : {"op", "op2"})
        ASSERT_TRUE(run.host.secrets.write("opcua/" + id + "/password", hvx_core::Secret("s3cret-Word")));
    run.tick();
    opc_ui_test::PluginProbe::queue(*run.plugin, action::Connect{"op"});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::Disconnect{"op"});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::Connect{"op2"});
    // All three actions are performed in one dispatch, so no frame runs between the connect of
    // "op" and its disconnect.
    opc_ui_test::PluginProbe::apply(*run.plugin);
    ASSERT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).pending_connects.size(), 1u);
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).pending_connects.front().profile_id, "op2");
    // The secret worker answers in order: once the second connect is sent, the first answer came.
    ASSERT_TRUE(run.frames_until([&] { return run.engine_state("op2").has_value(); }));
    // An empty state could also mean that the live entry is gone. The next check rules that out,
    // so here it means that the engine was never given this connection.
    EXPECT_EQ(run.engine_state("op"), std::nullopt) << "no connect is sent for the dropped answer";
    EXPECT_NE(opc_ui_test::PluginProbe::live(*run.plugin).entry("op"), nullptr);
}

// Recording is the application's: the plug-in picks the server and refuses a second recording.
TEST(OpcActions, RecordPicksTheServerAndRefusesASecondRecording) {
    ActionRun run({action_profile("plant", "Plant"), action_profile("lab", "Lab bench"), action_profile("pond", "Pond")}, true);
    // Performs one record action and returns the texts it raised. Called without a name it queues
    // `StopRecording`, which also starts a recording when none runs; the plug-in then picks the
    // server itself.
    const auto record = [&](std::optional<std::string> conn) {
        if (conn) opc_ui_test::PluginProbe::queue(*run.plugin, action::RecordServer{*conn});
        else opc_ui_test::PluginProbe::queue(*run.plugin, action::StopRecording{});
        run.tick();
        return run.take_requests();
    };
    using Texts = std::vector<std::string>;
    // No connection has been started yet, so there is no server to pick and the user gets a toast
    // in place of a request.
    EXPECT_EQ(record(std::nullopt), Texts{"toast No session to record: Connect to a server first."});

    for (std::string id : {"plant", "lab", "pond"}) ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, id));
    // The engine adds its records in its own time. All three must be there before their states are
    // overwritten below.
    ASSERT_TRUE(run.frames_until([&] {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([](const engine::shared::State& s) { return s.connections.size(); }) == 3;
    }));
    // The states are written by hand. This holds because the waiting connections never report a
    // state of their own that would replace them.
    opc_ui_test::PluginProbe::live(*run.plugin).shared->write([](engine::shared::State& s, std::uint64_t) {
        for (auto& c : s.connections)
            if (c.conn.value != 1) c.state = engine::shared::ConnState::Connected;  // plant stays connecting
    });
    // The plug-in decides from its snapshot, so a frame has to pass before the states written
    // above count.
    run.tick();
    // "plant" comes first but is still connecting, so the choice falls on "lab", the next row.
    EXPECT_EQ(record(std::nullopt), Texts{"record lab"}) << "the first connected row";
    const halvex::TabKey pond_page = opc_ui::proto::tab_key(ViewKey::Server{"pond"});
    // The shell tells the plug-in which page is in front through this pointer. With the page of
    // "pond" there, "pond" is preferred to "lab", although "lab" comes earlier.
    run.host.ctx.active_tab = &pond_page;
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenView{ViewKey::Server{"pond"}});
    run.tick();
    run.take_requests();
    EXPECT_EQ(record(std::nullopt), Texts{"record pond"}) << "the connected page shown";
    // "plant" is still connecting and is passed on all the same; the search for a connected server
    // applies only when no name is given.
    EXPECT_EQ(record("plant"), Texts{"record plant"}) << "a named server is not checked here";

    const std::string recording = "lab";
    // The application reports the running recording by connection id. The toast below shows the
    // saved name for it: id "lab" reads "Lab bench".
    run.host.ctx.recording = &recording;
    run.tick();
    run.take_requests();  // the frame starts the wished recording and toasts it
    EXPECT_EQ(record("pond"), Texts{"toast A recording is running: Stop Lab bench first: one recording at a time."});
    // Naming the server that is being recorded raises the same request as starting does, since the
    // shell's request is a toggle. Without a name the running one is chosen, so the next line
    // gives the same text.
    EXPECT_EQ(record("lab"), Texts{"record lab"}) << "stops it";
    EXPECT_EQ(record(std::nullopt), Texts{"record lab"});
    const std::string elsewhere = "mqtt-broker";
    // This id belongs to no OPC UA connection, so there is no saved name to look up and the toast
    // shows the id itself.
    run.host.ctx.recording = &elsewhere;
    run.tick();
    EXPECT_EQ(record("pond"),
              Texts{"toast A recording is running: Stop mqtt-broker first: one recording at a time."})
        << "another protocol's recording is never stopped from here";
}

// Gives null both when no dialog is open and when another kind is. The pointer leads into the
// plug-in's own dialog slot, so the tests fetch it again after each command that may replace the
// dialog.
const opc_ui::connection_dialog::NewConn* connection_dialog(const opc_ui::plugin::OpcPlugin& plugin) {
    return opc_ui_test::PluginProbe::dialog(plugin) ? std::get_if<opc_ui::connection_dialog::NewConn>(&*opc_ui_test::PluginProbe::dialog(plugin)) : nullptr;
}

TEST(OpcActions, TheConnectionDialogOpensNewOrOnASavedConnection) {
    opc_ui::store::Profile imported = action_profile("imported", "Imported", opc_ui::store::UserName{"operator"});
    // Marks the profile as one whose login needs a password that is not stored here; the last part
    // of the test depends on it.
    imported.password_missing = true;
    ActionRun run({action_profile("plant", "Plant"), imported}, true);
    using Section = opc_ui::connection_dialog::Section;

    // The bench can be connected but is not a saved profile, so editing it ends in a toast and
    // opens no dialog.
    run.plugin->run_command(run.host.ctx, "edit:uasim");
    EXPECT_EQ(run.take_requests(),
              std::vector<std::string>{
                  "toast That connection is not saved: The bench simulator is built in and cannot be edited."});
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*run.plugin));

    run.plugin->run_command(run.host.ctx, "credentials:plant");
    const auto* dialog = connection_dialog(*run.plugin);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->form.name, "Plant");
    // A filled `editing` is what tells a dialog on a saved connection from one for a new
    // connection, so it is checked before its id is read.
    ASSERT_TRUE(dialog->form.editing);
    EXPECT_EQ(dialog->form.editing->id, "plant");
    EXPECT_EQ(dialog->section, Section::Identity);
    EXPECT_TRUE(dialog->secret_states_reply) << "the saved secrets are looked up";

    // Queued in one frame, the later dialog is the one left open.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::EditConnection{"plant", action::DialogSection::AsOpened});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::NewConnection{"Lab"});
    run.tick();
    dialog = connection_dialog(*run.plugin);
    ASSERT_NE(dialog, nullptr);
    // Nothing of "Plant" is left from the dialog queued before it: the form is for a new
    // connection, with an empty name and just the given site.
    EXPECT_FALSE(dialog->form.editing);
    EXPECT_EQ(dialog->form.name, "");
    EXPECT_EQ(dialog->form.site, "Lab");
    EXPECT_EQ(dialog->section, Section::General);

    // Also a new connection, but without a site, so it falls under "Unsorted", and it opens on the
    // endpoint step and not on the general one.
    run.plugin->run_command(run.host.ctx, "discover");
    dialog = connection_dialog(*run.plugin);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->form.site, "Unsorted");
    EXPECT_EQ(dialog->section, Section::Endpoint);

    // An imported user-name connection has no password here: it opens on its credentials instead
    // of sending a login.
    run.plugin->run_command(run.host.ctx, "connect:imported");
    dialog = connection_dialog(*run.plugin);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->form.editing);
    EXPECT_EQ(dialog->form.editing->id, "imported");
    EXPECT_EQ(dialog->section, Section::Identity);
    EXPECT_EQ(dialog->note, "Enter the password for Imported. It did not come with the imported file: "
                               "passwords stay on the computer that saved them.");
    // No live entry and no pending connect: the command stopped at the dialog and did not even
    // start to wait for a secret.
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).entry("imported"), nullptr) << "nothing connects";
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).pending_connects.empty());
    // Requests were last taken after the refused edit, so this covers every dialog opened since;
    // none of them raised a toast or a tab.
    EXPECT_TRUE(run.take_requests().empty());
}

// A site may be given by the project's id or by its name, while the form always holds a name.
TEST(OpcActions, ANewConnectionInASiteNamedByProjectIdOrByName) {
    ActionRun run({action_profile("plant", "Plant")}, true);
    const std::vector<halvex::project::ProjectSite> sites{{"north-hall", "North hall"}};
    run.host.ctx.sites = sites;
    // "north-hall" is found among the project's sites and becomes "North hall". "Lab" comes from
    // the saved connections and "Nowhere" from neither list; both are kept as given, so an unknown
    // site is no error.
    for (auto [given, site] : {std::pair{"north-hall", "North hall"}, {"Lab", "Lab"}, {"Nowhere", "Nowhere"}}) {
        // The dialog opens within this call, so no frame is needed before it is looked at, and
        // each round replaces the dialog of the one before.
        run.plugin->open_in_site(run.host.ctx, given);
        const auto* dialog = connection_dialog(*run.plugin);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->form.site, site) << given;
    }
}

// Without a home folder the proposal falls back to the current folder, written with "./" in front,
// so the field never starts empty.
TEST(PendingDialog, ExportsProposeAPathInTheHomeFolder) {
    EXPECT_EQ(opc_ui::dialogs::home_file_path("opc-ui-client", std::filesystem::path("/home/ada")),
              "/home/ada/opc-ui-client");
    EXPECT_EQ(opc_ui::dialogs::home_file_path("opc-ui-connections.json", std::nullopt), "./opc-ui-connections.json");
}

}  // namespace

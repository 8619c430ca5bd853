// What the plug-in keeps per connection after the connection or its dialog is gone: a deleted
// connection's trace copy goes with it (the other connections' stay, a new connection starts with
// none), and the test connections a connection dialog started are forgotten when it closes.
#include "saved_connections_run.hpp"

#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/trace/tab.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_engine/engine/engine.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace action = opc_ui::action;
namespace nc = opc_ui::connection_dialog;
namespace trace_tabs = opc_ui::trace;
using opc_ui_test::lab_profile;

TEST(ServerPageRetention, ADeletedConnectionsTraceCopyGoesWithIt) {
    opc_ui_test::SavedConnectionsRun run({"Lab"}, {lab_profile("pump", "Pump house"), lab_profile("plant", "Plant")});
    run.start();
    run.tick();
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "pump"));
    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "plant"));
    // Until the engine has taken the connects, a trace copy has no engine connection to follow.
    const auto engine_knows = [&](const char* id) {
        // Both lookups can come up empty: `entry` is null while the plug-in has no live entry for
        // the id, and the engine's shared state may not hold that engine connection yet. The
        // predicate is true only when both exist.
        const opc_ui::live::LiveEntry* entry = opc_ui_test::PluginProbe::live(*run.plugin).entry(id);
        return entry && opc_ui_test::PluginProbe::live(*run.plugin).shared->read(
                            [&](const opc_engine::engine::shared::State& s) { return s.connection(entry->conn) != nullptr; });
    };
    ASSERT_TRUE(run.frames_until([&] { return engine_knows("pump") && engine_knows("plant"); }));
    std::vector<opc_ui::action::UiAction> queue;
    // Draws one frame of the Trace tab for `id`, and that drawing is what makes the trace copy, so
    // each `contains` check below needs its `trace_of` first. Actions the tab raises land in the
    // local `queue`, which nothing performs.
    const auto trace_of = [&](const char* id) {
        run.harness.frame([&](tessel_ui::Ui& ui) { trace_tabs::trace_tab(ui, opc_ui_test::PluginProbe::trace_page(*run.plugin), queue, id, std::nullopt); });
    };
    trace_of("pump");
    trace_of("plant");
    ASSERT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).traces.contains("pump"));
    ASSERT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).traces.contains("plant"));
    // `followed` is optional; the next line dereferences it, so an empty one has to end the test
    // here.
    ASSERT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).traces.at("pump").followed);
    EXPECT_EQ(*opc_ui_test::PluginProbe::pages(*run.plugin).traces.at("pump").followed, opc_ui_test::PluginProbe::live(*run.plugin).entry("pump")->conn)
        << "the copy follows the connection's engine connection";

    // The deletion takes effect when `perform` works off the plug-in's queue. The tab must not be
    // drawn for "pump" between that and the checks, as drawing would make a copy again.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteConnection{"pump"});
    run.perform();
    EXPECT_FALSE(opc_ui_test::PluginProbe::pages(*run.plugin).traces.contains("pump")) << "gone with its connection";
    EXPECT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).traces.contains("plant")) << "the other connection's copy stays";

    opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteConnection{"plant"});
    run.perform();
    EXPECT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).traces.empty());
    // "kiln" is neither a saved profile nor a live connection, and the tab still makes a copy for
    // it. With the map emptied just before, whatever the new copy held could only be left over
    // from a deleted connection.
    trace_of("kiln");
    ASSERT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).traces.contains("kiln"));
    EXPECT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).traces.at("kiln").store.messages.messages().empty()) << "a new connection starts empty";
    EXPECT_FALSE(opc_ui_test::PluginProbe::pages(*run.plugin).traces.at("kiln").followed) << "and follows nothing the engine does not know";
}

TEST(ServerPageRetention, AClosedDialogForgetsItsTestConnections) {
    // Declared before `live`, so destroyed after it: the folder holding the PKI files outlasts the
    // link the engine is attached to.
    hvx_test::TempDir dir;
    opc_ui::live::LiveLink live;
    opc_engine::engine::StartInputs inputs;
    inputs.pki_root = dir / "pki";
    inputs.prepare_certificate = false;
    auto started = opc_engine::engine::EngineHandle::start(std::move(inputs));
    ASSERT_TRUE(started) << started.error();
    opc_ui::live::attach_engine(live, std::move(*started));

    // No test connection has to succeed here, since the checks concern only which connections
    // `live` remembers.
    hvx_test::RefusingPort down;
    opc_ui::store::Profile profile = lab_profile("pump", "Pump house");
    profile.url = "opc.tcp://127.0.0.1:" + std::to_string(down.port()) + "/ua";
    const auto now = std::chrono::steady_clock::now();
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    nc::NewConn other = nc::NewConn::open_new(std::nullopt);
    nc::start_test(dialog, live, profile, "", "", std::nullopt, now);
    // Copied by value before the second start, which puts its own connection into
    // `dialog.test.conn`.
    const opc_engine::ConnId first = dialog.test.conn;
    dialog.test.phase = nc::TestPhase::None;  // as when the first test has ended
    // Passes an id where the other two starts pass none, so `forget_tests` has to cover both
    // forms.
    nc::start_test(dialog, live, profile, "", "", std::string("pump"), now);
    nc::start_test(other, live, profile, "", "", std::nullopt, now);
    // Two connections from `dialog` and one from `other`: the second start added to the first and
    // did not replace it.
    ASSERT_EQ(live.test_connections.size(), 3u);

    // `dialog.test` names just the latest connection, so the earlier one can be found only through
    // `started_tests`, which has to end up empty as well.
    nc::forget_tests(dialog, live);
    EXPECT_FALSE(live.test_connections.contains(first)) << "the earlier test of the dialog";
    EXPECT_FALSE(live.test_connections.contains(dialog.test.conn)) << "and its last one";
    EXPECT_TRUE(live.test_connections.contains(other.test.conn)) << "another dialog's test stays";
    EXPECT_TRUE(dialog.started_tests.empty());
    nc::forget_tests(other, live);
    EXPECT_TRUE(live.test_connections.empty());
}

}  // namespace

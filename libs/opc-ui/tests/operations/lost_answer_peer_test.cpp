// A call or a write the server took and has not answered when the user disconnects: the server may
// have carried it out, so it ends as not confirmed, never as not carried out. Against node-opcua's
// unanswering server (tests/peers/unanswering_server.js), which takes both and answers neither.
#include "plugin_run.hpp"
#include "toast_texts.hpp"

#include "peer_process.hpp"

#include <opc_ui/operations/state.hpp>
#include <opc_ui/store/store.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <hvx_test/source_tree.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace operations = opc_ui::operations;
using opc_core::NodeId;

// The object the method is called on; the method itself, Pump.Start, is a node of its own in
// `lost_answer_start`.
const NodeId lost_answer_pump{1, std::string("Pump")};

// A plug-in run that also owns the server's process, so each run has a server of its own that
// lives as long as the run.
struct LostAnswerRun : opc_ui_test::PluginRun {
    std::unique_ptr<ua_test::PeerProcess> server;

    // Returns void because the ASSERT macros need it. They leave only this function, so the caller
    // must look at HasFatalFailure before it goes on.
    void connect_peer() {
        std::uint16_t port = 0;
        server = ua_test::start_listening({"node", hvx_test::source_path("libs/opc-ui/tests/peers/unanswering_server.js").string(),
                                           "0", (dir / "peer").string()},
                                          port);
        ASSERT_NE(port, 0) << "the server did not start";
        // The port is known only once the server listens, and the profile must hold it, so the
        // workspace is written after the start and before the plug-in is built.
        hvx_test::write_text(dir / "opcua" / "workspace.json",
                             opc_ui::store::workspace_text({"Lab"}, {opc_ui_test::peer_profile(port)}));
        build(options());
        ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*plugin, "peer"));
        // Asking to connect does not wait for the session: frames run until the snapshot shows it.
        // The row may be missing at first, hence the null check.
        ASSERT_TRUE(frames_until([&] {
            const auto* row = opc_ui_test::PluginProbe::snapshot(*plugin).connection("peer");
            return row && row->is_connected;
        })) << "the session";
    }
    // Usable only after connect_peer() has built the plug-in.
    operations::OperationState& state() { return opc_ui_test::PluginProbe::operations(*plugin); }
};

struct LostAnswerCase {
    const char* label;                             // the method's or node's name in the notice
    // Gets the run as an argument because the table is built before any run exists.
    std::function<void(LostAnswerRun&)> send;      // leaves the request for the next frame
    std::function<bool(LostAnswerRun&)> finished;  // the request no longer waits
    const char* heard;                             // what the server prints when the request came
    std::string toast;
};

const operations::NodeKey lost_answer_start{"peer", NodeId{1, std::string("Pump.Start")}};

const LostAnswerCase lost_answer_cases[] = {
    {"Start",
     [](LostAnswerRun& run) {
         operations::CallForm& form = run.state().call_forms[lost_answer_start];
         form.label = "Start";
         form.connection_name = "Peer server";
         form.pending_call = operations::PendingCall{lost_answer_pump, {}};
         // The end is seen by this flag dropping, so it must be set here; otherwise `finished`
         // would be true at once.
         form.busy = true;
     },
     [](LostAnswerRun& run) { return !run.state().call_forms.at(lost_answer_start).busy; }, "called",
     "Start was not confirmed: No answer came (Bad_ConnectionClosed): the method may or may not have run."},
    {"Speed",
     [](LostAnswerRun& run) {
         operations::WriteDialogState d;
         d.connection = "peer";
         d.node = NodeId{1, std::string("Pump.Speed")};
         d.history_key = "peer|speed";
         d.connection_name = "Peer server";
         d.node_label = "Speed";
         d.input = "7.5";
         // Nothing parses `input` in this test, so the value has to be given beside the text.
         d.value = opc_core::Value{opc_core::Variant{7.5}};
         d.phase = operations::WritePhase::Requested;
         run.state().write_dialog = d;
     },
     [](LostAnswerRun& run) { return !run.state().write_dialog || run.state().write_dialog->phase == operations::WritePhase::Finished; }, "writing",
     "Speed was not confirmed: Peer server \u00b7 No answer came (Bad_ConnectionClosed): the node was written or not, "
     "this cannot say."},
};

TEST(OpsLostAnswerRoad, ARequestTheServerTookEndsNotConfirmedWhenTheUserDisconnects) {
    if (ua_test::use_peer_packages().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    for (const LostAnswerCase& c : lost_answer_cases) {
        SCOPED_TRACE(c.label);
        // A new run for each case, because the case ends with its session disconnected and its
        // plug-in shut down.
        LostAnswerRun run;
        run.connect_peer();
        if (HasFatalFailure()) return;
        c.send(run);
        run.tick();
        // Disconnecting must wait for the server's own line. Before it, the request might not have
        // left yet, and the test would no longer show the case of a request taken but unanswered.
        ASSERT_EQ(run.server->wait_line(c.heard, 10'000), c.heard) << "the request reached the server";
        opc_ui_test::PluginProbe::disconnect(*run.plugin, "peer");
        ASSERT_TRUE(run.frames_until([&] { return c.finished(run); })) << "the request does not wait on";
        run.tick();
        // The label and a space pick out the request's own toasts and drop those about the
        // session; the exchange empties the host's list.
        EXPECT_EQ(opc_ui_test::toast_texts(std::exchange(run.host.requests, {}), std::string(c.label) + " "),
                  std::vector<std::string>{c.toast});
        // Shuts the plug-in down while the server still runs: `server` belongs to the derived
        // struct and is destroyed before the base's members.
        run.plugin->shutdown();
    }
}

}  // namespace

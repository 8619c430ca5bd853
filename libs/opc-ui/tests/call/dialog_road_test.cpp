// A method call through the call dialog of the real plug-in on the bench simulator: the bench
// confirms its changes, so a press on Call for F201's StartBackwash opens the dialog, drawn above
// a write dialog that is open at the same time; confirming hands the call on, the frames send it
// and the method's form gets the bench's outputs.
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/call/view.hpp>
#include <opc_ui/value_entry/prepared_write.hpp>
#include <opc_ui/value_entry/write_editor.hpp>
#include <opc_ui/views/data_value_view.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace operations = opc_ui::operations;
namespace call = opc_ui::call;
using opc_core::NodeId;

// A write of the dosing setpoint left waiting in its dialog.
bool open_write_dialog(opc_ui_test::PluginRun& run) {
    opc_ui::views::ValueRecord record;
    record.node = NodeId{2, std::string("Dosing.DosingSetpoint")};
    record.value = opc_core::Value{opc_core::Variant{1.0}};
    record.display_name = "DosingSetpoint";
    const auto prepared =
        opc_ui::value_entry::prepare_write({opc_core::BuiltinType::Double, false, "1.5", "", std::nullopt, ""});
    return opc_ui::value_entry::submit_write(opc_ui_test::PluginProbe::operations(*run.plugin), *opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim"), record,
                                              prepared, "1.5");
}

TEST(DialogCallRoad, TheBenchRunsTheCallConfirmedInTheDialog) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    operations::OperationState& state = opc_ui_test::PluginProbe::operations(*run.plugin);
    const NodeId object{2, std::string("Filtration.F201")};
    const operations::NodeKey key{"uasim", NodeId{2, std::string("Filtration.F201.StartBackwash")}};
    state.method_requests.push_back(key);
    ASSERT_TRUE(run.frames_until([&] {
        const auto found = state.method_facts.find(key);
        return found != state.method_facts.end() && std::holds_alternative<operations::MethodComplete>(found->second);
    }));
    state.call_forms[key].input_texts = {"300", "true"};
    ASSERT_EQ(call::press_call(state, key, object, *opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim"), "StartBackwash", "F201"),
              call::Pressed::AskedToConfirm);
    ASSERT_TRUE(open_write_dialog(run));

    const auto dialogs = [&] { run.harness.frame([&](tessel_ui::Ui& ui) { run.plugin->show_dialogs(run.host.ctx, ui); }); };
    dialogs();
    dialogs();
    const auto lines = run.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}));
    const auto shown = [&](std::string_view text) {
        return std::ranges::any_of(lines, [&](const std::string& l) {
            return opc_ui_test::squeezed(l).find(opc_ui_test::squeezed(text)) != std::string::npos;
        });
    };
    EXPECT_TRUE(shown("Write DosingSetpoint?")) << "the write dialog is drawn too";
    EXPECT_TRUE(shown("Call StartBackwash on F201?"));
    EXPECT_TRUE(shown("ObjectId ns=2;s=Filtration.F201"));
    EXPECT_TRUE(shown("DurationSeconds = 300 UInt16"));
    EXPECT_TRUE(shown("AirScour = true Boolean"));
    EXPECT_FALSE(state.call_forms[key].busy) << "nothing is called before the press";

    // The call dialog is on top: its button takes the click.
    run.harness.click(run.harness.rect("Call StartBackwash").centre(), dialogs);
    EXPECT_FALSE(state.call_dialog) << "handed on and closed";
    ASSERT_TRUE(state.write_dialog) << "the write dialog stays";
    EXPECT_EQ(state.write_dialog->phase, operations::WritePhase::Editing);
    ASSERT_TRUE(state.call_forms[key].busy);

    ASSERT_TRUE(run.frames_until([&] { return !state.call_forms[key].busy; }));
    const operations::CallForm& form = state.call_forms[key];
    ASSERT_TRUE(form.outcome);
    ASSERT_TRUE(form.outcome->status) << form.outcome->message.value_or("");
    EXPECT_EQ(form.outcome->status->code, 0u);
    ASSERT_EQ(form.outcome->outputs.size(), 1u) << "the BackwashId";
    run.plugin->shutdown();
}

}  // namespace

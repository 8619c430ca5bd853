// One write through the write editor to the bench simulator: the editor asks for the setpoint's
// write facts, the operation pass reads them, the typed value goes to the dialog state, the engine
// writes it and reads it back, and the editor lists the write under "Writes this session".
#include "plugin_run.hpp"
#include "write_editor_fixture.hpp"

#include <opc_ui/operations/state.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/value_entry/write_editor.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using opc_ui::operations::WritePhase;

std::string editor_line_text(const opc_ui::operations::ResultLine& line) {
    std::string out;
    for (const auto& span : line.spans) out += span.text;
    return out;
}

TEST(WriteEditorRoad, TheBenchTakesATypedSetpointAndReadsItBack) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    opc_ui::operations::OperationState& ops = opc_ui_test::PluginProbe::operations(*run.plugin);

    opc_ui::views::ValueRecord record;
    record.node = opc_core::NodeId{2, std::string("Dosing.DosingSetpoint")};
    record.value = opc_core::Value{opc_core::Variant{1.0}};
    record.unit = "mg/L";
    record.display_name = "DosingSetpoint";
    const auto draw = [&] {
        const opc_ui::live::ConnSnapshot* conn = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        ASSERT_TRUE(conn);
        run.harness.frame([&](tessel_ui::Ui& ui) { opc_ui::value_entry::write_editor(ui, ops, *conn, record); });
    };
    const auto button_enabled = [&] {
        const auto button = run.harness.item("write-button");
        return button && button->sense == tessel_ui::Sense::Click;
    };

    ASSERT_TRUE(run.frames_until([&] {
        draw();
        return button_enabled();
    })) << "the setpoint's facts say it is writable";
    ops.write_prefill_request = opc_ui::operations::WritePrefill{{"uasim", record.node}, "1.25"};
    draw();
    run.harness.click(run.harness.rect("write-button").centre(), [&](tessel_ui::Ui& ui) {
        opc_ui::value_entry::write_editor(ui, ops, *opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim"), record);
    });
    ASSERT_TRUE(ops.write_dialog);
    // The bench confirms its writes: the dialog's approval is what moves the write on.
    if (ops.write_dialog->phase == WritePhase::Editing) ops.write_dialog->phase = WritePhase::Requested;
    ASSERT_TRUE(run.frames_until([&] { return ops.write_dialog && ops.write_dialog->phase == WritePhase::Finished; }));
    ASSERT_EQ(ops.write_dialog->result_lines.size(), 2u) << editor_line_text(ops.write_dialog->result_lines[0]);
    EXPECT_TRUE(editor_line_text(ops.write_dialog->result_lines[0]).starts_with("WriteResponse Good 0x00000000 · "));
    EXPECT_EQ(editor_line_text(ops.write_dialog->result_lines[1]), "Read back 1.25 mg/L · matches");

    draw();
    bool listed = false;
    for (const std::string& line : run.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800})))
        listed = listed || opc_ui_test::squeezed(line).ends_with("1\u21921.25\u00b7Good\u00b7readback1.25");
    EXPECT_TRUE(listed) << "the write is listed under Writes this session";
    run.plugin->shutdown();
}

}  // namespace

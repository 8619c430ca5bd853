// Writes through the write dialog of the real plug-in on the bench simulator: the bench confirms
// its writes, so a typed setpoint waits in the dialog until Write is pressed, then goes out and is
// read back; marked a live plant, the same write stays unsent until the setpoint's name is typed.
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/value_entry/prepared_write.hpp>
#include <opc_ui/value_entry/write_editor.hpp>
#include <opc_ui/value_entry/write_guard.hpp>
#include <opc_ui/views/data_value_view.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace operations = opc_ui::operations;
using operations::WritePhase;

// Joins the running plug-in with the record of the setpoint being written. A test submits a text,
// which puts a write into the operation state, then draws frames and presses buttons until the
// phase reaches Finished. State is read through the probe, while text and buttons are read from
// the drawn screen.
struct BenchWrite {
    opc_ui_test::PluginRun run;
    opc_ui::views::ValueRecord record;

    BenchWrite() {
        // The record is filled by hand and not read from the bench. Its value 1.0 is the left side
        // of "1 → 1.25 mg/L", and its display name is the one the dialog asks for.
        record.node = opc_core::NodeId{2, std::string("Dosing.DosingSetpoint")};
        record.value = opc_core::Value{opc_core::Variant{1.0}};
        record.unit = "mg/L";
        record.display_name = "DosingSetpoint";
        run.build(run.options());
    }
    operations::OperationState& state() { return opc_ui_test::PluginProbe::operations(*run.plugin); }
    // The setpoint typed as `text` and handed to the dialog state, as the write editor does.
    bool submit(std::string_view text) {
        // Without a "uasim" connection in the current snapshot nothing is submitted and the result
        // is false, so tests wait for the bench to connect first.
        const opc_ui::live::ConnSnapshot* conn = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        if (!conn) return false;
        const opc_ui::value_entry::PreparedWrite prepared =
            opc_ui::value_entry::prepare_write({opc_core::BuiltinType::Double, false, text, "", std::nullopt, "mg/L"});
        // The text goes along with the prepared value, and the answer is that of submit_write.
        return opc_ui::value_entry::submit_write(state(), *conn, record, prepared, text);
    }
    // One frame of the program: the plug-in's tick, then its dialogs.
    void dialogs() {
        // The tick runs before the dialogs in the same frame, so the dialogs draw what the tick
        // has just brought in.
        run.harness.frame([&](tessel_ui::Ui& ui) {
            run.plugin->tick(run.host.ctx, ui.ctx());
            run.plugin->show_dialogs(run.host.ctx, ui);
        });
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so tests go on to
    // check the state after a click.
    void click(std::string_view id) { ASSERT_TRUE(run.harness.click_item(id, [this] { dialogs(); })) << id; }
    bool clickable(std::string_view id) const {
        const auto item = run.harness.item(id);
        // False for a button that is not drawn as well as for one that is drawn but disabled.
        return item && item->sense == tessel_ui::Sense::Click;
    }
    bool shows(std::string_view text) const {
        const std::string wanted = opc_ui_test::squeezed(text);
        // Blanks are squeezed out of both sides before comparing. Each line is searched by itself,
        // so a text that is split over two lines is not found.
        const auto lines = run.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}));
        return std::ranges::any_of(lines, [&](const std::string& l) { return opc_ui_test::squeezed(l).find(wanted) != std::string::npos; });
    }
    // A dialog that has gone counts as not finished, so waiting on this cannot end by the state
    // vanishing.
    bool finished() { return state().write_dialog && state().write_dialog->phase == WritePhase::Finished; }
};

TEST(DialogWriteRoad, TheBenchTakesTheWriteConfirmedInTheDialogAndReadsItBack) {
    BenchWrite b;
    ASSERT_TRUE(b.run.bench_connected());
    ASSERT_TRUE(b.submit("1.25"));
    // The submit alone must leave the write held in the dialog.
    ASSERT_EQ(b.state().write_dialog->phase, WritePhase::Editing) << "the bench confirms its writes";
    b.dialogs();
    b.dialogs();
    EXPECT_TRUE(b.shows("Write DosingSetpoint?"));
    EXPECT_TRUE(b.shows("1 → 1.25 mg/L"));
    EXPECT_FALSE(b.shows("is a live plant"));
    b.dialogs();
    EXPECT_EQ(b.state().write_dialog->phase, WritePhase::Editing) << "nothing goes before the press";

    b.click("Write DosingSetpoint");
    ASSERT_TRUE(b.state().write_dialog);
    // The click draws frames of its own, and each of them ticks the plug-in, so the write may
    // already be past Requested. Only leaving Editing is certain here.
    EXPECT_NE(b.state().write_dialog->phase, WritePhase::Editing) << "requested by the press";
    // The outcome needs answers from the simulator, so frames run until it is there instead of a
    // fixed number of them.
    ASSERT_TRUE(b.run.frames_until([&] { return b.finished(); }));
    b.dialogs();
    EXPECT_TRUE(b.shows("WriteResponse Good 0x00000000"));
    // This line depends on a second trip to the server: the value is read again and compared with
    // the one written.
    EXPECT_TRUE(b.shows("Read back 1.25 mg/L · matches"));
    b.click("Done");
    EXPECT_FALSE(b.state().write_dialog);
    b.run.plugin->shutdown();
}

TEST(DialogWriteRoad, OnALivePlantTheWriteWaitsForTheTypedName) {
    BenchWrite b;
    ASSERT_TRUE(b.run.bench_connected());
    // The guard is changed on the live entry, while submit takes the connection from the snapshot.
    // The wait below lets the snapshot catch up; submitting earlier could still carry the old
    // guard.
    opc_ui_test::PluginProbe::live(*b.run.plugin).entry("uasim")->guard = static_cast<std::uint8_t>(opc_ui::live::Guard::LivePlant);
    ASSERT_TRUE(b.run.frames_until([&] {
        const auto* conn = opc_ui_test::PluginProbe::snapshot(*b.run.plugin).connection("uasim");
        return conn && conn->guard == opc_ui::live::Guard::LivePlant;
    }));
    ASSERT_TRUE(b.submit("1.75"));
    b.dialogs();
    b.dialogs();
    EXPECT_TRUE(b.shows("is a live plant"));
    // The value is valid, so only the name still to be typed keeps the button off.
    EXPECT_FALSE(b.clickable("Write DosingSetpoint"));
    // The field has the keyboard since the dialog opened.
    b.run.harness.type_text("dosingsetpoint");
    b.dialogs();
    b.dialogs();
    EXPECT_EQ(b.state().write_dialog->typed_name.typed, "dosingsetpoint");
    EXPECT_FALSE(b.clickable("Write DosingSetpoint")) << "the letter case counts";
    ASSERT_TRUE(b.state().write_dialog);
    EXPECT_EQ(b.state().write_dialog->phase, WritePhase::Editing);
    // No request id has been given out, which is stronger proof than the phase alone.
    EXPECT_FALSE(b.state().write_dialog->request) << "nothing was sent";

    // One Backspace for each of the 14 characters, with frames drawn in between, empties the field
    // before the right spelling is typed.
    for (std::size_t i = 0; i < std::string_view("dosingsetpoint").size(); ++i) {
        b.run.harness.press_key(tessel_ui::Key::Backspace);
        b.dialogs();
        b.dialogs();
    }
    b.run.harness.type_text("DosingSetpoint");
    b.dialogs();
    b.dialogs();
    ASSERT_TRUE(b.clickable("Write DosingSetpoint"));
    b.click("Write DosingSetpoint");
    ASSERT_TRUE(b.run.frames_until([&] { return b.finished(); }));
    b.dialogs();
    EXPECT_TRUE(b.shows("Read back 1.75 mg/L · matches"));
    b.run.plugin->shutdown();
}

}  // namespace

// The OPC UA plug-in's dialogs, answered by the shell's chooser or by a background job from another
// thread that wakes the window: the frames an idle window draws after that wake-up, with no input,
// show the answer (the picked path in its field, the file's connections, the job's outcome).
#include "saved_connections_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/transfer/connections_file.hpp>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct AnswerFrames : ::testing::Test, opc_ui_test::SavedConnectionsRun {
    std::shared_future<void> released;
    halvex::FileAnswer answer;
    halvex::FileChooser chooser = [this](const halvex::FileRequest&) -> halvex::FileAnswer {
        released.wait();
        return answer;
    };

    AnswerFrames() : SavedConnectionsRun({"Lab"}, {opc_ui_test::lab_profile("plant", "Plant")}) {
        env["DISPLAY"] = ":99";  // a desktop that can show dialogs; the chooser is the test's
        host.ctx.file_chooser = &chooser;
        start();
        // The engine makes our certificate once, at its start: its export dialog can write it then.
        const auto& live = opc_ui_test::PluginProbe::live(*plugin);
        EXPECT_TRUE(frames_until([&] {
            return live.shared && live.shared->read([](const auto& s) { return s.own_certificate.has_value(); });
        }));
    }
    // The shell's frame: the plug-in's turn, then its dialogs.
    void frame() {
        harness.frame([&](tessel_ui::Ui& ui) {
            plugin->tick(host.ctx, ui.ctx());
            plugin->show_dialogs(host.ctx, ui);
        });
    }
    bool idle() { return harness.idle([&] { frame(); }, 30) < 30; }
    void click(std::string_view id) { ASSERT_TRUE(harness.click_item(id, [&] { frame(); })) << id << " is not drawn"; }
    // On the window, or in a toast handed to the shell (which shows it in the frame it takes it).
    bool shows(std::string_view text) {
        for (const std::string& toast : opc_ui_test::toast_texts(host.requests))
            if (toast.find(text) != std::string::npos) return true;
        return opc_ui_test::screen_joined(harness).find(opc_ui_test::squeezed(text)) != std::string::npos;
    }
    // No input from here on: waits for a wake-up from another thread, then draws only the frames the
    // window asks for, until `text` shows or ten seconds passed.
    bool shown_without_input(std::string_view text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!shows(text)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (harness.scheduler().sleep_budget(harness.now())) idle();
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(AnswerFrames, EveryDialogsAnswerShowsInTheFramesAfterItWithoutInput) {
    const fs::path file = dir / "plant-connections.json";
    hvx_test::write_text(file, opc_ui::transfer::export_text(opc_ui_test::PluginProbe::live(*plugin).store, {"plant"}));
    struct Case {
        const char* name;
        const char* command;  // what opens the dialog; empty: the last case's stays open
        bool import;          // the dialog switched to its import side first
        const char* input;    // the one click whose answer comes from another thread
        fs::path picked;      // the chooser's answer; empty: the input opens no chooser
        std::string shown;    // what the window shows once the answer is in
    };
    const Case cases[] = {
        {"transfer_export_path", "import-export", false, "Browse…", dir / "out.json", (dir / "out.json").string()},
        {"transfer_export_written", "", false, "Export 1", {}, "Connections exported: " + (dir / "out.json").string()},
        {"transfer_import_file", "import-export", true, "Browse…", file, "id is saved already:"},
        {"certificate_path", "export-cert", false, "Browse…", dir / "ours", (dir / "ours").string()},
        {"certificate_written", "", false, "Export", {}, "Wrote " + (dir / "ours").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<void> release;
        released = release.get_future().share();
        answer = halvex::FileAnswer{c.picked};
        if (*c.command) {
            opc_ui_test::PluginProbe::dialog_slot(*plugin).reset();
            plugin->run_command(host.ctx, c.command);
            frame();
            ASSERT_TRUE(idle());
        }
        if (c.import) {
            std::get<opc_ui::dialogs::ImportExportDialog>(*opc_ui_test::PluginProbe::dialog_slot(*plugin)).mode =
                opc_ui::transfer::TransferMode::Import;
            frame();
            ASSERT_TRUE(idle());
        }
        click(c.input);
        ASSERT_TRUE(idle());
        release.set_value();
        EXPECT_TRUE(shown_without_input(c.shown)) << opc_ui_test::screen_text(harness);
    }
}

}  // namespace

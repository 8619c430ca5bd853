// The connections dialog drawn over the real plug-in: its store, secret worker, job starter and
// file chooser, with a dialog state the test holds, so that a test can set what the user picked
// where clicking would only repeat what the widgets' own tests show.
#pragma once

#include "saved_connections_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/transfer/dialog.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace opc_ui_test {

struct TransferRun : SavedConnectionsRun {
    opc_ui::transfer::TransferDialog dialog;
    std::vector<halvex::PluginRequest> toasts;
    bool open = true;

    using SavedConnectionsRun::SavedConnectionsRun;

    void frame() {
        harness.frame([&](tessel_ui::Ui& ui) {
            plugin->tick(host.ctx, ui.ctx());
            using opc_ui_test::PluginProbe;
            if (open)
                open = opc_ui::transfer::show(ui, PluginProbe::live(*plugin), PluginProbe::dialog_tools(*plugin), dialog, toasts);
        });
    }
    // Frames until `done`; the jobs, not the engine, answer here, so each round gives them a
    // millisecond.
    bool frames_until(const std::function<bool()>& done) {
        return opc_ui_test::frames_until(*plugin, [this] { frame(); }, done, std::chrono::milliseconds(1));
    }
    void click(std::string_view id) { ASSERT_TRUE(harness.click_item(id, [this] { frame(); })) << id << " is not drawn"; }
    bool shows(std::string_view text) {
        return screen_joined(harness).find(squeezed(text)) != std::string::npos;
    }
    // Reads `path` as the user does: Import mode, the path typed, "Read file" pressed.
    void read(const std::filesystem::path& path) {
        dialog.mode = opc_ui::transfer::TransferMode::Import;
        dialog.path = path.string();
        click("Read file");
        ASSERT_TRUE(frames_until([&] { return !dialog.job; }));
    }
    std::vector<std::string> toast_texts() const { return opc_ui_test::toast_texts(toasts); }
};

}  // namespace opc_ui_test

// The real plug-in driven through its dialogs as the window draws them: each frame runs the
// plug-in's tick and then its dialog host, in one frame of the headless harness.
#pragma once

#include "plugin_run.hpp"

#include <opc_ui/plugin/opc_plugin.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace opc_ui_test {

inline void window_frame(PluginRun& run) {
    run.harness.frame([&](tessel_ui::Ui& ui) {
        run.plugin->tick(run.host.ctx, ui.ctx());
        run.plugin->show_dialogs(run.host.ctx, ui);
    });
}

// Window frames until `done`, each after the engine's next change or 50 ms, at most 30 s.
inline bool window_frames_until(PluginRun& run, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (window_frame(run); !done(); window_frame(run)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (run.plugin->live().shared) run.plugin->live().shared->changed.wait_for(50ms);
    }
    return true;
}

inline void type_into_dialog(PluginRun& run, std::string_view text) {
    run.harness.type_text(text);
    window_frame(run);
    window_frame(run);
}

inline void press_in_dialog(PluginRun& run, tessel_ui::Key key) {
    run.harness.press_key(key);
    window_frame(run);
    window_frame(run);
}

inline void click_in_dialog(PluginRun& run, std::string_view id) {
    window_frame(run);
    ASSERT_TRUE(run.harness.item(id)) << id << " is not drawn";
    run.harness.move_mouse(run.harness.rect(id).centre());
    window_frame(run);
    run.harness.mouse_down();
    window_frame(run);
    run.harness.mouse_up();
    window_frame(run);
}

// The pending dialog when it is of kind D; null otherwise.
template <class D>
const D* pending(const PluginRun& run) {
    return run.plugin->dialog() ? std::get_if<D>(&*run.plugin->dialog()) : nullptr;
}

}  // namespace opc_ui_test

// The real plug-in driven through its dialogs as the window draws them: each frame runs the
// plug-in's tick and then its dialog host, in one frame of the headless harness.
#pragma once

#include "plugin_run.hpp"

#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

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

// Window frames until `done` (opc_ui_test::frames_until).
inline bool window_frames_until(PluginRun& run, const std::function<bool()>& done) {
    return frames_until(*run.plugin, [&] { window_frame(run); }, done);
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
    ASSERT_TRUE(run.harness.click_item(id, [&] { window_frame(run); })) << id << " is not drawn";
}

// The pending dialog when it is of kind D; null otherwise.
template <class D>
const D* pending(const PluginRun& run) {
    return opc_ui_test::PluginProbe::dialog(*run.plugin) ? std::get_if<D>(&*opc_ui_test::PluginProbe::dialog(*run.plugin)) : nullptr;
}

}  // namespace opc_ui_test

// One OPC UA dialog drawn alone in frames of the headless harness, as the dialog host draws it:
// whether it stays open, what it queued, what a user reads on the screen, and a click on a button.
#pragma once

#include "screen_lines.hpp"

#include <opc_ui/action/ui_action.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui_test {

struct DialogFrames {
    // Draws the dialog one frame; true while it stays open. It appends to `actions`.
    using Show = std::function<bool(tessel_ui::Context&, std::vector<opc_ui::action::UiAction>&)>;

    tessel_ui::testing::Harness harness;
    Show show;
    std::vector<opc_ui::action::UiAction> actions;
    bool open = true;

    explicit DialogFrames(Show s) : show(std::move(s)) {}

    // One frame; a closed dialog is not drawn again, as the host drops it.
    void frame() {
        harness.frame_raw([&](tessel_ui::Context& ctx) {
            if (open) open = show(ctx, actions);
        });
    }
    void click(std::string_view id) { ASSERT_TRUE(harness.click_item(id, [this] { frame(); })) << id << " is not drawn"; }
    void press(tessel_ui::Key key) {
        harness.press_key(key);
        frame();
        frame();
    }
    // The screen's lines without blanks and icon glyphs.
    std::vector<std::string> lines() const { return screen_lines(harness); }
    bool shows(std::string_view text) const { return screen_reads(harness, squeezed(text)); }
};

}  // namespace opc_ui_test

// The connection dialog's section page drawn alone in frames of the headless harness, as the
// dialog's frame draws it inside its scroll area: the state it edits, the close flag, the inputs
// the plug-in hands in, and clicks and typing by the ids and placeholders the page records.
#pragma once

#include "screen_lines.hpp"

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/connection_dialog/sections/page.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui_test {

namespace new_conn = opc_ui::connection_dialog;

struct SectionPage {
    tessel_ui::testing::Harness harness;
    new_conn::NewConn dialog;
    new_conn::sections::SectionInputs inputs;
    bool close = false;
    tessel_ui::Rect area = tessel_ui::Rect::from_min_size({20, 20}, {764, 960});

    explicit SectionPage(new_conn::NewConn d, bool dark = true)
        : harness(tessel_ui::testing::HarnessOptions{.display = {820, 1000}, .dark = dark}), dialog(std::move(d)) {}

    void draw(tessel_ui::Ui& root) {
        root.child(area, [&](tessel_ui::Ui& ui) { new_conn::sections::show(ui, area, dialog, close, inputs); });
    }
    void frame() {
        harness.frame([&](tessel_ui::Ui& ui) { draw(ui); });
    }
    // Clicks the centre of the item recorded under `id` (drawn in the last frame).
    void click(std::string_view id) {
        frame();
        ASSERT_TRUE(harness.item(id)) << id << " is not drawn\n" << screen_text(harness);
        click_at(harness.rect(id).centre());
    }
    void click_at(ImVec2 where) {
        harness.click(where, [&](tessel_ui::Ui& ui) { draw(ui); });
    }
    // Types into the field recorded under `placeholder`, one frame for the text.
    void type_into(std::string_view placeholder, std::string_view text) {
        click(placeholder);
        harness.type_text(text);
        frame();
        frame();
    }
    void press(tessel_ui::Key key) {
        harness.press_key(key);
        frame();
        frame();
    }
    bool reads(std::string_view text) const { return screen_reads(harness, squeezed(text)); }
    std::string screen() const { return screen_text(harness); }
};

}  // namespace opc_ui_test

// The question before a deletion, drawn alone and through the real plug-in: its texts and buttons,
// that only the danger button queues the stored action (once), and that every other way out of
// the dialog deletes nothing.
#include "dialog_fixture.hpp"
#include "live_fixture.hpp"
#include "plugin_run.hpp"

#include <opc_ui/dialogs/host.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/store/store.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace action = opc_ui::action;
using opc_ui_test::DialogFrames;

// The texts show the name Plain, while the action carries the id plain, which is what the queued
// action is compared with.
opc_ui::dialogs::Confirmation delete_plain() {
    return {"Delete Plain?",
            "The connection and its saved password are removed from this computer. The server and its certificates "
            "are not touched.",
            "Delete connection", action::DeleteConnection{"plain"}};
}

// The callback holds a reference to the prompt, so the caller must keep the prompt alive for as
// long as it draws frames.
DialogFrames confirm_frames(opc_ui::dialogs::Confirmation& prompt) {
    return DialogFrames([&prompt](tessel_ui::Context& ctx, std::vector<opc_ui::action::UiAction>& actions) {
        return opc_ui::dialogs::show_confirm_prompt(prompt, ctx, actions);
    });
}

TEST(DialogConfirm, ShowsItsTextsAndQueuesTheStoredActionOnceOnConfirm) {
    opc_ui::dialogs::Confirmation prompt = delete_plain();
    DialogFrames d = confirm_frames(prompt);
    // Texts and buttons are looked up on the drawn screen, so a frame has to come first.
    d.frame();
    EXPECT_TRUE(d.shows("Delete Plain?"));
    EXPECT_TRUE(d.shows("The connection and its saved password are removed"));
    EXPECT_TRUE(d.harness.item("Delete connection"));
    EXPECT_TRUE(d.harness.item("Cancel"));
    EXPECT_TRUE(d.actions.empty()) << "drawing asks nothing";

    d.click("Delete connection");
    // The press makes the dialog return false, which clears open. DialogFrames::frame then skips
    // the dialog, so later frames cannot queue the action a second time and the count stays at
    // one.
    EXPECT_FALSE(d.open);
    ASSERT_EQ(d.actions.size(), 1u);
    const auto* queued = std::get_if<action::DeleteConnection>(&d.actions[0]);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->conn, "plain");
}

TEST(DialogConfirm, EveryOtherWayOutQueuesNothing) {
    struct Way {
        const char* name;
        std::function<void(DialogFrames&)> leave;
    };
    // Each way out runs on a fresh prompt and fresh frames, since a DialogFrames that has closed
    // does not open again.
    const std::vector<Way> ways{
        {"Cancel", [](DialogFrames& d) { d.click("Cancel"); }},
        {"Escape", [](DialogFrames& d) { d.press(tessel_ui::Key::Escape); }},
        {"a click beside the dialog",
         [](DialogFrames& d) {
             // With this frame the dialog has been drawn twice before the click. The point lies
             // near the corner of the screen, beside the dialog.
             d.frame();
             d.harness.click({6, 6}, [&] { d.frame(); });
         }},
    };
    for (const Way& way : ways) {
        opc_ui::dialogs::Confirmation prompt = delete_plain();
        DialogFrames d = confirm_frames(prompt);
        d.frame();
        ASSERT_TRUE(d.open) << way.name;
        way.leave(d);
        EXPECT_FALSE(d.open) << way.name;
        EXPECT_TRUE(d.actions.empty()) << way.name;
    }
}

// Through the plug-in: the dispatcher asks first, and the deletion is done in the frame of the
// press, before the application draws the next one.
struct SavedRun : opc_ui_test::PluginRun {
    // The workspace file is written before build, so that the plug-in starts with the connection
    // already in its store. The tests rely on finding it there without adding it themselves.
    SavedRun() {
        opc_ui::store::Profile plain = opc_ui_test::saved("plain", "Lab", "opc.tcp://127.0.0.1:4/none");
        plain.name = "Plain";
        hvx_test::write_text(dir / "opcua" / "workspace.json", opc_ui::store::workspace_text({"Lab"}, {plain}));
        build(options());
        tick();  // as the program does before any action: the host hands the plug-in its secret store
    }
    // The body of this destructor runs before the members of PluginRun are destroyed, so the
    // plug-in shuts down while its host and harness still exist.
    ~SavedRun() { plugin->shutdown(); }
    // Draws the dialogs without a tick. Whatever changes during such a frame was therefore done by
    // show_dialogs itself.
    void draw_frame() { harness.frame([&](tessel_ui::Ui& ui) { plugin->show_dialogs(host.ctx, ui); }); }
    // Looks the id up in the plug-in's live store at each call, so it shows the state after the
    // latest action and not that of the file.
    bool saved(std::string_view id) const {
        const auto& profiles = opc_ui_test::PluginProbe::live(*plugin).store.profiles;
        return std::ranges::any_of(profiles, [&](const opc_ui::store::Profile& p) { return p.id == id; });
    }
};

TEST(DialogConfirm, DeletingASavedConnectionAsksFirstAndDeletesOnlyOnTheButton) {
    SavedRun run;
    ASSERT_TRUE(run.saved("plain"));
    // Queueing only stores the request; apply dispatches it, and that fills the dialog slot
    // checked next.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AskDeleteConnection{"plain"});
    opc_ui_test::PluginProbe::apply(*run.plugin);
    ASSERT_TRUE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    const auto* asked = std::get_if<opc_ui::dialogs::Confirmation>(&*opc_ui_test::PluginProbe::dialog(*run.plugin));
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->title, "Delete Plain?");
    EXPECT_EQ(asked->body,
              "The connection and its saved password are removed from this computer. The server and its certificates "
              "are not touched.");
    EXPECT_EQ(asked->button, "Delete connection");
    EXPECT_TRUE(run.saved("plain")) << "asking deletes nothing";

    // The key is followed by two frames, as in DialogFrames::press, before the slot is checked.
    run.harness.press_key(tessel_ui::Key::Escape);
    run.draw_frame();
    run.draw_frame();
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    EXPECT_TRUE(run.saved("plain")) << "Escape never deletes";

    // Escape emptied the slot, so the question has to be asked again before its button can be
    // clicked.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AskDeleteConnection{"plain"});
    opc_ui_test::PluginProbe::apply(*run.plugin);
    // No apply and no tick follows the click. The deletion must have happened inside show_dialogs
    // by the time click_item returns, or the next check fails.
    ASSERT_TRUE(run.harness.click_item("Delete connection", [&] { run.draw_frame(); }));
    EXPECT_FALSE(run.saved("plain")) << "the press's own frame applies the deletion";
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*run.plugin));
}

}  // namespace

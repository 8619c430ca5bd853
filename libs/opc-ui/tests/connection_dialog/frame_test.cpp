// The connection dialog's frame drawn in the headless harness: its title, the navigation's
// subtitles, problem dots and keys, the footer's enabled buttons and the status line.
#include "dialog_fixture.hpp"

#include <opc_ui/connection_dialog/frame.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <vector>

namespace {

namespace nc = opc_ui::connection_dialog;
using opc_ui::store::SecurityMode;
using tessel_ui::Key;

// The frame alone, as the dialog draws it each frame; a close request ends it.
struct FrameRun {
    // Starts as a new connection; tests change this object before drawing, and the next frame
    // shows the change.
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    nc::sections::SectionInputs inputs;
    bool close = false;
    // The callback answers whether the dialog stays open: false once the frame returns true or
    // sets `close`. It captures `this`, so a FrameRun must be used where it was built; a copy
    // would go on drawing the first object's dialog.
    opc_ui_test::DialogFrames frames{[this](tessel_ui::Context& ctx, std::vector<opc_ui::action::UiAction>&) {
        return !nc::frame(ctx, {dialog, close, inputs}) && !close;
    }};
    // A disabled button senses the pointer only.
    bool enabled(std::string_view id) {
        // An item that was not drawn counts as not enabled, so a check for a disabled button also
        // passes for a missing one. Draw a frame before asking.
        const auto item = frames.harness.item(id);
        return item && item->sense == tessel_ui::Sense::Click;
    }
};

// Sets only what the title test needs; the remaining fields keep the profile's defaults.
opc_ui::store::Profile pump_house() {
    opc_ui::store::Profile p;
    p.id = "pump-house";
    p.name = "Pump house";
    p.url = "opc.tcp://10.0.0.4:4840";
    return p;
}

TEST(ConnDialogFrame, TitleOfANewAndOfAnEditedConnection) {
    // Each title is checked together with the absence of the other, so a frame that drew both
    // would fail.
    FrameRun fresh;
    fresh.frames.frame();
    EXPECT_TRUE(fresh.frames.shows("New connection"));
    EXPECT_FALSE(fresh.frames.shows("Edit"));

    FrameRun edit;
    edit.dialog = nc::NewConn::open_edit(pump_house(), nc::SecretState::Absent, nc::SecretState::Absent,
                                         nc::Section::General, std::nullopt);
    edit.dialog.form.name = "Renamed";  // the title keeps the saved name
    edit.frames.frame();
    EXPECT_TRUE(edit.frames.shows("Edit Pump house"));
    EXPECT_FALSE(edit.frames.shows("New connection"));
}

TEST(ConnDialogFrame, NavigationSubtitlesFollowTheForm) {
    struct Case {
        const char* name;
        std::string policy;
        SecurityMode mode;
        nc::LoginKind login;
        bool read_only;
        bool live_plant;
        std::string_view endpoint, identity, safety;
    };
    // Two of the cases are about precedence. Policy "None" wins over SignAndEncrypt, so the
    // subtitle reads "None"; with both safety flags set, read-only wins over live plant.
    const std::vector<Case> cases{
        {"policy None whatever the mode", "None", SecurityMode::SignAndEncrypt, nc::LoginKind::Anonymous, false, false,
         "None", "anonymous", "standard"},
        {"an encrypting endpoint", "Basic256Sha256", SecurityMode::SignAndEncrypt, nc::LoginKind::UserName, false, true,
         "Encrypt", "username", "live plant"},
        {"a signing endpoint, read-only before live plant", "Basic256Sha256", SecurityMode::Sign,
         nc::LoginKind::Certificate, true, true, "Sign", "certificate", "read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
        dialog.form.policy = c.policy;
        dialog.form.mode = c.mode;
        dialog.form.login_kind = c.login;
        dialog.form.safety.read_only = c.read_only;
        dialog.form.safety.live_plant = c.live_plant;
        // The entries are computed from the dialog without drawing. Their order is the
        // navigation's: General, the endpoint, Identity, Safety, Advanced; the first and the last
        // have no subtitle.
        const auto entries = nc::nav_entries(dialog);
        EXPECT_EQ(entries[0].subtitle, "");
        EXPECT_EQ(entries[1].subtitle, c.endpoint);
        EXPECT_EQ(entries[2].subtitle, c.identity);
        EXPECT_EQ(entries[3].subtitle, c.safety);
        EXPECT_EQ(entries[4].subtitle, "");
    }
}

TEST(ConnDialogFrame, AProblemMarksOnlyItsSection) {
    // A problem is assigned to a section by its field: User marks entry 2, Name entry 0 and
    // Locales entry 4. The second list shows that several sections can be marked at once.
    nc::NewConn dialog = nc::NewConn::open_new(std::nullopt);
    dialog.problems = {{nc::FormField::User, "Enter the user name."}};
    std::vector<bool> marked;
    for (const nc::NavEntry& e : nc::nav_entries(dialog)) marked.push_back(e.marked);
    EXPECT_EQ(marked, (std::vector<bool>{false, false, true, false, false}));

    dialog.problems = {{nc::FormField::Name, "Enter a name."}, {nc::FormField::Locales, "x"}};
    // Emptied because the loop appends; otherwise ten flags would be compared with five.
    marked.clear();
    for (const nc::NavEntry& e : nc::nav_entries(dialog)) marked.push_back(e.marked);
    EXPECT_EQ(marked, (std::vector<bool>{true, false, false, false, true}));

    // The dot is painted in the failure colour beside the Identity glyph.
    FrameRun run;
    run.dialog.problems = {{nc::FormField::User, "Enter the user name."}};
    run.frames.frame();
    const tessel_ui::Colour bad = run.frames.harness.ctx().colours().bad;
    // Looks for the failure colour within one row's rectangle. The rows without a problem are
    // checked too, so the colour must belong to the dot and not to something drawn in each row.
    const auto painted_bad = [&](std::string_view row) {
        return tessel_ui::testing::painted_in(run.frames.harness, bad, run.frames.harness.rect(row));
    };
    EXPECT_TRUE(painted_bad("nc-nav2"));
    EXPECT_FALSE(painted_bad("nc-nav0"));
    EXPECT_FALSE(painted_bad("nc-nav1"));
}

TEST(ConnDialogFrame, ClicksAndKeysMoveAlongTheNavigationWrappingAround) {
    FrameRun run;
    // The click both tests the mouse and sets the starting point: three steps down from Identity
    // pass Safety and Advanced and wrap round to General.
    run.frames.click("nc-nav2");
    ASSERT_EQ(run.dialog.section, nc::Section::Identity);
    run.frames.press(Key::Down);
    EXPECT_EQ(run.dialog.section, nc::Section::Safety);
    run.frames.press(Key::Down);
    EXPECT_EQ(run.dialog.section, nc::Section::Advanced);
    run.frames.press(Key::Down);
    EXPECT_EQ(run.dialog.section, nc::Section::General);
    run.frames.press(Key::Up);
    EXPECT_EQ(run.dialog.section, nc::Section::Advanced);
    run.frames.press(Key::Home);
    EXPECT_EQ(run.dialog.section, nc::Section::General);
    run.frames.press(Key::End);
    EXPECT_EQ(run.dialog.section, nc::Section::Advanced);
    // A key that does not navigate gives no target, so the frame can tell it apart from a move.
    EXPECT_FALSE(nc::nav_key_target(nc::Section::General, Key::Enter));
}

TEST(ConnDialogFrame, FooterButtonsSetTheActionWhileEnabled) {
    for (const auto& [label, action] : std::vector<std::pair<std::string_view, nc::DialogAction>>{
             {"Test connection", nc::DialogAction::Test},
             {"Save and connect", nc::DialogAction::SaveAndConnect},
             {"Save", nc::DialogAction::Save},
             {"Cancel", nc::DialogAction::Cancel}}) {
        SCOPED_TRACE(label);
        // A new dialog for each button, so that an action left by the previous click cannot make
        // the next check pass.
        FrameRun run;
        run.frames.click(label);
        EXPECT_EQ(run.dialog.action, action);
    }

    FrameRun testing;
    // A running test blocks only a second test; saving stays possible. The click below shows that
    // the disabled button also does nothing.
    testing.dialog.test.phase = nc::TestPhase::Running;
    testing.frames.frame();
    EXPECT_FALSE(testing.enabled("Test connection"));
    EXPECT_TRUE(testing.enabled("Save"));
    testing.frames.click("Test connection");
    EXPECT_FALSE(testing.dialog.action);

    FrameRun asking;
    // Any pending request for endpoints blocks the test as well; the test depends on an id being
    // present, not on the number 3.
    asking.dialog.endpoints_request = opc_engine::RequestId{3};
    asking.frames.frame();
    EXPECT_FALSE(asking.enabled("Test connection"));

    FrameRun saving;
    // A save in progress turns this round: testing stays enabled while both save buttons and
    // Cancel are disabled, so the dialog cannot be cancelled from the footer until the save has
    // ended.
    saving.dialog.save_job = nc::SaveRequest{};
    saving.frames.frame();
    EXPECT_TRUE(saving.enabled("Test connection"));
    for (std::string_view label : {"Save and connect", "Save", "Cancel"}) EXPECT_FALSE(saving.enabled(label)) << label;
    saving.frames.click("Cancel");
    EXPECT_FALSE(saving.dialog.action);
}

TEST(ConnDialogFrame, TheCloseButtonAndEscapeAskToClose) {
    FrameRun escape;
    escape.frames.frame();
    // Escape may end the dialog through the frame's result or through `close`; the callback in
    // FrameRun treats both alike, and `open` shows the outcome.
    escape.frames.press(Key::Escape);
    EXPECT_FALSE(escape.frames.open);
}

TEST(ConnDialogFrame, StatusLineTexts) {
    FrameRun run;
    // The second text is the detail. It is empty here, so neither the line nor the tooltip may
    // show the middle dot; with "Bad_UserAccessDenied" both do.
    run.dialog.status = nc::StatusResult{"3 endpoints", "", true};
    run.frames.frame();
    const std::string line = run.frames.harness.text_in(run.frames.harness.rect("nc-status"));
    // Text read back from the drawing is compared with its blanks removed, while the tooltip is a
    // plain string and is compared with them.
    EXPECT_EQ(opc_ui_test::squeezed(line), "3endpoints") << "no separator without a detail";
    EXPECT_EQ(nc::status_tooltip(run.dialog.status), "3 endpoints");

    run.dialog.status = nc::StatusResult{"Login refused", "Bad_UserAccessDenied", false};
    run.frames.frame();
    EXPECT_EQ(opc_ui_test::squeezed(run.frames.harness.text_in(run.frames.harness.rect("nc-status"))),
              "Loginrefused·Bad_UserAccessDenied");
    EXPECT_EQ(nc::status_tooltip(run.dialog.status), "Login refused · Bad_UserAccessDenied");
}

// The busy glyph's vertices: they turn with the clock a quarter turn per quarter second.
std::vector<ImVec2> status_glyph(FrameRun& run) {
    const tessel_ui::Rect r = run.frames.harness.rect("nc-status");
    // The glyph is taken to lie in the leftmost 16 points of the status line, which leaves the
    // text's vertices out. The vertices are collected in drawing order, and the comparison below
    // relies on that order.
    const tessel_ui::Rect glyph({r.min.x, r.min.y}, {r.min.x + 16, r.max.y});
    std::vector<ImVec2> out;
    for (int l = 0; l < run.frames.harness.draw_data()->CmdListsCount; ++l)
        for (const ImDrawVert& v : run.frames.harness.draw_data()->CmdLists[l]->VtxBuffer)
            if (glyph.contains(v.pos)) out.push_back(v.pos);
    return out;
}

// Compares vertex by vertex with a tolerance of 0.01 points for rounding. Because positions are
// matched by index, a turn is noticed even if the turned shape covers the same points.
bool same(const std::vector<ImVec2>& a, const std::vector<ImVec2>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x - b[i].x) > 0.01f || std::abs(a[i].y - b[i].y) > 0.01f) return false;
    return true;
}

TEST(ConnDialogFrame, TheBusyGlyphTurnsAQuarterEveryQuarterSecond) {
    FrameRun run;
    run.dialog.status = nc::StatusBusy{"Connecting…"};
    run.frames.frame();
    const std::vector<ImVec2> first = status_glyph(run);
    // Without this check, an empty glyph would make the comparison of the first and last turn pass
    // with nothing drawn.
    ASSERT_FALSE(first.empty());
    std::vector<std::vector<ImVec2>> turns{first};
    // Four steps of 0.25 s make one second and so a full circle: turns[4] must equal turns[0],
    // while neighbouring turns differ. The harness clock is moved by hand, so the result does not
    // depend on real time.
    for (int quarter = 1; quarter <= 4; ++quarter) {
        run.frames.harness.advance(0.25);
        run.frames.frame();
        turns.push_back(status_glyph(run));
    }
    EXPECT_FALSE(same(turns[0], turns[1]));
    EXPECT_FALSE(same(turns[1], turns[2]));
    EXPECT_TRUE(same(turns[0], turns[4])) << "four quarter turns come back round";
    EXPECT_TRUE(run.frames.shows("Connecting…"));
}

}  // namespace

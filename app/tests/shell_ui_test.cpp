// The shell's own widgets driven with the pointer and keys through the headless harness: the side
// panel's resize edge, the tab strip and the home page.
#include "frame/app.hpp"
#include "shell_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>

namespace halvex_test {
namespace {

using ::testing::_;
using ::testing::Return;

TEST(SideEdge, DraggingStopsAtTheLimitsAndCommitsOnRelease) {
    ShellFixture shell;  // 1280 points wide: docked, at most 720 wide
    Pointer pointer{shell};
    shell.frame();
    const float edge = shell.harness().rect("hvx-side-edge").centre().x;
    // The stripe is 40 wide and the panel starts out at 300, which puts the edge at x = 340.
    EXPECT_EQ(edge, 40 + 300);
    pointer.move({edge, 300});
    pointer.down();
    pointer.move({edge + 30, 300});
    // Each move counts from where the drag began: 30 and then 60 leaves the edge 60 further right,
    // not 90.
    pointer.move({edge + 60, 300});
    EXPECT_EQ(shell.app->settings().side_width, 300);  // nothing stored while dragging
    shell.frame();
    EXPECT_EQ(shell.harness().rect("hvx-side-edge").centre().x, edge + 60);  // the panel follows
    // 300 + 2000 is far past the limit, so the width stored on release is the docked maximum of
    // 720.
    pointer.move({edge + 2000, 300});
    pointer.up();
    EXPECT_EQ(shell.app->settings().side_width, 720);
    EXPECT_EQ(AppProbe::settings_writer(*shell.app).dirty_since(), shell.mono);
}

TEST(SideEdge, DoubleClickResetsAndArrowKeysStepBy16) {
    ShellFixture shell;
    // A start away from 300 makes the reset visible.
    AppProbe::settings(*shell.app).side_width = 500;
    Pointer pointer{shell};
    shell.frame();
    const float edge = shell.harness().rect("hvx-side-edge").centre().x;
    pointer.click({edge, 300});
    // The second click reuses the first one's position, which holds only because a single click
    // leaves the edge where it is.
    pointer.click({edge, 300});
    EXPECT_EQ(shell.app->settings().side_width, 300);

    // The clicks above gave the edge the keyboard focus; the arrow keys below depend on it.
    ASSERT_TRUE(shell.harness().item("hvx-side-edge")->has_focus);
    // One key press per frame, so each is a step of its own: 300 to 316, back to 300, then 284.
    shell.harness().press_key(tessel_ui::Key::Right);
    shell.frame();
    EXPECT_EQ(shell.app->settings().side_width, 316);
    shell.harness().press_key(tessel_ui::Key::Left);
    shell.frame();
    shell.harness().press_key(tessel_ui::Key::Left);
    shell.frame();
    EXPECT_EQ(shell.app->settings().side_width, 284);
}

// Whether anything in the accent colour is painted on the 2-point strip centred on `x`.
bool accent_at(ShellFixture& shell, float x) {
    // This is what the last frame painted, so the caller has to draw a frame after each change it
    // wants to see.
    const ImDrawData* data = shell.harness().draw_data();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawVert& v : list->VtxBuffer) {
            // The colour is unpacked with red in the lowest byte and alpha in the highest, ImGui's
            // default packing.
            const std::uint32_t c = v.col;
            const int r = int(c & 0xff), g = int((c >> 8) & 0xff), b = int((c >> 16) & 0xff);
            // A faint highlight counts as well, since alpha need only be above zero; each channel
            // may be off by 3.
            const bool accent = (c >> 24) > 0 && std::abs(r - 0x35) <= 3 && std::abs(g - 0x74) <= 3 &&
                                std::abs(b - 0xf0) <= 3;
            // Corners are tested, not filled areas: the strip's lie 1 point either side of `x`,
            // within the 1.5 allowed. The limits on y, 40 and 774, leave out the top bar and the
            // status bar, where the accent colour may have other uses.
            if (accent && std::abs(v.pos.x - x) <= 1.5f && v.pos.y >= 40 && v.pos.y <= 800 - 26) return true;
        }
    }
    return false;
}

TEST(SideEdge, LightsUpOnlyWhileHoveredDraggedOrFocusedFromTheKeyboard) {
    ShellFixture shell;
    Pointer pointer{shell};
    // Several idle frames, so that a focus or highlight that came up by itself would have had time
    // to appear.
    for (int i = 0; i < 4; ++i) shell.frame();
    const float edge = shell.harness().rect("hvx-side-edge").centre().x;
    EXPECT_FALSE(accent_at(shell, edge)) << "an idle window shows no highlight";
    EXPECT_FALSE(shell.harness().item("hvx-side-edge")->has_focus) << "the edge takes no focus by itself";
    shell.harness().press_key(tessel_ui::Key::Right);
    shell.frame();
    EXPECT_EQ(shell.app->settings().side_width, 300) << "an arrow key at start does not resize the panel";

    // The pointer's first known position counts as no movement, which keeps the keyboard's hold.
    pointer.move({edge + 100, 300});
    pointer.move({edge, 300});
    // The frame checked is drawn 0.2 seconds after the pointer arrived, not at the instant of the
    // move.
    shell.harness().advance(0.2);
    shell.frame();
    EXPECT_TRUE(accent_at(shell, edge)) << "hovered";

    // A click leaves the keyboard focus on the edge, but only the keyboard brings the highlight back.
    pointer.click({edge, 300});
    pointer.move({edge + 300, 300});
    shell.harness().advance(0.2);
    shell.frame();
    EXPECT_FALSE(accent_at(shell, edge)) << "the pointer left after a click";
    // The edge still holds the focus from the click, so this key both widens the panel by 16 and
    // turns the highlight to the keyboard's.
    shell.harness().press_key(tessel_ui::Key::Right);
    shell.harness().advance(0.2);
    shell.frame();
    EXPECT_EQ(shell.app->settings().side_width, 316);
    // A further frame draws the panel at its new width; the highlight is then looked for 16 points
    // to the right of the old edge.
    shell.harness().advance(0.2);
    shell.frame();
    EXPECT_TRUE(accent_at(shell, edge + 16)) << "focused from the keyboard";
}

TEST(TabStripUi, ClickingSelectsAndTheCloseButtonClosesThatTab) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("a"), summary("b")}}}};
    // Dereferencing `target` relies on each tab here being made by `view_of`, which fills it in.
    ON_CALL(*shell.mocks[0], tab_title(_)).WillByDefault([](const TabKey& k) {
        return std::optional<TabTitle>(TabTitle{"x", "View " + *k.target, false});
    });
    shell.app->open_tab(view_of("a"));
    shell.app->open_tab(view_of("b"));
    Pointer pointer{shell};
    shell.frame();
    // The second tab was opened last and is the active one, so this click has to change the
    // selection.
    pointer.click(shell.harness().rect("tab-0").centre());
    EXPECT_EQ(shell.app->strip().active()->key.target, "a");

    // The number is the tab's position, so this closes "b" while "a" is active: the button must
    // act on its own tab and not on the selected one.
    pointer.click(shell.harness().rect("tab-x-1").centre());
    ASSERT_EQ(shell.app->strip().tabs.size(), 1u);
    EXPECT_EQ(shell.app->strip().tabs[0].key.target, "a");
}

TEST(HomePageUi, AStartRowQueuesItsActionAndAConnectRowOpensTheConnection) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench")}}}};
    ON_CALL(*shell.mocks[0], default_item(_)).WillByDefault(Return(std::optional<TabKey>(view_of("bench"))));
    ON_CALL(*shell.mocks[0], tab_title(_)).WillByDefault(Return(std::optional<TabTitle>(TabTitle{"x", "B", false})));
    Pointer pointer{shell};
    // The explorer lists the connection under the same name: only the home page's rows are meant.
    AppProbe::side(*shell.app).set_layout(shell.app->side().section(), false);
    shell.frame();
    pointer.click(shell.harness().rect("Decode a frame, chunk or packet").centre());
    ASSERT_TRUE(shell.app->strip().active());
    EXPECT_EQ(shell.app->strip().active()->key.kind, "decoder");

    // The decoder tab has to go before the home page's rows can be clicked again. The first frame
    // carries out the queued action and the second draws the page.
    shell.app->queue(halvex::frame::act::CloseAllTabs{});
    shell.frame();
    shell.frame();
    pointer.click(shell.harness().rect("Name of bench").centre());
    ASSERT_TRUE(shell.app->strip().active());
    EXPECT_EQ(shell.app->strip().active()->key.target, "bench");
    // Opening the connection also unfolds its group in the explorer, even though the panel is
    // hidden at the time.
    EXPECT_TRUE(shell.app->explorer().expanded.contains("s:bench"));
}

}  // namespace
}  // namespace halvex_test

namespace halvex_test {
namespace {

TEST(ShortcutsUi, CtrlSReachesAPageWithUnsavedEditsAndIsTakenOtherwise) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench")}}}};
    auto& mb = *shell.mocks[0];
    bool unsaved = true;
    // `unsaved` is captured by reference, so changing the variable later changes what the next
    // title reports.
    ON_CALL(mb, tab_title(_)).WillByDefault([&](const TabKey&) {
        return std::optional<TabTitle>(TabTitle{"x", "Map", unsaved});
    });
    std::vector<bool> page_saw;
    ON_CALL(mb, show_tab(_, _, _)).WillByDefault([&](PluginCtx&, const TabKey&, tessel_ui::Ui& ui) {
        // One entry is added each time the page is drawn, recording whether the key press got
        // through to it.
        page_saw.push_back(ui.ctx().keys().pressed(tessel_ui::Key::S));
    });
    hvx_test::TempDir dir;
    AppProbe::project(*shell.app).file_path = dir / "plant.hvx.yaml";  // a save then writes it, without a dialog
    shell.app->open_tab(view_of("bench"));
    shell.frame();
    shell.harness().press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    shell.frame();
    // The flag is cleared before the second press, so the shell sees a page without edits when it
    // decides who gets the key.
    unsaved = false;
    shell.harness().press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    shell.frame();
    // One entry per frame: no key yet, Ctrl+S left to the page with edits, Ctrl+S kept from the
    // page without them.
    EXPECT_EQ(page_saw, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(std::filesystem::exists(dir / "plant.hvx.yaml"));  // the shell saved the project instead
}

// The shell's dialogs and the question about unsaved changes keep the global shortcuts off: opening
// another project, saving or closing the tab under them would leave the dialog on what is gone.
TEST(ShortcutsUi, NoneActsWhileAShellDialogIsOpen) {
    using frame::AppDialogs;
    // `opens` is the action that brings up the dialog. `is_open` is a plain function pointer,
    // which a lambda without captures converts to, and it looks at that one dialog's optional, so
    // another dialog being open does not count.
    struct Case {
        std::string_view name;
        AppAction opens;
        bool (*is_open)(const AppDialogs&);
    };
    const Case cases[] = {
        {"site", frame::act::SitePrompt{}, [](const AppDialogs& d) { return d.site.has_value(); }},
        {"tag", frame::act::AddTag{}, [](const AppDialogs& d) { return d.tag.has_value(); }},
        {"pair", frame::act::AddPair{}, [](const AppDialogs& d) { return d.pair.has_value(); }},
        {"delete", frame::act::ConfirmDeleteTag{"t1"}, [](const AppDialogs& d) { return d.deleting.has_value(); }},
        {"transfer", frame::act::TransferConnections{}, [](const AppDialogs& d) { return d.transfer.has_value(); }},
        {"unsaved", frame::act::NewProject{}, [](const AppDialogs& d) { return d.unsaved.has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new shell for each case, so no dialog or tab is carried over from the one before.
        ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench")}}}};
        EXPECT_CALL(*shell.mocks[0], open_connection(_, _)).Times(0);
        ON_CALL(*shell.mocks[0], tab_title(_)).WillByDefault(Return(TabTitle{"x", "Bus"}));
        hvx_test::TempDir dir;
        frame::App& app = *shell.app;
        // Each environment variable the file dialogs ask for appears unset, so the outcome does
        // not hang on the machine running the test.
        AppProbe::dialog_env(app) = [](const char*) { return std::optional<std::string>(); };
        // With a path set, a Ctrl+S that got through would write this file without asking, which
        // the check for the file further down would notice.
        AppProbe::project(app).file_path = dir / "plant.hvx.yaml";
        // The "unsaved" case needs this: a new project leads to the question only when there are
        // changes to lose.
        AppProbe::project(app).dirty = true;
        project::ProjectTag tag;
        tag.id = "t1";
        tag.label = "Flow";
        tag.connection = "bench";
        // The "delete" case asks about tag "t1", so the tag has to be in the project.
        AppProbe::project(app).tags = {tag};
        app.open_tab(view_of("bench"));
        shell.frame();
        app.queue(c.opens);
        // The first frame carries out the queued action; after the second the dialog has been
        // drawn and is in place before the keys arrive.
        shell.frame();
        shell.frame();
        ASSERT_TRUE(c.is_open(app.dialogs()));
        ASSERT_EQ(app.strip().tabs.size(), 1u);
        const bool side = app.side().visible();
        // What these shortcuts would change is checked after the loop: the file dialog, the saved
        // file, the open tab, the side panel and the new connection.
        for (const tessel_ui::Key key : {tessel_ui::Key::O, tessel_ui::Key::S, tessel_ui::Key::W, tessel_ui::Key::B,
                                         tessel_ui::Key::N}) {
            shell.harness().press_key(key, tessel_ui::mods::ctrl);
            shell.frame();
            // The text after << is evaluated only when the check fails, that is, when there is a
            // notice, so reading its title is valid there.
            EXPECT_FALSE(app.notice()) << "no save, no file dialog: " << app.notice()->title;
        }
        EXPECT_TRUE(c.is_open(app.dialogs()));
        if (app.dialogs().unsaved) {
            // A second request such as Ctrl+O could replace the pending one and still leave a
            // question open, so what follows the answer is compared too.
            EXPECT_EQ(app.dialogs().unsaved->then, frame::Replacement::NewProject) << "the question is the one asked";
        }
        EXPECT_FALSE(app.file_dialog_busy());
        EXPECT_FALSE(std::filesystem::exists(dir / "plant.hvx.yaml"));
        EXPECT_EQ(app.strip().tabs.size(), 1u) << "the tab stays";
        EXPECT_EQ(app.side().visible(), side);
        EXPECT_FALSE(app.picker().is_open());
    }
}

TEST(SideEdge, ANarrowWindowFloatsThePanelOverTheCentralArea) {
    // In the default window the panel is docked and pushes the central area to x = 340.
    ShellFixture wide;
    wide.frame();
    EXPECT_EQ(wide.harness().rect("tessel-ui-welcome").min.x, 40 + 300);
    ShellFixture narrow({}, tessel_ui::testing::HarnessOptions{.display = {900, 700}});
    narrow.frame();
    EXPECT_TRUE(narrow.app->narrow());
    EXPECT_EQ(narrow.harness().rect("tessel-ui-welcome").min.x, 40);  // laid out as if the panel were hidden
    // The edge is still at 340 while the central area starts at 40, so the panel covers the 300
    // points between them.
    EXPECT_EQ(narrow.harness().rect("hvx-side-edge").centre().x, 40 + 300);
}

TEST(DecoderPageUi, EditingALoadedSampleSwitchesThePickerToPastedAndKeepsTheMode) {
    ShellFixture shell{{{ProtocolKind::Mqtt, {}}}};
    ON_CALL(*shell.mocks[0], decoder_samples())
        .WillByDefault(Return(std::vector<DecoderSample>{{"c", "CONNECT", {0x10, 0x0c}}}));
    ON_CALL(*shell.mocks[0], decoders()).WillByDefault(Return(std::vector<DecoderInfo>{{"mqtt", "MQTT"}}));
    halvex::frame::App& app = *shell.app;
    AppProbe::decoder(app).id = "mqtt";
    app.open_tab(TabKey::make("decoder"));
    Pointer pointer{shell};
    shell.frame();
    // The first frame loaded the sample by itself. The edit below needs this starting point, or
    // there would be no sample to leave.
    ASSERT_EQ(AppProbe::decoder(app).sample, "MQTT: CONNECT");
    pointer.click(shell.harness().rect("decoder-input").centre());
    shell.harness().type_text("0");
    shell.frame();
    shell.frame();
    EXPECT_EQ(AppProbe::decoder(app).sample, std::nullopt);
    // Where the typed 0 lands depends on where the click put the caret, so the test asks only that
    // the text is no longer the sample's.
    EXPECT_NE(AppProbe::decoder(app).input, "10 0C");
    EXPECT_EQ(AppProbe::decoder(app).id, "mqtt");
}

TEST(DecoderPageUi, TheBreakdownShowsTheTypedBytesInTheFrameOfTheEdit) {
    ShellFixture shell{{{ProtocolKind::Mqtt, {}}}};
    ON_CALL(*shell.mocks[0], decoders()).WillByDefault(Return(std::vector<DecoderInfo>{{"mqtt", "MQTT"}}));
    std::vector<std::vector<std::uint8_t>> decoded;  // the bytes of each frame's breakdown
    ON_CALL(*shell.mocks[0], decode_view(_, _, _, _))
        .WillByDefault([&](PluginCtx&, std::span<const std::uint8_t> bytes, std::string_view, tessel_ui::Ui&) {
            // The span is valid only during the call, so the bytes are copied to be compared
            // afterwards.
            decoded.emplace_back(bytes.begin(), bytes.end());
        });
    halvex::frame::App& app = *shell.app;
    AppProbe::decoder(app).id = "mqtt";
    AppProbe::decoder(app).input = "";
    app.open_tab(TabKey::make("decoder"));
    Pointer pointer{shell};
    shell.frame();
    AppProbe::decoder(app).input = "0A 0B";  // a text put in from outside the field is parsed at the next draw
    // Dropping the setup frame's entries makes `front()` the first breakdown drawn from the new
    // text. The ASSERT before it matters, as `front()` on an empty vector is undefined.
    decoded.clear();
    shell.frame();
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(decoded.front(), (std::vector<std::uint8_t>{0x0a, 0x0b}));

    AppProbe::decoder(app).input = "";
    shell.frame();
    pointer.click(shell.harness().rect("decoder-input").centre());
    // The click draws frames too, and their breakdowns of the empty text must not be taken for the
    // result of the edit.
    decoded.clear();
    shell.harness().type_text("0C");
    // Just one frame follows the typing, so the field's change and the breakdown of byte 0x0c have
    // to happen within it. Drawing another would hide a breakdown that lags one frame behind.
    shell.frame();
    ASSERT_EQ(AppProbe::decoder(app).input, "0C");
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(decoded.front(), (std::vector<std::uint8_t>{0x0c}));  // not the empty text before the edit
}

}  // namespace
}  // namespace halvex_test

namespace halvex_test {
namespace {

// Queues `action`, which opens the protocol picker, and closes the picker with Escape.
void cancel_picker(ShellFixture& shell, halvex::AppAction action) {
    shell.app->queue(std::move(action));
    // One frame runs the queued action and one draws the picker, so that Escape finds it on
    // screen. Closing gets two frames as well.
    shell.frame();
    shell.frame();
    ASSERT_TRUE(shell.app->picker().is_open());
    shell.harness().press_key(tessel_ui::Key::Escape);
    shell.frame();
    shell.frame();
    EXPECT_FALSE(shell.app->picker().is_open());
}

TEST(ProtocolPicker, CtrlNWithSeveralPluginsOpensThePickerAndAChoiceStartsThatPluginsDialog) {
    ShellFixture shell{{{ProtocolKind::Modbus, {}}, {ProtocolKind::Mqtt, {}}}};
    // The mocks stand in the order of the fixture's list, so index 1 is the MQTT plug-in.
    auto& mq = *shell.mocks[1];
    ON_CALL(mq, blurb()).WillByDefault(Return(std::string_view("TCP or TLS")));
    // The count covers the whole test, including the cancelled picker at the end: an Escape that
    // started a dialog would make it two calls.
    EXPECT_CALL(mq, open_connection(_, std::optional<std::string_view>())).Times(1);
    EXPECT_CALL(*shell.mocks[0], open_connection(_, _)).Times(0);
    Pointer pointer{shell};
    shell.frame();
    shell.harness().press_key(tessel_ui::Key::N, tessel_ui::mods::ctrl);
    shell.frame();
    ASSERT_TRUE(shell.app->picker().is_open());
    // The picker opened in the frame before; this one gives its rows their places, so the click
    // below can find "MQTT".
    shell.frame();
    pointer.click(shell.harness().rect("MQTT").centre());
    EXPECT_FALSE(shell.app->picker().is_open());

    // Escape closes it without a choice.
    cancel_picker(shell, halvex::frame::act::NewConnection{});
}

TEST(ProtocolPicker, NewConnectionHereWithSeveralPluginsOpensTheChosenPluginInThatSite) {
    ShellFixture shell{{{ProtocolKind::Modbus, {}}, {ProtocolKind::Mqtt, {}}}};
    auto& mq = *shell.mocks[1];
    EXPECT_CALL(mq, open_in_site(_, std::string_view("cold"))).Times(1);
    EXPECT_CALL(mq, open_connection(_, _)).Times(0);
    Pointer pointer{shell};
    shell.frame();
    shell.app->queue(halvex::frame::act::NewConnectionInSite{"cold"});
    shell.frame();
    shell.frame();
    ASSERT_TRUE(shell.app->picker().is_open());
    pointer.click(shell.harness().rect("MQTT").centre());
    EXPECT_FALSE(shell.app->picker().is_open());
    // This checks the first round's counts now and drops them, so that the opposite expectations
    // can be set on the same two methods.
    testing::Mock::VerifyAndClearExpectations(&mq);

    // Cancelled, the picker forgets the site: a new connection of a protocol then has none.
    EXPECT_CALL(mq, open_in_site(_, _)).Times(0);
    EXPECT_CALL(mq, open_connection(_, std::optional<std::string_view>())).Times(1);
    cancel_picker(shell, halvex::frame::act::NewConnectionInSite{"cold"});
    // The 1 picks the MQTT plug-in directly, so no picker comes between and one frame is enough. A
    // site left over from the cancelled picker would show up as a call to `open_in_site`.
    shell.app->queue(halvex::frame::act::NewConnection{1});
    shell.frame();
}

}  // namespace
}  // namespace halvex_test

namespace halvex_test {
namespace {

TEST(TabStripUi, TheTabMenuClosesTheOtherTabs) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("a"), summary("b"), summary("c")}}}};
    ON_CALL(*shell.mocks[0], tab_title(_)).WillByDefault([](const TabKey& k) {
        return std::optional<TabTitle>(TabTitle{"x", "View " + *k.target, false});
    });
    for (const char* id : {"a", "b", "c"}) shell.app->open_tab(view_of(id));
    Pointer pointer{shell};
    shell.frame();
    // The menu is opened on "b" while "c", opened last, is the active tab. It must keep the tab
    // under the pointer, not the selected one.
    pointer.move(shell.harness().rect("tab-1").centre());
    // Button 1 is the right mouse button.
    pointer.down(1);
    pointer.up(1);
    // The menu needs this frame to be laid out before its entry has a rectangle to click.
    shell.frame();
    pointer.click(shell.harness().rect("Close others").centre());
    ASSERT_EQ(shell.app->strip().tabs.size(), 1u);
    EXPECT_EQ(shell.app->strip().tabs[0].key.target, "b");
    // `active_tab` is an index and stood at 2 for "c"; with one tab left it has to become 0, or it
    // would point past the end.
    EXPECT_EQ(shell.app->strip().active_tab, 0u);
    pointer.settle();
    EXPECT_FALSE(shell.harness().item("Close others")) << "the choice closed the menu";
}

// The group the protocols file connections under when they name no site reads "Bench" in the
// explorer and on the home page whatever sites the project has, unless one of them is that group.
TEST(BenchGroupUi, TheExplorerAndTheHomePageNameItAsTheProjectOrElseBench) {
    // `sites` only labels the case in a failure message. A project site is given as its id and its
    // name, and the group takes the name of the site whose id is "bench".
    const struct {
        const char* sites;
        std::vector<project::ProjectSite> project_sites;
        std::string_view shown;  // without spaces, which paint nothing
    } cases[] = {
        {"none", {}, "Bench"},
        {"others only", {{"cold", "Cold room"}}, "Bench"},
        {"its own", {{"cold", "Cold room"}, {"bench", "Test bench"}}, "Testbench"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sites);
        // The connection is filed under the id "bench" in all the cases; only the project's own
        // list of sites differs.
        auto line = summary("linea", ProtocolKind::Modbus, LinkState::NotConnected, "bench");
        line.name = "Line A";
        ShellFixture shell{{{ProtocolKind::Modbus, {line}}}};
        AppProbe::project(*shell.app).sites = c.project_sites;
        shell.frame();
        shell.frame();
        ASSERT_TRUE(shell.harness().item("s:bench")) << "the explorer's row of the group";
        // The row's text comes back as one string without blanks, so "Test bench" with one
        // connection ends in "Testbench1".
        const std::string group = shell.harness().text_in(shell.harness().rect("s:bench"));
        // Only the end is compared, because the row's icons come before the name.
        EXPECT_TRUE(group.ends_with(fmt::format("{}1", c.shown))) << group << ": its folder, name and count";

        // The explorer lists the connection under the same name: only the home page's row is meant.
        AppProbe::side(*shell.app).set_layout(shell.app->side().section(), false);
        shell.frame();
        ASSERT_TRUE(shell.harness().item("Line A")) << "the home page's row of the connection";
        const std::string row = shell.harness().text_in(shell.harness().rect("Line A"));
        // The connection's row ends with its protocol and its group, for example "MB·Testbench" in
        // the last case.
        EXPECT_TRUE(row.ends_with(fmt::format("MB\u00b7{}", c.shown))) << row;
    }
}

}  // namespace
}  // namespace halvex_test

// The application's actions as the drain applies them: tab actions by id, the side panel and theme
// settings, requests of plug-ins, and the rounds of actions that queue further actions.
#include "app_probe.hpp"
#include "frame/app.hpp"
#include "shell_fixture.hpp"

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

namespace halvex_test {
namespace {

using namespace halvex::frame;

std::vector<std::string> targets(const App& app) {
    std::vector<std::string> out;
    for (const auto& tab : app.strip().tabs) out.push_back(tab.key.target.value_or(tab.key.kind));
    return out;
}

struct TabActions : ::testing::Test {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("a"), summary("b"), summary("c"), summary("d")}}}};
    App& app = *shell.app;

    void SetUp() override {
        for (const char* id : {"a", "b", "c", "d"}) app.open_tab(view_of(id));
    }
    std::uint64_t id_of(const char* target) {
        for (const auto& tab : app.strip().tabs)
            if (tab.key.target == target) return tab.id;
        ADD_FAILURE() << "no tab " << target;
        return 0;
    }
};

TEST_F(TabActions, SelectMoveAndCloseInOneDrainHitTheTabsTheUserMeant) {
    // Drawn as a b c d: the user clicks c, drags a onto d and closes b, all in one frame.
    const auto a = id_of("a"), b = id_of("b"), c = id_of("c"), d = id_of("d");
    app.queue(act::SelectTab{c});
    app.queue(act::MoveTab{a, d});
    app.queue(act::CloseTab{b});
    app.drain_actions();
    EXPECT_EQ(targets(app), (std::vector<std::string>{"c", "d", "a"}));
    ASSERT_TRUE(app.strip().active());
    EXPECT_EQ(app.strip().active()->key.target, "a");  // the moved tab is active at its new place
}

TEST_F(TabActions, APluginClosingTabsBeforeTheQueueDoesNotShiftTheClose) {
    const auto d = id_of("d");
    app.shell_ctx().request(halvex::request::CloseTabsOf{"a"});
    app.queue(act::CloseTab{d});
    app.drain_actions();
    EXPECT_EQ(targets(app), (std::vector<std::string>{"b", "c"}));
}

TEST_F(TabActions, ClosingKeepsTheActiveIndexValid) {
    app.open_tab(view_of("b"));
    app.queue(act::CloseTab{id_of("b")});
    app.drain_actions();
    EXPECT_EQ(app.strip().active()->key.target, "c");  // its right neighbour
    app.queue(act::CloseTab{id_of("a")});
    app.drain_actions();
    EXPECT_EQ(app.strip().active()->key.target, "c");  // a tab left of the active one
    app.open_tab(view_of("d"));                      // the last
    app.queue(act::CloseTab{id_of("d")});
    app.drain_actions();
    EXPECT_EQ(app.strip().active()->key.target, "c");  // the new last tab
}

TEST_F(TabActions, CloseOthersAndCloseAllReportEveryClosedKeyToItsPlugin) {
    std::vector<std::string> told;
    ON_CALL(*shell.mocks[0], tab_closed(::testing::_)).WillByDefault([&](const TabKey& k) {
        told.push_back(*k.target);
    });
    EXPECT_CALL(*shell.mocks[0], tab_closed(::testing::_)).Times(4);
    app.queue(act::CloseOtherTabs{id_of("c")});
    app.drain_actions();
    EXPECT_EQ(targets(app), (std::vector<std::string>{"c"}));
    EXPECT_EQ(app.strip().active_tab, 0u);
    app.queue(act::CloseAllTabs{});
    app.drain_actions();
    EXPECT_TRUE(app.strip().tabs.empty());
    EXPECT_FALSE(app.strip().active_tab);
    EXPECT_EQ(told, (std::vector<std::string>{"a", "b", "d", "c"}));
}

TEST_F(TabActions, AnIdNoTabHasChangesNothingAndWritesNoSettings) {
    app.queue(act::CloseTab{999});
    app.queue(act::SelectTab{999});
    app.drain_actions();
    EXPECT_EQ(app.strip().tabs.size(), 4u);
    EXPECT_FALSE(AppProbe::settings_writer(app).dirty_since());
}

TEST(ShellActions, ShowSideTogglesAndKeepsTheSettingsInStep) {
    ShellFixture shell;
    App& app = *shell.app;
    app.queue(act::ShowSide{true, halvex::SideSection::Problems});
    app.drain_actions();
    EXPECT_TRUE(app.side().visible());
    EXPECT_EQ(app.settings().side, "problems");
    app.queue(act::ShowSide{true, halvex::SideSection::Problems});
    app.drain_actions();
    EXPECT_FALSE(app.side().visible());
    EXPECT_FALSE(app.settings().side_visible);
    EXPECT_EQ(AppProbe::settings_writer(app).dirty_since(), shell.mono);
    app.queue(act::ToggleTheme{});
    app.drain_actions();
    EXPECT_EQ(app.settings().dark, app.dark());
    EXPECT_FALSE(app.dark());

    // Browsing shows the browse section as the user's own choice; a narrow window's palette hides
    // the panel for the moment without the settings remembering it.
    app.queue(act::BrowseConnection{"a"});
    app.drain_actions();
    EXPECT_TRUE(app.side().shows(halvex::SideSection::Browse));
    EXPECT_EQ(app.settings().side, "browse");
    EXPECT_TRUE(app.settings().side_visible);
    AppProbe::narrow(app) = true;
    app.queue(act::Navigate{std::nullopt, halvex::nav::Section{halvex::SideSection::Problems}});
    app.drain_actions();
    EXPECT_TRUE(app.side().shows(halvex::SideSection::Problems));
    EXPECT_EQ(app.settings().side, "problems");
    app.queue(act::Navigate{std::nullopt, halvex::OpenTab{halvex::TabKey::make("tags")}});
    app.drain_actions();
    EXPECT_FALSE(app.side().visible());
    EXPECT_TRUE(app.settings().side_visible) << "the next start shows the panel again";
}

// Only what the settings file keeps marks the settings: tabs, dialogs, file dialogs, the palette and
// the explorer's open rows leave the writer idle; the theme and forgetting the last project mark it.
TEST(ShellActions, OnlyActionsThatChangeAStoredSettingMarkTheSettings) {
    struct Case {
        const char* name;
        halvex::AppAction action;
        bool marks;
    };
    const Case cases[] = {
        {"open a tab", act::OpenTab{halvex::TabKey::make("tags")}, false},
        {"open the decoder", act::DecodePaste{"auto", "01 0A"}, false},
        {"export the tags", act::ExportTags{}, false},
        {"export connections", act::TransferConnections{act::TransferConnections::Step::Export}, false},
        {"open the palette", act::TogglePalette{}, false},
        {"expand a row", act::ToggleExpanded{"site:one"}, false},
        {"close every tab", act::CloseAllTabs{}, false},
        {"about", act::ShowAbout{}, false},
        {"a toast", act::Toast{"Title", "Body", "", halvex::Tone::None}, false},
        {"a new project without a remembered one", act::NewProject{}, false},
        {"the theme", act::ToggleTheme{}, true},
        {"hide the side panel", act::HideSide{}, true},
    };
    for (const Case& c : cases) {
        ShellFixture shell;
        App& app = *shell.app;
        app.queue(c.action);
        app.drain_actions();
        EXPECT_EQ(AppProbe::settings_writer(app).dirty_since().has_value(), c.marks) << c.name;
    }

    ShellFixture shell;
    App& app = *shell.app;
    AppProbe::settings(app).last_project = "/plant/line.hvx.yaml";
    app.queue(act::NewProject{});
    app.drain_actions();
    EXPECT_FALSE(app.settings().last_project);
    EXPECT_EQ(AppProbe::settings_writer(app).dirty_since(), shell.mono) << "the last project is forgotten";
}

TEST(ShellActions, NavigateQueuesItsTargetForTheNextRoundOfTheSameDrain) {
    ShellFixture shell;
    App& app = *shell.app;
    app.queue(act::Navigate{std::nullopt, halvex::nav::Section{halvex::SideSection::Certificates}});
    app.drain_actions();
    EXPECT_EQ(app.side().section(), halvex::SideSection::Certificates);
    EXPECT_TRUE(AppProbe::queued(app).empty());
}

TEST(ShellActions, PluginRequestsBecomeActions) {
    ShellFixture shell{{{ProtocolKind::Mqtt, {summary("broker", ProtocolKind::Mqtt)}}}};
    App& app = *shell.app;
    app.shell_ctx().request(halvex::request::OpenDecoder{"auto", {0x01, 0x0a}});
    app.drain_actions();
    EXPECT_EQ(AppProbe::decoder(app).input, "01 0A");
    ASSERT_TRUE(app.strip().active());
    EXPECT_EQ(app.strip().active()->key.kind, "decoder");
    ASSERT_TRUE(app.shell_ctx().active_tab);
    EXPECT_EQ(app.shell_ctx().active_tab->kind, "decoder");  // the context copy follows within the drain

    app.shell_ctx().request(halvex::request::ToggleRecording{std::string("broker")});
    app.drain_actions();
    ASSERT_TRUE(app.recording());
    EXPECT_EQ(app.recording()->first, "broker");
    ASSERT_TRUE(app.shell_ctx().recording);
    EXPECT_EQ(*app.shell_ctx().recording, "broker");
    ASSERT_TRUE(app.notice());
    EXPECT_EQ(app.notice()->title, "Recording Name of broker");
}

TEST(ShellActions, ANewConnectionOfAProtocolGoesToItsPlugInElseTheUserPicks) {
    ShellFixture shell{{{ProtocolKind::OpcUa, {}}, {ProtocolKind::Mqtt, {}}}};
    EXPECT_CALL(*shell.mocks[1], open_connection(testing::_, testing::Eq(std::nullopt))).Times(1);
    shell.app->shell_ctx().request(halvex::request::NewConnection{ProtocolKind::Mqtt});
    shell.app->drain_actions();
    EXPECT_FALSE(shell.app->picker().is_open());
    shell.app->shell_ctx().request(halvex::request::NewConnection{ProtocolKind::Modbus});  // nobody speaks it
    shell.app->drain_actions();
    EXPECT_TRUE(shell.app->picker().is_open());
}

// Each action's feedback: one toast with its title, detail, glyph and tone.
TEST(ShellActions, ToastsOfTheDispatcher) {
    ShellFixture shell{{{ProtocolKind::Modbus,
                         {summary("a", ProtocolKind::Modbus, LinkState::Connected, "two"),
                          summary("b", ProtocolKind::Modbus, LinkState::Connected, "two"),
                          summary("c", ProtocolKind::Modbus, LinkState::Connected, "one")}}}};
    App& app = *shell.app;
    AppProbe::project(app).sites = {{"one", "Hall one"}, {"two", "Hall two"}, {"spare", "Spare"}};
    ON_CALL(*shell.mocks[0], move_connection(testing::_, testing::_, testing::_))
        .WillByDefault([](halvex::PluginCtx&, std::string_view id, std::string_view) -> hvx_core::Status {
            if (id == "b") return hvx_core::fail("the connection is read-only");
            return {};
        });
    using halvex::Tone;
    namespace icons = tessel_ui::icons;
    struct Case {
        halvex::AppAction action;
        std::string_view title;
        std::string_view detail;
        std::string_view glyph;
        Tone tone;
    };
    const Case cases[] = {
        {act::DeleteSite{"one"}, "Hall one was not deleted", "1 connection is still in it: move or delete it first",
         icons::x_circle, Tone::Bad},
        {act::DeleteSite{"two"}, "Hall two was not deleted", "2 connections are still in it: move or delete them first",
         icons::x_circle, Tone::Bad},
        {act::DeleteSite{"gone"}, "gone was not deleted", "the project has no such site", icons::x_circle, Tone::Bad},
        {act::DeleteSite{"spare"}, "Site deleted", "Spare", icons::trash_2, Tone::None},
        {act::MoveConnection{"b", "one"}, "Name of b was not moved", "the connection is read-only", icons::x_circle,
         Tone::Bad},
        {act::MoveConnection{"a", "one"}, "Name of a moved", "to Hall one", icons::folder_input, Tone::Good},
        {act::ToggleRecording{std::string("nobody")}, "Nothing to record", "Open a connection first", icons::circle_dot,
         Tone::None},
        {act::ToggleRecording{std::string("c")}, "Recording Name of c",
         "Every value and every frame, packet or service call", icons::circle_dot, Tone::None},
        {act::ToggleRecording{}, "Recording stopped", "Name of c \u00b7 1.5 s", icons::circle_dot, Tone::None},
        {act::ShowAbout{}, "Halvex", "Version 0.2.0 \u00b7 Modbus", icons::info, Tone::None},
    };
    for (const Case& c : cases) {
        AppProbe::notice(app).reset();
        app.queue(c.action);
        app.drain_actions();
        ASSERT_TRUE(app.notice()) << c.title;
        EXPECT_EQ(app.notice()->title, c.title);
        EXPECT_EQ(app.notice()->body, c.detail) << c.title;
        EXPECT_EQ(app.notice()->icon, c.glyph) << c.title;
        EXPECT_EQ(app.notice()->kind, c.tone) << c.title;
        AppProbe::mono_ms(app) += 1500;  // the recording runs 1.5 s
    }
    EXPECT_EQ(app.project().sites, (std::vector<halvex::project::ProjectSite>{{"one", "Hall one"}, {"two", "Hall two"}}));
    EXPECT_TRUE(app.explorer().expanded.contains("s:one")) << "the moved connection is shown";
}

TEST(ShellActions, AboutNamesTheProtocolsOfTheBuild) {
    ShellFixture none;
    none.app->queue(act::ShowAbout{});
    none.app->drain_actions();
    EXPECT_EQ(none.app->notice()->body, "Version 0.2.0 \u00b7 no protocol in this build");
    ShellFixture two{{{ProtocolKind::Modbus, {}}, {ProtocolKind::Mqtt, {}}}};
    two.app->queue(act::ShowAbout{});
    two.app->drain_actions();
    EXPECT_EQ(two.app->notice()->body, "Version 0.2.0 \u00b7 Modbus, MQTT");
}

}  // namespace
}  // namespace halvex_test

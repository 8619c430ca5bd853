/*
 * Drives the whole shell and checks how the side panel's sections, its explorer and its tags tree
 * change the open tabs and the stored settings. The tests put state in place through AppProbe,
 * draw a frame so that the items get their rectangles, and then click with a Pointer. Mocked
 * plug-ins answer which view belongs to a connection or a tag. The fixture's clock `mono` is
 * compared with the settings writer's `dirty_since`, which shows that a change was noted at the
 * moment it was made. The tests of recent projects need no pointer: they hand finished jobs to the
 * app or parse settings text.
 */
#include "shell_fixture.hpp"

#include "frame/side/stripe.hpp"
#include "frame/side/side_state.hpp"

#include <tessel_ui/icons.hpp>

#include <hvx_core/file_write.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

namespace {

using namespace halvex;
using halvex_test::AppProbe;
using halvex_test::ShellFixture;
using halvex_test::summary;
using namespace std::chrono_literals;

// The stripe's area in the window: below the 40-point top bar, above the 26-point status bar.
tessel_ui::Rect stripe_area() { return tessel_ui::Rect({0, 40}, {40, 800 - 26}); }

TEST(ShellSide, TheStripeSwitchesAndHidesTheSidePanel) {
    ShellFixture f({{ProtocolKind::Modbus, {summary("linea")}}});
    f.frame();
    ASSERT_TRUE(f.app->side().visible());
    ASSERT_EQ(f.app->side().section(), SideSection::Explorer);
    // The harness's click draws its own body; the whole shell is driven frame by frame instead.
    halvex_test::Pointer pointer{f};
    auto press = [&](SideSection section) {
        // The section's numeric value serves as the button's place on the stripe, so the order of
        // the enumerators has to match the order of the buttons.
        pointer.click(frame::stripe_button_rect(stripe_area(), std::to_underlying(section)).centre());
    };
    press(SideSection::Problems);
    EXPECT_EQ(f.app->side().section(), SideSection::Problems);
    EXPECT_EQ(f.app->settings().side, "problems");
    press(SideSection::Problems);
    EXPECT_FALSE(f.app->side().visible()) << "a second click on the shown section hides the panel";
    // The panel is hidden at this point, so one click has to both show it and switch the section.
    press(SideSection::Project);
    EXPECT_TRUE(f.app->side().visible());
    EXPECT_EQ(f.app->side().section(), SideSection::Project);
}

TEST(ShellSide, TheExplorerSearchOpensTheSitesAndFindsTheConnection) {
    auto line = summary("linea", ProtocolKind::Modbus, LinkState::NotConnected, "bench");
    line.name = "Line A";
    auto press = summary("press", ProtocolKind::Modbus, LinkState::NotConnected, "hall");
    press.name = "Press";
    ShellFixture f({{ProtocolKind::Modbus, {line, press}}});
    // The home page lists the connections too: only rows inside the side panel count.
    auto in_tree = [&](std::string_view row) {
        // A row that is not drawn gives false. With a panel 300 wide the limit is 40 + 300 + 1 =
        // 341; the last point is slack for rounding.
        const auto item = f.harness().item(row);
        return item && item->rect.max.x <= 40 + f.app->settings().side_width + 1;
    };
    f.frame();
    // The second frame is needed because items are looked up as last drawn; without it the rows of
    // the tree before the clearing would still be found.
    AppProbe::explorer(*f.app).expanded.clear();
    f.frame();
    EXPECT_FALSE(in_tree("Line A")) << "its site is closed";
    // Blanks around the query and its capitals must not matter: "  LINE " finds "Line A", and
    // shows it although its site was closed a moment ago.
    AppProbe::explorer(*f.app).query = "  LINE ";
    f.frame();
    EXPECT_TRUE(in_tree("Line A"));
    EXPECT_FALSE(in_tree("Press"));
    ASSERT_TRUE(f.harness().item("Search registers, nodes and topics in the palette"));

    // A double click on the connection opens its page through its plug-in.
    EXPECT_CALL(*f.mocks[0], default_item(testing::Eq("linea")))
        .WillRepeatedly(testing::Return(halvex_test::view_of("linea")));
    ON_CALL(*f.mocks[0], tab_title(testing::_)).WillByDefault(testing::Return(TabTitle{tessel_ui::icons::cpu, "Line A"}));
    ASSERT_TRUE(in_tree("Line A"));
    halvex_test::Pointer pointer{f};
    // The rectangle is read before the tab opens, since the tab's title is "Line A" too.
    pointer.move(f.harness().rect("Line A").centre());
    // Both presses land on the same spot with no pause asked for between them, so they count as
    // one double click.
    for (int i = 0; i < 2; ++i) {
        pointer.down();
        pointer.up();
    }
    // Two clicks, yet one tab: the connection must not be opened once per click.
    ASSERT_EQ(f.app->strip().tabs.size(), 1u);
    EXPECT_EQ(f.app->strip().tabs[0].key, halvex_test::view_of("linea"));
}

TEST(ShellSide, EachStripeChoiceIsRememberedByNameAtTheMomentItIsMade) {
    ShellFixture f({{ProtocolKind::Modbus, {summary("linea")}}});
    f.frame();
    halvex_test::Pointer pointer{f};
    struct Case {
        SideSection pressed;
        std::string_view side;
        bool visible;
    };
    // The rows run in order on one shell, so each starts from what the row before left. The
    // repeated Problems row therefore hides the panel, while the stored name stays "problems".
    const Case cases[] = {
        {SideSection::Browse, "browse", true},         {SideSection::Project, "project", true},
        {SideSection::Certificates, "certs", true},    {SideSection::Recordings, "recordings", true},
        {SideSection::Problems, "problems", true},     {SideSection::Problems, "problems", false},
        {SideSection::Explorer, "explorer", true},     {SideSection::Explorer, "explorer", false},
    };
    for (const Case& c : cases) {
        // The clock moves on before each click, so `dirty_since` can equal `mono` only if this
        // very click marked the settings, not an earlier one.
        f.advance(1s);
        pointer.click(frame::stripe_button_rect(stripe_area(), std::to_underlying(c.pressed)).centre());
        EXPECT_EQ(f.app->settings().side, c.side);
        EXPECT_EQ(f.app->settings().side_visible, c.visible) << c.side;
        EXPECT_EQ(AppProbe::settings_writer(*f.app).dirty_since(), f.mono) << c.side;
    }
}

TEST(ShellSide, ASectionPastTheKnownOnesIsRememberedAndShownAsTheProblems) {
    // The values 9 and 6 belong to no named section. The state object takes the settings as an
    // argument, so this half needs no app.
    Settings settings;
    frame::SidePanelState side;
    side.show(SideSection(9), false, settings);
    EXPECT_EQ(settings.side, "problems");
    EXPECT_EQ(frame::side_section_text(SideSection(6)), "problems");

    ShellFixture f({{ProtocolKind::Modbus, {summary("linea")}}});
    // This puts the unknown value into the panel's state directly, so the drawing code has to cope
    // with it as well as the code that names it.
    AppProbe::side(*f.app).set_layout(SideSection(9), true);
    f.frame();
    const auto lines = f.harness().text_lines_in({{40, 40}, {40 + f.app->settings().side_width, 300}});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Noproblems."), lines.end()) << testing::PrintToString(lines);
}

// The project section's Tags tree, clicked in the whole shell: the root row opens the tags page, a
// tag row the view its plug-in names for the tag.
TEST(ShellSide, TheTagsTreeOpensTheTagsPageAndATagAtItsSource) {
    ShellFixture f({{ProtocolKind::Modbus, {summary("linea")}}});
    project::ProjectTag speed;
    speed.id = "line.speed";
    speed.label = "Line speed";
    speed.connection = "linea";
    speed.address = project::ModbusAddress{3, 100};
    // The tag goes straight into the loaded project; no file is read for it.
    halvex_test::AppProbe::project(*f.app).tags = {speed};
    const TabKey device = halvex_test::view_of("linea");
    // The matcher compares the whole tag, so the view comes back only if the tree passes on the
    // tag unchanged, address included.
    ON_CALL(*f.mocks[0], describe_address(testing::Eq(speed))).WillByDefault(testing::Return(SourceView{device, {}}));
    ON_CALL(*f.mocks[0], tab_title(testing::_)).WillByDefault(testing::Return(TabTitle{tessel_ui::icons::cpu, "Unit 3"}));
    AppProbe::side(*f.app).set_layout(SideSection::Project, true);
    f.frame();
    halvex_test::Pointer pointer{f};
    ASSERT_TRUE(f.harness().item("tag:line.speed"));
    // The root is the project file, as the tags page's tab names it, with all its tags.
    EXPECT_EQ(f.harness().text_lines_in(f.harness().rect("tags-root")),
              (std::vector<std::string>{std::string(tessel_ui::icons::tag) + "test.hvx.yaml1"}));
    pointer.click("tag:line.speed");
    ASSERT_TRUE(f.app->strip().active());
    EXPECT_EQ(f.app->strip().active()->key, device);

    // The device's tab is active now, so the check below passes only if this click brings the tags
    // page forward.
    pointer.click("tags-root");
    ASSERT_TRUE(f.app->strip().active());
    EXPECT_EQ(f.app->strip().active()->key, TabKey::make("tags"));
}

// A tag whose plug-in names no view for it (an MQTT topic, or a tag of a connection no plug-in
// lists) is shown selected on the tags page.
TEST(ShellSide, ATagWithoutAViewIsSelectedOnTheTagsPage) {
    ShellFixture f({{ProtocolKind::Mqtt, {summary("broker", ProtocolKind::Mqtt)}}});
    project::ProjectTag level;
    level.id = "tank.level";
    level.label = "Tank level";
    level.connection = "broker";
    level.address = project::MqttAddress{"plant/tank/level", std::nullopt, std::nullopt};
    project::ProjectTag flow;
    flow.id = "old.flow";
    flow.label = "Old flow";
    flow.connection = "gone";
    flow.address = project::ModbusAddress{1, 0};
    AppProbe::project(*f.app).tags = {level, flow};
    AppProbe::side(*f.app).set_layout(SideSection::Project, true);
    halvex_test::Pointer pointer{f};
    // Each literal is copied into a std::string, which lets "tag:" + tag join the two.
    for (const std::string tag : {"tank.level", "old.flow"}) {
        // Another tab is made active in each round; otherwise the tags page left by the first
        // round would satisfy the check in the second.
        f.app->open_tab(TabKey::make("decoder"));
        f.frame();
        pointer.click("tag:" + tag);
        ASSERT_TRUE(f.app->strip().active()) << tag;
        EXPECT_EQ(f.app->strip().active()->key, TabKey::make("tags")) << tag;
        EXPECT_EQ(AppProbe::fusion(*f.app).selected, tag);
    }
}

TEST(RecentProjects, AFirstSaveAddsTheProjectOnceItHasAPath) {
    hvx_test::TempDir dir;
    ShellFixture f({{ProtocolKind::Modbus, {summary("linea")}}});
    frame::App& app = *f.app;
    halvex_test::AppProbe::settings(app).recent_projects = {(dir / "older.hvx.yaml").string()};
    f.frame();
    ASSERT_FALSE(app.project().file_path);
    f.advance(1s);
    const auto path = dir / "fresh.hvx.yaml";
    // The job's result is passed in as if the user had just picked `path`, so no file dialog
    // opens. The project had no path until then.
    app.finish_job(f.harness().ctx(), frame::JobKind::SaveProject, frame::JobResult{path});
    // The newest project stands first and the older entry moves back one place.
    EXPECT_EQ(app.settings().recent_projects, (std::vector<std::string>{path.string(), (dir / "older.hvx.yaml").string()}));
    EXPECT_EQ(app.settings().last_project, path.string());
    EXPECT_EQ(AppProbe::settings_writer(app).dirty_since(), f.mono);

    // Opening one again moves it to the front and keeps one entry for it.
    ASSERT_TRUE(hvx_core::write_atomic(dir / "older.hvx.yaml", project::sample_text()));
    app.finish_job(f.harness().ctx(), frame::JobKind::OpenProject, frame::JobResult{dir / "older.hvx.yaml"});
    EXPECT_EQ(app.settings().recent_projects, (std::vector<std::string>{(dir / "older.hvx.yaml").string(), path.string()}));
    // The test itself writes only the older file; the one at `path` is left to the save finished
    // above.
    app.finish_job(f.harness().ctx(), frame::JobKind::OpenProject, frame::JobResult{path});
    EXPECT_EQ(app.settings().recent_projects, (std::vector<std::string>{path.string(), (dir / "older.hvx.yaml").string()}));
}

TEST(RecentProjects, AListEditedByHandIsReadWithoutRepeatsAndAtMostEight) {
    std::string text = "{\"recent_projects\": [";
    std::vector<std::string> expected;
    // The eleven entries are 0 0 2 2 4 4 6 6 8 8 10, which makes six different paths. Repeats must
    // go before the limit of eight is applied: cutting first would leave 0 0 2 2 4 4 6 6, just
    // four paths, and lose 8 and 10.
    for (int i = 0; i < 11; ++i) {
        const std::string path = "/p/" + std::to_string(i % 2 == 0 ? i : i - 1) + ".hvx.yaml";  // 0 0 2 2 4 ...
        text += (i ? ", \"" : "\"") + path + "\"";
        if (std::find(expected.begin(), expected.end(), path) == expected.end()) expected.push_back(path);
    }
    text += "], \"last_project\": \"/p/0.hvx.yaml\"}";
    const auto read = parse_settings(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->recent_projects, expected) << "six different paths, in their order";

    text = "{\"recent_projects\": [";
    expected.clear();
    // Ten different paths go in and /q/0 to /q/7 are expected back. The front of the list is the
    // newest end, so the cut falls on /q/8 and /q/9.
    for (int i = 0; i < 10; ++i) {
        text += (i ? ", \"/q/" : "\"/q/") + std::to_string(i) + "\"";
        if (i < 8) expected.push_back("/q/" + std::to_string(i));
    }
    text += "]}";
    const auto long_list = parse_settings(text);
    ASSERT_TRUE(long_list) << long_list.error();
    EXPECT_EQ(long_list->recent_projects, expected) << "the newest eight";
    // Writing the shortened list and reading it again must neither reorder nor shorten it further.
    EXPECT_EQ(parse_settings(long_list->to_json())->recent_projects, expected);
}

}  // namespace

/*
 * Checks the side panel in two ways: by calling the functions that gather and sort its contents,
 * and by drawing whole sections in a headless window and clicking in them. Fake plug-ins supply
 * the rows, actions and browsable connections, and a test can change their answers between frames.
 * A click ends up as an intent in a shared list, or, when browsing, as the id in the reveal target
 * that the next frame reads. Items are found by where they were last drawn, so a section must be
 * drawn before it can be clicked.
 */
#include "frame_fixture.hpp"

#include "frame/side/browse.hpp"
#include "frame/side/side_lists.hpp"
#include "frame/side/side_panel.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using namespace halvex::frame;
using halvex_test::CtxFixture;
using halvex_test::FakeRegistry;
using halvex_test::named;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
using testing::Return;
namespace icons = tessel_ui::icons;

// Every row gets the same plain target, enough for tests that only look at order or at the
// plug-in's index. Tests that must tell rows apart replace the target.
ProblemRow problem(std::string title, std::uint8_t level, std::string connection = "linea") {
    ProblemRow row;
    row.connection_id = std::move(connection);
    row.title = std::move(title);
    row.level = ProblemLevel(level);
    row.target = nav::Section{SideSection::Problems};
    return row;
}

// Holds everything that a drawn section reads or writes. Modbus is plug-in 0 and OPC UA plug-in 1,
// and the tests count on these indices.
struct Panel {
    FakeRegistry fake{{
        {ProtocolKind::Modbus, {named("linea", "Line A", "bench", ProtocolKind::Modbus)}},
        {ProtocolKind::OpcUa,
         {named("wtp", "Water plant", "cold", ProtocolKind::OpcUa, LinkState::Connected),
          named("lab", "Lab server", "cold", ProtocolKind::OpcUa, LinkState::Connected)}},
    }};
    project::Project project;
    CtxFixture ctx;
    std::string query;
    // Carries the choice made in the Browse menu from one frame to the next; while it is empty,
    // the first browsable connection is shown.
    std::optional<std::string> reveal;
    Intents out;

    // Built anew for each draw, but its pointers lead to the members, so query, reveal target and
    // project keep their values between frames. The panel must outlive the drawing.
    SideInput input() {
        SideInput in;
        in.registry = &fake.registry;
        in.ctx = &ctx.ctx;
        in.project = &project;
        in.explorer_query = &query;
        in.reveal_target = &reveal;
        in.expanded = [](std::string_view) { return false; };
        return in;
    }
    void draw(Ui& ui, SideSection section) { side_content(ui, section, input(), out); }
};

// Rows come in as info, bad from plug-in 0 and bad, warn from plug-in 1. Sorting by level puts
// both bad ones first, and since the sort is stable, plug-in 0 stays ahead of plug-in 1 between
// them.
TEST(SidePanelLists, ProblemsSortBySeverityKeepingRegistryAndPluginOrder) {
    Panel p;
    ON_CALL(*p.fake.fakes[0], problem_rows())
        .WillByDefault(Return(std::vector<ProblemRow>{problem("mb info", 2), problem("mb bad", 0)}));
    ON_CALL(*p.fake.fakes[1], problem_rows())
        .WillByDefault(Return(std::vector<ProblemRow>{problem("ua bad", 0), problem("ua warn", 1)}));
    std::vector<std::string> order;
    for (const auto& [plugin, row] : sorted_problems(p.fake.registry))
        order.push_back(std::to_string(plugin) + " " + row.title);
    EXPECT_EQ(order, (std::vector<std::string>{"0 mb bad", "1 ua bad", "1 ua warn", "0 mb info"}));
}

TEST(SidePanelLists, PlaceActionsAskOnePlugInForAConnectionElseAll) {
    Panel p;
    p.fake.fakes[0]->places[SideSection::Project] = {{"New map", "newmap", icons::plus, false}};
    p.fake.fakes[1]->places[SideSection::Project] = {{"Open watch list…", "open-watch", icons::folder_open, true}};
    // With no connection given, every plug-in is asked, and each action is paired with the index
    // of the plug-in it came from.
    auto all = place_actions(p.fake.registry, SideSection::Project, std::nullopt);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, 0u);
    EXPECT_EQ(all[1].second.command, "open-watch");
    EXPECT_TRUE(place_actions(p.fake.registry, SideSection::Browse, std::pair<std::size_t, std::string_view>(1, "wtp")).empty());
    EXPECT_EQ(p.fake.fakes[1]->asked_places.back(), "1:wtp");
    // The one question counted here is from the first call, which asked everyone. A second entry
    // would mean that the call for "wtp" had also reached plug-in 0.
    EXPECT_EQ(p.fake.fakes[0]->asked_places.size(), 1u) << "the other plug-in is not asked";
}

TEST(SidePanelLists, DocumentsGroupByLabelInTheOrderFirstMet) {
    Panel p;
    auto doc = [](std::string group, std::string title) {
        ProblemRow row;
        // The subject field carries the label that the documents are grouped by.
        row.subject = std::move(group);
        row.title = std::move(title);
        return row;
    };
    ON_CALL(*p.fake.fakes[0], project_documents())
        .WillByDefault(Return(std::vector<ProblemRow>{doc("Register map", "a"), doc("Watch list", "b")}));
    ON_CALL(*p.fake.fakes[1], project_documents())
        .WillByDefault(Return(std::vector<ProblemRow>{doc("Register map", "c")}));
    // "Register map" comes from both plug-ins, with "Watch list" between. Documents a and c must
    // share the first group, and c must keep index 1 so that it can still be opened through its
    // own plug-in.
    const auto groups = document_groups(p.fake.registry);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].first, "Register map");
    ASSERT_EQ(groups[0].second.size(), 2u);
    EXPECT_EQ(groups[0].second[1].first, 1u);
    EXPECT_EQ(groups[0].second[1].second.title, "c");
    EXPECT_EQ(groups[1].first, "Watch list");
}

// Without a file path, the subtitle depends on the default file name. With one, it is the folder
// holding the file, and the home folder at its start is shortened to "~".
TEST(SidePanelTexts, SubtitlesAndElapsedTime) {
    const std::optional<std::filesystem::path> home = "/home/ana";
    project::Project sample;
    sample.default_file_name = "plant-floor.hvx.yaml";
    EXPECT_EQ(project_subtitle(sample, home), "bundled demo project");
    project::Project fresh;
    fresh.default_file_name = "untitled.hvx.yaml";
    EXPECT_EQ(project_subtitle(fresh, home), "not saved yet");
    project::Project saved;
    saved.file_path = "/home/ana/plant.hvx.yaml";
    EXPECT_EQ(project_subtitle(saved, home), "~");
    saved.file_path = "/srv/projects/plant.hvx.yaml";
    EXPECT_EQ(project_subtitle(saved, home), "/srv/projects");
    EXPECT_EQ(certificates_subtitle(std::filesystem::path("/home/ana/.local/share/halvex"), home),
              "~/.local/share/halvex/pki");
    EXPECT_EQ(certificates_subtitle(std::nullopt, home), "");
    EXPECT_EQ(elapsed_text(1000, 1000), "00:00");
    // 66,500 less 1,000 is 65,500 ms, cut to 65 s: one minute and five seconds. The next line has
    // a present time before the start and must stay at zero.
    EXPECT_EQ(elapsed_text(1000, 66'500), "01:05");
    EXPECT_EQ(elapsed_text(1000, 10), "00:00");
}

class SidePanel : public ::testing::Test {
protected:
    void frame(SideSection section) {
        h.frame([&](Ui& ui) { p.draw(ui, section); });
    }
    // The place comes from the last drawn frame, so the section passed here should be the one that
    // was drawn then.
    void click(std::string_view id, SideSection section) {
        h.click(h.rect(id).centre(), [&](Ui& ui) { p.draw(ui, section); });
    }
    // A header button is identified by its glyph followed by its tooltip. The tooltip is what
    // separates buttons with the same glyph, such as the two with an open folder.
    static std::string button(std::string_view glyph, std::string_view tooltip) {
        return std::string(glyph) + std::string(tooltip);
    }
    Harness h{tessel_ui::testing::HarnessOptions{{300, 600}}};
    Panel p;
};

TEST_F(SidePanel, ProjectHeaderButtonsReadPlugInsFirstThenTheFixedOnes) {
    p.fake.fakes[0]->places[SideSection::Project] = {{"New map", "newmap", icons::plus, false}};
    p.fake.fakes[1]->places[SideSection::Project] = {{"Open watch list…", "open-watch", icons::folder_open, true}};
    frame(SideSection::Project);
    // Left edges are compared rather than exact places, so the order is checked without depending
    // on the width of a button.
    const float map = h.rect(button(icons::plus, "New map")).min.x;
    const float watch = h.rect(button(icons::folder_open, "Open watch list…")).min.x;
    const float open = h.rect(button(icons::folder_open, "Open a project… (Ctrl O)")).min.x;
    const float fresh = h.rect(button(icons::plus, "New project")).min.x;
    EXPECT_LT(map, watch);
    EXPECT_LT(watch, open);
    EXPECT_LT(open, fresh);
    // The last button ends 6 pixels short of the window's width of 300, so the row is aligned to
    // the right.
    EXPECT_FLOAT_EQ(h.rect(button(icons::plus, "New project")).max.x, 300 - 6);
    // One click, one intent, handed over after the body.
    click(button(icons::folder_open, "Open watch list…"), SideSection::Project);
    ASSERT_EQ(p.out.size(), 1u);
    const auto& run = std::get<intent::RunCommand>(p.out[0].value);
    EXPECT_EQ(run.command, "open-watch");
    EXPECT_EQ(run.plugin, 1u);
}

TEST_F(SidePanel, TheProjectsTagsRowCountsOnlyTagsOfAListedConnection) {
    p.project.default_file_name = "plant.hvx.yaml";
    p.project.tags = {{"t1", "Supply", "linea", "", {}}, {"t2", "Return", "wtp", "", {}},
                      {"t3", "Old level", "gone", "", {}}};  // no plug-in lists "gone"
    frame(SideSection::Project);
    ASSERT_TRUE(h.item("tags-root"));
    // Three tags are in the project, but "gone" has no plug-in listing it, so the number after the
    // file name is 2.
    EXPECT_EQ(h.text_in(h.rect("tags-root")), std::string(icons::tag) + "plant.hvx.yaml2");
}

TEST_F(SidePanel, ProblemRowsNavigateToTheirTarget) {
    frame(SideSection::Problems);
    EXPECT_FALSE(h.item("list-row:mb bad"));
    // The fake's answer changes after a frame was drawn, and the row must be there in the next
    // one: the section asks the plug-ins again on each draw.
    ON_CALL(*p.fake.fakes[0], problem_rows()).WillByDefault(Return(std::vector<ProblemRow>{problem("mb bad", 0)}));
    frame(SideSection::Problems);
    ASSERT_TRUE(h.item("list-row:mb bad"));
    click("list-row:mb bad", SideSection::Problems);
    ASSERT_EQ(p.out.size(), 1u);
    EXPECT_EQ(std::get<intent::Navigate>(p.out[0].value).plugin, 0u);
}

TEST_F(SidePanel, AClickOnAProblemNavigatesToThatProblemWhenTitlesRepeat) {
    auto titled = [](std::string title, std::string command) {
        ProblemRow row = problem(std::move(title), 1);
        row.target = nav::Command{std::move(command)};
        return row;
    };
    // All three rows have the same level, so sorting leaves them in this order. The search for the
    // second row by position depends on that.
    ON_CALL(*p.fake.fakes[0], problem_rows())
        .WillByDefault(Return(std::vector<ProblemRow>{titled("Timeout", "first"), titled("Timeout", "second"),
                                                      titled("Checksum", "third")}));
    frame(SideSection::Problems);
    // Both "Timeout" rows have the same name, so a lookup by name cannot reach the second one. Its
    // place is worked out from its neighbours instead.
    const tessel_ui::Rect first = h.rect("list-row:Timeout");
    const tessel_ui::Rect third = h.rect("list-row:Checksum");
    ASSERT_LT(first.max.y, third.min.y);
    // The second row lies between the first and the third.
    h.click({first.centre().x, (first.max.y + third.min.y) / 2}, [&](Ui& ui) { p.draw(ui, SideSection::Problems); });
    ASSERT_EQ(p.out.size(), 1u);
    EXPECT_EQ(std::get<nav::Command>(std::get<intent::Navigate>(p.out[0].value).target).command, "second");
}

TEST(BrowseChoice, OnlyUpConnectionsThePlugInCanBrowseAndTheRevealTargetFirst) {
    Panel p;
    EXPECT_TRUE(browsable_connections(p.fake.registry).empty()) << "the plug-ins browse nothing yet";
    p.fake.fakes[0]->browsable.insert("linea");  // not up: never browsable
    p.fake.fakes[1]->browsable = {"wtp", "lab"};
    const auto browsable = browsable_connections(p.fake.registry);
    // Two remain: "linea" is left out although its plug-in offers it, because its link is not up.
    ASSERT_EQ(browsable.size(), 2u);
    EXPECT_EQ(browsable[0], (std::pair<std::size_t, std::string>(1, "wtp")));
    EXPECT_EQ(browsed_connection(browsable, std::nullopt)->second, "wtp");
    EXPECT_EQ(browsed_connection(browsable, std::string("lab"))->second, "lab");
    EXPECT_EQ(browsed_connection(browsable, std::string("gone"))->second, "wtp") << "falls back to the first";
    // With nothing to browse, even a wanted id gives no result, so callers must check before they
    // read it.
    EXPECT_FALSE(browsed_connection({}, std::string("lab")));
}

TEST_F(SidePanel, BrowseSwitchesTheBrowsedConnectionFromItsMenu) {
    frame(SideSection::Browse);
    EXPECT_FALSE(h.item("browse-connection"));
    p.fake.fakes[1]->browsable = {"wtp", "lab"};
    frame(SideSection::Browse);
    ASSERT_TRUE(h.item("browse-connection"));
    EXPECT_EQ(p.fake.fakes[1]->browsed.back(), "wtp");
    click("browse-connection", SideSection::Browse);
    // The menu opened by the click needs further frames before its rows can be found.
    frame(SideSection::Browse);
    frame(SideSection::Browse);
    ASSERT_TRUE(h.item("Lab server"));
    click("Lab server", SideSection::Browse);
    EXPECT_EQ(p.reveal, "lab");
    frame(SideSection::Browse);
    // The choice takes effect one frame later: the click only sets the reveal target, and the next
    // draw passes it on to the plug-in.
    EXPECT_EQ(p.fake.fakes[1]->browsed.back(), "lab");
}

TEST_F(SidePanel, BrowseSwitchesToTheSecondOfTwoConnectionsWithOneName) {
    p.fake.fakes[1]->listed[1].name = "Water plant";
    // The registry has to merge again after the rename, or its connections would not be sure to
    // carry the new name.
    p.fake.registry.merge_connections();
    p.fake.fakes[1]->browsable = {"wtp", "lab"};
    frame(SideSection::Browse);
    click("browse-connection", SideSection::Browse);
    frame(SideSection::Browse);
    frame(SideSection::Browse);
    ASSERT_TRUE(h.item("Water plant"));
    const tessel_ui::Rect first = h.rect("Water plant");
    // The rows of the switch list follow each other without a gap.
    h.click({first.centre().x, first.centre().y + first.height()}, [&](Ui& ui) { p.draw(ui, SideSection::Browse); });
    EXPECT_EQ(p.reveal, "lab");
}

TEST_F(SidePanel, DiscoverWithoutAnyPlugInSaysSoAndAChoiceGoesFirst) {
    const std::string discover = button(icons::radar, "Discover: serial ports, OPC UA servers, MQTT brokers");
    frame(SideSection::Explorer);
    click(discover, SideSection::Explorer);
    frame(SideSection::Explorer);
    frame(SideSection::Explorer);
    ASSERT_TRUE(h.item("Nothing to discover in this build"));
    click("Nothing to discover in this build", SideSection::Explorer);
    // The line saying that there is nothing to discover is only a message, and clicking it must
    // not produce an intent.
    EXPECT_TRUE(p.out.empty());

    ProtocolAction scan;
    scan.title = "Scan for serial ports";
    scan.command = nav::Command{"ports"};
    scan.icon = icons::radar;
    ON_CALL(*p.fake.fakes[0], discover_action()).WillByDefault(Return(scan));
    // The discover button is not clicked again: the menu is still open, and the new frames fill it
    // from the plug-in's changed answer.
    frame(SideSection::Explorer);
    frame(SideSection::Explorer);
    ASSERT_TRUE(h.item("Scan for serial ports"));
    click("Scan for serial ports", SideSection::Explorer);
    ASSERT_EQ(p.out.size(), 1u);
    const auto& nav = std::get<intent::Navigate>(p.out[0].value);
    EXPECT_EQ(nav.plugin, 0u);
    // Here nav:: still means the namespace although a variable has the same name, because a name
    // before "::" is looked up only among namespaces and types.
    EXPECT_EQ(std::get<nav::Command>(nav.target).command, "ports");
}

}  // namespace

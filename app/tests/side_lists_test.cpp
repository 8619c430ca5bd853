// The side panel's problems and recordings lists, its Tags tree and its Browse picker, over fake
// plug-ins: the rows each entry gives, and frames of the headless harness for the clicks.
#include "frame_fixture.hpp"

#include "app_helpers/colour.hpp"
#include "frame/side/browse.hpp"
#include "frame/side/side_lists.hpp"
#include "frame/side/side_panel.hpp"
#include "frame/side/tags_tree.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using namespace halvex::frame;
using halvex_test::FakeRegistry;
using halvex_test::named;
using tessel_ui::Colour;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
using testing::Return;
namespace icons = tessel_ui::icons;

// The expected colours come from the dark theme, the same one that is passed to the entry
// builders, so a change of theme value moves both sides together.
const tessel_ui::theme::Colours& dark = tessel_ui::theme::DARK;
// Expected wherever a tag's connection has no usable colour: nobody lists it, or its colour text
// does not parse.
const Colour grey = Colour::argb(default_colour);

// What a user reads in `area`, line by line, the lines joined by "|" (blanks paint nothing).
std::string lines_in(const Harness& h, const tessel_ui::Rect& area) {
    // The separator goes in only once something has been written, so an empty area gives an empty
    // string and one line gives no "|" at all.
    std::string out;
    for (const auto& line : h.text_lines_in(area)) out += (out.empty() ? "" : "|") + line;
    return out;
}

// Line A (Modbus, #3574F0), the water plant and the lab (OPC UA), the broker (MQTT).
struct Plant {
    // The order of the plug-ins here fixes their indices, which the tests use directly: 0 for
    // Modbus, 1 for OPC UA, 2 for MQTT. Adding a plug-in in front would shift both fake.fakes[0]
    // and the indices expected in the intents.
    FakeRegistry fake{{
        {ProtocolKind::Modbus, {named("linea", "Line A", "bench", ProtocolKind::Modbus)}},
        {ProtocolKind::OpcUa,
         {named("wtp", "Water plant", "cold", ProtocolKind::OpcUa, LinkState::Connected),
          named("lab", "Lab server", "cold", ProtocolKind::OpcUa, LinkState::Connected)}},
        {ProtocolKind::Mqtt, {named("broker", "Broker", "cold", ProtocolKind::Mqtt, LinkState::Connected)}},
    }};
    Plant() { colour("linea", "#3574F0"); }
    // Recolours a listed connection by id and does nothing for an unknown id. Tests may call it
    // again at any time, as the tag mark test does once per colour text.
    void colour(std::string_view id, std::string text) {
        for (auto* plugin : fake.fakes)
            for (auto& c : plugin->listed)
                if (c.id == id) c.color = text;
        // The new colour goes into the plug-in's own list, so the registry has to merge again
        // afterwards for lookups through it to see the change.
        fake.registry.merge_connections();
    }
    const Registry& registry() const { return fake.registry; }
};

// Builds a row with a fixed detail and note, so tests vary just title, level and connection. The
// level is a raw number so that a value beyond the known levels, such as 5, can be passed too.
ProblemRow problem(std::string title, std::uint8_t level, std::string connection) {
    ProblemRow row;
    row.connection_id = std::move(connection);
    row.title = std::move(title);
    row.detail = "timeout";
    row.note = "No reply within 1 s";
    row.level = ProblemLevel(level);
    // Reads row.title and not the parameter, which has been moved from by now. The title in the
    // command lets a test tell which row a click opened.
    row.target = nav::Command{"show:" + row.title};
    return row;
}

// Each case pairs a level with a connection. A listed connection gives its name and a dot, while
// the unlisted "gone" falls back to its id and has no dot. Level 5 must look just like level 2.
TEST(SideLists, AProblemShowsItsLevelAndItsConnectionByNameOrByTheBareId) {
    Plant plant;
    struct Case {
        std::uint8_t level;
        std::string connection;
        Glyph glyph;
        Colour glyph_colour;
        std::string subtitle;
        std::optional<Colour> dot;
    };
    const Case cases[] = {
        {0, "linea", icons::x_circle, dark.bad, "Line A", Colour::rgb(0x3574f0)},
        {1, "wtp", icons::alert_triangle, dark.warn, "Water plant", Colour::rgb(0x1e9aa6)},
        {2, "gone", icons::info, Colour::rgb(0x6b9bfa), "gone", std::nullopt},
        {5, "linea", icons::info, Colour::rgb(0x6b9bfa), "Line A", Colour::rgb(0x3574f0)},  // past warning: a notice
    };
    for (const Case& c : cases) {
        const SideListEntry e = problem_entry(problem("Timeout", c.level, c.connection), plant.registry(), dark);
        const std::string name = std::to_string(c.level) + " " + c.connection;
        EXPECT_EQ(e.glyph, c.glyph) << name;
        // Colours are compared in the packed form that ImGui draws with, so the check covers alpha
        // as well as the three channels.
        EXPECT_EQ(e.glyph_colour.to_imgui(), c.glyph_colour.to_imgui()) << name;
        EXPECT_EQ(e.subtitle, c.subtitle) << name;
        EXPECT_EQ(e.dot.has_value(), c.dot.has_value()) << name;
        // The check above does not stop the test when it fails, so both optionals are tested again
        // before they are read.
        if (e.dot && c.dot) {
            EXPECT_EQ(e.dot->to_imgui(), c.dot->to_imgui()) << name;
        }
        EXPECT_EQ(e.title, "Timeout");
        EXPECT_EQ(e.trailing, "timeout");
        EXPECT_EQ(e.tooltip, "No reply within 1 s");
        EXPECT_FALSE(e.fill);
        EXPECT_FALSE(e.mono_title);
    }
}

// Part seconds are cut off, so 61,999 ms is 61 s and reads 01:01. Minutes do not roll over into
// hours: 8,042 s is 134 times 60 plus 2, hence 134:02.
TEST(SideLists, TheElapsedTimeCountsWholeMinutesAndNeverGoesBelowZero) {
    const std::uint64_t start = 1'700'000'000'000;
    const std::pair<std::int64_t, std::string_view> cases[] = {
        {0, "00:00"},          {7'000, "00:07"},           {61'999, "01:01"}, {765'000, "12:45"},
        {3'600'000, "60:00"}, {8'042'000, "134:02"},       {-5'000, "00:00"},
    };
    for (const auto& [elapsed, text] : cases)
        EXPECT_EQ(elapsed_text(start, std::uint64_t(std::int64_t(start) + elapsed)), text) << elapsed;
}

TEST(SideLists, TheRunningRecordingIsNamedAndTintedAndTheOnesOnDiskNameTheirConnection) {
    Plant plant;
    // The arguments are start and present time in milliseconds: 62,999 less 1,000 is 61,999, shown
    // as 01:01.
    const SideListEntry running = running_recording_entry("linea", 1'000, 62'999, plant.registry(), dark);
    EXPECT_EQ(running.title, "Recording Line A");
    EXPECT_EQ(running.subtitle, "REC 01:01 · stop to save");
    EXPECT_EQ(running.glyph, icons::circle_dot);
    EXPECT_EQ(running.glyph_colour.to_imgui(), dark.bad.to_imgui());
    // The test must stop here without a fill, because its channels are read next. The expected
    // numbers are rounded: 229 × 0.09 = 20.61 gives 21, 103 gives 9.27 and so 9, 95 gives 8.55 and
    // so 9, and alpha 255 gives 22.95 and so 23.
    ASSERT_TRUE(running.fill);
    // #E5675F with each channel, alpha included, at 9 %.
    EXPECT_EQ(std::vector<int>({running.fill->r, running.fill->g, running.fill->b, running.fill->a}),
              (std::vector<int>{21, 9, 9, 23}));
    EXPECT_FALSE(running.dot);
    // Covers two edges at once: an unlisted connection is named by its id, and a present time
    // before the start (900 against 1,000) does no harm to the title.
    EXPECT_EQ(running_recording_entry("gone", 1'000, 900, plant.registry(), dark).title, "Recording gone");

    // The subtitle joins the connection's name and the detail with " · ", and the separator
    // appears only when both exist. A recording without a connection shows its detail alone, and
    // one with an empty detail shows just the name.
    struct Case {
        std::optional<std::string> connection;
        std::string detail;
        std::string subtitle;
        std::optional<Colour> dot;
    };
    const Case cases[] = {
        {"linea", "Mar 13, 09:15 · 1 reads", "Line A · Mar 13, 09:15 · 1 reads", Colour::rgb(0x3574f0)},
        {"linea", "Mar 13, 09:15 · 1 reads · cut short", "Line A · Mar 13, 09:15 · 1 reads · cut short",
         Colour::rgb(0x3574f0)},
        {"gone", "Mar 13, 09:15 · 1 reads", "gone · Mar 13, 09:15 · 1 reads", std::nullopt},
        {std::nullopt, "Mar 13, 09:15 · 2 s · 40 messages", "Mar 13, 09:15 · 2 s · 40 messages", std::nullopt},
        {"linea", "", "Line A", Colour::rgb(0x3574f0)},
    };
    for (const Case& c : cases) {
        ProtocolAction row;
        row.title = "linea-20260313-091500";
        row.detail = c.detail;
        row.connection = c.connection;
        const SideListEntry e = recording_entry(row, plant.registry(), dark);
        EXPECT_EQ(e.subtitle, c.subtitle);
        EXPECT_EQ(e.dot.has_value(), c.dot.has_value()) << c.subtitle;
        if (e.dot && c.dot) {
            EXPECT_EQ(e.dot->to_imgui(), c.dot->to_imgui()) << c.subtitle;
        }
        EXPECT_EQ(e.title, "linea-20260313-091500");
        EXPECT_TRUE(e.mono_title);
        EXPECT_EQ(e.glyph, icons::circle_dot);
        EXPECT_EQ(e.glyph_colour.to_imgui(), Colour::rgb(0x6b9bfa).to_imgui());
        EXPECT_FALSE(e.fill);
        EXPECT_TRUE(e.trailing.empty());
    }
}

// Draws both lists one under the other from the members below. Tests change those members between
// frames, and clicks append to one intent list that is never cleared here, so the expected sizes
// grow through a test.
class ListFrames : public ::testing::Test {
protected:
    void draw(Ui& ui) {
        ui.set_spacing({0, 0});
        problems_list(ui, problems, plant.registry(), out);
        recordings_list(ui, running, recordings, plant.registry(), now, out);
    }
    void frame() {
        h.frame([&](Ui& ui) { draw(ui); });
    }
    // The item is looked up among those already drawn, so a frame must come first. A failed ASSERT
    // leaves only this helper: the test is marked as failed but carries on with its next line.
    void click(std::string_view id) {
        ASSERT_TRUE(h.item(id)) << id;
        h.click(h.rect(id).centre(), [&](Ui& ui) { draw(ui); });
    }
    // Reads the row as it was last drawn; a change to the members shows only after another frame.
    std::string text(std::string_view id) const { return lines_in(h, h.rect(id)); }

    Harness h{tessel_ui::testing::HarnessOptions{{420, 700}}};
    Plant plant;
    // Each entry pairs a plug-in's index with its row, and that index comes back in the Navigate
    // intent when the row is clicked.
    std::vector<PluginProblem> problems;
    std::optional<std::pair<std::string, std::uint64_t>> running;
    std::vector<PluginRecording> recordings;
    // Lies 61,999 ms after the start time that the tests give a running recording, which is why
    // they expect REC 01:01.
    std::uint64_t now = 1'700'000'061'999;
    Intents out;
};

TEST_F(ListFrames, EmptyListsSaySoAndARunningRecordingAloneHidesTheRecordingsNote) {
    frame();
    // The area has to match the harness size above, so that the search covers the whole window.
    const std::string all = lines_in(h, {{0, 0}, {420, 700}});
    EXPECT_NE(all.find("Noproblems."), std::string::npos) << all;
    EXPECT_NE(all.find("Norecordingsyet.Recordaconnectionfromthetoolbar."), std::string::npos) << all;
    // Only the recording is added, and the list of saved ones stays empty. The running row alone
    // must be enough to drop the note about having no recordings.
    running = std::pair<std::string, std::uint64_t>("linea", 1'700'000'000'000);
    frame();
    const std::string now_running = lines_in(h, {{0, 0}, {420, 700}});
    EXPECT_EQ(now_running.find("Norecordingsyet"), std::string::npos) << now_running;
    EXPECT_NE(now_running.find("RecordingLineA|REC01:01·stoptosave"), std::string::npos) << now_running;
}

TEST_F(ListFrames, RowsOpenTheirTargetsAndOnlyTheStopButtonStopsTheRecording) {
    // Index 1 is the OPC UA plug-in, which lists "wtp". The recording below gets index 0, so a
    // mix-up of the two indices would show in the intents.
    problems.emplace_back(1, problem("Bad certificate", 0, "wtp"));
    running = std::pair<std::string, std::uint64_t>("linea", 1'700'000'000'000);
    ProtocolAction disk;
    disk.title = "linea-20260313-091500";
    disk.detail = "Mar 13, 09:15 · 1 reads";
    disk.connection = "linea";
    disk.command = nav::Command{"recording:linea-20260313-091500"};
    recordings.emplace_back(0, disk);
    frame();
    // The entry keeps connection and detail in separate fields, subtitle and trailing. The drawn
    // row puts them on one second line with a "·" between them.
    EXPECT_EQ(text("list-row:Bad certificate"), std::string(icons::x_circle) + "Badcertificate|Waterplant·timeout");
    EXPECT_EQ(text("list-row:linea-20260313-091500"),
              std::string(icons::circle_dot) + "linea-20260313-091500|LineA·Mar13,09:15·1reads");

    click("list-row:Bad certificate");
    ASSERT_EQ(out.size(), 1u);
    // This refers into the intent list, so it is read before the next click can add to that list.
    const auto& shown = std::get<intent::Navigate>(out[0].value);
    EXPECT_EQ(shown.plugin, 1u);
    EXPECT_EQ(std::get<nav::Command>(shown.target).command, "show:Bad certificate");

    EXPECT_EQ(text("Stop recording"), std::string(icons::square) + "Stoprecording");
    // The size must stay at 1 from the click before: the row of the running recording gives no
    // intent, and only its button does.
    click("list-row:Recording Line A");
    EXPECT_EQ(out.size(), 1u) << "the running row only shows the recording";
    click("Stop recording");
    ASSERT_EQ(out.size(), 2u);
    // The intent names no connection although "linea" is the one recording, so whoever handles it
    // cannot rely on an id being there.
    EXPECT_FALSE(std::get<intent::ToggleRecording>(out[1].value).connection) << "stops whatever records";

    click("list-row:linea-20260313-091500");
    ASSERT_EQ(out.size(), 3u);
    const auto& opened = std::get<intent::Navigate>(out[2].value);
    EXPECT_EQ(opened.plugin, 0u);
    EXPECT_EQ(std::get<nav::Command>(opened.target).command, "recording:linea-20260313-091500");
}

TEST_F(ListFrames, AProblemsNoteIsItsTooltipWhileThePointerRests) {
    problems.emplace_back(0, problem("Timeout", 1, "linea"));
    frame();
    h.move_mouse(h.rect("list-row:Timeout").centre());
    // A tooltip comes up only after the pointer has rested on the row for a while, so the same
    // picture is drawn many times without moving the mouse.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(h.ctx().tooltip_text(), "No reply within 1 s");
}

project::ProjectTag tag(std::string id, std::string connection, project::TagAddress address) {
    project::ProjectTag t;
    // The label is built before the id is moved away on the next line; swapped, it would read from
    // a moved-from string.
    t.label = "Label of " + id;
    t.id = std::move(id);
    t.connection = std::move(connection);
    t.address = std::move(address);
    return t;
}

TEST(TagsTree, AMarkTakesTheConnectionsColourOnlyFromAValidColourText) {
    Plant plant;
    // A valid text is one character, whatever it is, followed by exactly six hex digits in either
    // case. So "+3574F0" passes, while six characters, eight characters, an empty text or a blank
    // among the digits all give the grey.
    const std::pair<std::string, Colour> cases[] = {
        {"#3574F0", Colour::rgb(0x3574f0)}, {"+3574F0", Colour::rgb(0x3574f0)}, {"#3574f0", Colour::rgb(0x3574f0)},
        {"3574F0", grey},                   {"#3574F0A", grey},                  {"", grey},
        {"#35 4F0", grey},
    };
    for (const auto& [text, colour] : cases) {
        plant.colour("linea", text);
        const auto mark = tag_mark(plant.registry(), std::string("linea"));
        ASSERT_TRUE(mark) << text;
        EXPECT_EQ(mark->to_imgui(), colour.to_imgui()) << text;
    }
    // An id that nobody lists still gives a mark, in grey. Only a tag with no connection at all
    // gives none, so callers must tell these two cases apart.
    EXPECT_EQ(tag_mark(plant.registry(), std::string("gone"))->to_imgui(), grey.to_imgui()) << "nobody lists it";
    EXPECT_FALSE(tag_mark(plant.registry(), std::nullopt)) << "no connection, no mark";
}

// The whole address and the number must match. Both numbers missing counts as equal, but a missing
// one does not equal 4. A row for a metric is not selected by its bare topic, and "$.temp" as a
// metric differs from "$.temp" as a path.
TEST(TagsTree, OnlyAnMqttRowWithTheSelectionsTopicMetricPathAndNumberIsSelected) {
    const project::MqttAddress topic{"plant/line1/temp", std::nullopt, std::nullopt};
    const project::MqttAddress metric{"spBv1.0/plant/DDATA/edge", "temp", std::nullopt};
    const project::MqttAddress path{"plant/line1/json", std::nullopt, "$.temp"};
    struct Case {
        project::TagAddress row;
        std::optional<std::uint64_t> row_number;
        project::MqttAddress selected;
        std::optional<std::uint64_t> selected_number;
        bool expected;
    };
    const Case cases[] = {
        {topic, std::nullopt, topic, std::nullopt, true},
        {topic, 3, topic, 3, true},
        {topic, 3, topic, 4, false},
        {topic, std::nullopt, topic, 4, false},
        {metric, std::nullopt, metric, std::nullopt, true},
        {metric, std::nullopt, {metric.topic, std::nullopt, std::nullopt}, std::nullopt, false},
        {path, std::nullopt, {path.topic, std::nullopt, "$.other"}, std::nullopt, false},
        {path, std::nullopt, {path.topic, "$.temp", std::nullopt}, std::nullopt, false},
        {project::ModbusAddress{1, 40001}, std::nullopt, topic, std::nullopt, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        TagTreeRow row;
        row.address = c.row;
        row.number = c.row_number;
        const TagSelection selection{c.selected, c.selected_number};
        EXPECT_EQ(tag_row_selected(row, &selection), c.expected) << "case " << i;
        // With no selection, even the rows that matched above must read as not selected.
        EXPECT_FALSE(tag_row_selected(row, nullptr)) << "case " << i;
    }
}

TEST(TagsTree, TagsGroupUnderTheirConnectionInTheOrderTheyFirstCome) {
    Plant plant;
    // Only the Modbus plug-in gives an address text. The tag on "gone" has a Modbus address too,
    // yet its hover stays the bare id, so the text is asked for through the tag's connection and
    // not by the kind of address.
    ON_CALL(*plant.fake.fakes[0], address_text(testing::_)).WillByDefault(Return("40001"));
    const project::ProjectTag tags[] = {
        tag("line.speed", "linea", project::ModbusAddress{1, 0}),
        tag("plant.flow", "wtp", project::OpcUaAddress{"ns=2;s=Flow"}),
        tag("line.temp", "linea", project::ModbusAddress{1, 1}),
        tag("old.level", "gone", project::ModbusAddress{2, 0}),
    };
    // The tags for "linea" come first and third, with "wtp" between them. The third must join the
    // first group instead of opening a new one, and rows keep their order inside the group.
    const auto groups = tag_groups(plant.registry(), tags);
    std::vector<std::string> seen;
    for (const auto& g : groups) {
        std::string line = g.heading + ":";
        for (const auto& r : g.rows) line += " " + r.tag + " (" + r.hover + ")";
        seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Line A: line.speed (line.speed · 40001) line.temp (line.temp · 40001)",
                                              "Water plant: plant.flow (plant.flow)", "gone: old.level (old.level)"}));
    EXPECT_EQ(groups[0].rows[1].label, "Label of line.temp");
    EXPECT_EQ(groups[0].rows[1].connection, "linea");
    EXPECT_EQ(groups[0].rows[1].address, (project::TagAddress{project::ModbusAddress{1, 1}}));
}

// Draws the tree from groups and a selection that a test sets up beforehand. The input is rebuilt
// for each frame, so changes to the members show in the next one.
class TagsTreeFrames : public ::testing::Test {
protected:
    void draw(Ui& ui) {
        TagsTreeInput in;
        in.title = "All tags";
        // The count is plain text that the caller supplies. It stays "3" however many tags the
        // groups hold, which lets the tests tell it apart from the counts the tree works out.
        in.count = "3";
        in.groups = groups;
        // A null pointer stands for no selection. Otherwise it points into the member, which
        // outlives the drawing.
        in.selection = selection ? &*selection : nullptr;
        in.registry = &plant.registry();
        tags_tree(ui, in, out);
    }
    void frame() {
        h.frame([&](Ui& ui) { draw(ui); });
    }
    void click(std::string_view id) {
        ASSERT_TRUE(h.item(id)) << id;
        h.click(h.rect(id).centre(), [&](Ui& ui) { draw(ui); });
    }

    Harness h{tessel_ui::testing::HarnessOptions{{300, 600}}};
    Plant plant;
    std::vector<TagGroup> groups;
    std::optional<TagSelection> selection;
    Intents out;
};

TEST_F(TagsTreeFrames, TheRootOpensTheTagsPageEveryTimeAndATagOpensAtItsSource) {
    const project::ProjectTag tags[] = {tag("line.speed", "linea", project::ModbusAddress{1, 0}),
                                        tag("plant.flow", "wtp", project::OpcUaAddress{"ns=2;s=Flow"})};
    groups = tag_groups(plant.registry(), tags);
    groups[1].rows[0].has_source = true;  // its plug-in names a view for it
    groups.push_back(TagGroup{"Spare", {}});
    frame();
    // The 1 in this heading is not a number of tags: the groups hold two, and the root row shows
    // the supplied 3.
    EXPECT_EQ(lines_in(h, h.rect("Tags")), "Tags1");
    EXPECT_EQ(lines_in(h, h.rect("tags-root")), std::string(icons::tag) + "Alltags3");
    EXPECT_EQ(lines_in(h, h.rect("Line A")), "LineA1");
    EXPECT_EQ(lines_in(h, h.rect("Spare")), "Spare0") << "an empty group shows its heading with 0";
    EXPECT_EQ(lines_in(h, h.rect("tag:line.speed")), std::string(icons::file_json) + "Labelofline.speed");

    click("tags-root");
    // Clicked twice in a row on purpose: the second click must ask for the page again, not toggle
    // or be dropped because the page was already asked for.
    click("tags-root");
    ASSERT_EQ(out.size(), 2u) << "each click asks for the tags page";
    for (const auto& action : out) EXPECT_EQ(std::get<intent::OpenTab>(action.value).key, TabKey::make("tags"));

    click("tag:plant.flow");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(std::get<intent::OpenTagSource>(out[2].value).tag, "plant.flow");

    // A tag no view shows is selected on the tags page instead.
    click("tag:line.speed");
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(std::get<intent::OpenTags>(out[3].value).tag, "line.speed");
}

TEST_F(TagsTreeFrames, ATagsTooltipIsItsIdAndAddress) {
    ON_CALL(*plant.fake.fakes[0], address_text(testing::_)).WillByDefault(Return("40001"));
    const project::ProjectTag tags[] = {tag("line.speed", "linea", project::ModbusAddress{1, 0})};
    groups = tag_groups(plant.registry(), tags);
    frame();
    h.move_mouse(h.rect("tag:line.speed").centre());
    for (int i = 0; i < 40; ++i) frame();
    // The hover text built by tag_groups reaches the tooltip unchanged, with the id first and then
    // the plug-in's address text.
    EXPECT_EQ(h.ctx().tooltip_text(), "line.speed · 40001");
}

TEST(BrowsePicker, OffersAChipPerListedConnectionAndAClickBrowsesIt) {
    Plant plant;
    Harness h({{320, 400}});
    // "gone" stands between two listed connections, so the test can see both that it gets no chip
    // and that the next chip moves up into its place.
    const std::vector<std::string> offered{"wtp", "gone", "lab", "broker"};
    std::optional<std::string> browsed = "wtp";
    // The picker takes the chosen id and writes the new choice back to it, so the same variable is
    // both input and result.
    auto draw = [&](Ui& ui) { browse_picker(ui, offered, plant.registry(), browsed); };
    h.frame(draw);
    ASSERT_TRUE(h.item("Water plant"));
    EXPECT_FALSE(h.item("gone"));
    const auto lab = h.rect("Lab server");
    // The lower edge of one chip equals the upper edge of the next, so nothing is reserved for the
    // skipped id.
    EXPECT_FLOAT_EQ(h.rect("Water plant").max.y, lab.min.y) << "the missing one leaves no gap";
    EXPECT_GE(lab.width(), 278);
    EXPECT_EQ(lines_in(h, {{0, 0}, {320, 400}}).substr(0, 6), "Browse");
    // The chip's parts run together in the text that is read back. The last two letters differ by
    // protocol: UA for this one, MQ for the broker.
    EXPECT_EQ(lines_in(h, h.rect("Lab server")), "NALabserverUA");
    EXPECT_EQ(lines_in(h, h.rect("Broker")), "NABrokerMQ");
    h.click(lab.centre(), draw);
    // The choice is stored as the connection's id, not as the name shown on the chip.
    EXPECT_EQ(browsed, "lab");
}

}  // namespace

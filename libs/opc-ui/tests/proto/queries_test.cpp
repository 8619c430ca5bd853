/*
 * Checks the small functions that answer the shell's questions for the plug-in: digit grouping,
 * the go-to action, the choice of NodeId notation, the buttons of a side section and the clean-up
 * after a closed tab. Most of it is tables of input and expected output run through one function.
 * The tab tests differ in that they pass the items views and the recording loads by reference, let
 * tab_closed change them in place, and then look at what is left.
 */
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/proto/tab_key.hpp>

#include <tessel_ui/icons.hpp>

#include "test_printing.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

namespace icons = tessel_ui::icons;
using halvex::SectionAction;
using halvex::SideSection;
using opc_ui::state::ViewKey;
using opc_ui::proto::Notation;

// The table sits on the edges of a group: 999 takes no comma, 1000 takes the first, and 100000
// must not get one in front of its full leading group. The largest 64-bit value has 20 digits and
// so needs six commas.
TEST(FormatCount, GroupsOfThree) {
    struct Case {
        std::uint64_t n;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},         {999, "999"},           {1000, "1,000"}, {12345, "12,345"}, {1234567, "1,234,567"},
        {100000, "100,000"}, {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
    };
    for (const Case& c : cases) EXPECT_EQ(opc_ui::format_count(c.n), c.text) << c.n;
}

TEST(PaletteAction, RunsThePluginCommand) {
    const auto action = opc_ui::proto::address_action();
    EXPECT_EQ(action.section, "Actions");
    EXPECT_EQ(action.title, "Go to an OPC UA NodeId…");
    EXPECT_EQ(action.detail, "Read or write any node");
    EXPECT_FALSE(action.connection);
    EXPECT_FALSE(action.shortcut);
    // Fatal, because std::get on the next line throws if the variant holds another kind of target.
    ASSERT_TRUE(std::holds_alternative<halvex::nav::Command>(action.command));
    EXPECT_EQ(std::get<halvex::nav::Command>(action.command).command, "go-to");
    EXPECT_EQ(action.icon, icons::arrow_up_right);  // U+E04D
    EXPECT_FALSE(action.mono);
}

// An unknown id leaves the notation as it was. The starting values are picked so that a looser
// match would show: "NS" and "ns " start from Uri, and ignoring case or blanks would turn them
// into Index.
TEST(SetNotation, ExactIdsOnly) {
    struct Case {
        const char* id;
        Notation from;
        Notation to;
    };
    const Case cases[] = {
        {"nsu", Notation::Index, Notation::Uri},  {"path", Notation::Index, Notation::Path},
        {"ns", Notation::Path, Notation::Index},  {"NSU", Notation::Index, Notation::Index},
        {"NS", Notation::Uri, Notation::Uri},     {"", Notation::Path, Notation::Path},
        {"ns ", Notation::Uri, Notation::Uri},
    };
    for (const Case& c : cases) {
        // set_notation writes through its reference argument, so each case works on its own copy
        // of the starting value.
        Notation notation = c.from;
        opc_ui::proto::set_notation(notation, c.id);
        EXPECT_EQ(notation, c.to) << '"' << c.id << '"';
    }
}

// One row of the parameter table. The name becomes part of the test's name, so it must be unique
// and keep to letters, digits and underscores, as GoogleTest requires.
struct SectionCase {
    const char* name;
    SideSection section;
    std::optional<std::string_view> connection;
    bool show_properties;
    std::vector<SectionAction> actions;
};

// An empty action list means the section offers nothing for that connection. Browse has buttons
// only with a connection, and their commands carry its id, as in "go-to:plant-a"; the project and
// certificate sections have theirs only without one. The properties flag changes just the first
// Browse button, its label and its last field, and leaves its command alone.
const SectionCase section_cases[] = {
    {"browse_properties_hidden", SideSection::Browse, "plant-a", false,
     {{"Show the properties of Variables", "space-props", icons::list_tree, false},
      {"Refresh: browse the open nodes again", "space-refresh:plant-a", icons::refresh_cw, false},
      {"Go to a NodeId…", "go-to:plant-a", icons::arrow_up_right, false}}},
    {"browse_properties_shown", SideSection::Browse, "plant-a", true,
     {{"Hide the properties of Variables", "space-props", icons::list_tree, true},
      {"Refresh: browse the open nodes again", "space-refresh:plant-a", icons::refresh_cw, false},
      {"Go to a NodeId…", "go-to:plant-a", icons::arrow_up_right, false}}},
    {"browse_without_connection", SideSection::Browse, std::nullopt, false, {}},
    {"watch_lists", SideSection::Project, std::nullopt, false,
     {{"Open watch list…", "open-watch", icons::folder_open, false}}},
    {"watch_lists_with_connection", SideSection::Project, "plant-a", false, {}},
    {"certificates", SideSection::Certificates, std::nullopt, true,
     {{"Export our certificate", "export-cert", icons::download, false}}},
    {"certificates_with_connection", SideSection::Certificates, "plant-a", false, {}},
    {"explorer", SideSection::Explorer, std::nullopt, false, {}},
    {"recordings", SideSection::Recordings, "plant-a", false, {}},
};

class SectionActions : public testing::TestWithParam<SectionCase> {};

TEST_P(SectionActions, BySectionAndConnection) {
    const auto& c = GetParam();
    EXPECT_EQ(opc_ui::proto::section_actions(c.section, c.connection, c.show_properties), c.actions);
}

// The name generator makes a failure point to its row, for example
// Sections/SectionActions.BySectionAndConnection/watch_lists.
INSTANTIATE_TEST_SUITE_P(Sections, SectionActions, testing::ValuesIn(section_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SectionActions, GlyphsAreTheFontsCodePoints) {
    // U+E408, U+E145, U+E04D, U+E247, U+E0B2 as UTF-8.
    EXPECT_EQ(icons::list_tree, "\xee\x90\x88");
    // The three bytes follow from the code point: U+E145 splits into the bits 1110, 000101 and
    // 000101, which with the UTF-8 prefixes become ee, 85 and 85.
    EXPECT_EQ(icons::refresh_cw, "\xee\x85\x85");
    EXPECT_EQ(icons::arrow_up_right, "\xee\x81\x8d");
    EXPECT_EQ(icons::folder_open, "\xee\x89\x87");
    EXPECT_EQ(icons::download, "\xee\x82\xb2");
}

// Each name gets a failed load, the simplest value to build, since the tests look only at which
// names remain. A name given twice is stored once.
opc_ui::recordings::RecordingLoads loads_of(std::vector<std::string> load_names) {
    opc_ui::recordings::RecordingLoads loads;
    for (auto& name : load_names) loads.loads.emplace(std::move(name), opc_ui::recordings::Failed{"unreadable"});
    return loads;
}

// Lists the names in the container's own iteration order, without the state of the loads.
std::vector<std::string> load_names(const opc_ui::recordings::RecordingLoads& loads) {
    std::vector<std::string> out;
    for (const auto& [name, load] : loads.loads) out.push_back(name);
    return out;
}

TEST(TabClosed, ReleasesTheRecordingOfThatTabOnly) {
    opc_ui::items::ItemsViews items;
    auto loads = loads_of({"plant-a-2512191530", "plant-b-2512191531"});
    const auto tab = opc_ui::proto::tab_key(ViewKey::Recording{"plant-a-2512191530"});
    opc_ui::proto::tab_closed(tab, items, loads);
    EXPECT_EQ(load_names(loads), std::vector<std::string>{"plant-b-2512191531"});
    opc_ui::proto::tab_closed(tab, items, loads);
    EXPECT_EQ(load_names(loads), std::vector<std::string>{"plant-b-2512191531"}) << "closing it again does nothing";

    // Another protocol's recordings tab with the same name is not ours.
    auto other = halvex::TabKey::make("recording");
    // The item equals the name of the recording that is still loaded, so if the protocol were
    // ignored this close would release it and the check below would find an empty list.
    other.item = "plant-b-2512191531";
    other.protocol = halvex::ProtocolKind::Mqtt;
    opc_ui::proto::tab_closed(other, items, loads);
    EXPECT_EQ(load_names(loads), std::vector<std::string>{"plant-b-2512191531"});
}

// Closing a page's tab must drop its entry in applied_panes, because that entry is what keeps the
// tab's hint from being applied a second time.
TEST(TabClosed, ForgetsTheAppliedPaneSoAReopenedTabAppliesItAgain) {
    opc_ui::items::ItemsViews items;
    auto loads = loads_of({});
    const ViewKey::Items page{"plant-a", opc_engine::SubId{1}};
    auto tab = opc_ui::proto::tab_key(page);
    tab.hint = "chart";
    opc_ui::items::apply_tab_pane(items, tab);
    // Moves the page away from the hinted chart, as a user could. Without this step the pane would
    // still be Chart at the end, whether or not the hint was applied again.
    opc_ui::items::items_view_state(items, page).pane = opc_ui::items::ItemsPane::Items;

    // Same connection but another subscription id, so the entry must be matched by the whole page
    // key and not by the connection alone.
    opc_ui::proto::tab_closed(opc_ui::proto::tab_key(ViewKey::Items{"plant-a", opc_engine::SubId{2}}), items, loads);
    EXPECT_TRUE(items.applied_panes.contains(page)) << "another page's tab";

    opc_ui::proto::tab_closed(tab, items, loads);
    EXPECT_FALSE(items.applied_panes.contains(page));
    opc_ui::items::apply_tab_pane(items, tab);
    EXPECT_EQ(items.views.at(page).pane, opc_ui::items::ItemsPane::Chart);
}

}  // namespace

/*
 * Checks the lookups the shell makes over its open tabs, plug-ins and project. The tab strip tests
 * build keys with key() and drive a strip directly. Shell puts two mock plug-ins into a Registry,
 * and the tests for titles, the active connection, problem counts and palette rows pass it to
 * functions that look for the plug-in owning a connection and fall back when none does. The
 * remaining tests feed plain values to the tag filter, project names, status segments and text
 * interning. Each test builds its own objects, so their order does not matter.
 */
#include <halvex_testing/mock_protocol.hpp>

#include "model/lookups.hpp"
#include "model/palette_row.hpp"
#include "model/status_info.hpp"
#include "model/tabs.hpp"
#include "project/project.hpp"

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace halvex;
using halvex_test::MockProtocol;
using halvex_test::summary;
using halvex::TabKey;
using testing::_;
using testing::NiceMock;
using testing::Return;
namespace icons = tessel_ui::icons;

// Starts from TabKey::make and then overwrites three fields, so an argument left out means an
// empty field, not whatever make may have put there. The protocol stays as make sets it.
TabKey key(std::string kind, std::optional<std::string> target = std::nullopt, std::optional<std::string> item = {},
           std::optional<std::string> hint = {}) {
    auto k = TabKey::make(std::move(kind));
    k.target = std::move(target);
    k.item = std::move(item);
    k.hint = std::move(hint);
    return k;
}

// A key matches an open tab by kind, target and item; the hint takes no part. The third call
// therefore finds the device tab at index 0, makes it active again and replaces "old" by "new",
// leaving two tabs instead of three.
TEST(TabStrip, OpeningAMatchingKeySelectsTheOpenTabAndTakesItsHint) {
    model::TabStrip strip;
    strip.open_tab(key("device", "bench", "10", "old"), true);
    strip.open_tab(key("topics", "broker"), true);
    strip.open_tab(key("device", "bench", "10", "new"), true);
    ASSERT_EQ(strip.tabs.size(), 2u);
    EXPECT_EQ(strip.active_tab, 0u);
    EXPECT_EQ(strip.tabs[0].id, 1u);  // keeps its id and place
    EXPECT_EQ(strip.tabs[0].key.hint, "new");
    // A key without a hint leaves the open tab's hint alone.
    strip.open_tab(key("device", "bench", "10"), false);
    EXPECT_EQ(strip.tabs[0].key.hint, "new");
    // Another item is another tab.
    strip.open_tab(key("device", "bench", "21"), false);
    EXPECT_EQ(strip.tabs.size(), 3u);
}

// A strip with tabs should have an active one, so the first tab becomes active even when opened
// with false. The second then leaves index 0 alone, and only the third, opened with true, moves it
// to 2.
TEST(TabStrip, OpeningWithoutActivatingLeavesTheActiveTabUnlessNoneIsActive) {
    model::TabStrip strip;
    strip.open_tab(key("device", "bench", "10"), false);
    EXPECT_EQ(strip.active_tab, 0u);  // nothing was active
    strip.open_tab(key("items", "wtp", "1"), false);
    EXPECT_EQ(strip.active_tab, 0u);
    strip.open_tab(key("tags"), true);
    EXPECT_EQ(strip.active_tab, 2u);
}

// Ids count up and are not given out again: the first decoder tab is 1, the reopened one 2. An
// action still holding id 1 can therefore not hit the new tab by mistake.
TEST(TabStrip, ReopeningAClosedKeyGivesANewId) {
    model::TabStrip strip;
    strip.open_tab(key("decoder"), true);
    strip.close_tab(0);
    // Closing the only tab must clear the index, since 0 would point past the end of an empty
    // strip.
    EXPECT_FALSE(strip.active_tab);
    ASSERT_EQ(strip.closed_tabs.size(), 1u);
    EXPECT_EQ(strip.closed_tabs[0].kind, "decoder");
    strip.open_tab(key("decoder"), true);
    EXPECT_EQ(strip.tabs[0].id, 2u);
}

// The active index has to follow the tabs as they shift. With three tabs and 2 active, closing 0
// moves the active tab down to 1. Closing the active tab itself picks the one that slides into its
// place, or the new last tab if there is none: closing 1 of three stays at 1, closing 2 gives 1.
// An index past the end, such as 7, closes nothing.
TEST(TabStrip, ClosingKeepsTheActiveIndexValid) {
    struct Case {
        const char* name;
        std::size_t active, closed;
        std::optional<std::size_t> after;
    };
    const Case cases[] = {
        {"before_active", 2, 0, 1}, {"the_active_last", 2, 2, 1}, {"the_active_inside", 1, 1, 1},
        {"after_active", 0, 2, 0},  {"out_of_range", 1, 7, 1},
    };
    for (const auto& c : cases) {
        model::TabStrip strip;
        for (auto kind : {"a", "b", "c"}) strip.open_tab(key(kind), false);
        // Set directly because the loop above leaves the first tab active, whatever the case asks
        // for.
        strip.active_tab = c.active;
        strip.close_tab(c.closed);
        EXPECT_EQ(strip.active_tab, c.after) << c.name;
    }
}

// Tabs belong to a connection through the key's target. The bench tabs sit at 0 and 2, so the
// active topics tab slides from index 3 to 1 and must stay the active one; the tags tab has no
// target and survives.
TEST(TabStrip, ClosingTheTabsOfAConnectionKeepsTheOthersAndTheirOrder) {
    model::TabStrip strip;
    strip.open_tab(key("device", "bench", "10"), false);
    strip.open_tab(key("tags"), false);
    strip.open_tab(key("traffic", "bench"), false);
    strip.open_tab(key("topics", "broker"), true);
    // A name no tab targets must change neither the open tabs nor the list of closed ones.
    strip.close_tabs_of("nobody");
    EXPECT_EQ(strip.tabs.size(), 4u);
    EXPECT_TRUE(strip.closed_tabs.empty());
    strip.close_tabs_of("bench");
    ASSERT_EQ(strip.tabs.size(), 2u);
    EXPECT_EQ(strip.tabs[0].key.kind, "tags");
    EXPECT_EQ(strip.active()->key.kind, "topics");
    ASSERT_EQ(strip.closed_tabs.size(), 2u);
    // Closed keys are remembered in the order the tabs had in the strip, so device comes before
    // traffic.
    EXPECT_EQ(strip.closed_tabs[0].kind, "device");
    EXPECT_EQ(strip.closed_tabs[1].kind, "traffic");
}

// The searches are in lower case while the tags are not, so these matches hold only if the filter
// ignores the case of the tag's text. "kwh" is found in a unit alone, and "°c" shows that a
// character outside ASCII does not break the comparison.
TEST(TagFilter, PassesTagsWhoseLabelOrUnitContainsTheSearch) {
    std::vector<project::ProjectTag> tags(3);
    tags[0].label = "Suction Pressure";
    tags[0].eu = "bar";
    tags[1].label = "Room temperature";
    tags[1].eu = "°C";
    tags[2].label = "Energy";
    tags[2].eu = "kWh";
    // Runs a filter to its end, where next() returns null, and keeps the labels in tag order. With
    // on false the search text is ignored, which is why "pressure" then passes all three tags.
    auto all = [&](bool on, std::string_view search) {
        std::vector<std::string> out;
        model::TagFilter filter(tags, on, search);
        while (const auto* tag = filter.next()) out.push_back(tag->label);
        return out;
    };
    EXPECT_EQ(all(true, "pressure"), (std::vector<std::string>{"Suction Pressure"}));
    EXPECT_EQ(all(true, "kwh"), (std::vector<std::string>{"Energy"}));
    EXPECT_EQ(all(true, "°c"), (std::vector<std::string>{"Room temperature"}));
    EXPECT_EQ(all(true, "").size(), 3u);
    EXPECT_EQ(all(false, "pressure").size(), 3u);
    EXPECT_TRUE(all(true, "flow").empty());
}

// Two plug-ins: Modbus lists "bench" and answers for its device tabs; MQTT lists "broker".
struct Shell {
    Shell() {
        auto modbus = std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Modbus,
                                                               std::vector{summary("bench")});
        // Only device tabs get an answer. The unsaved flag is true here because the fallback title
        // has it false, so a test can tell from the flag alone which of the two it got.
        ON_CALL(*modbus, tab_title(_)).WillByDefault([](const TabKey& k) -> std::optional<TabTitle> {
            if (k.kind == "device") return TabTitle{icons::cpu, "unit " + k.item.value_or("?"), true};
            return std::nullopt;
        });
        // One row of each level used by the count test: error and warning count, info does not,
        // which gives 2.
        ON_CALL(*modbus, problem_rows()).WillByDefault([] {
            std::vector<ProblemRow> rows(3);
            rows[0].level = ProblemLevel::Error;
            rows[1].level = ProblemLevel::Info;
            rows[2].level = ProblemLevel::Warning;
            return rows;
        });
        auto mqtt = std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Mqtt,
                                                             std::vector{summary("broker", ProtocolKind::Mqtt)});
        // This plug-in owns tabs but never names them, which drives the fallback for an owner
        // without an answer.
        ON_CALL(*mqtt, tab_title(_)).WillByDefault(Return(std::nullopt));
        std::vector<PluginEntry> entries;
        // The moves empty both local pointers, so any further ON_CALL on modbus or mqtt has to
        // stand above these lines.
        entries.push_back({std::move(modbus), false});
        entries.push_back({std::move(mqtt), false});
        registry = Registry::from_entries(std::move(entries));
    }
    Registry registry;
};

// The owner is found by the key's target among the listed connections, or by the key's protocol.
// If there is no owner, or it returns nothing, the title is the kind itself with a circle icon.
// The tags and decoder tabs have no plug-in behind them and get texts of their own, the tags tab
// the project file name passed in.
TEST(TabTitle, ComesFromTheOwnerOrFallsBackToTheKind) {
    Shell shell;
    // Makes a key with a protocol and no target, to reach the lookup that does not go through a
    // connection.
    auto with_protocol = [](std::string kind, ProtocolKind protocol) {
        auto k = TabKey::make(std::move(kind));
        k.protocol = protocol;
        return k;
    };
    struct Case {
        const char* name;
        TabKey key;
        Glyph icon;
        std::string title;
        bool unsaved;
    };
    const Case cases[] = {
        {"owner_answers", key("device", "bench", "10"), icons::cpu, "unit 10", true},
        {"owner_forgot_the_tab", key("traffic", "bench"), icons::circle, "traffic", false},
        {"connection_gone", key("device", "gone", "10"), icons::circle, "device", false},
        {"by_protocol_byte", with_protocol("map", ProtocolKind::Mqtt), icons::circle, "map", false},
        {"protocol_not_in_registry", with_protocol("map", ProtocolKind::OpcUa), icons::circle, "map", false},
        {"tags", key("tags"), icons::tag, "plant-floor.hvx.yaml", false},
        {"decoder", key("decoder"), icons::binary, "Decoder", false},
        {"other_application_kind", key("welcome"), icons::circle, "welcome", false},
    };
    for (const auto& c : cases) {
        auto title = model::tab_title(shell.registry, c.key, "plant-floor.hvx.yaml");
        EXPECT_EQ(title.icon, c.icon) << c.name;
        EXPECT_EQ(title.title, c.title) << c.name;
        EXPECT_EQ(title.unsaved, c.unsaved) << c.name;
    }
}

// Walks through the ways to have no active connection: no tab at all, a tab without a target, and
// a target that no plug-in lists. Only the last key names a listed connection, and its kind comes
// from the summary, not from the tab.
TEST(ActiveConnection, IsTheActiveTabsListedConnection) {
    Shell shell;
    model::TabStrip strip;
    EXPECT_FALSE(model::active_connection(shell.registry, strip));
    strip.open_tab(key("tags"), true);
    EXPECT_FALSE(model::active_connection(shell.registry, strip));
    strip.open_tab(key("topics", "gone"), true);
    EXPECT_FALSE(model::active_connection(shell.registry, strip));
    strip.open_tab(key("topics", "broker"), true);
    auto active = model::active_connection(shell.registry, strip);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->id, "broker");
    EXPECT_EQ(active->kind, ProtocolKind::Mqtt);
}

TEST(ProblemCount, LeavesOutInformationalRows) {
    Shell shell;
    EXPECT_EQ(model::problem_count(shell.registry), 2u);
    // An empty registry is a valid input and counts zero.
    EXPECT_EQ(model::problem_count(Registry()), 0u);
}

// file_name() gives the path's last component, location_text() the whole path with the home folder
// shortened to "~". Without a path both give default_file_name.
TEST(ProjectName, IsThePathsLastComponentOrTheKeptName) {
    using std::filesystem::path;
    struct Case {
        const char* name;
        std::optional<path> project;
        std::optional<path> home;
        const char* file_name;
        const char* location;
    };
    // Home is compared component by component, not as text: "/home/user" starts with "/home/u" but
    // lies outside it, while a trailing slash on the home path makes no difference. The byte \xe4
    // is not valid UTF-8 on its own and becomes U+FFFD; the escape ends there only because the
    // next letter, n, is no hex digit. A path ending in ".." has no usable last component, so the
    // name falls back while the location still shows the path.
    const Case cases[] = {
        {"sample", std::nullopt, path("/home/u"), "plant-floor.hvx.yaml", "plant-floor.hvx.yaml"},
        {"in_home", path("/home/u/plant.hvx.yaml"), path("/home/u"), "plant.hvx.yaml", "~/plant.hvx.yaml"},
        {"deeper_in_home", path("/home/u/p/a.hvx.yaml"), path("/home/u/"), "a.hvx.yaml", "~/p/a.hvx.yaml"},
        {"home_itself", path("/home/u"), path("/home/u"), "u", "~"},
        {"outside_home", path("/srv/plant.hvx.yaml"), path("/home/u"), "plant.hvx.yaml", "/srv/plant.hvx.yaml"},
        {"prefix_is_not_inside", path("/home/user/a.hvx.yaml"), path("/home/u"), "a.hvx.yaml",
         "/home/user/a.hvx.yaml"},
        {"no_home", path("/home/u/a.hvx.yaml"), std::nullopt, "a.hvx.yaml", "/home/u/a.hvx.yaml"},
        {"not_utf8", path("/srv/pl\xe4nt.hvx.yaml"), std::nullopt, "pl\uFFFDnt.hvx.yaml", "/srv/pl\uFFFDnt.hvx.yaml"},
        {"no_ordinary_name", path("/srv/.."), std::nullopt, "plant-floor.hvx.yaml", "/srv/.."},
    };
    for (const auto& c : cases) {
        project::Project p;
        p.default_file_name = "plant-floor.hvx.yaml";
        p.file_path = c.project;
        EXPECT_EQ(p.file_name(), c.file_name) << c.name;
        EXPECT_EQ(p.location_text(c.home), c.location) << c.name;
    }
}

// Left and right segments are lists that keep the order they came in, while text and live label
// are single values. "Bus 14% busy" is left[1] although two segments for other places came between
// it and "Polling · 1 s".
TEST(StatusInfo, SortsTheProtocolsSegmentsByPlace) {
    auto segment = [](std::string text, StatusPlace place) {
        StatusSegment s;
        s.text = std::move(text);
        s.place = place;
        return s;
    };
    auto info = model::status_info({segment("Polling · 1 s", StatusPlace::Left), segment("6 ms", StatusPlace::Right),
                                    segment("Aes256 · Sign", StatusPlace::Text),
                                    segment("Bus 14% busy", StatusPlace::Left),
                                    segment("writes ask twice", StatusPlace::LiveLabel)});
    EXPECT_EQ(info.text, "Aes256 · Sign");
    EXPECT_EQ(info.live_label, "writes ask twice");
    ASSERT_EQ(info.left.size(), 2u);
    EXPECT_EQ(info.left[1].text, "Bus 14% busy");
    ASSERT_EQ(info.right.size(), 1u);
    EXPECT_EQ(info.right[0].text, "6 ms");
}

// Compares data pointers, not texts: equal content must give the same storage. That storage must
// not be the argument's, or the view would dangle once the caller's string is gone.
TEST(Intern, GivesOneStoredTextPerContent) {
    std::string a = "Actions";
    std::string b = "Actions";
    auto first = intern(a);
    auto second = intern(b);
    EXPECT_EQ(first.data(), second.data());
    EXPECT_NE(first.data(), a.data());
    EXPECT_EQ(intern(""), "");
    EXPECT_NE(intern("Devices").data(), first.data());

    // From several threads at once: still one text per content.
    std::vector<std::string_view> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a vector that is already at full size, so no lock
    // is needed. The string passed in dies with the statement, so the views read after the joins
    // must point at the stored text.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = intern(std::string("Registers ") + "x"); });
    for (auto& t : threads) t.join();
    for (auto view : seen) EXPECT_EQ(view.data(), seen[0].data());
}

TEST(PaletteRow, BuildsTheRowWithTheConnectionsSwatch) {
    Shell shell;
    ProtocolAction action;
    action.section = "Actions";
    action.title = "Read or write a Modbus ADDRESS…";
    action.detail = "Any unit";
    action.connection = "bench";
    action.shortcut = "Ctrl M";
    action.icon = icons::activity;
    action.mono = true;
    auto row = palette_row(shell.registry, action);
    EXPECT_EQ(row.group, "Actions");
    // Equal pointers show that the group went through intern(), not just that the text is the
    // same.
    EXPECT_EQ(row.group.data(), intern("Actions").data());
    EXPECT_EQ(row.title, "Read or write a Modbus ADDRESS…");
    // The search text is title, space and detail in lower case. title_len says in bytes where the
    // title ends in it: 33 here, for 31 characters, because the ellipsis takes three bytes in
    // UTF-8.
    EXPECT_EQ(row.search, "read or write a modbus address… any unit");
    EXPECT_EQ(row.title_len, std::string("read or write a modbus address…").size());
    EXPECT_EQ(row.shortcut, "Ctrl M");
    EXPECT_EQ(row.swatch, 0xff1e9aa6u);
    EXPECT_TRUE(row.title_flag);
    EXPECT_EQ(row.glyph, icons::activity);

    // An action may name a connection that is no longer listed. The row is still built, just
    // without a swatch.
    action.connection = "gone";
    action.shortcut.reset();
    action.mono = false;
    row = palette_row(shell.registry, action);
    EXPECT_FALSE(row.swatch);
    EXPECT_FALSE(row.shortcut);
    EXPECT_FALSE(row.title_flag);
}

}  // namespace

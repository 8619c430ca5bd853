// The recent watch lists: the order and bound of the list, the start-up load from the settings'
// paths (real files in a temporary folder) and the rows the views show.
#include <opc_ui/frame/snapshot_refresh.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/watch_list/recent.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui::watch_list::RecentWatchLists;
using opc_ui::watch_list::load_recent_watch;
using opc_ui::watch_list::remember_recent_watch;

// Builds a watch list file in the YAML form the loader reads. The items are numbered from 0, so
// `items` = 2 writes Tank0 and Tank1, and `name` becomes the subscription name that the rows later
// show.
std::string watch_text(const std::string& name, int items) {
    std::string text =
        "# Tamsel watch list. NodeIds are stored by namespace URI, never by index.\n"
        "version: 1\n"
        "server:\n"
        "  applicationUri: urn:plant:server\n"
        "namespaces:\n"
        "  plant: urn:plant\n"
        "subscription:\n"
        "  name: " + name + "\n"
        "  publishingInterval: 500ms\n"
        "items:\n";
    for (int i = 0; i < items; ++i) text += "  - node: plant:s=Tank" + std::to_string(i) + ".Level\n";
    // With no items the text ends in "items:\n". Replacing that last newline with " []\n" gives
    // "items: []", an explicit empty sequence instead of a key with no value.
    if (items == 0) text.replace(text.size() - 1, 1, " []\n");
    return text;
}

// Only the subscription name is set. It marks which loaded list is stored under a path.
opc_core::watchlist::yaml::LoadedWatchList loaded_list(std::string name) {
    opc_core::watchlist::yaml::LoadedWatchList loaded;
    loaded.list.subscription_name = std::move(name);
    return loaded;
}

// Counts down because each remembered path goes to the front: full(3) remembers /w/3, /w/2 and
// /w/1 in turn and leaves /w/1, /w/2, /w/3. Each list is named by its number.
RecentWatchLists full(int n) {
    RecentWatchLists lists;
    for (int i = n; i >= 1; --i) remember_recent_watch(lists, "/w/" + std::to_string(i), loaded_list(std::to_string(i)));
    return lists;
}

std::vector<std::string> paths(std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back("/w/" + std::to_string(n));
    return out;
}

struct RememberCase {
    const char* name;
    int before;  // a list /w/1 ... /w/before, newest first
    std::string path;
    std::vector<std::string> want;
};

TEST(RememberRecentWatch, PutsThePathFirstOnceAndKeepsEight) {
    // Each case remembers one path on top of `before` paths. With eight already there, the new
    // path /w/9 pushes out /w/8, while the known path /w/8 only moves to the front and nothing is
    // dropped.
    const RememberCase cases[] = {
        {"empty", 0, "/w/1", paths({1})},
        {"third_moves_first", 5, "/w/3", paths({3, 1, 2, 4, 5})},
        {"first_stays", 3, "/w/1", paths({1, 2, 3})},
        {"full_drops_oldest", 8, "/w/9", paths({9, 1, 2, 3, 4, 5, 6, 7})},
        {"full_known_path", 8, "/w/8", paths({8, 1, 2, 3, 4, 5, 6, 7})},
    };
    for (const auto& c : cases) {
        RecentWatchLists lists = full(c.before);
        // No list made by full() is called "new", so the name check below can tell a replaced
        // entry from one that was kept.
        remember_recent_watch(lists, c.path, loaded_list("new"));
        EXPECT_EQ(lists.list, c.want) << c.name;
        // Equal sizes and a map entry for each listed path together show that a dropped path
        // leaves no entry behind in the map.
        EXPECT_EQ(lists.loaded.size(), lists.list.size()) << c.name << ": the map holds exactly the list";
        for (const auto& p : lists.list) EXPECT_TRUE(lists.loaded.contains(p)) << c.name << " " << p;
        EXPECT_EQ(lists.loaded.at(c.path).list.subscription_name, "new") << c.name << ": replaced";
    }
}

TEST(RememberRecentWatch, KeysAreUtf8WithReplacements) {
    RecentWatchLists lists;
    // The byte 0xFF never occurs in valid UTF-8, so the key must hold U+FFFD in its place, which
    // is EF BF BD in UTF-8.
    remember_recent_watch(lists, std::filesystem::path(std::string("/w/b\xff.yaml")), loaded_list("x"));
    EXPECT_EQ(lists.list, (std::vector<std::string>{"/w/b\xef\xbf\xbd.yaml"}));
}

TEST(LoadRecentWatch, ReadsTheSettingsPathsInTheirOrder) {
    hvx_test::TempDir dir;
    std::vector<std::string> settings;
    // Ten files are two more than the list keeps. They get i % 3 items, so l0 has none and l1 has
    // one, the counts the row checks below rely on.
    for (int i = 0; i < 10; ++i) {
        const auto path = dir / ("l" + std::to_string(i) + ".uawatch.yaml");
        hvx_test::write_text(path, watch_text("List " + std::to_string(i), i % 3));
        settings.push_back(path.string());
    }
    const RecentWatchLists ten = load_recent_watch(settings);
    EXPECT_EQ(ten.list, std::vector<std::string>(settings.begin(), settings.begin() + 8)) << "the eight newest";

    const std::string a = (dir / "l0.uawatch.yaml").string();
    const std::string b = (dir / "l1.uawatch.yaml").string();
    const std::string gone = (dir / "deleted.uawatch.yaml").string();
    const std::string broken = (dir / "broken.uawatch.yaml").string();
    // This file exists but is refused for its content, unlike `gone`, which was never written.
    // Both must be left out without stopping the load of the paths after them.
    hvx_test::write_text(broken, "version: 7\n");
    const RecentWatchLists some = load_recent_watch({a, gone, b, broken, a});
    EXPECT_EQ(some.list, (std::vector<std::string>{a, b})) << "unreadable ones left out, a twice kept first";

    const auto rows = opc_ui::watch_list::recent_watch_rows(some);
    ASSERT_EQ(rows.size(), 2u);
    // A row holds the full path, the file name, the subscription name and the item count.
    EXPECT_EQ(rows[0], (opc_ui::live::WatchListRow{a, "l0.uawatch.yaml", "List 0", 0}));
    EXPECT_EQ(rows[1], (opc_ui::live::WatchListRow{b, "l1.uawatch.yaml", "List 1", 1}));
}

TEST(RecentWatchRows, SkipsPathsWithoutAListRead) {
    RecentWatchLists lists = full(3);
    // Erasing from the map alone breaks the pairing of list and map that remember_recent_watch
    // keeps. The rows must then pass over /w/2 and keep the order of the others.
    lists.loaded.erase("/w/2");
    const auto rows = opc_ui::watch_list::recent_watch_rows(lists);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].path, "/w/1");
    EXPECT_EQ(rows[1].path, "/w/3");
    EXPECT_TRUE(opc_ui::watch_list::recent_watch_rows(RecentWatchLists{}).empty());
}

TEST(RecentWatchRows, ShownInTheNextSnapshot) {
    opc_ui::live::LiveLink live;
    opc_ui::frame::SnapshotState state;
    // One refresh runs before the lists are shown, so the expected count of 2 is one build before
    // show_recent_watch and one after it.
    opc_ui::frame::refresh_snapshot(live, state);
    opc_ui::watch_list::show_recent_watch(live, full(2));
    opc_ui::frame::refresh_snapshot(live, state);
    EXPECT_EQ(state.snapshot_builds, 2u);
    EXPECT_EQ(live.watch_rows.size(), 2u);
}

}  // namespace

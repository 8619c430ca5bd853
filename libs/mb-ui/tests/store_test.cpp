/*
 * Checks the connection store on real files in a temporary folder. Folders provides the paths and
 * load() opens a store on them, so a test can place files first, load, and then compare the
 * store's fields with what is on disk. Covered are seeding on first start, moving an unreadable
 * file aside, saving connections and maps, reading settings, and deriving ids from names. Loading
 * writes to disk itself, so files have to be in place before load() is called.
 */
#include <mb_ui/store/connections_file.hpp>
#include <mb_ui/store/connection_store.hpp>

#include <mb_core/examples.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The paths are built from one another, so the members must stay in this order: root first, then
// data, then the two folders below it.
struct Folders {
    hvx_test::TempDir root;
    fs::path data = root / "modbus";
    fs::path maps = data / "maps";
    fs::path recordings = data / "recordings";

    // The time can be passed in because it ends up in the name of a file that is moved aside; a
    // fixed one makes that name predictable.
    mb_ui::store::ConnectionStore load(std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const {
        return mb_ui::store::ConnectionStore::load(data, maps, recordings, now);
    }
};

TEST(ConnectionStore, FirstStartSeedsTheExamplesAndLoadsThem) {
    Folders f;
    auto store = f.load();
    EXPECT_FALSE(store.load_notice);
    EXPECT_FALSE(store.user_notice);
    EXPECT_TRUE(fs::is_directory(f.recordings));
    EXPECT_EQ(store.connections, mb_ui::store::example_connections());
    // The seeded file must equal the writer's own text, so the first save without changes would
    // not alter it.
    EXPECT_EQ(hvx_test::read_text(f.data / "connections.json"), mb_ui::store::connections_text(mb_ui::store::example_connections()));
    const auto examples = mb_core::examples::example_maps();
    ASSERT_EQ(store.maps.size(), examples.size());
    for (const auto& [name, map] : examples) {
        const auto& entry = store.maps.at(name);
        // An entry holds either the parsed map or a string in its place, so the kind is checked
        // before the map is taken out.
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const mb_core::Map>>(entry)) << name;
        EXPECT_EQ(*std::get<std::shared_ptr<const mb_core::Map>>(entry), map);
    }
    EXPECT_EQ(store.settings, mb_ui::plugin::Settings{});
    ASSERT_TRUE(store.secrets && store.secrets->get()) << "an in-memory store until the application's arrives";
}

TEST(ConnectionStore, SeedingKeepsAMapTheUserEdited) {
    Folders f;
    hvx_test::write_text(f.maps / "cold-room-controller.mbmap.json", "{\"title\": \"mine\"}\n");
    auto store = f.load();
    // Seeding goes file by file: the edited map keeps its text while the missing ones are still
    // added around it. The edited one is counted among the six as well.
    EXPECT_EQ(hvx_test::read_text(f.maps / "cold-room-controller.mbmap.json"), "{\"title\": \"mine\"}\n");
    EXPECT_EQ(store.maps.size(), 6u);
    EXPECT_TRUE(fs::exists(f.maps / "valve-expansion.mbmap.json"));
    EXPECT_EQ(store.connections.size(), 2u);
}

TEST(ConnectionStore, AnUnreadableFileIsMovedAsideNeverOverwritten) {
    // This time gives the suffix 20261227T093005Z, in UTC, that the names below expect.
    const auto now = std::chrono::sys_days{std::chrono::December / 27 / 2026} + std::chrono::hours(9) +
                     std::chrono::minutes(30) + std::chrono::seconds(5);
    for (std::string bad : {"{}", "", "[{\"id\": 1}]", "\xff\xfe"}) {
        // Every case gets its own folder, since the same time would otherwise lead to the same
        // target name.
        Folders f;
        hvx_test::write_text(f.data / "connections.json", bad);
        auto store = f.load(now);
        EXPECT_TRUE(store.connections.empty());
        ASSERT_TRUE(store.load_notice);
        // The two notices differ: this one begins with the file's name and the problem, the other
        // tells the user where the file has gone.
        EXPECT_TRUE(store.load_notice->starts_with("connections.json: ")) << *store.load_notice;
        ASSERT_TRUE(store.user_notice);
        EXPECT_NE(store.user_notice->find("connections.json.bad-20261227T093005Z"), std::string::npos) << *store.user_notice;
        EXPECT_EQ(hvx_test::read_text(f.data / "connections.json.bad-20261227T093005Z"), bad);
        EXPECT_FALSE(fs::exists(f.data / "connections.json")) << "left for the next save to start afresh";
        // With the bad file out of the way there is nothing left to overwrite, so saving stays
        // allowed and the upsert below can create a new file.
        EXPECT_FALSE(store.save_blocked);

        mb_engine::ConnectionProfile added = mb_ui::store::example_connections()[1];
        ASSERT_TRUE(store.upsert(added));
        EXPECT_EQ(mb_ui::store::read_connections(hvx_test::read_text(f.data / "connections.json")).value(),
                  std::vector{added});
        EXPECT_EQ(hvx_test::read_text(f.data / "connections.json.bad-20261227T093005Z"), bad);
    }
    // A second bad file in the same second keeps the first.
    Folders f;
    hvx_test::write_text(f.data / "connections.json", "x");
    (void)f.load(now);
    // The first load moved "x" away, so this creates the file anew. With the same time the plain
    // name is taken, and "y" gets the ending -2.
    hvx_test::write_text(f.data / "connections.json", "y");
    auto again = f.load(now);
    EXPECT_EQ(hvx_test::read_text(f.data / "connections.json.bad-20261227T093005Z"), "x");
    EXPECT_EQ(hvx_test::read_text(f.data / "connections.json.bad-20261227T093005Z-2"), "y");
}

TEST(ConnectionStore, UpsertReplacesInPlaceOrAppends) {
    Folders f;
    auto store = f.load();
    auto third = mb_ui::store::example_connections()[0];
    third.id = "third";
    // The id decides: "third" is new and goes behind the two examples, at index 2. The second call
    // finds the same id and replaces that entry, so the count stays at three.
    ASSERT_TRUE(store.upsert(third));
    third.name = "Renamed";
    ASSERT_TRUE(store.upsert(third));
    ASSERT_EQ(store.connections.size(), 3u);
    EXPECT_EQ(store.connections[2].name, "Renamed");
    EXPECT_EQ(mb_ui::store::read_connections(hvx_test::read_text(f.data / "connections.json")).value(), store.connections);

    // Saving an empty list writes "[]" and keeps the file.
    ASSERT_TRUE(mb_ui::store::save_connections(f.data / "connections.json", {}));
    EXPECT_EQ(hvx_test::read_text(f.data / "connections.json"), "[]");
}

TEST(ConnectionStore, SettingsFileIsReadAtLoad) {
    Folders f;
    // Just one key is given; the notation and the inspector width checked below come from the
    // defaults.
    hvx_test::write_text(f.data / "settings.json", R"({"polling": false})");
    auto store = f.load();
    EXPECT_EQ(store.settings.notation, mb_core::Notation::ZeroBased);
    EXPECT_FALSE(store.settings.polling);
    EXPECT_EQ(store.settings.inspector_width, 380.0f);
}

TEST(ConnectionStore, SavingAMapPutsItIntoTheList) {
    Folders f;
    auto store = f.load();
    hvx_test::write_text(f.maps / "broken.json", "{");
    // The file was written after loading, so the store learns of it through this rescan. Its text
    // cannot be parsed, so the entry is a string and not a map.
    mb_ui::store::rescan_maps(store);
    ASSERT_TRUE(std::holds_alternative<std::string>(store.maps.at("broken.json")));
    ASSERT_TRUE(mb_ui::store::save_map_file(store, "broken.json", mb_core::examples::cold_room_map()));
    // No second rescan is needed: saving replaces the entry in the store as well as the file.
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const mb_core::Map>>(store.maps.at("broken.json")));
}

TEST(Slug, MakesFreeIdsFromNames) {
    Folders f;
    auto store = f.load();
    // Letters are lowered, runs of other characters become one dash, and dashes at the ends are
    // dropped. The umlaut is not kept as a letter, so "Überdruck" loses its start. A name with
    // nothing left falls back to "connection".
    const std::pair<const char*, const char*> cases[] = {
        {"Pump Station #2", "pump-station-2"},
        {" - -  ", "connection"},
        {"Überdruck", "berdruck"},
        {"__Line_A__", "line-a"},
        {"Simulator", "simulator-2"},  // the example connection has "simulator"
    };
    for (auto [name, id] : cases) EXPECT_EQ(mb_ui::store::slug(store, name), id) << name;
    auto saved = mb_ui::store::example_connections()[0];
    saved.id = "pump-station-2";
    store.connections.push_back(saved);
    store.taken_ids.push_back("pump-station-2-2");
    // Both lists block an id: "pump-station-2" is used by a connection and "pump-station-2-2" is
    // in taken_ids, so the count goes on to 3.
    EXPECT_EQ(mb_ui::store::slug(store, "Pump Station #2"), "pump-station-2-3");
}

}  // namespace

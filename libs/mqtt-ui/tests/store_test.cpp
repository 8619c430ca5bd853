/*
 * Runs the connection store through load, upsert, save and reload on real files in a temporary
 * folder, and compares the text on disk with what store_text gives for the expected profiles. Each
 * load is handed the same fixed time, so the name of a file that is moved aside is known
 * beforehand. The cases cover a missing file, no folder at all, a damaged file, one that cannot be
 * moved, and profiles whose ids are refused.
 */
#include <mqtt_ui/store/samples.hpp>
#include <mqtt_ui/store/store.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 2026-12-27 11:00:00 UTC
const auto stamp = std::chrono::system_clock::time_point(std::chrono::seconds(1798369200));

struct Config {
    hvx_test::TempDir root;
    fs::path file = root / "mqtt" / "connections.json";
    // Reads the disk anew on each call, so a second load shows what was really saved and not what
    // an earlier Store still holds in memory.
    mqtt_ui::store::Store load() const { return mqtt_ui::store::load_connections(root.path(), stamp); }
};

TEST(ConnectionStore, FirstStartShowsNothingAndWritesNothing) {
    Config c;
    auto store = c.load();
    EXPECT_FALSE(store.load_error);
    EXPECT_TRUE(store.profiles.empty());
    // Loading must not create the folder; the upsert below is what first makes it.
    EXPECT_FALSE(fs::exists(c.root / "mqtt"));
    ASSERT_TRUE(store.upsert(mqtt_ui::store::sample_profiles()[1]));
    EXPECT_EQ(hvx_test::read_text(c.file), mqtt_ui::store::store_text({mqtt_ui::store::sample_profiles()[1]}));
    EXPECT_EQ(c.load().profiles, store.profiles);
}

TEST(ConnectionStore, NoConfigFolderSavesNothing) {
    auto store = mqtt_ui::store::load_connections(std::nullopt, stamp);
    EXPECT_TRUE(store.profiles.empty());
    EXPECT_FALSE(store.store_path);
    // True here means only that nothing failed: without a store path there is no file to write.
    EXPECT_TRUE(store.upsert(mqtt_ui::store::sample_profiles()[0]));
}

TEST(ConnectionStore, UpsertReplacesByIdAndWritesVersionOne) {
    Config c;
    hvx_test::write_text(c.file, R"({"version": 2, "connections": []})");
    auto store = c.load();
    ASSERT_FALSE(store.load_error) << *store.load_error;
    auto p = mqtt_ui::store::sample_profiles()[1];
    ASSERT_TRUE(store.upsert(p));
    p.name = "Renamed";
    ASSERT_TRUE(store.upsert(p));
    // Both upserts carry the same id and differ in name only, so the second must replace the first
    // and not append.
    ASSERT_EQ(store.profiles.size(), 1u);
    EXPECT_EQ(hvx_test::read_text(c.file), mqtt_ui::store::store_text({p}));
    for (const auto& e : fs::directory_iterator(c.file.parent_path()))
        EXPECT_FALSE(e.path().string().ends_with(".tmp")) << e.path();
}

TEST(ConnectionStore, AnUnreadableFileIsMovedAsideBeforeTheFirstSave) {
    Config c;
    // The one entry has no url, and that is enough to fail the whole load, leaving the profiles
    // empty.
    const std::string broken = R"({"version": 1, "connections": [{"id": "x", "name": "X", "color": "#000000", "site": ""}]})";
    hvx_test::write_text(c.file, broken);
    auto store = c.load();
    ASSERT_TRUE(store.load_error);
    EXPECT_NE(store.load_error->find("missing field `url` at line 1"), std::string::npos) << *store.load_error;
    EXPECT_NE(store.load_error->find("connections.json.unreadable-20261227T110000Z"), std::string::npos)
        << *store.load_error;
    EXPECT_TRUE(store.profiles.empty());
    ASSERT_TRUE(store.upsert(mqtt_ui::store::sample_profiles()[1]));
    EXPECT_EQ(hvx_test::read_text(c.file.parent_path() / "connections.json.unreadable-20261227T110000Z"), broken);
    EXPECT_EQ(c.load().profiles.size(), 1u);
}

TEST(ConnectionStore, AFileThatCannotBeMovedAsideBlocksSaving) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    Config c;
    hvx_test::write_text(c.file, "not json");
    // Read and search without write: the file can still be opened, but renaming it inside the
    // folder fails.
    fs::permissions(c.file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto store = c.load();
    // Writing is allowed again before the upsert, so its refusal comes from save_blocked, set
    // during the load, and not from the folder.
    fs::permissions(c.file.parent_path(), fs::perms::owner_all);
    ASSERT_TRUE(store.save_blocked);
    EXPECT_FALSE(store.upsert(mqtt_ui::store::sample_profiles()[1]));
    EXPECT_EQ(hvx_test::read_text(c.file), "not json");
}

TEST(ConnectionStore, ProfilesWithUnsafeIdsAreHeldBackButKept) {
    Config c;
    auto samples = mqtt_ui::store::sample_profiles();
    samples[0].id = "../../etc";
    samples[2].id = "Tele";
    hvx_test::write_text(c.file, mqtt_ui::store::store_text(samples));
    auto store = c.load();
    ASSERT_EQ(store.profiles.size(), 1u);
    EXPECT_EQ(store.profiles[0].id, "mqsim");
    ASSERT_TRUE(store.id_notice);
    EXPECT_NE(store.id_notice->find("\"../../etc\", \"Tele\""), std::string::npos) << *store.id_notice;
    ASSERT_TRUE(store.save());
    // The save writes the held-back profiles too: one is listed, three are in the file.
    EXPECT_EQ(mqtt_ui::store::read_store_text(hvx_test::read_text(c.file))->size(), 3u);
}

}  // namespace

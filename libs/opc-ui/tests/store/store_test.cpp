/*
 * Exercises the workspace store against real files in a temporary folder: opening, changing,
 * saving and the recovery from a file that cannot be read. A change goes into the store in memory
 * first, and a save leaves the result for the writer. The file therefore has its new content only
 * after write_out, which the tests call before they look at the disk. The time is passed in as a
 * fixed value because it becomes part of the name under which an unreadable file is kept.
 */
#include "fixtures.hpp"

#include <opc_ui/store/store.hpp>
#include <opc_ui/store/writer.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace store = opc_ui::store;
using opc_ui::store::Profile;

// 2026-12-27 11:00:00 UTC
const auto now = store::Clock::time_point(std::chrono::seconds(1798369200));

// The members are initialised in this order, and file and aside are built from the ones before
// them, so they must not be rearranged. The name in aside is the file's own plus ".broken-" and
// the seconds of now, which is where open() tries to move a file it cannot read.
struct StoreFolder {
    hvx_test::TempDir root;
    fs::path file = root / "opcua" / "workspace.json";
    fs::path aside = fs::path(file.string() + ".broken-1798369200");
    store::Store open() const { return store::open_workspace(file, now); }
};

// Writes what the saves left, as the exit does: on this thread, at once.
void write_out(store::Store& s) { store::Writer().finish(s); }

// The name is copied from p.id because id has already been moved from at that point.
Profile named(std::string id, std::string site = "North") {
    Profile p;
    p.id = std::move(id);
    p.name = p.id;
    p.site = std::move(site);
    return p;
}

// Opening alone must not even create the folder.
TEST(WorkspaceStore, AMissingFileIsAnEmptyStoreAndWritesNothing) {
    StoreFolder f;
    auto s = f.open();
    EXPECT_FALSE(s.warning);
    EXPECT_TRUE(s.profiles.empty());
    EXPECT_FALSE(fs::exists(f.file.parent_path()));
}

// The second save, with nothing changed, must give the same bytes again. The generation still
// rises with each save, so it counts saves and not differences.
TEST(WorkspaceStore, AFixtureLoadsAndSavesBackUnchanged) {
    StoreFolder f;
    hvx_test::write_text(f.file, opc_ui_test::fixture("workspace.json"));
    auto s = f.open();
    ASSERT_FALSE(s.warning) << *s.warning;
    ASSERT_TRUE(store::save_workspace(s, now));
    write_out(s);
    EXPECT_EQ(hvx_test::read_text(f.file), opc_ui_test::fixture("workspace.json"));
    const std::string first = hvx_test::read_text(f.file);
    ASSERT_TRUE(store::save_workspace(s, now));
    write_out(s);
    EXPECT_EQ(hvx_test::read_text(f.file), first);
    EXPECT_EQ(s.generation, 2u);
}

// The file is valid JSON but has a version above the one supported, and it is treated like a
// damaged one: moved aside with its content intact. Later changes to the now empty workspace must
// not touch that copy.
TEST(WorkspaceStore, AnUnreadableFileIsMovedAsideWithTheNotice) {
    StoreFolder f;
    hvx_test::write_text(f.file, "{\"version\": 2}");
    auto s = f.open();
    ASSERT_TRUE(s.warning);
    EXPECT_EQ(*s.warning, "The saved connections could not be read (it was written by a newer version (2 > 1)). "
                          "The file was kept as " + f.aside.string() + " and the workspace is empty.");
    EXPECT_EQ(hvx_test::read_text(f.aside), "{\"version\": 2}");
    EXPECT_FALSE(fs::exists(f.file));
    ASSERT_TRUE(store::upsert_profile(s, named("a"), {}, now));
    EXPECT_EQ(hvx_test::read_text(f.aside), "{\"version\": 2}");
}

// The name for the moved file holds the time in seconds, so a file already kept under that name
// blocks the move. While the unreadable file is still in place, a save has to fail rather than
// replace it.
TEST(WorkspaceStore, AFileThatCannotMoveAsideIsNeverOverwrittenByAChange) {
    StoreFolder f;
    const std::string broken = "{\"profiles\": [{\"login\": 1}]}";
    hvx_test::write_text(f.file, broken);
    hvx_test::write_text(f.aside, "an older file kept aside");  // the name is taken
    auto s = f.open();
    ASSERT_TRUE(s.warning);
    EXPECT_EQ(*s.warning,
              "The saved connections could not be read (invalid type: integer `1`, expected internally tagged enum "
              "Login at line 1 column 25), and the file could not be moved aside (File exists). The workspace is "
              "empty and will not overwrite it until you save.");
    // The upsert reports an error but is not undone: the profile stays in memory, so a later save
    // can still write it.
    auto saved = store::upsert_profile(s, named("a"), {}, now);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), f.file.string() + " could not be read and could not be moved aside (File exists): it is "
                                               "not overwritten until it is moved, repaired or removed");
    EXPECT_FALSE(s.unwritten) << "nothing is left for the writer";
    write_out(s);
    EXPECT_EQ(hvx_test::read_text(f.file), broken);
    EXPECT_EQ(hvx_test::read_text(f.aside), "an older file kept aside");
    ASSERT_EQ(s.profiles.size(), 1u) << "the store keeps the change";
    // A second later the name is free: the file moves aside at once and the store is written.
    ASSERT_TRUE(store::save_workspace(s, now + std::chrono::seconds(1)));
    EXPECT_FALSE(fs::exists(f.file)) << "moved aside by the save itself";
    write_out(s);
    EXPECT_EQ(hvx_test::read_text(fs::path(f.file.string() + ".broken-1798369201")), broken);
    // Opening again proves that the change refused at first has reached the disk with the second
    // save.
    auto again = f.open();
    ASSERT_FALSE(again.warning) << *again.warning;
    EXPECT_EQ(again.profiles, s.profiles);
}

// Profiles are matched by id, so changing "a" replaces it at index 0. Sites are matched without
// regard to case: "north" adds no entry beside "North". "North" also stays listed after "a" has
// moved to "South".
TEST(WorkspaceStore, UpsertKeepsPositionsAndInternsSitesIgnoringCase) {
    StoreFolder f;
    auto s = f.open();
    ASSERT_TRUE(store::upsert_profile(s, named("a"), {}, now));
    ASSERT_TRUE(store::upsert_profile(s, named("b", "north"), {}, now));
    auto changed = named("a", "South");
    changed.name = "Renamed";
    ASSERT_TRUE(store::upsert_profile(s, changed, {}, now));
    ASSERT_EQ(s.profiles.size(), 2u);
    EXPECT_EQ(s.profiles[0].name, "Renamed");
    EXPECT_EQ(s.profiles[1].site, "north") << "a profile keeps its own spelling";
    EXPECT_EQ(s.sites, (std::vector<std::string>{"North", "South"}));
    write_out(s);
    EXPECT_EQ(hvx_test::read_text(f.file), store::workspace_text(s.sites, s.profiles));
}

// A site that is empty or holds just spaces and tabs counts as blank. Both profiles end up in the
// same "Unsorted", which is listed once.
TEST(WorkspaceStore, BlankSitesBecomeUnsortedOnEveryWrite) {
    StoreFolder f;
    auto s = f.open();
    ASSERT_TRUE(store::upsert_profile(s, named("a", ""), {}, now));
    ASSERT_TRUE(store::upsert_profile(s, named("b", "  \t"), {}, now));
    EXPECT_EQ(s.sites, std::vector<std::string>{"Unsorted"});
    EXPECT_EQ(s.profiles[0].site, "Unsorted");
    // Blank names that reach the lists another way are put right by the next save.
    s.profiles[1].site = "";
    // Added straight to the list, past upsert_profile, so that save_workspace has to do the
    // clean-up itself.
    s.sites.push_back(" ");
    ASSERT_TRUE(store::save_workspace(s, now));
    write_out(s);
    auto file = store::read_workspace_text(hvx_test::read_text(f.file));
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->sites, std::vector<std::string>{"Unsorted"});
    EXPECT_EQ(file->profiles[1].site, "Unsorted");
}

// The first upsert must leave the flag set: it brings a key passphrase, which is another kind of
// secret, and a password entry without a value. The second one has a real password and clears the
// flag, although p itself still says true. Both secrets contain the word "secret", so one search
// of the file covers them.
TEST(WorkspaceStore, ATypedPasswordClearsPasswordMissingButIsNeverWritten) {
    StoreFolder f;
    auto s = f.open();
    auto p = named("a");
    p.login = opc_ui::store::UserName{"op"};
    p.password_missing = true;
    ASSERT_TRUE(store::upsert_profile(s, p, {{store::SecretKind::KeyPassphrase, hvx_core::Secret("k-secret")},
                                             {store::SecretKind::Password, std::nullopt}}, now));
    EXPECT_TRUE(s.profiles[0].password_missing);
    ASSERT_TRUE(store::upsert_profile(s, p, {{store::SecretKind::Password, hvx_core::Secret("pw-secret")}}, now));
    EXPECT_FALSE(s.profiles[0].password_missing);
    write_out(s);
    const std::string text = hvx_test::read_text(f.file);
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

// Without a path the change still succeeds and lives in memory.
TEST(WorkspaceStore, NoConfigFolderSavesNothingButCountsTheAttempt) {
    auto s = store::open_workspace(std::nullopt, now);
    EXPECT_FALSE(s.workspace_path);
    ASSERT_TRUE(store::upsert_profile(s, named("a"), {}, now));
    EXPECT_EQ(s.generation, 1u);
    EXPECT_EQ(s.profiles.size(), 1u);
}

TEST(WorkspaceStore, AFailedWriteKeepsThePreviousFile) {
    StoreFolder f;
    auto s = f.open();
    ASSERT_TRUE(store::upsert_profile(s, named("a"), {}, now));
    write_out(s);
    const std::string before = hvx_test::read_text(f.file);
    s.workspace_path = f.root / "file-not-folder" / "workspace.json";
    // A plain file stands where the path needs a folder, so the write is bound to fail. The upsert
    // before write_out cannot know this and returns success.
    hvx_test::write_text(f.root / "file-not-folder", "x");
    EXPECT_TRUE(store::upsert_profile(s, named("b"), {}, now)) << "how the write goes is told later";
    write_out(s);
    EXPECT_FALSE(fs::exists(*s.workspace_path));
    EXPECT_EQ(hvx_test::read_text(f.file), before);
    EXPECT_EQ(s.profiles.size(), 2u);
}

// An id keeps ASCII letters, in lower case, and digits; whatever lies between them becomes one
// hyphen, and none is left at the ends. A name with nothing usable becomes "connection". Profile
// ids and connection_ids both count as taken, and "uasim" does too although neither list has it.
// The suffix is appended, not counted up: "MB 1" gives "mb-1", which is taken, and so "mb-1-2".
TEST(WorkspaceStore, UniqueIds) {
    store::Store s;
    s.profiles = {named("pump-p-101-main"), named("connection")};
    s.connection_ids = {"berlauf", "mb-1"};
    struct Case {
        const char* name;
        const char* id;
    };
    const Case cases[] = {
        {"Pump P-101 (main)", "pump-p-101-main-2"},
        {"  --  ", "connection-2"},
        {"\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81", "connection-2"},
        {"\xC3\x9C" "berlauf", "berlauf-2"},
        {"UASIM", "uasim-2"},
        {"MB 1", "mb-1-2"},
        {"Line 7", "line-7"},
    };
    for (const Case& c : cases) EXPECT_EQ(store::unique_profile_id(s, c.name), c.id) << c.name;
    // With "-2" taken as well, the search goes on to "-3".
    s.profiles.push_back(named("pump-p-101-main-2"));
    EXPECT_EQ(store::unique_profile_id(s, "Pump P-101 (main)"), "pump-p-101-main-3");
}

}  // namespace

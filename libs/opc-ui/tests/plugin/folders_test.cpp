// The plug-in's folders under the host's, the recordings folder's rules, and the start-up load of
// the settings and the saved connections.
#include <opc_ui/plugin/folders.hpp>

#include <hvx_core/secret_store.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using opc_ui::plugin::ConfigDirs;
using opc_ui::store::Profile;

// Runs the folder and loading functions of opc_ui::plugin on temporary directories, with a
// hand-built HostFolders and an environment served from a map, so each case chooses both. The
// folder tests are mostly tables: a case gives the inputs, and the loop compares the returned path
// or refusal text and then the mode bits on disk. The loading tests share a fixture whose saved()
// writes the workspace file that load_store reads back. The effective user id matters throughout
// the folder tests: it is part of the fallback folder's name, and only root can set up entries
// that belong to someone else.
hvx_core::EnvLookup folders_env(std::map<std::string, std::string> vars) {
    // The map moves into the closure, so the lookup owns its strings and stays valid after the
    // caller's argument is gone.
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        // A missing name gives nullopt, a present but empty one gives an empty string. The cases
        // with an empty OPC_UI_RECORDINGS_DIR need that difference to reach recordings_folder.
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// Uses lstat, so a link reports its own bits and not its target's; a caller that means the target
// resolves the path first.
unsigned mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    // Drops the file type bits but keeps setuid, setgid and sticky, so a comparison with 0700 also
    // fails on a stray special bit.
    return st.st_mode & 07777;
}

TEST(OpcFolders, TheFolderRules) {
    hvx_test::TempDir tmp;
    using App = halvex::HostFolders::App;
    struct Case {
        const char* name;
        // Configuration root first, data root second; nullopt is a host that has no folders to
        // offer.
        std::optional<App> app;
        std::map<std::string, std::string> env;
        std::optional<ConfigDirs> dirs;
        fs::path recordings;
    };
    // The effective user id ends the name: for user 1000 it is opc-ui-recordings-1000.
    const fs::path shared = tmp / fmt::format("opc-ui-recordings-{}", ::geteuid());
    // The case that makes the shared fallback has to stay last. The folder remains in tmp, and a
    // later case with another recordings path would fail the check that the fallback does not
    // exist.
    const Case cases[] = {
        {"HALVEX_CONFIG_DIR=/x", App{"/x", "/x"}, {}, ConfigDirs{"/x/opcua", "/x"}, "/x/recordings"},
        {"the user's folders", App{"/h/.config/halvex", "/h/.local/share/halvex"}, {},
         ConfigDirs{"/h/.config/halvex/opcua", "/h/.local/share/halvex"}, "/h/.local/share/halvex/recordings"},
        {"a chosen recordings folder", App{"/x", "/x"}, {{"OPC_UI_RECORDINGS_DIR", "/r/rec"}},
         ConfigDirs{"/x/opcua", "/x"}, "/r/rec"},
        {"a relative chosen folder stays as given", App{"/x", "/x"}, {{"OPC_UI_RECORDINGS_DIR", "rec"}},
         ConfigDirs{"/x/opcua", "/x"}, "rec"},
        {"an empty chosen folder counts as unset", App{"/x", "/x"}, {{"OPC_UI_RECORDINGS_DIR", ""}},
         ConfigDirs{"/x/opcua", "/x"}, "/x/recordings"},
        {"no folders but a chosen one", std::nullopt, {{"OPC_UI_RECORDINGS_DIR", "/r/rec"}}, std::nullopt, "/r/rec"},
        {"no folders at all", std::nullopt, {{"OPC_UI_RECORDINGS_DIR", ""}}, std::nullopt, shared},
    };
    for (const auto& c : cases) {
        // The third member is the temporary folder in which the fallback is made; giving it tmp
        // keeps the test out of the system's own.
        const halvex::HostFolders host{c.app, "/work", tmp.path()};
        const auto dirs = opc_ui::plugin::config_dirs(host);
        EXPECT_EQ(dirs, c.dirs) << c.name;
        // Without folders there is no path at all, rather than a bare "settings.json" relative to
        // the working directory.
        EXPECT_EQ(opc_ui::plugin::settings_path(dirs), c.dirs ? std::optional(c.dirs->plugin / "settings.json") : std::nullopt)
            << c.name;
        EXPECT_EQ(opc_ui::plugin::workspace_path(dirs), c.dirs ? std::optional(c.dirs->plugin / "workspace.json") : std::nullopt)
            << c.name;
        // Takes the host and not dirs, which is why a chosen folder still counts when the host has
        // no folders.
        const auto recordings = opc_ui::plugin::recordings_folder(host, folders_env(c.env));
        ASSERT_TRUE(recordings) << c.name << ": " << recordings.error();
        EXPECT_EQ(*recordings, c.recordings) << c.name;
        EXPECT_EQ(fs::exists(shared), c.recordings == shared) << c.name << ": only the shared fallback is made";
    }
    EXPECT_EQ(mode_of(shared), 0700u);
}

// Each case plants something under the fallback's name, then asks with neither host folders nor
// the variable, which leaves the fallback as the only candidate.
TEST(OpcFolders, TheSharedFallbackIsOnlyUsedWhenItIsThisUsersOwnFolder) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;  // what is at the fallback's name beforehand
        std::optional<std::string> refusal;          // none: accepted, and owner-only afterwards
    };
    std::vector<Case> cases = {
        {"a folder of ours open to others", [](const fs::path& p) {
             fs::create_directory(p);
             // Set separately because create_directory is subject to the umask, which would
             // usually take away the write bits for others.
             fs::permissions(p, fs::perms(0777));
         }, std::nullopt},
        {"a link of ours to another folder of ours", [](const fs::path& p) {
             fs::create_directory(p.parent_path() / "elsewhere");
             // Link and target both belong to the running user here; in the refused link case
             // below, the link's owner is what differs.
             fs::create_directory_symlink(p.parent_path() / "elsewhere", p);
         }, std::nullopt},
        {"a plain file", [](const fs::path& p) { hvx_test::write_text(p, "x"); }, "is not a folder"},
    };
    if (::geteuid() == 0)  // only root can hand a folder to another user
        cases.push_back({"another user's folder", [](const fs::path& p) {
                             fs::create_directory(p);
                             // A failed ASSERT leaves only this lambda; the loop goes on to call
                             // recordings_folder.
                             ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
                         }, "belongs to another user"});
    if (::geteuid() == 0)  // another user's link, as anyone may plant one in the temporary folder
        cases.push_back({"another user's link", [](const fs::path& p) {
                             fs::create_directory(p.parent_path() / "elsewhere");
                             fs::create_directory_symlink(p.parent_path() / "elsewhere", p);
                             // lchown changes the link itself. chown would follow it and hand over
                             // the target, and the case would no longer be about the link's owner.
                             ASSERT_EQ(::lchown(p.c_str(), 65534, 65534), 0);
                         }, "is a link; recordings are not written through it"});
    for (const auto& c : cases) {
        // A new folder for each case, since the cases reuse the fallback's name and "elsewhere".
        hvx_test::TempDir tmp;
        const fs::path shared = tmp / fmt::format("opc-ui-recordings-{}", ::geteuid());
        c.plant(shared);
        const auto got = opc_ui::plugin::recordings_folder(halvex::HostFolders{std::nullopt, "/work", tmp.path()}, folders_env({}));
        if (!c.refusal) {
            ASSERT_TRUE(got) << c.name << ": " << got.error();
            // canonical follows the link case to its target, whose mode is the one that must
            // become 0700.
            EXPECT_EQ(mode_of(fs::canonical(shared)), 0700u) << c.name;
        } else {
            ASSERT_FALSE(got) << c.name;
            // The whole message is compared: the fallback's path as named, one space, then the
            // reason.
            EXPECT_EQ(got.error(), shared.string() + " " + *c.refusal) << c.name;
        }
    }
}

// Every user of the machine has a fallback of their own: one that another user made first under
// a name all users share would refuse the rest.
TEST(OpcFolders, TheSharedFallbackIsEachUsersOwn) {
    hvx_test::TempDir tmp;
    // Occupies the name without a user id. A fallback of that name would be refused either way:
    // this is a plain file, and root swaps it for a folder of another user.
    hvx_test::write_text(tmp / "opc-ui-recordings", "another user's");
    if (::geteuid() == 0) {  // only root can hand a folder to another user
        // The file has to go first, as create_directory cannot make a folder where a plain file
        // is.
        fs::remove(tmp / "opc-ui-recordings");
        fs::create_directory(tmp / "opc-ui-recordings");
        ASSERT_EQ(::chown((tmp / "opc-ui-recordings").c_str(), 65534, 65534), 0);
    }
    const auto got = opc_ui::plugin::recordings_folder(halvex::HostFolders{std::nullopt, "/work", tmp.path()}, folders_env({}));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, tmp / fmt::format("opc-ui-recordings-{}", ::geteuid()));
    EXPECT_EQ(mode_of(*got), 0700u);
}

Profile site_profile(std::string id, std::string site) {
    Profile p;
    p.id = std::move(id);
    // Reads p.id and not the parameter, which has been moved from by now. An empty id still gets a
    // name, so the id is the only one of the two that is blank.
    p.name = p.id.empty() ? "nameless" : p.id;
    p.site = std::move(site);
    return p;
}

struct LoadTest : ::testing::Test {
    hvx_test::TempDir root;
    // Initialised from root, so root must stay declared above it. This only names the plug-in's
    // folder; saved() or the test itself creates it.
    ConfigDirs dirs{root / "opcua", root.path()};

    void saved(const std::vector<std::string>& sites, const std::vector<Profile>& profiles) {
        // Does nothing when the folder is there already, so a table test can call saved() once per
        // case.
        fs::create_directories(dirs.plugin);
        hvx_test::write_text(dirs.plugin / "workspace.json", opc_ui::store::workspace_text(sites, profiles));
    }
    std::vector<std::string> ids(const opc_ui::store::Store& s) {
        std::vector<std::string> out;
        // Joins id and site, as in "a@North", so one comparison covers which profiles are left,
        // their order and their sites.
        for (const auto& p : s.profiles) out.push_back(p.id + "@" + p.site);
        return out;
    }
};

TEST_F(LoadTest, ProfilesWithoutAnIdOrWithAnEarlierOnesIdAreDropped) {
    Profile first = site_profile("a", "North");
    // Only the first "a" has this address, which shows which of the two was kept; the ids alone
    // could not.
    first.url = "opc.tcp://first:4840";
    saved({"North"}, {first, site_profile("", "North"), site_profile("a", "North"), site_profile("b", "North")});
    const auto s = opc_ui::plugin::load_store(dirs);
    EXPECT_EQ(ids(s), (std::vector<std::string>{"a@North", "b@North"}));
    EXPECT_EQ(s.profiles[0].url, "opc.tcp://first:4840");
    EXPECT_FALSE(s.warning);
    EXPECT_EQ(s.workspace_path, dirs.plugin / "workspace.json");
}

// Traced for "Hall" and "HALL" with "North" listed: "Hall" matches nothing and is appended, then
// "HALL" matches "Hall" and adds nothing. The profiles keep their own spelling, so the second
// still reads "HALL". A blank site becomes "Unsorted".
TEST_F(LoadTest, ProfileSitesAreAddedToTheSitesListIgnoringOnlyAsciiCase) {
    struct Case {
        const char* name;
        std::vector<std::string> sites;
        std::vector<Profile> profiles;
        std::vector<std::string> want_ids;
        std::vector<std::string> want_sites;
    };
    const Case cases[] = {
        {"a blank site", {}, {site_profile("a", "   ")}, {"a@Unsorted"}, {"Unsorted"}},
        {"a blank site with unsorted listed", {"UNSORTED"}, {site_profile("a", "")}, {"a@Unsorted"}, {"UNSORTED"}},
        {"Hall and HALL", {"North"}, {site_profile("a", "Hall"), site_profile("b", "HALL")}, {"a@Hall", "b@HALL"},
         {"North", "Hall"}},
        {"a non-ASCII letter's case", {"\xC3\x84ußen"}, {site_profile("a", "\xC3\xA4ußen")}, {"a@\xC3\xA4ußen"},
         {"\xC3\x84ußen", "\xC3\xA4ußen"}},
        {"the file's sites keep their order and repeats", {"B", "A", "B"}, {site_profile("a", "A")}, {"a@A"},
         {"B", "A", "B"}},
    };
    for (const auto& c : cases) {
        saved(c.sites, c.profiles);
        const auto s = opc_ui::plugin::load_store(dirs);
        EXPECT_EQ(ids(s), c.want_ids) << c.name;
        EXPECT_EQ(s.sites, c.want_sites) << c.name;
    }
}

TEST_F(LoadTest, TheCleanUpIsNotWrittenBack) {
    // A blank site and a repeated id: loading changes both in memory, so writing the result back
    // would alter the file's text.
    saved({}, {site_profile("a", " "), site_profile("a", "North")});
    const std::string before = hvx_test::read_text(dirs.plugin / "workspace.json");
    (void)opc_ui::plugin::load_store(dirs);
    EXPECT_EQ(hvx_test::read_text(dirs.plugin / "workspace.json"), before);
}

TEST_F(LoadTest, WithoutAConfigurationFolderTheStoreSavesNothingAndSaysSo) {
    auto s = opc_ui::plugin::load_store(std::nullopt);
    EXPECT_EQ(s.warning, std::string(opc_ui::plugin::no_config_folder_notice));
    EXPECT_FALSE(s.workspace_path);
    // Succeeds although there is no path to save to; the profile stays in the store's list.
    EXPECT_TRUE(opc_ui::store::upsert_profile(s, site_profile("a", "North")));
    EXPECT_EQ(s.profiles.size(), 1u) << "kept for the run";
    EXPECT_EQ(opc_ui::plugin::load_settings(std::nullopt), opc_ui::settings::Settings{});
}

TEST_F(LoadTest, WithoutAConfigurationFolderSecretsLiveInMemoryForTheRun) {
    const auto memory = opc_ui::plugin::load_secrets(std::nullopt);
    // The store is filled as soon as load_secrets returns, without waiting for a frame to offer
    // one.
    const auto kept = memory->store().get();
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)->backend_kind(), hvx_core::memory_backend);
    hvx_core::MemorySecrets keyring;  // stands for the application's store, offered with a frame
    // set answers false because the slot is taken already.
    EXPECT_FALSE(memory->store().set(&keyring)) << "the in-memory store stays";
    EXPECT_FALSE(opc_ui::plugin::load_secrets(dirs)->store().get()) << "with a folder the application's store is awaited";
}

TEST_F(LoadTest, SettingsThatCannotBeUsedGiveTheDefaultsAndKeepTheirPath) {
    fs::create_directories(dirs.plugin);
    // Valid JSON but not an object, so parsing succeeds and the content is what cannot be used.
    hvx_test::write_text(dirs.plugin / "settings.json", "null");
    const auto path = opc_ui::plugin::settings_path(dirs);
    ASSERT_TRUE(path);
    EXPECT_EQ(opc_ui::plugin::load_settings(path), opc_ui::settings::Settings{});
    hvx_test::write_text(*path, R"({"inspector_width": 420})");
    // 420 is exact as a float, so plain equality is enough.
    EXPECT_EQ(opc_ui::plugin::load_settings(path).inspector_width, 420.0f);
}

}  // namespace

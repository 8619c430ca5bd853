/*
 * Checks how one saved profile travels as text between two computers: entry_text writes it,
 * read_entry and preview_entry read it, and import_entry puts it into a store under a new id. The
 * tests share the profiles of workspace.json and compare whole values or exact messages, so an
 * added or lost setting shows up. The last test also takes the route of the export file, where
 * read_export_text yields profiles, imported adapts one to the store and upsert_profile saves it.
 * That order matters, because a new id is chosen against what the store already holds.
 */
#include "fixtures.hpp"

#include <opc_ui/transfer/export_file.hpp>
#include <opc_ui/store/store.hpp>
#include <opc_ui/store/writer.hpp>
#include <opc_ui/transfer/entry.hpp>

#include <hvx_test/support.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
namespace store = opc_ui::store;
namespace transfer = opc_ui::transfer;
using opc_ui::store::Profile;

// A fixed instant handed to open_workspace, import_entry and upsert_profile, so that these calls
// do not depend on the time of the run.
const auto transfer_now = store::Clock::time_point(std::chrono::seconds(1798369200));

// The fixture's profiles; the third, nameless and without a URL in the file, gets both, as an
// entry must have them.
std::vector<Profile> fixture_profiles() {
    auto file = store::read_workspace_text(opc_ui_test::fixture("workspace.json"));
    EXPECT_TRUE(file) << file.error();
    // The count is checked before index 2 is touched below; a file that could not be read yields
    // no profiles.
    if (!file || file->profiles.size() != 3) return {};
    file->profiles[2].name = "Cert";
    file->profiles[2].url = "opc.tcp://h:4840";
    return file->profiles;
}

TEST(TransferEntry, IsTheWorkspaceObjectWithoutIdInByteOrder) {
    for (const Profile& p : fixture_profiles()) {
        // The expected entry is derived from the workspace writer and not spelled out, so a
        // setting added to profile_json must appear in the entry too.
        nlohmann::json want = opc_ui::store::profile_json(p);
        want.erase("id");
        const std::string text = transfer::entry_text(p);
        EXPECT_EQ(nlohmann::json::parse(text), want);
        // Parsing ignores key order and spacing, so the text itself is compared as well: dump()
        // without arguments writes compact JSON with its keys sorted.
        EXPECT_EQ(text, want.dump());
        EXPECT_EQ(text.find("\"id\""), std::string::npos);
        // locale_ids stays beside advanced, as in the workspace file, and comes back.
        auto back = transfer::read_entry(text);
        ASSERT_TRUE(back) << back.error();
        Profile want_back = p;
        // An entry carries no id, so reading one leaves the id empty until an import picks it.
        want_back.id.clear();
        EXPECT_EQ(*back, want_back);
    }
}

TEST(TransferEntry, ImportGivesAFreshIdAndTakesOverNoTrustNorLocalPaths) {
    hvx_test::TempDir dir;
    auto s = store::open_workspace(dir / "workspace.json", transfer_now);
    s.sites = {"Zeta", "north"};
    // Ids taken outside this store's own profiles. "plant-a" is among them, which is why the first
    // import below becomes "plant-a-2" although the store has no profile yet.
    s.connection_ids = {"plant-a"};
    const auto profiles = fixture_profiles();
    for (const Profile& p : profiles) {
        auto id = transfer::import_entry(s, transfer::entry_text(p), transfer_now);
        ASSERT_TRUE(id) << id.error();
    }
    ASSERT_EQ(s.profiles.size(), 3u);
    EXPECT_EQ(s.profiles[0].id, "plant-a-2");
    EXPECT_EQ(s.profiles[1].id, "line-2-west");
    // With no id in the entry, the new one is made from the name: "Cert" becomes "cert".
    EXPECT_EQ(s.profiles[2].id, "cert");
    // Existing sites keep their unsorted order and new ones follow. The literal is split after
    // \xBC because a hex escape would otherwise take in the "d" as a further digit.
    EXPECT_EQ(s.sites, (std::vector<std::string>{"Zeta", "north", "S\xC3\xBC" "d \"B\"\t", "Unsorted"}))
        << "the sites already there stay; new ones are added";
    EXPECT_TRUE(s.profiles[0].password_missing);
    EXPECT_FALSE(s.profiles[0].last_trusted_thumbprint);
    EXPECT_FALSE(s.profiles[0].last_trusted_on);
    // The kind of login survives while its contents are reset: a default Certificate has no paths,
    // so the user has to choose the files again.
    EXPECT_EQ(s.profiles[2].login, opc_ui::store::Login(opc_ui::store::Certificate{}));
    // Starts from the source profile and changes just the four fields an import may alter; the
    // comparison then covers the remaining ones.
    Profile same = profiles[0];
    same.id = "plant-a-2";
    same.password_missing = true;
    same.last_trusted_thumbprint.reset();
    same.last_trusted_on.reset();
    EXPECT_EQ(s.profiles[0], same) << "every other setting comes over unchanged";
    store::Writer().finish(s);  // writes what the imports left, as the exit does
    auto saved = store::read_workspace_text(hvx_test::read_text(dir / "workspace.json"));
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->profiles, s.profiles);
}

TEST(TransferEntry, PreviewNamesWhatNeedsReview) {
    const auto profiles = fixture_profiles();
    struct Case {
        std::size_t profile;
        // No value means that the preview has nothing to tell the user about this profile.
        std::optional<std::string> note;
    };
    // Two remarks on one profile are joined by "; ", as the first case shows with its password and
    // its server certificate.
    const Case cases[] = {
        {0, "its password is not in the file: Connect asks for it; its trusted server certificate is not taken "
            "over: it is reviewed on the first connect"},
        {1, std::nullopt},
        {2, "its certificate and key files are not taken over: choose them on this computer before connecting"},
    };
    for (const Case& c : cases) {
        const Profile& p = profiles[c.profile];
        auto preview = transfer::preview_entry(transfer::entry_text(p));
        ASSERT_TRUE(preview) << preview.error();
        EXPECT_EQ(preview->name, p.name);
        EXPECT_EQ(preview->url, p.url);
        EXPECT_EQ(preview->note, c.note) << c.profile;
    }
}

TEST(TransferEntry, EveryRefusalInItsWords) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Columns count from 1. In the first case the closing brace is column 35 and the stray x is
    // column 37; in the second, column 15 is where the repeated key begins. A name of blanks
    // counts as none, and an empty array is refused for its lacking name, not for its shape.
    const Case cases[] = {
        {R"({"name": "a", "url": "opc.tcp://h"} x)", "not a server profile: trailing characters at line 1 column 37"},
        {R"({"name": "a", "name": "b"})", "not a server profile: duplicate field `name` at line 1 column 15"},
        {R"({"name": " \t ", "url": "opc.tcp://h"})", "no name"},
        {R"({"name": "a", "url": "opc.tcp:/"})", "opc.tcp:/ is not an opc.tcp:// URL"},
        {R"({"name": "a", "url": "http://plant:4840"})", "http://plant:4840 is not an opc.tcp:// URL"},
        {R"([])", "no name"},
    };
    for (const Case& c : cases) {
        auto read = transfer::read_entry(c.text);
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error(), c.error) << c.text;
    }
    // The scheme with both slashes is enough for the reader; nothing has to follow it.
    EXPECT_TRUE(transfer::read_entry(R"({"name": "a", "url": "opc.tcp://"})"));
}

TEST(TransferEntry, HostileFilesBringNoIdsPathsOrTrust) {
    // An export file from elsewhere: ids outside the slug alphabet, a stranger's key files and a
    // thumbprint that would trust a server on this computer.
    const char* file = R"({"format": "opc-ui-connections", "profiles": [
        {"id": "../../etc/passwd", "name": "Evil", "url": "opc.tcp://evil:4840",
         "login": {"kind": "Certificate", "cert_path": "/etc/ssl/private/host.pem", "key_path": "~/.ssh/id_rsa"},
         "last_trusted_thumbprint": "AA:BB", "last_trusted_on": "2026-01-01"},
        {"id": "opcua/x/password", "name": "Slash", "url": "opc.tcp://s:4840"},
        {"id": "UASIM", "name": "uasim", "url": "opc.tcp://u:4840"}]})";
    auto read = transfer::read_export_text(file);
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), 3u);
    store::Store s;
    std::vector<std::string> ids;
    for (Profile p : *read) {
        // Reads as "if this is Evil, there is a note": its certificate login and thumbprint must
        // be announced before the import drops them.
        EXPECT_TRUE(transfer::review_note(p) || p.name != "Evil");
        // The profile is only adapted here and not stored. The upsert at the end of the round
        // makes its id visible to the next call.
        p = transfer::imported(s, std::move(p));
        ids.push_back(p.id);
        EXPECT_FALSE(p.last_trusted_thumbprint);
        EXPECT_FALSE(p.last_trusted_on);
        if (auto* c = std::get_if<opc_ui::store::Certificate>(&p.login)) {
            EXPECT_TRUE(c->cert_path.empty());
            EXPECT_TRUE(c->key_path.empty());
        }
        ASSERT_TRUE(store::upsert_profile(s, p, {}, transfer_now));
    }
    // The ids come from the names, not from the file. "uasim" gets a suffix although the store
    // holds no such profile, since that id is reserved.
    EXPECT_EQ(ids, (std::vector<std::string>{"evil", "slash", "uasim-2"}));
    // The same through the transfer entries.
    auto id = transfer::import_entry(
        s, R"({"id": "../x", "name": "Evil", "url": "opc.tcp://e", "last_trusted_thumbprint": "AA", "password": "hunter2",
               "login": {"kind": "Certificate", "cert_path": "/etc/shadow", "key_path": "/root/key"}})",
        transfer_now);
    ASSERT_TRUE(id) << id.error();
    // "evil" was stored by the loop above, so the same name now yields the next free suffix.
    EXPECT_EQ(*id, "evil-2");
    EXPECT_EQ(s.profiles.back().login, opc_ui::store::Login(opc_ui::store::Certificate{}));
    EXPECT_FALSE(s.profiles.back().last_trusted_thumbprint);
    // An entry's password field is not an error, but its value must not reach the text that is
    // saved to disk.
    EXPECT_EQ(store::workspace_text(s.sites, s.profiles).find("hunter2"), std::string::npos);
}

}  // namespace

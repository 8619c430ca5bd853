// The import half of the connections dialog over the real plug-in and real files: what a hostile
// file leaves (nothing), how a connection whose id is saved already is kept out, renamed or
// replaces the saved one, the key files and trust a file cannot bring, what a replace does with the
// saved password, and a refused save.
#include "transfer_run.hpp"

#include <opc_ui/transfer/export_file.hpp>
#include <opc_ui/store/store.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace store = opc_ui::store;
namespace tr = opc_ui::transfer;
using opc_ui::store::Profile;
using opc_ui_test::lab_profile;
using opc_ui_test::TransferRun;
using Texts = std::vector<std::string>;

// Drives the dialog's import path from file to disk: export_file writes a real connections file,
// run.read turns it into preview rows or a status, a click on the Import button applies the rows,
// and the tests then compare the plug-in's live store with run.on_disk(). Rows are adjusted
// between read and click, because the read builds the preview that holds each choice. An import
// that replaces a connection waits for the secret store first, so those tests draw frames until
// the dialog closes. The last test has no plug-in and calls the preview and import functions
// directly.
Texts import_ids_of(const std::vector<Profile>& profiles) {
    Texts out;
    for (const Profile& p : profiles) out.push_back(p.id);
    return out;
}

// An export file holding `profiles` as another computer wrote it.
fs::path export_file(const fs::path& dir, const std::vector<Profile>& profiles, std::string name = "in.json") {
    // Each distinct site is listed once, in the order first met, and every profile's id is chosen
    // so that none is left out of the file. A second call with the same directory and name writes
    // to the same path.
    store::Store other;
    Texts chosen;
    for (const Profile& p : profiles) {
        other.profiles.push_back(p);
        chosen.push_back(p.id);
        if (std::find(other.sites.begin(), other.sites.end(), p.site) == other.sites.end()) other.sites.push_back(p.site);
    }
    const fs::path path = dir / name;
    hvx_test::write_text(path, tr::export_text(other, chosen));
    return path;
}

// Returns a pointer into the plug-in's live store, or nullptr when the id is not there. An import
// can change that vector, so look the profile up again after each click instead of keeping the
// pointer.
const Profile* saved_profile(const TransferRun& run, std::string_view id) {
    const auto& all = opc_ui_test::PluginProbe::live(*run.plugin).store.profiles;
    const auto found = std::find_if(all.begin(), all.end(), [&](const Profile& p) { return p.id == id; });
    return found == all.end() ? nullptr : &*found;
}

// Shared by the saved and the incoming profile where their logins must compare equal. The "login"
// change below uses "admin" so that the two differ.
const opc_ui::store::UserName operator_login{"operator"};

// `status` is the start of the expected message, not the whole of it: the parser may add its own
// detail after the prefix, as it can for the bad JSON.
struct HostileCase {
    const char* name;
    std::string text;
    std::string status;
};

// Each case gets its own run with one saved connection, so a leftover from one file cannot hide or
// cause a failure in the next.
TEST(TransferImport, AHostileFileChangesNothingAndSaysWhy) {
    // The cases fail at different depths: JSON cut off after a comma, a foreign format name,
    // version 2 where 1 is the highest read, a byte that is not UTF-8, and a well-formed file with
    // an empty list. The last one reads without error, so its status lacks the "Could not read the
    // file" prefix. The UTF-8 case needs an ordinary literal, since a raw string would keep \xff
    // as four characters.
    const HostileCase cases[] = {
        {"bad JSON", "{\"format\": \"opc-ui-connections\", ", "Could not read the file: not a connections file: "},
        {"another program's file", R"({"format": "pellam", "version": 1})",
         "Could not read the file: not an Halvex OPC UA connections file"},
        {"a newer version", R"({"format": "opc-ui-connections", "version": 2, "sites": [], "profiles": []})",
         "Could not read the file: the file is version 2, this Halvex reads up to 1"},
        {"not UTF-8", std::string("{\"format\": \"\xff\"}"),
         "Could not read the file: stream did not contain valid UTF-8"},
        {"no connections", R"({"format": "opc-ui-connections", "version": 1, "sites": [], "profiles": []})",
         "The file holds no connections."},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TransferRun run({"Lab"}, {lab_profile("plant", "Plant")});
        run.start();
        const fs::path path = run.dir / "hostile.json";
        hvx_test::write_text(path, c.text);
        run.read(path);
        // The status is dereferenced below, so the test has to stop here if none was set.
        ASSERT_TRUE(run.dialog.status);
        EXPECT_TRUE(run.dialog.status->starts_with(c.status)) << *run.dialog.status;
        EXPECT_TRUE(run.dialog.preview.empty());
        // The read only sets dialog state; a frame has to be drawn before the status text and the
        // button can be looked for on screen.
        run.frame();
        EXPECT_TRUE(run.shows(*run.dialog.status));
        EXPECT_TRUE(run.harness.item("Read file")) << "the user may try another file";
        EXPECT_EQ(import_ids_of(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles), Texts{"plant"});
        EXPECT_TRUE(run.open);
    }
}

// Covers ids with path separators and dots, a site made of spaces, and a name of 20,000
// characters. The ids are checked twice, in the preview and in the store, because the rule must
// hold for what the user sees as well as for what is saved.
TEST(TransferImport, IdsThatAreNotSlugsAndHugeNamesComeInAsPlainIds) {
    TransferRun run({"Lab"}, {lab_profile("plant", "Plant")});
    run.start();
    Profile climbing = lab_profile("../../secrets", "Climber");
    Profile nested = lab_profile("a/b", "Nested", "   ");
    Profile huge = lab_profile("huge", std::string(20'000, 'x'));
    run.read(export_file(run.dir.path(), {climbing, nested, huge}));
    ASSERT_EQ(run.dialog.preview.size(), 3u) << run.dialog.status.value_or("");
    for (const tr::PreviewRow& row : run.dialog.preview) EXPECT_TRUE(store::is_plain_id(row.profile.id)) << row.profile.id;

    run.click("Import 3");
    EXPECT_FALSE(run.open);
    const auto& profiles = opc_ui_test::PluginProbe::live(*run.plugin).store.profiles;
    // One saved connection plus three imported ones. New ones are appended in file order, so index
    // 1 is the climber, 2 the nested one with the blank site, and 3 the huge name.
    ASSERT_EQ(profiles.size(), 4u);
    for (const Profile& p : profiles) EXPECT_TRUE(store::is_plain_id(p.id)) << p.id;
    EXPECT_EQ(profiles[3].name.size(), 20'000u) << "the name is the user's, kept whole";
    EXPECT_EQ(profiles[2].site, "Unsorted");
    const auto& sites = opc_ui_test::PluginProbe::live(*run.plugin).store.sites;
    // A blank site becomes "Unsorted", and that site must also be in the site list, not just named
    // by the profile.
    EXPECT_NE(std::find(sites.begin(), sites.end(), "Unsorted"), sites.end());
    EXPECT_EQ(run.toast_texts(), Texts{"Connections imported: 3 added · each asks for its password on first connect"});
    EXPECT_EQ(import_ids_of(run.on_disk().profiles), import_ids_of(profiles)) << "saved as shown";
}

// An id can be taken without being in this plug-in's store: "line-1" is known only through the
// host's list of connection ids, and "uasim" is the bench's. Comparing incoming ids with the saved
// profiles alone would miss both.
TEST(TransferImport, AnIdOfTheBenchOrOfAnotherProtocolComesInUnderANewOne) {
    TransferRun run({"Lab"}, {lab_profile("plant", "Plant")});
    const std::vector<std::string> explorer{"plant", "line-1"};  // "line-1" is a Modbus connection here
    run.host.ctx.connection_ids = explorer;
    run.start();
    run.read(export_file(run.dir.path(), {lab_profile("line-1", "Line 1"), lab_profile("uasim", "Old bench")}));
    ASSERT_EQ(run.dialog.preview.size(), 2u) << run.dialog.status.value_or("");
    run.click("Import 2");
    ASSERT_TRUE(run.frames_until([&] { return !run.open; })) << run.dialog.status.value_or("");
    // The two new ids are formed differently. "line-1" keeps its stem and gets the suffix -2,
    // while "uasim" gives way to an id made from the connection's name, "Old bench".
    EXPECT_EQ(import_ids_of(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles), (Texts{"plant", "line-1-2", "old-bench"}));
    EXPECT_EQ(import_ids_of(run.on_disk().profiles), (Texts{"plant", "line-1-2", "old-bench"}));
}

// One way to settle an id that is saved already. `selected` tells whether the conflicting row
// stays ticked; the other row of the file, "boiler", is imported in each case.
struct ConflictCase {
    const char* name;
    bool selected;
    tr::ConflictChoice choice;
    Texts ids;          // the store's ids afterwards, in order
    std::string plant;  // the name the saved "plant" has afterwards
};

// Order matters as much as content. Replacing keeps "plant" at the front of the list, while
// renaming leaves it untouched and appends the newcomer under an id made from its name, so "Plant
// from site B" becomes "plant-from-site-b".
TEST(TransferImport, ASavedIdIsKeptRenamedOrReplacedInPlace) {
    // The left-out case carries Replace on purpose: if the choice were applied to an unticked row,
    // the saved name would change from "Plant" and the test would fail.
    const ConflictCase cases[] = {
        {"left out", false, tr::ConflictChoice::Replace, {"plant", "pump", "boiler"}, "Plant"},
        {"renamed", true, tr::ConflictChoice::Rename, {"plant", "pump", "plant-from-site-b", "boiler"}, "Plant"},
        {"replaced", true, tr::ConflictChoice::Replace, {"plant", "pump", "boiler"}, "Plant from site B"},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.name);
        TransferRun run({"Lab"}, {lab_profile("plant", "Plant"), lab_profile("pump", "Pump")});
        run.start();
        Profile incoming = lab_profile("plant", "Plant from site B");
        run.read(export_file(run.dir.path(), {incoming, lab_profile("boiler", "Boiler")}));
        ASSERT_EQ(run.dialog.preview.size(), 2u);
        EXPECT_TRUE(run.dialog.preview[0].conflict);
        EXPECT_FALSE(run.dialog.preview[1].conflict);
        run.frame();
        EXPECT_TRUE(run.shows("id is saved already:"));
        EXPECT_EQ(run.dialog.preview[0].choice, tr::ConflictChoice::Rename) << "the safe choice comes first";

        // The choice is set on the row directly, not through its control, and after the check that
        // Rename is the default.
        run.dialog.preview[0].choice = c.choice;
        // Rows start out ticked, so a click on the name clears this one and the button's count
        // falls from 2 to 1.
        if (!c.selected) run.click("Plant from site B");
        run.click(c.selected ? "Import 2" : "Import 1");
        ASSERT_TRUE(run.frames_until([&] { return !run.open; })) << run.dialog.status.value_or("");
        EXPECT_EQ(import_ids_of(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles), c.ids);
        ASSERT_NE(saved_profile(run, "plant"), nullptr);
        EXPECT_EQ(saved_profile(run, "plant")->name, c.plant);
        EXPECT_EQ(import_ids_of(run.on_disk().profiles), c.ids);
    }
}

// A file from another computer chooses neither the local key files that a connect reads and sends
// nor a server certificate that the trust prompt shows as trusted before, whether it adds a
// connection or replaces a saved one.
TEST(TransferImport, AFileFromElsewhereBringsNoKeyFilesNorTrust) {
    // Two routes into the store: "press" is a new id and is added, "plant" is saved already and is
    // replaced. The same outcome is expected from both.
    struct Case {
        const char* name;
        std::string id;
        tr::ConflictChoice choice;
    };
    const Case cases[] = {
        {"added", "press", tr::ConflictChoice::Rename},
        {"replacing", "plant", tr::ConflictChoice::Replace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferRun run({"Lab"}, {lab_profile("plant", "Plant")});
        run.start();
        // The file is written through export_text and then imported, so the test checks the result
        // of the two together. It does not show which of them drops the key paths and the trust
        // fields.
        Profile incoming = lab_profile(c.id, "Press", "Lab",
                                       opc_ui::store::Certificate{"/etc/ssl/private/host.pem", "/home/op/.ssh/id_rsa"});
        incoming.last_trusted_thumbprint = "AA:BB:CC:DD";
        incoming.last_trusted_on = "2026-01-01";
        run.read(export_file(run.dir.path(), {incoming}));
        ASSERT_EQ(run.dialog.preview.size(), 1u) << run.dialog.status.value_or("");
        run.dialog.preview[0].choice = c.choice;
        run.click("Import 1");
        ASSERT_TRUE(run.frames_until([&] { return !run.open; })) << run.dialog.status.value_or("");
        const Profile* saved = saved_profile(run, c.id);
        ASSERT_NE(saved, nullptr);
        // The profiles read from disk stay in a named vector because `written`, and the pointer
        // taken from it below, point into it.
        const std::vector<Profile> on_disk = run.on_disk().profiles;
        const auto written = std::find_if(on_disk.begin(), on_disk.end(), [&](const Profile& p) { return p.id == c.id; });
        ASSERT_NE(written, on_disk.end());
        // The live profile and the one on disk must agree. The login is still a certificate login,
        // but with empty paths, so the user has to choose the key files here.
        for (const Profile* p : {saved, &*written}) {
            EXPECT_EQ(p->name, "Press");
            EXPECT_EQ(p->login, opc_ui::store::Login(opc_ui::store::Certificate{}));
            EXPECT_FALSE(p->last_trusted_thumbprint);
            EXPECT_FALSE(p->last_trusted_on);
        }
    }
}

// Counterpart of the next test: only the name differs, while server, security and login stay the
// same, so the secret still belongs to the connection.
TEST(TransferImport, AReplaceOfTheSameServerKeepsTheSavedPassword) {
    TransferRun run({"Lab"}, {lab_profile("plant", "Plant", "Lab", operator_login)});
    // Secrets are filed under the connection's id. A replace keeps the id, so the entry would be
    // found again by whatever connection now holds it; that is why a replace has to decide whether
    // it may stay.
    ASSERT_TRUE(run.host.secrets.write("opcua/plant/password", hvx_core::Secret("s3cret-Word")));
    run.start();
    Profile incoming = lab_profile("plant", "Plant renamed", "Lab", operator_login);
    run.read(export_file(run.dir.path(), {incoming}));
    ASSERT_EQ(run.dialog.preview.size(), 1u);
    // The row knows this as soon as the preview is built, before Replace is chosen.
    EXPECT_FALSE(run.dialog.preview[0].replace_drops_password);
    run.dialog.preview[0].choice = tr::ConflictChoice::Replace;
    run.click("Import 1");
    // The secret worker looks the password up first; the apply follows its answer.
    ASSERT_TRUE(run.frames_until([&] { return !run.open; })) << run.dialog.status.value_or("");
    ASSERT_NE(saved_profile(run, "plant"), nullptr);
    EXPECT_EQ(saved_profile(run, "plant")->name, "Plant renamed");
    EXPECT_FALSE(saved_profile(run, "plant")->password_missing);
    const auto password = run.host.secrets.read("opcua/plant/password");
    // The result has two layers: the outer one says that the read worked, the inner one whether an
    // entry exists.
    ASSERT_TRUE(password);
    EXPECT_TRUE(password->has_value());
}

// Neither the password of a user login nor the key passphrase of a certificate login survives.
TEST(TransferImport, AReplaceThatPointsTheIdElsewhereDropsItsSecrets) {
    // `apply` alters one property of a copy of the saved profile, so each run shows that this
    // single difference is enough to drop the secret.
    struct Change {
        const char* name;
        std::function<void(Profile&)> apply;
    };
    // The advertised endpoint counts as well as the URL, and so does a weaker message security
    // mode with the same address. The login change turns a certificate login into a user login
    // when the saved one is a certificate.
    const Change changes[] = {
        {"url", [](Profile& p) { p.url = "opc.tcp://attacker.example:4840"; }},
        {"endpoint", [](Profile& p) { p.advertised_endpoint_url = "opc.tcp://10.0.0.9:4840"; }},
        {"security", [](Profile& p) { p.mode = opc_ui::store::SecurityMode::Sign; }},
        {"login", [](Profile& p) { p.login = opc_ui::store::UserName{"admin"}; }},
    };
    // Pairs a login with the entry its secret is kept under: a password for a user name, a key
    // passphrase for a certificate.
    struct Saved {
        opc_ui::store::Login login;
        std::string entry;
    };
    const Saved saved_logins[] = {
        {operator_login, "opcua/plant/password"},
        {opc_ui::store::Certificate{"/keys/own.der", "/keys/own.pem"}, "opcua/plant/key-passphrase"},
    };
    // Two logins times four changes make eight runs, each with its own store and secrets.
    for (const Saved& saved : saved_logins)
        for (const Change& change : changes) {
            SCOPED_TRACE(saved.entry + " · " + change.name);
            TransferRun run({"Lab"}, {lab_profile("plant", "Plant", "Lab", saved.login)});
            ASSERT_TRUE(run.host.secrets.write(saved.entry, hvx_core::Secret("s3cret-Word")));
            run.start();
            Profile incoming = lab_profile("plant", "Plant", "Lab", saved.login);
            change.apply(incoming);
            run.read(export_file(run.dir.path(), {incoming}));
            ASSERT_EQ(run.dialog.preview.size(), 1u);
            // The flag is set although the row's choice is not Replace yet; the warning text is
            // checked after the choice and a new frame.
            EXPECT_TRUE(run.dialog.preview[0].replace_drops_password);
            run.dialog.preview[0].choice = tr::ConflictChoice::Replace;
            run.frame();
            EXPECT_TRUE(run.shows("its saved password is removed"));

            run.click("Import 1");
            ASSERT_TRUE(run.frames_until([&] { return !run.open; })) << run.dialog.status.value_or("");
            ASSERT_NE(saved_profile(run, "plant"), nullptr);
            EXPECT_EQ(saved_profile(run, "plant")->url, incoming.url);
            // What counts is the incoming login, not the secret that was dropped. A certificate
            // profile with a new URL ends with false, but one whose login became "admin" ends with
            // true, since it now needs a password that nobody has entered.
            EXPECT_EQ(saved_profile(run, "plant")->password_missing,
                      std::holds_alternative<opc_ui::store::UserName>(incoming.login));
            // The removal may finish after the dialog has closed, so the entry is polled. A read
            // that fails does not count as removed: the outer result must succeed and the inner
            // one be empty.
            EXPECT_TRUE(run.frames_until([&] {
                const auto secret = run.host.secrets.read(saved.entry);
                return secret && !secret->has_value();
            })) << "the old server's secret is not offered to the new one";
        }
}

// The import combines a replace that would drop a password, a new connection and a new site, so a
// partial change to profiles, sites or secrets would show up.
TEST(TransferImport, ARefusedSaveLeavesTheStoreAsItWas) {
    TransferRun run({"Lab"}, {lab_profile("plant", "Plant", "Lab", operator_login), lab_profile("pump", "Pump")});
    ASSERT_TRUE(run.host.secrets.write("opcua/plant/password", hvx_core::Secret("s3cret-Word")));
    run.start();
    // A copy, not a reference, since it has to keep the state from before the click.
    const store::Store before = opc_ui_test::PluginProbe::live(*run.plugin).store;
    Profile moved = lab_profile("plant", "Plant", "Lab", operator_login);
    // The new URL would make a successful replace drop the password, which gives the password
    // check at the end its meaning.
    moved.url = "opc.tcp://10.0.0.9:4840";
    run.read(export_file(run.dir.path(), {moved, lab_profile("boiler", "Boiler", "Hall")}));
    ASSERT_EQ(run.dialog.preview.size(), 2u);
    run.dialog.preview[0].choice = tr::ConflictChoice::Replace;
    // Saves are refused only now, after the start and the read, so that the import's own save is
    // the one that fails.
    run.refuse_saves();
    run.click("Import 2");
    ASSERT_TRUE(run.dialog.status);
    EXPECT_TRUE(run.dialog.status->starts_with("Could not save: ")) << *run.dialog.status;
    EXPECT_TRUE(run.open) << "the user may try again";
    EXPECT_TRUE(run.toast_texts().empty());
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles, before.profiles);
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.sites, before.sites);
    // The secret must outlive the failed save: had it been removed before the save was known to
    // succeed, the connection still in the store would have lost its password.
    const auto password = run.host.secrets.read("opcua/plant/password");
    ASSERT_TRUE(password);
    EXPECT_TRUE(password->has_value()) << "nothing was replaced, so nothing is dropped";
    run.frame();
    EXPECT_TRUE(run.shows(*run.dialog.status));
}

// A fixture run has no saved store behind it, so the preview and the import are called with null
// in its place.
TEST(TransferImport, AFixtureRunShowsNoConflictsAndSavesNothing) {
    hvx_test::TempDir dir;
    auto read = tr::read_connections_file(export_file(dir.path(), {lab_profile("plant", "Plant")}));
    ASSERT_TRUE(read) << read.error();
    tr::TransferDialog dialog;
    // With no store to compare against, "plant" cannot clash with a saved id, and the row comes
    // out without a conflict.
    dialog.preview = tr::build_preview(std::move(*read), nullptr);
    ASSERT_EQ(dialog.preview.size(), 1u);
    EXPECT_FALSE(dialog.preview[0].conflict);
    std::vector<halvex::PluginRequest> toasts;
    tr::ImportContext context{nullptr, std::make_shared<opc_ui::secrets::SecretService>(), toasts, {}};
    // The action returns false and puts the fixture notice in the status, so the user learns why
    // nothing was imported; no toast is queued that would claim otherwise.
    EXPECT_FALSE(tr::import_action(dialog, context));
    EXPECT_EQ(dialog.status, std::string(tr::fixture_notice));
    EXPECT_TRUE(toasts.empty());
}

}  // namespace

// The connections export file on disk: written by the export's job, read back by the import's.
#include "fixtures.hpp"

#include <opc_ui/transfer/export_file.hpp>

#include <halvex_testing/frames.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
namespace store = opc_ui::store;
namespace tf = opc_ui::transfer;
namespace transfer_outcome = tf::outcome;
using opc_ui::store::Profile;

store::Store transfer_fixture_store() {
    auto file = store::read_workspace_text(opc_ui_test::fixture("workspace.json"));
    EXPECT_TRUE(file) << file.error();
    store::Store s;
    // The result is dereferenced only after this check; an unreadable fixture gives an empty store
    // and a failed expectation that carries the reader's error.
    if (!file) return s;
    s.sites = file->sites;
    s.profiles = file->profiles;
    return s;
}

// Lists the bare file names so that a leftover temporary file shows up as an extra one. Sorting is
// needed because directory_iterator promises no order.
std::vector<std::string> transfer_names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Runs the write on its own thread, as the dialog does, and waits for the answer.
tf::WriteOutcome write_on_job(tf::ExportWrite input, halvex_test::Frames& frames) {
    // The wake-up keeps its own frame handle, since it is called from the job's thread. The text
    // to write is moved into the job, so the caller shares nothing with it.
    auto reply = tf::start_export_write(opc_ui::job::detached_starter(),
                                        [handle = frames.handle()] { handle.request(); }, std::move(input));
    auto got = reply.recv();
    EXPECT_TRUE(got) << "the job answers";
    // A channel closed without an answer becomes a Failed outcome, so the caller's comparison
    // fails with a readable value and no absent one is dereferenced.
    return got ? *got.value : tf::WriteOutcome{transfer_outcome::Failed{"no answer"}};
}

TEST(TransferFile, AnExportReadsBackAsTheSameProfilesInStoreOrder) {
    hvx_test::TempDir dir;
    const auto s = transfer_fixture_store();
    // Makes the reset of password_missing further down meaningful: the exported profile really has
    // the flag set.
    ASSERT_TRUE(s.profiles[1].password_missing);
    const std::string path = (dir / "opc-ui-connections.json").string();
    halvex_test::Frames frames;
    // Chosen in another order than the store's: the file keeps the store's.
    EXPECT_EQ(write_on_job({tf::export_text(s, {"line-2", "plant-a"}), path, false}, frames),
              tf::WriteOutcome(transfer_outcome::Written{}));
    // Waits for the request and does not just look, because it comes from another thread and
    // receiving the answer does not show that the frame was already asked for.
    EXPECT_TRUE(frames.wait_for(1)) << "the answer asks for a frame";
    EXPECT_EQ(transfer_names_in(dir.path()), (std::vector<std::string>{"opc-ui-connections.json"})) << "no temporary file left";
    EXPECT_FALSE(hvx_test::read_text(path).ends_with("\n"));

    auto read = tf::read_connections_file(path);
    ASSERT_TRUE(read) << read.error();
    std::vector<Profile> want{s.profiles[0], s.profiles[1]};
    // The export writes this flag as false, so it is the one field that may differ from the store.
    for (Profile& p : want) p.password_missing = false;
    EXPECT_EQ(*read, want);
}

TEST(TransferFile, ATypedPathThatHoldsAFileIsReplacedOnlyWhenTheUserAgreed) {
    hvx_test::TempDir dir;
    const auto s = transfer_fixture_store();
    const std::string path = (dir / "plant.json").string();
    hvx_test::write_text(path, "the user's own notes");
    const std::string bytes = tf::export_text(s, {"cert"});

    // The last member is the user's consent to replace. Without it an occupied path gives Exists
    // with that path, which the caller can show in its question; the same call with true then
    // writes.
    EXPECT_EQ(tf::write_export({bytes, path, false}), tf::WriteOutcome(transfer_outcome::Exists{path}));
    EXPECT_EQ(hvx_test::read_text(path), "the user's own notes") << "asked first, nothing written";
    EXPECT_EQ(tf::write_export({bytes, path, true}), tf::WriteOutcome(transfer_outcome::Written{}));
    EXPECT_EQ(hvx_test::read_text(path), bytes);

    // A link at the path counts as something there; replacing it replaces the link, never the file
    // it points at.
    const fs::path elsewhere = dir / "elsewhere.txt";
    hvx_test::write_text(elsewhere, "not ours");
    fs::create_symlink(elsewhere, dir / "link.json");
    const std::string link = (dir / "link.json").string();
    // The link is reported under its own path, not under that of its target.
    EXPECT_EQ(tf::write_export({bytes, link, false}), tf::WriteOutcome(transfer_outcome::Exists{link}));
    EXPECT_EQ(tf::write_export({bytes, link, true}), tf::WriteOutcome(transfer_outcome::Written{}));
    // Opening the link for writing would follow it and overwrite this file. Putting a finished
    // file in the link's place leaves the target alone, and the path is an ordinary file
    // afterwards.
    EXPECT_EQ(hvx_test::read_text(elsewhere), "not ours");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(hvx_test::read_text(link), bytes);
}

TEST(TransferFile, AFailedWriteLeavesNothingBehind) {
    hvx_test::TempDir dir;
    const std::string bytes = tf::export_text(transfer_fixture_store(), {"plant-a"});
    struct Case {
        fs::path path;
        const char* words;  // part of the system's text
    };
    // Made before the writes, so that the second case aims at an existing directory. That is
    // reported as Failed and not as Exists: agreeing to replace it would not help.
    fs::create_directory(dir / "folder");
    const Case cases[] = {
        {dir / "missing" / "opc-ui-connections.json", "No such file or directory"},
        {dir / "folder", "directory"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const auto got = tf::write_export({bytes, c.path.string(), false});
        // Gives null for Written or Exists, so the assertion below checks the kind of outcome
        // before its text is read.
        const auto* failed = std::get_if<transfer_outcome::Failed>(&got);
        ASSERT_TRUE(failed) << c.path;
        EXPECT_NE(failed->text.find(c.words), std::string::npos) << c.path << ": " << failed->text;
    }
    // A missing parent folder is an error and is not created on the way, so "missing" must not
    // appear in this list.
    EXPECT_EQ(transfer_names_in(dir.path()), (std::vector<std::string>{"folder"})) << "no folder made, no temporary file";
    // A temporary file could also have been put inside the target folder, which the listing above
    // would not show.
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST(TransferFile, AJobThatDoesNotStartClosesItsChannel) {
    // Reports failure without running the body it was given. The body is then destroyed unrun, and
    // whatever it owned goes with it.
    auto refuse = [](std::string, std::function<void()>) -> hvx_core::Status {
        return hvx_core::fail(std::string("Resource temporarily unavailable"));
    };
    auto reply = tf::start_export_write(refuse, nullptr, {"{}", "/nowhere/x.json", false});
    // With the sender gone the receiver sees the end of the channel at once, so a dialog that
    // polls it can stop waiting. An Empty status here would leave it waiting for an answer that
    // cannot come.
    EXPECT_EQ(reply.try_recv().status, hvx_core::RecvStatus::Disconnected);
}

TEST(TransferFile, BrokenAndNewerFilesOnDiskAreRefusedInTheirWords) {
    hvx_test::TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // The second case gives only the start of the message, because its position depends on where
    // the cut falls in the fixture. An empty file fails as JSON, before its format is looked at.
    const Case cases[] = {
        {"empty.json", "", "not a connections file: EOF while parsing a value at line 1 column 1"},
        {"cut.json", opc_ui_test::fixture("export.json").substr(0, 40), "not a connections file: "},
        {"newer.json", R"({"format": "opc-ui-connections", "version": 2, "profiles": []})",
         "the file is version 2, this Halvex reads up to 1"},
        {"other.json", R"({"format": "connections"})", "not an Halvex OPC UA connections file"},
    };
    for (const Case& c : cases) {
        hvx_test::write_text(dir / c.name, c.text);
        auto read = tf::read_connections_file(dir / c.name);
        ASSERT_FALSE(read) << c.name;
        // Compares the beginning only, which suits the shortened message and still covers the full
        // texts of the others.
        EXPECT_TRUE(read.error().starts_with(c.error)) << c.name << ": " << read.error();
    }
}

TEST(TransferFile, IdsThatAreNoPlainSlugsAreMadeIntoOnes) {
    // Ids name secret entries and files, so a file from elsewhere may not bring one that reaches
    // outside its own entry.
    const char* file = R"({"format": "opc-ui-connections", "profiles": [
        {"id": "../../etc/passwd", "name": "a"},
        {"id": "opcua/x/password", "name": "b"},
        {"id": "etc-passwd", "name": "c"},
        {"id": "Plant A", "name": "d"},
        {"id": "plant-a", "name": "e"},
        {"id": "---", "name": "f"},
        {"id": "uasim", "name": "g"},
        {"id": "UASIM", "name": "h"}]})";
    auto read = tf::read_export_text(file);
    ASSERT_TRUE(read) << read.error();
    std::vector<std::string> ids;
    // The first id reduces to "etc-passwd", which a later profile already has in plain form, so it
    // becomes "etc-passwd-2": plain ids are set aside before the others are converted, whatever
    // their place in the file. "---" has nothing left to make a slug from and falls back to
    // "connection".
    for (const Profile& p : *read) ids.push_back(p.id);
    // Plain ids stay as they are (what an import does with one already saved is its own affair);
    // the others become slugs that no profile of the file, and never the bench simulator, has.
    EXPECT_EQ(ids, (std::vector<std::string>{"etc-passwd-2", "opcua-x-password", "etc-passwd", "plant-a-2", "plant-a",
                                             "connection", "uasim", "uasim-2"}));
    // The converted ids must themselves pass the rule, suffixes and the fallback included.
    for (const std::string& id : ids) EXPECT_TRUE(store::is_plain_id(id)) << id;
}

TEST(TransferFile, WhatCountsAsAPlainId) {
    struct Case {
        const char* id;
        bool plain;
    };
    // Plain means lower-case ASCII letters and digits, with single hyphens between them: not at
    // either end, not doubled and not alone. The \xC3\xBC case is a lower-case letter in UTF-8,
    // refused because it lies outside ASCII.
    const Case cases[] = {
        {"plant-a", true}, {"line-2", true},  {"a", true},       {"", false},      {"Plant-a", false},
        {"-a", false},     {"a-", false},     {"a--b", false},   {"a/b", false},   {"..", false},
        {"a.b", false},    {"a b", false},    {"\xC3\xBC", false}, {"a\nb", false},
    };
    for (const Case& c : cases) EXPECT_EQ(store::is_plain_id(c.id), c.plain) << c.id;
}

}  // namespace

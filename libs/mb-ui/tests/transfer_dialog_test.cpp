// The Modbus connections export file: secrets sealed with the passphrase and opened with it, the
// refusals of a file that is no export, the preview's badges and selection, the import's outcome
// with new ids and secrets in the store, and the dialog in the harness.
#include <mb_ui/transfer/dialog.hpp>
#include <mb_ui/transfer/seal.hpp>
#include "engine_wakes.hpp"
#include "locked_keyring.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_core/file_write.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

using mb_ui_test::PluginProbe;

namespace {

namespace transfer = mb_ui::transfer;
using mb_engine::ConnectionProfile;

// Builds a TCP profile that reaches its host through an SSH bastion with password login. The
// profile carries no password: a test puts that in a secrets store under the name ssh_secret_name
// gives for the same id, so the id passed here must match the one used there.
ConnectionProfile tunnelled(std::string id, std::string name) {
    ConnectionProfile c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.site = "bench";
    c.color = "#3574F0";
    c.transport.value = mb_engine::TcpTransport{"10.0.0.7", 502, mb_engine::SshProfile{"bastion", 22, "eng", {mb_engine::SshAuth::Password{}}}};
    return c;
}

// dir is declared before plugin because plugin's initializer uses it; members are initialised in
// the order they are declared.
struct TransferFixture : ::testing::Test {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = mb_ui_test::offline_plugin(dir);
    hvx_core::MemorySecrets secrets;
    void SetUp() override {
        // The plug-in's store is given the address of the fixture's own MemorySecrets, so what an
        // import writes through the store can be read back directly with secret().
        mb_ui_test::PluginProbe::store(*plugin).secrets->set(&secrets);
        PluginProbe::store(*plugin).connections = {tunnelled("boiler", "Boiler")};
        // The second argument false picks the password entry, true the key passphrase entry. A
        // fatal failure in SetUp makes gtest skip the test body, so no test runs without this
        // entry.
        ASSERT_TRUE(secrets.write(mb_ui::plugin::ssh_secret_name("boiler", false), hvx_core::Secret("hunter2-pw")));
    }
    // The read yields two layers: the outer one says whether the read worked, the inner one
    // whether the entry exists. Both misses become nullopt, which never equals an expected string,
    // so a comparison fails in either case.
    std::optional<std::string> secret(const std::string& id, bool passphrase) {
        auto got = secrets.read(mb_ui::plugin::ssh_secret_name(id, passphrase));
        if (!got || !*got) return std::nullopt;
        return (*got)->reveal();
    }
};

// One exported file is read three ways: with its passphrase, with a wrong one and with none. The
// raw text is checked first, since a successful round trip alone would not show that the password
// is absent from the file.
TEST_F(TransferFixture, SecretsTravelSealedAndOpenOnlyWithThePassphrase) {
    const auto path = dir.path() / "out.json";
    ASSERT_EQ(transfer::export_file(mb_ui_test::PluginProbe::store(*plugin), path, "correct horse"), std::size_t(1));
    const std::string text = hvx_test::read_text(path);
    // The exact opening pins the key order, the two-space indent and the version as a bare number,
    // so a change of JSON writer or of its settings shows up here.
    EXPECT_TRUE(text.starts_with("{\n  \"type\": \"Pellam Connections\",\n  \"version\": 1,\n  \"connections\": [\n    {")) << text;
    EXPECT_TRUE(text.ends_with("\n  ]\n}"));
    EXPECT_EQ(text.find("hunter2-pw"), std::string::npos);
    // Ids stay out of the file; an import makes its own, as the tests below show with "boiler-2"
    // and "pump-house".
    EXPECT_EQ(text.find("\"id\""), std::string::npos);
    EXPECT_NE(text.find("ssh_secrets_sealed"), std::string::npos);
    // The word struct is needed because stat is also the name of the function called on the next
    // line.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: 0600 is read and
    // write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto opened = transfer::read_file(path, "correct horse");
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_EQ(opened->entries.size(), 1u);
    ASSERT_TRUE(opened->entries[0]);
    EXPECT_EQ(opened->entries[0]->secrets, (std::vector<std::pair<std::string, std::string>>{{"ssh_password", "hunter2-pw"}}));
    // A wrong passphrase fails the whole read and names the connection concerned, while no
    // passphrase at all is accepted: the entry then loads without its secrets and sealed_skipped
    // counts it.
    auto wrong = transfer::read_file(path, "wrong horse");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "\"Boiler\": the passphrase does not open the file's SSH secrets");
    auto none = transfer::read_file(path, std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->sealed_skipped, 1u);
    EXPECT_TRUE(none->entries[0]->secrets.empty());

    // Without a passphrase nothing secret is read or written at all.
    const auto plain = transfer::export_text(mb_ui_test::PluginProbe::store(*plugin), std::nullopt);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->find("ssh_secrets_sealed"), std::string::npos);
}

TEST(TransferSeal, ATamperedSealOrAWeakStretchIsRefused) {
    // The sealed text is itself a small JSON object, and unseal gives back exactly the same
    // string. The last argument is the iteration count, which is kept in the sealed object under
    // "iterations".
    auto sealed = mb_ui::transfer::seal("{\"ssh_password\":\"x\"}", "pw", 100'000);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(mb_ui::transfer::unseal(*sealed, "pw"), std::string("{\"ssh_password\":\"x\"}"));
    auto flipped = *sealed;
    std::string data = flipped["data"];
    // The first character must really change: 'A' becomes 'B' and anything else becomes 'A'.
    // Writing 'A' every time would leave the data intact whenever it already began with 'A', and
    // the unseal would then succeed.
    data[0] = data[0] == 'A' ? 'B' : 'A';
    // data is a copy of the JSON value, so the changed text has to be stored back.
    flipped["data"] = data;
    EXPECT_FALSE(mb_ui::transfer::unseal(flipped, "pw"));
    // Starts again from the untouched seal, so the iteration count is the only difference and the
    // refusal can come from nothing else.
    auto weak = *sealed;
    weak["iterations"] = 1;
    EXPECT_EQ(mb_ui::transfer::unseal(weak, "pw").error(), "the sealed secrets are damaged");
}

// Each row changes one thing in an otherwise empty export. The version must be a positive integer:
// 1.0, -1, 0 and the string "1" share one message, while 2 is a valid number that is too new and
// gets its own. The type is compared with its case.
TEST(TransferFile, FilesThatAreNoExportAreRefusedWithTheirReason) {
    const std::string no_version = "Not a recognized connections file: no valid version";
    for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
             {R"({"type":"Pellam Connections","version":1.0,"connections":[]})", no_version},
             {R"({"type":"Pellam Connections","version":-1,"connections":[]})", no_version},
             {R"({"type":"Pellam Connections","version":0,"connections":[]})", no_version},
             {R"({"type":"Pellam Connections","version":"1","connections":[]})", no_version},
             {R"({"type":"Pellam Connections","version":2,"connections":[]})",
              "This file is version 2, from a newer Pellam or Halvex: update to import it"},
             {R"({"type":"pellam connections","version":1,"connections":[]})",
              "Unrecognized file (expected a Modbus connections export, Halvex's or Pellam's)"},
             {R"({"type":"Pellam Connections","version":1})", "Not a recognized connections file: no connections list"},
         })
        EXPECT_EQ(transfer::read_text(text, std::nullopt).error(), message) << text;
    // A complete export followed by a stray 7 is refused, not read up to its closing brace. Only
    // the start of the message is compared, so the detail after it may change.
    EXPECT_TRUE(transfer::read_text(R"({"type":"Pellam Connections","version":1,"connections":[]} 7)", std::nullopt)
                    .error()
                    .starts_with("Not a recognized connections file: "));
    // An empty list is a valid export with no entries, unlike the missing list in the last row of
    // the table above.
    auto empty = transfer::read_text(R"({"type":"Pellam Connections","version":1,"connections":[]})", std::nullopt);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->entries.empty());
}

// The five entries become rows 0 to 4 in file order, and each stands for a different case: no
// object at all, a name already saved, a map that is missing, a map path that climbs out of its
// folder, and a name differing from a saved one only in case.
TEST_F(TransferFixture, PreviewBadgesSelectionAndTheImportOutcome) {
    // ENTRY is a placeholder, so this text is not valid JSON until the fifth entry has been put in
    // below.
    const std::string text = R"({"type":"Pellam Connections","version":1,"connections":[
        7,
        {"name":"Boiler","site":"s","color":"c","transport":{"type":"tcp","host":"a","port":502}},
        {"name":"Chiller","site":"s","color":"c","transport":{"type":"tcp","host":"b","port":502},
         "devices":[{"name":"C","map_file":"chiller.mbmap.json","unit":2}]},
        {"name":"Escape","site":"s","color":"c","transport":{"type":"tcp","host":"c","port":502},
         "devices":[{"name":"E","map_file":"../../etc/passwd","unit":3}]},
        ENTRY]})";
    // The same bastion route as the saved Boiler, under a name that differs only in case.
    nlohmann::json lower = mb_ui::transfer::export_connection(tunnelled("x", "boiler"));
    // The object is brought to the shape of an entry in a file: no id, and a plain "ssh_password"
    // beside the other fields. An unsealed secret is read without a passphrase.
    lower.erase("id");
    lower["ssh_password"] = "pw-2";
    std::string file = text;
    file.replace(file.find("ENTRY"), 5, lower.dump());
    auto read = transfer::read_text(file, std::nullopt);
    ASSERT_TRUE(read) << read.error();
    // The preview takes the entries over, and an entry that failed to parse still gets its row, so
    // row numbers match positions in the file.
    auto preview = transfer::build_preview("in.json", std::move(read->entries), mb_ui_test::PluginProbe::store(*plugin));
    ASSERT_EQ(preview.rows.size(), 5u);
    using Badges = std::vector<std::string_view>;
    EXPECT_EQ(transfer::badges(preview.rows[0]), Badges{"can't import"});
    EXPECT_EQ(transfer::badges(preview.rows[1]), Badges{"already saved"});
    EXPECT_EQ(transfer::badges(preview.rows[2]), Badges{"needs attention"});
    EXPECT_EQ(preview.rows[2].problem, "Map chiller.mbmap.json is not in the maps folder");
    EXPECT_EQ(transfer::badges(preview.rows[3]), Badges{"can't import"}) << "a map path leaving the maps folder";
    EXPECT_TRUE(transfer::badges(preview.rows[4]).empty()) << "names are compared exactly";
    // Rows that can be imported and are not already saved start ticked. A missing map only asks
    // for attention, so row 2 is ticked; row 1 is left to the user.
    EXPECT_EQ(preview.selection, (std::set<std::size_t>{2, 4}));

    preview.toggle(0);
    EXPECT_EQ(preview.selection, (std::set<std::size_t>{2, 4})) << "a row that can't import never ticks";
    // Toggling all ticks each importable row, including the already saved row 1. Once they are all
    // ticked, the next call clears them.
    preview.toggle_all();
    EXPECT_EQ(preview.selection, (std::set<std::size_t>{1, 2, 4}));
    preview.toggle_all();
    EXPECT_TRUE(preview.selection.empty());
    // Rows 1 and 4 are chosen because both names lead to the id "boiler", which the saved
    // connection already holds.
    preview.toggle(1);
    preview.toggle(4);

    // A copy, not a reference: the import adds to this list, and the comparison afterwards needs
    // the state from before it.
    const auto before = mb_ui_test::PluginProbe::store(*plugin).connections.front();
    auto outcome = transfer::apply_import(std::move(preview), PluginProbe::store(*plugin), PluginProbe::commands(*plugin));
    // Five rows less the two ticked leaves three skipped: rows 0, 2 and 3. Row 2 was only
    // unticked, and the two errors expected below match the number of rows that can't import.
    EXPECT_EQ(transfer::outcome_line(outcome), "Imported 2 connections. 3 skipped.");
    EXPECT_EQ(outcome.errors.size(), 2u);
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*plugin).connections.front(), before) << "an import never changes a saved connection";
    // "boiler" is taken, so the two imports get the next free suffixes, -2 and -3. That "pw-2" is
    // found under boiler-3 shows that row 4 came second and that the secret follows the new id.
    ASSERT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("boiler-2"));
    ASSERT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("boiler-3"));
    EXPECT_EQ(secret("boiler-3", false), "pw-2");
    EXPECT_EQ(secret("boiler", false), "hunter2-pw");
    // The password belongs in the secrets store only; the saved connections file must not contain
    // it.
    EXPECT_EQ(hvx_test::read_text(mb_ui_test::PluginProbe::store(*plugin).connections_file()).find("pw-2"), std::string::npos);
    EXPECT_EQ(mb_ui_test::PluginProbe::engine(*plugin).commands().size(), 2u);

    transfer::ImportOutcome one;
    one.imported = 1;
    EXPECT_EQ(transfer::outcome_line(one), "Imported 1 connection.");
}

TEST_F(TransferFixture, TheDialogOpensOnTheCommandAndImportsTheTickedEntries) {
    halvex_test::CtxFixture f;
    tessel_ui::testing::Harness harness;
    const auto path = dir.path() / "in.json";
    ASSERT_TRUE(hvx_core::write_atomic(path, R"({"type":"Pellam Connections","version":1,"connections":[
        {"name":"Pump house","site":"s","color":"c","transport":{"type":"tcp","host":"p","port":502}}]})"));
    // The command opens the dialog, and a frame is drawn before its state is looked at.
    plugin->run_command(f.ctx, "import");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); };
    harness.frame(draw);
    ASSERT_TRUE(PluginProbe::dialogs(*plugin).transfer);
    // The file chooser's answer, as its worker gives it.
    auto [tx, rx] = hvx_core::channel<mb_ui::plugin::files::DialogOutcome>();
    // Puts the test's channel in place of the real chooser. saving must be false, so that the
    // picked path is taken as a file to read and not as a place to write.
    PluginProbe::dialogs(*plugin).transfer->file_dialog = std::move(rx);
    PluginProbe::dialogs(*plugin).transfer->saving = false;
    tx.send(mb_ui::plugin::files::Picked{path});
    harness.frame(draw);
    harness.frame(draw);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).transfer->preview);
    // The button's label carries the number of ticked entries, so finding it by this text also
    // checks the selection. Its position comes from a frame already drawn.
    harness.click(harness.rect("Import 1 connection").centre(), draw);
    // The dialog stays open after the import to show the outcome, and goes away only when Close is
    // pressed.
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).transfer);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).transfer->outcome);
    EXPECT_EQ(transfer::outcome_line(*mb_ui_test::PluginProbe::dialogs(*plugin).transfer->outcome), "Imported 1 connection.");
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("pump-house"));
    harness.click(harness.rect("Close").centre(), draw);
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).transfer);
}

// A desktop without a file dialog: the export goes to the first free name in the fixed folder and
// the toast says where, since no dialog showed the user a place.
TEST_F(TransferFixture, AnExportWithoutAFileDialogSaysWhereTheFileWent) {
    hvx_test::TempDir home;
    // The fallback folder follows HOME, so the test points it at a temporary directory. The last
    // used folder is forgotten too, because one remembered from an earlier test in the same
    // process could decide the place instead.
    hvx_test::ScopedEnv env("HOME", home.path().string());
    mb_ui::plugin::files::files_testing::forget_last_folder();
    // Takes the first name, which forces the export on to connections-2.json. The text is compared
    // again at the end to show that the earlier file was not overwritten.
    hvx_test::write_text(home / "connections.json", "an earlier export");
    halvex_test::CtxFixture f;
    tessel_ui::testing::Harness harness;
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); };
    auto& d = PluginProbe::dialogs(*plugin).transfer.emplace();
    // With saving set, a failed chooser leads to an export into the fallback folder.
    d.saving = true;
    auto [tx, rx] = hvx_core::channel<mb_ui::plugin::files::DialogOutcome>();
    d.file_dialog = std::move(rx);
    tx.send(mb_ui::plugin::files::Failed{"No desktop portal (no D-Bus session bus)"});
    harness.frame(draw);
    const auto written = home / "connections-2.json";
    ASSERT_EQ(f.requests.size(), 1u);
    const auto* toast = std::get_if<halvex::request::ShowToast>(&f.requests[0]);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->title, "No file dialog on this desktop");
    EXPECT_EQ(toast->body, "Connections exported to " + written.string());
    EXPECT_EQ(toast->icon, tessel_ui::icons::download);
    EXPECT_EQ(hvx_test::read_text(home / "connections.json"), "an earlier export");
    const auto read = transfer::read_file(written, std::nullopt);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->entries.size(), 1u);
}

// A plug-in without an engine whose secrets jobs run on the real "mb-secrets" worker.
std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin_with_secrets_worker(const hvx_test::TempDir& home) {
    mb_ui::plugin::PluginOptions o;
    o.start_engine = false;
    // Reports the scan as started but drops the function it was given, so no scan runs during
    // these tests.
    o.spawn_scan = [](std::function<void()>) { return true; };
    return std::make_unique<mb_ui::plugin::ModbusPlugin>(mb_ui_test::folders_in(home), o);
}

// A sealed export and an import of sealed secrets while the keyring waits for its unlock prompt:
// each press or file answer returns at once, the dialog says what it waits for and cannot be
// closed, and the unlocked keyring lets the file be written or the secret be stored.
TEST(TransferKeyring, ALockedKeyringHoldsTheTransferButNeverTheWindow) {
    using namespace std::chrono_literals;
    hvx_test::TempDir dir;
    const auto sealed_file = dir.path() / "sealed.json";
    {
        // source is declared before exporter, so at the end of the block the plug-in is destroyed
        // first and never outlives the secrets it points to. Only the sealed file is left for the
        // import case.
        hvx_core::MemorySecrets source;
        ASSERT_TRUE(source.write(mb_ui::plugin::ssh_secret_name("boiler", false), hvx_core::Secret("hunter2-pw")));
        const auto exporter = mb_ui_test::offline_plugin(dir);
        mb_ui_test::PluginProbe::store(*exporter).secrets->set(&source);
        PluginProbe::store(*exporter).connections = {tunnelled("boiler", "Boiler")};
        ASSERT_EQ(transfer::export_file(mb_ui_test::PluginProbe::store(*exporter), sealed_file, "correct horse"), std::size_t(1));
    }
    struct Case {
        std::string_view what;
        bool export_file;
        std::string_view waiting;  // what the dialog says meanwhile
    };
    for (const Case& c : {Case{"export", true, "Exporting\u2026"}, Case{"import", false, "Importing\u2026"}}) {
        SCOPED_TRACE(c.what);
        hvx_test::TempDir home;
        auto plugin = plugin_with_secrets_worker(home);
        // Ownership is shared: the plug-in's store holds the keyring for its work, while the test
        // keeps its own handle to answer the prompt and to look at the entries.
        auto keyring = std::make_shared<mb_ui_test::LockedKeyring>();
        mb_ui_test::PluginProbe::store(*plugin).secrets->set(keyring);
        // The export needs a saved connection and its secret. The import starts from an empty
        // store, so its connection can take the plain id "boiler" without a suffix.
        if (c.export_file) {
            PluginProbe::store(*plugin).connections = {tunnelled("boiler", "Boiler")};
            keyring->seed(mb_ui::plugin::ssh_secret_name("boiler", false), "hunter2-pw");
        }
        halvex_test::CtxFixture f;
        tessel_ui::testing::Harness h;
        const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); };
        auto& d = PluginProbe::dialogs(*plugin).transfer.emplace();
        d.include_secrets = c.export_file;
        d.passphrase = "correct horse";
        d.saving = c.export_file;
        // The file chooser's answer, as its worker gives it.
        auto [tx, rx] = hvx_core::channel<mb_ui::plugin::files::DialogOutcome>();
        d.file_dialog = std::move(rx);
        const auto out_file = home.path() / "out.json";
        // The answer is sent before any frame is drawn, so the first frame finds it waiting. For
        // the export that frame already starts the work that needs the keyring.
        tx.send(mb_ui::plugin::files::Picked{c.export_file ? out_file : sealed_file});
        if (!c.export_file) {
            // Opening the sealed entry takes long but no keyring: the preview comes on a later frame.
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            // An error ends the loop as well, so a file that can't be read fails the assertion
            // below at once and not after 20 seconds.
            while (!mb_ui_test::PluginProbe::dialogs(*plugin).transfer->preview && !mb_ui_test::PluginProbe::dialogs(*plugin).transfer->error && std::chrono::steady_clock::now() < deadline) {
                h.frame(draw);
                std::this_thread::sleep_for(5ms);
            }
            ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).transfer->preview);
            h.frame(draw);
        }

        // The frame or click that needs the keyring runs on its own thread, so that a blocked one
        // can be noticed. The harness is not touched from the test's thread until get() has
        // returned.
        auto step = std::async(std::launch::async, [&] {
            if (c.export_file) h.frame(draw);
            else h.click(h.rect("Import 1 connection").centre(), draw);
        });
        const bool returned = step.wait_for(1s) == std::future_status::ready;
        // If the step is stuck on the keyring, the prompt is answered here so that get() can
        // return. The test then fails with its message and does not hang.
        if (!returned) keyring->answer();
        step.get();
        ASSERT_TRUE(returned) << "the frame waited for the keyring on the window's thread";
        h.frame(draw);
        EXPECT_EQ(h.text_in(h.rect("mb-transfer-working")), c.waiting);
        // Close senses only the pointer resting on it, not a click, so it can't end the dialog
        // while the work runs.
        EXPECT_EQ(h.item("Close")->sense, tessel_ui::Sense::Hover) << "the dialog waits for the answer";
        h.press_key(tessel_ui::Key::Escape);
        h.frame(draw);
        ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).transfer) << "Escape waits too";

        keyring->answer();
        // Any of the three results ends the wait. The error is checked first afterwards, so a
        // failed transfer shows its reason and not just a missing result.
        const auto done = [&] { return mb_ui_test::PluginProbe::dialogs(*plugin).transfer->last_export || mb_ui_test::PluginProbe::dialogs(*plugin).transfer->outcome || mb_ui_test::PluginProbe::dialogs(*plugin).transfer->error; };
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            h.frame(draw);
            std::this_thread::sleep_for(5ms);
        }
        const auto& after = *mb_ui_test::PluginProbe::dialogs(*plugin).transfer;
        EXPECT_EQ(after.error, std::nullopt);
        if (c.export_file) {
            ASSERT_TRUE(after.last_export);
            // Reading the file back with the passphrase shows that the password fetched after the
            // unlock was really sealed into it.
            auto opened = transfer::read_file(out_file, "correct horse");
            ASSERT_TRUE(opened);
            ASSERT_EQ(opened->entries.size(), 1u);
            ASSERT_TRUE(opened->entries[0]);
            EXPECT_EQ(opened->entries[0]->secrets, (std::vector<std::pair<std::string, std::string>>{{"ssh_password", "hunter2-pw"}}));
        } else {
            ASSERT_TRUE(after.outcome);
            EXPECT_EQ(transfer::outcome_line(*after.outcome), "Imported 1 connection.");
            EXPECT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("boiler"));
            // The secret from the file must arrive in the keyring itself, under the id the import
            // gave.
            EXPECT_EQ(keyring->entry(mb_ui::plugin::ssh_secret_name("boiler", false)), "hunter2-pw");
        }
    }
}

}  // namespace

// While the secrets worker seals an export the dialog asks for no frame of its own: the worker's
// answer wakes the window, and the frame it brings shows the file written.
TEST(TransferKeyring, TheWorkersAnswerWakesTheWindowInsteadOfAFrameEveryFrame) {
    using namespace std::chrono_literals;
    hvx_test::TempDir home;
    auto plugin = plugin_with_secrets_worker(home);
    auto keyring = std::make_shared<mb_ui_test::LockedKeyring>();
    PluginProbe::store(*plugin).secrets->set(keyring);
    PluginProbe::store(*plugin).connections = {tunnelled("boiler", "Boiler")};
    keyring->seed(mb_ui::plugin::ssh_secret_name("boiler", false), "hunter2-pw");
    halvex_test::CtxFixture f;
    tessel_ui::testing::Harness h;
    // Connects the plug-in's host to the harness's repaint handle, so that a wake from the worker
    // reaches the scheduler watched below.
    PluginProbe::host(*plugin).set_window_repaint(h.ctx().repaint_handle());
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); };
    auto& d = PluginProbe::dialogs(*plugin).transfer.emplace();
    d.include_secrets = true;
    d.passphrase = "correct horse";
    d.saving = true;
    auto [tx, rx] = hvx_core::channel<mb_ui::plugin::files::DialogOutcome>();
    d.file_dialog = std::move(rx);
    const auto out_file = home.path() / "out.json";
    tx.send(mb_ui::plugin::files::Picked{out_file});
    h.frame(draw);  // takes the file's answer and hands the export to the worker
    h.frame(draw);  // settles the dialog's own layout
    h.frame(draw);
    ASSERT_TRUE(PluginProbe::dialogs(*plugin).transfer->work) << "the worker waits for the keyring";
    // An empty sleep budget means that no frame is due. One here would mean that the waiting
    // dialog keeps asking for frames by itself.
    EXPECT_FALSE(h.scheduler().sleep_budget(h.now())) << "a frame asked for while nothing changes";

    keyring->answer();
    // The loop below draws nothing on purpose: with no frame running, a budget that appears can
    // only come from the worker's wake. The deadline ends the wait if none arrives.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!h.scheduler().sleep_budget(h.now()) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(h.scheduler().sleep_budget(h.now())) << "the worker's answer woke the window";
    // The worker's result is taken up by a frame, so last_export is looked at only after this one.
    h.frame(draw);
    EXPECT_TRUE(PluginProbe::dialogs(*plugin).transfer->last_export);
    EXPECT_TRUE(std::filesystem::exists(out_file));
}

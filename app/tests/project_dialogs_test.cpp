// The site prompt and the connections transfer dialog, driven like a user through the headless
// harness: the explorer's and the stripe's buttons and menus, typing, Enter, Escape.
#include "frame/app.hpp"
#include "frame/jobs.hpp"
#include "frame/side/stripe.hpp"
#include "frame/dialogs/transfer_file.hpp"
#include "project/project_file.hpp"
#include "shell_fixture.hpp"

#include <hvx_core/file_write.hpp>

#include <tessel_ui/icons.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace halvex_test {
namespace {

using namespace halvex;

// Starts a shell with one Modbus connection and two sites. The sites are written straight into the
// project through AppProbe, not by actions, so the project is not marked dirty and the tests can
// see whether their own steps change that.
struct ProjectDialogs : ::testing::Test, ShellDriver {
    ProjectDialogs() : ShellDriver({{ProtocolKind::Modbus, {summary("linea", ProtocolKind::Modbus, LinkState::NotConnected)}}}) {
        AppProbe::project(*shell.app).sites = {{"bench", "Test bench"}, {"empty", "Spare site"}};
        shell.frame();
    }
    // Runs frames after the key, so that the shell has handled it and drawn the result before the
    // test looks.
    void press(tessel_ui::Key key, tessel_ui::Mods mods = tessel_ui::mods::none) {
        h().press_key(key, mods);
        frames();
    }
    void type(std::string_view text) {
        h().type_text(text);
        frames();
    }
    // A button that reacts to the pointer (a disabled one only senses hovering).
    bool clickable(std::string_view id) {
        // A missing item also gives false. A test that expects a disabled button therefore has to
        // check separately that the button is there.
        const auto item = h().item(id);
        return item && item->sense == tessel_ui::Sense::Click;
    }
    // Whether the explorer (not the home page) shows a row with this text.
    bool in_explorer(std::string_view row) {
        const auto item = h().item(row);
        // The home page can show the same text further right, so the right edge decides. The
        // stripe takes 40 points and the side panel follows; with a panel 260 wide a row may reach
        // 301, one point being allowance for rounding.
        return item && item->rect.max.x <= 40 + shell.app->settings().side_width + 1;
    }
    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void open_new_site() {
        click(std::string(tessel_ui::icons::folder_plus) + "New site");
        ASSERT_TRUE(shell.app->dialogs().site);
        frames();  // the empty field takes the keyboard
    }
};

TEST_F(ProjectDialogs, ANewSiteNamedInThePromptJoinsTheProjectAndShowsOpen) {
    open_new_site();
    ASSERT_TRUE(h().item("Cold storage plant")) << "the Name field with its hint";
    EXPECT_FALSE(clickable("Create site")) << "nothing typed yet";
    // The blanks around the name must be dropped, while case and comma stay in the name. In the
    // id, letters become small and the comma with its blank becomes a single dash:
    // "cold-rooms-line-b".
    type("  Cold rooms, line B ");
    EXPECT_TRUE(clickable("Create site"));
    press(tessel_ui::Key::Enter);

    EXPECT_FALSE(shell.app->dialogs().site) << "closed";
    ASSERT_EQ(shell.app->project().sites.size(), 3u);
    EXPECT_EQ(shell.app->project().sites[2], (project::ProjectSite{"cold-rooms-line-b", "Cold rooms, line B"}));
    // The explorer keeps its open nodes by key, for a site "s:" followed by its id.
    EXPECT_TRUE(shell.app->explorer().expanded.contains("s:cold-rooms-line-b"));
    EXPECT_TRUE(shell.app->project().dirty);
    EXPECT_TRUE(in_explorer("Cold rooms, line B"));
}

TEST_F(ProjectDialogs, ARefusedNameShowsTheRuleAndChangesNothing) {
    // A copy, not a reference, so the later comparisons are against the sites as they were at the
    // start.
    const auto before = shell.app->project().sites;
    open_new_site();
    press(tessel_ui::Key::Enter);  // Enter submits even an empty name
    ASSERT_TRUE(shell.app->dialogs().site) << "stays open";
    EXPECT_EQ(shell.app->dialogs().site->error, "A site needs a name");

    frames();  // the emptied field takes the keyboard back
    // Differs from the existing "Spare site" in case only, so names have to be compared without
    // regard to case. The message repeats the name as typed.
    type("spare SITE");
    press(tessel_ui::Key::Enter);
    ASSERT_TRUE(shell.app->dialogs().site);
    EXPECT_EQ(shell.app->dialogs().site->error, "There is a site named spare SITE already");
    EXPECT_EQ(shell.app->project().sites, before);
    EXPECT_FALSE(shell.app->project().dirty);

    // Escape closes without a change and forgets the words.
    press(tessel_ui::Key::Escape);
    EXPECT_FALSE(shell.app->dialogs().site);
    EXPECT_EQ(shell.app->project().sites, before);
    open_new_site();
    EXPECT_FALSE(shell.app->dialogs().site->error);
    EXPECT_TRUE(shell.app->dialogs().site->name.empty());

    // A click on the backdrop cancels too, and reaches nothing below it.
    type("Hall");
    const auto open_nodes = shell.app->explorer().expanded;
    // The row is still drawn below the prompt, so its place can be looked up, but the backdrop has
    // to take the click. The set of open nodes was copied just before to prove that.
    pointer.click(h().rect("Spare site").centre());
    frames();
    EXPECT_FALSE(shell.app->dialogs().site);
    EXPECT_EQ(shell.app->project().sites, before);
    EXPECT_EQ(shell.app->explorer().expanded, open_nodes) << "the site row under the backdrop did not toggle";
}

TEST_F(ProjectDialogs, RenamingFromTheSiteMenuKeepsTheId) {
    click("Test bench/more");
    frames();
    click("Rename site…");
    ASSERT_TRUE(shell.app->dialogs().site);
    EXPECT_EQ(shell.app->dialogs().site->name, "Test bench");
    ASSERT_TRUE(h().item("Rename"));
    // The site itself does not count as another site with that name.
    click("Cold storage plant");
    // Selects the old name, so that the typing replaces it instead of adding to it.
    press(tessel_ui::Key::A, tessel_ui::mods::ctrl);
    type("TEST BENCH");
    press(tessel_ui::Key::Enter);
    EXPECT_FALSE(shell.app->dialogs().site);
    // Explorer nodes and connections refer to a site by its id, so a rename changes the name and
    // leaves "bench" as it is.
    EXPECT_EQ(shell.app->project().sites[0], (project::ProjectSite{"bench", "TEST BENCH"}));
    EXPECT_EQ(shell.app->project().sites.size(), 2u);
    EXPECT_TRUE(shell.app->project().dirty);
}

TEST_F(ProjectDialogs, RenamingASiteKnownOnlyToConnectionsAddsIt) {
    // Queues the action directly, because the project has no site "hall". An action with an id
    // asks for a rename; the prompt then has to offer the id as the name.
    shell.app->queue(frame::act::SitePrompt{std::string("hall")});
    frames();
    ASSERT_TRUE(shell.app->dialogs().site);
    EXPECT_EQ(shell.app->dialogs().site->name, "hall") << "an id naming no site stands for its name";
    click("Rename");
    EXPECT_FALSE(shell.app->dialogs().site);
    // Saving adds the site under the id that was asked for. Nothing was typed, so the name is the
    // same as the id.
    EXPECT_EQ(shell.app->project().sites.back(), (project::ProjectSite{"hall", "hall"}));
}

TEST_F(ProjectDialogs, ANameTakenBeforeTheSaveIsAppliedChangesNothingAndTheToastSaysWhy) {
    // Two saves of one name queued in one frame: the prompt checked each against the sites as they
    // were, the first takes the name.
    shell.app->queue(frame::act::SaveSite{std::nullopt, "Hall"});
    shell.app->queue(frame::act::SaveSite{std::nullopt, "HALL"});
    // Applies both saves in the order they were queued, with no frame between them. The names
    // differ only in case, so the check when the save is applied has to ignore case just as the
    // prompt does.
    shell.app->drain_actions();
    ASSERT_EQ(shell.app->project().sites.size(), 3u);
    EXPECT_EQ(shell.app->project().sites[2], (project::ProjectSite{"hall", "Hall"}));
    ASSERT_TRUE(shell.app->notice());
    EXPECT_EQ(shell.app->notice()->title, "The site was not saved");
    EXPECT_EQ(shell.app->notice()->body, "There is a site named HALL already");
    EXPECT_EQ(shell.app->notice()->kind, Tone::Bad);
}

// Connections saved with their site id cleared gather under a group without an id: there is no site
// to rename, and the project saved afterwards opens again.
TEST(SiteWithoutId, OffersNoRenameAndTheSavedProjectOpensAgain) {
    ShellDriver d({{ProtocolKind::Mqtt, {summary("broker", ProtocolKind::Mqtt, LinkState::NotConnected, "")}}});
    frame::App& app = *d.shell.app;
    const std::vector<project::ProjectSite> sites = {{"bench", "Test bench"}};
    AppProbe::project(app).sites = sites;
    d.frames();
    d.click("/more");
    // Proves that the menu is open; otherwise the missing rename entry below would show nothing.
    ASSERT_TRUE(d.h().item("New connection here…")) << "the group's menu is open";
    EXPECT_FALSE(d.h().item("Rename site…"));
    d.h().press_key(tessel_ui::Key::Escape);
    d.frames();

    // A rename that reaches the shell all the same adds no site.
    app.queue(frame::act::SaveSite{std::string(), "Plant"});
    app.drain_actions();
    EXPECT_EQ(app.project().sites, sites);
    ASSERT_TRUE(app.notice());
    EXPECT_EQ(app.notice()->title, "The site was not saved");
    EXPECT_EQ(app.notice()->body, "A site needs an id");

    const ::hvx_test::TempDir dir;
    const auto path = dir.path() / "plant.hvx.yaml";
    // With a path already set, Ctrl+S can write to that file without asking for one. The dirty
    // flag is set by hand because the refused rename left the project unchanged.
    AppProbe::project(app).file_path = path;
    AppProbe::project(app).dirty = true;
    d.h().press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    d.frames();
    const hvx_core::Result<std::string> text = hvx_core::read_file(path);
    ASSERT_TRUE(text) << "saved";
    // Reading the saved text back is the real check: a site without an id in the file would show
    // up here as a parse error or as a different list.
    const auto reopened = project::yaml::parse(*text);
    ASSERT_TRUE(reopened) << *text;
    EXPECT_EQ(reopened->sites, sites);
}

TEST(NewSiteId, MadeFromTheNameAndUniqueInTheProject) {
    const std::vector<project::ProjectSite> sites = {{"site", "x"}, {"line-a", "Line A"}, {"line-a-2", "y"}};
    struct Case {
        std::string_view name;
        std::string_view id;
    };
    // The two bytes of the letter outside ASCII are dropped without leaving a dash in front,
    // giving "lraum-2". "***" leaves nothing, so it falls back to "site", which is taken, and
    // becomes "site-2". "Line-A" gives "line-a"; that and "line-a-2" are taken, so the next number
    // is 3. Dashes at the end of "B12--" go away.
    for (const Case c : {Case{"Cold storage plant", "cold-storage-plant"}, Case{" \xc3\x96lraum 2 ", "lraum-2"},
                         Case{"***", "site-2"}, Case{"Line-A", "line-a-3"}, Case{"B12--", "b12"}}) {
        EXPECT_EQ(project::Project::new_site_id(sites, c.name), c.id) << c.name;
    }
    // In a project without sites the fallback is free and gets no number.
    EXPECT_EQ(project::Project::new_site_id({}, "!!"), "site");
}

TEST_F(ProjectDialogs, TheTransferDialogOpensFromTheStripeAndARunningJobBlocksTheExport) {
    // A file dialog that is still open.
    auto [tx, rx] = hvx_core::channel<frame::JobResult>();
    // The sending end stays in this test and never sends, so the job counts as running until the
    // test is over.
    AppProbe::file_dialog(*shell.app).start(frame::JobKind::OpenProject, std::move(rx));

    // The area has to match the shell's own layout: 40 points wide, below the top 40 points and
    // ending 26 above the bottom of an 800-point window, at 774.
    const tessel_ui::Rect stripe_area({0, 40}, {40, 800 - 26});
    pointer.click(frame::stripe_transfer_rect(stripe_area).centre());
    frames(3);
    click("Export connections…");
    ASSERT_TRUE(shell.app->dialogs().transfer) << "opened although the export cannot start";
    EXPECT_EQ(AppProbe::file_dialog(*shell.app).purpose(), frame::JobKind::OpenProject) << "the running job stays";
    ASSERT_TRUE(h().item("Export to file…"));
    EXPECT_FALSE(clickable("Export to file…"));
    ASSERT_TRUE(h().item("Choose file…"));
    // A click on the disabled button must not replace the running job, which the purpose checked
    // next would show.
    click("Export to file…");
    EXPECT_EQ(AppProbe::file_dialog(*shell.app).purpose(), frame::JobKind::OpenProject);

    click("Close");
    EXPECT_FALSE(shell.app->dialogs().transfer);
    // The same steps can be queued from outside the dialog. While a job runs they may open the
    // transfer dialog, but must not start a job of their own.
    for (const auto step : {frame::act::TransferConnections::Step::OpenDialog, frame::act::TransferConnections::Step::Import}) {
        shell.app->queue(frame::act::TransferConnections{step});
        frames();
        EXPECT_TRUE(shell.app->dialogs().transfer) << int(step);
        EXPECT_EQ(AppProbe::file_dialog(*shell.app).purpose(), frame::JobKind::OpenProject);
        // Closes the dialog so that the next round starts without one; else its check would pass
        // on the dialog left from this round.
        press(tessel_ui::Key::Escape);
        EXPECT_FALSE(shell.app->dialogs().transfer);
    }
}

TEST_F(ProjectDialogs, TheExportsAnswerWritesTheFileAndTheDialogSaysSo) {
    const ::hvx_test::TempDir dir;
    const auto path = dir.path() / "connections.hvx.json";
    // The folder becomes the home folder, so the path shown to the user is shortened to "~" while
    // the stored path stays complete.
    AppProbe::home(*shell.app) = dir.path();
    // Hands over the path as if the file dialog had just answered, so the test needs no real
    // dialog.
    shell.app->finish_job(h().ctx(), frame::JobKind::ExportConnections, frame::JobResult{path});
    ASSERT_TRUE(shell.app->dialogs().transfer) << "the answer opens the dialog";
    ASSERT_TRUE(shell.app->dialogs().transfer->exported);
    // The shell lists the connection "linea", but its mock plug-in hands over nothing to export.
    // The count is that of exported entries, and a file with an empty list is still written.
    EXPECT_EQ(shell.app->dialogs().transfer->exported->count, 0u);
    EXPECT_EQ(shell.app->dialogs().transfer->exported->path, path);
    EXPECT_EQ(shell.app->dialogs().transfer->exported->shown, "~/connections.hvx.json");
    const auto written = nlohmann::json::parse(*hvx_core::read_file(path));
    EXPECT_EQ(written["type"], "Halvex Connections");
    EXPECT_EQ(written["version"], 1);
    EXPECT_TRUE(written["connections"].empty());

    // A path under a file, not a folder: the dialog shows why.
    ASSERT_TRUE(hvx_core::write_file_atomic(dir.path() / "file", "x"));
    // "file" is an ordinary file, so no folder of that name can be made and the write has to fail.
    shell.app->finish_job(h().ctx(), frame::JobKind::ExportConnections,
                          frame::JobResult{dir.path() / "file" / "c.json"});
    EXPECT_TRUE(shell.app->dialogs().transfer->preview_error);
    EXPECT_FALSE(shell.app->dialogs().transfer->exported) << "the earlier export's success line goes";
    frames();
    // A failed export must not block the next one.
    EXPECT_TRUE(clickable("Export to file…"));
}

// A plug-in with saved connections to export, one of them broken.
class Exporting : public NiceMock<ShellMock> {
public:
    using NiceMock<ShellMock>::NiceMock;
    // Only the first text is a JSON object. "[1, 2]" parses but is an array, and "not json" does
    // not parse; both have to be left out without making the export fail.
    std::vector<ExportEntry> export_connections() override {
        return {{"linea", "Line A", R"({"name": "Line A", "host": "10.0.0.5"})"}, {"bad", "Bad", "[1, 2]"},
                {"press", "Press", "not json"}};
    }
};

TEST(TransferFile, EveryObjectUnderItsProtocolWithEveryProjectSiteAndSortedKeys) {
    std::vector<PluginEntry> entries;
    // The entry owns its plug-in through a unique_ptr and cannot be copied, so it is moved in; an
    // initializer list would need a copy.
    entries.push_back(PluginEntry{
        std::make_unique<Exporting>(ProtocolKind::OpcUa,
                                    std::vector{summary("linea", ProtocolKind::OpcUa, LinkState::Connected, "hall")}),
        false});
    Registry registry = Registry::from_entries(std::move(entries));
    // No connection uses the site "bench", yet it has to be in the file.
    const auto file = frame::write_transfer_file(registry, {{"bench", "Test bench"}, {"hall", "Hall"}});
    ASSERT_TRUE(file) << file.error();
    // The count is of connections written, so the two entries left out are not in it.
    EXPECT_EQ(file->count, 1u);
    // ordered_json keeps the keys in the order of the text. The plain json type sorts them itself
    // and would hide a file with unsorted keys.
    const auto json = nlohmann::ordered_json::parse(file->text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"connections", "sites", "type", "version"}));
    ASSERT_EQ(json["connections"].size(), 1u);
    EXPECT_EQ(json["connections"][0]["protocol"], "opcua");
    EXPECT_EQ(json["connections"][0]["connection"]["host"], "10.0.0.5");
    std::vector<std::string> connection_keys;
    for (const auto& [key, value] : json["connections"][0]["connection"].items()) connection_keys.push_back(key);
    // The plug-in's text has "name" before "host", so this order can only come from sorting nested
    // objects as well.
    EXPECT_EQ(connection_keys, (std::vector<std::string>{"host", "name"})) << "a plug-in's keys are sorted too";
    EXPECT_EQ(json["sites"], nlohmann::ordered_json::parse(
                                 R"([{"id": "bench", "name": "Test bench"}, {"id": "hall", "name": "Hall"}])"));
    EXPECT_NE(file->text.find("\n  \"sites\""), std::string::npos) << "two spaces per level";
}

}  // namespace
}  // namespace halvex_test

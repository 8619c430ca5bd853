// The connections transfer dialog's import, driven like a user through the headless harness: a file
// chosen, its preview, ticking entries, the import through the plug-ins, the sites it brings into
// the project, the report and the toast.
#include "frame/app.hpp"
#include "frame/dialogs/import_list.hpp"
#include "frame/dialogs/transfer_dialog.hpp"
#include "shell_fixture.hpp"

#include <hvx_core/file_write.hpp>

#include <tessel_ui/icons.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace halvex_test {
namespace {

using namespace halvex;
using frame::ImportList;
using frame::ImportRowText;
using Status = ImportRowText::Status;

// Only the kind, summary, note and saved flag vary between the rows tested here; the first and
// third fields stay at fixed fillers.
frame::ImportSource source(std::string summary, std::optional<std::string> note = std::nullopt, bool saved = false,
                           ProtocolKind kind = ProtocolKind::Modbus) {
    return frame::ImportSource{0, kind, "{}", std::move(summary), std::move(note), saved};
}

// Fixes which text wins when an entry has several. The detail is the note if there is one, else
// the summary, and the problem when the entry has no source. "Already saved" outranks "needs
// attention": Press has both a note and the saved flag, so its status is AlreadySaved while its
// detail still shows the note.
TEST(ImportRows, LabelStatusAndDetailOfEachKindOfEntry) {
    ImportList list;
    list.entries = {{"Boiler", {}}, {"Press", {}}, {"Line", {}}, {"Dock", {}}, {"", "Entry 5 is not a connection"}};
    // Runs parallel to entries, index by index. The fifth slot is empty because an entry with a
    // problem has nothing to import, and that is what makes its row read "Can't import".
    list.sources = {source("TCP · 10.0.0.7:502"), source("RTU", "Map x is not in the maps folder", true),
                    source("mqtts", "Client certificate missing", false, ProtocolKind::Mqtt),
                    source("opc.tcp://dock", std::nullopt, false, ProtocolKind::OpcUa), std::nullopt};
    struct Case {
        std::string_view label;
        Status status;
        std::string_view word;
        std::string_view detail;
    } cases[] = {
        {"Boiler · MB", Status::None, "", "TCP · 10.0.0.7:502"},
        {"Press · MB", Status::AlreadySaved, "already saved", "Map x is not in the maps folder"},
        {"Line · MQ", Status::NeedsAttention, "needs attention", "Client certificate missing"},
        {"Dock · UA", Status::None, "", "opc.tcp://dock"},
        {"Can't import", Status::CantImport, "can't import", "Entry 5 is not a connection"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ImportRowText text = frame::import_row_text(list, i);
        // The index is streamed into each check so that a failure names the row.
        EXPECT_EQ(text.label, cases[i].label) << i;
        EXPECT_EQ(text.status, cases[i].status) << i;
        EXPECT_EQ(frame::status_word(text.status), cases[i].word) << i;
        EXPECT_EQ(text.detail, cases[i].detail) << i;
    }
}

// The noun follows the number imported, not the number skipped: 1 gives "connection", 0 and 3 give
// "connections". The skipped part disappears when nothing was skipped.
TEST(ImportReportText, CountsWithThePluralRuleAndTheSkipped) {
    struct Case {
        std::size_t imported, skipped;
        std::string_view text;
    } cases[] = {{1, 1, "Imported 1 connection, 1 skipped."},
                 {3, 0, "Imported 3 connections."},
                 {0, 2, "Imported 0 connections, 2 skipped."}};
    for (const Case& c : cases) {
        frame::ImportReport report;
        // The count in the text comes from the size of the list of ids, so repeating one
        // placeholder id is enough.
        report.imported.assign(c.imported, "id");
        report.skipped = c.skipped;
        EXPECT_EQ(frame::imported_text(report), c.text);
    }
    EXPECT_EQ(frame::import_button_text(1), "Import 1 connection");
    EXPECT_EQ(frame::import_button_text(0), "Import 0 connections");
}

// A site must pass three tests: listed in the file, wanted by an imported connection, and unknown
// to the project. Here "bench" is already in the project, nobody wants "roof", and "cellar" is
// wanted but not in the file, which leaves "hall". It is listed twice and comes in once, under its
// first name.
TEST(SitesToBring, OnlyTheFilesSitesOfImportedConnectionsThatTheProjectLacks) {
    const std::vector<project::ProjectSite> file = {{"hall", "Hall"}, {"bench", "Bench"}, {"roof", "Roof"}, {"hall", "Again"}};
    const std::vector<project::ProjectSite> project = {{"bench", "Test bench"}};
    EXPECT_EQ(frame::sites_to_bring(file, project, {"hall", "bench", "cellar"}),
              (std::vector<project::ProjectSite>{{"hall", "Hall"}}));
    // With no site wanted, nothing comes along, whatever the file lists.
    EXPECT_TRUE(frame::sites_to_bring(file, project, {}).empty());
}

// A Modbus plug-in that previews and imports entries of the form {"name": ..., "site": ..., "note":
// ...} (the note is the remark its preview gives); it refuses to save one named "Broken".
class Importing : public NiceMock<ShellMock> {
public:
    using NiceMock<ShellMock>::NiceMock;
    // Leaves `listed` untouched, so a preview can be repeated without effect. The name is
    // required: at() throws without it, so test entries must carry one. A missing site merely
    // leaves the summary's end blank.
    hvx_core::Result<ImportPreview> check_import(std::string_view entry) override {
        const auto json = nlohmann::json::parse(entry);
        std::optional<std::string> note;
        if (json.contains("note")) note = json["note"].get<std::string>();
        return ImportPreview{json.at("name"), "TCP · " + json.value("site", std::string()), note};
    }
    hvx_core::Result<std::string> import_connection(PluginCtx&, std::string_view entry, const ImportOptions&) override {
        const auto json = nlohmann::json::parse(entry);
        const std::string name = json.at("name");
        // Returns before `listed` changes, so a refused entry leaves no connection behind and uses
        // up no id.
        if (name == "Broken") return hvx_core::fail("the port is taken");
        // The number is the size of the list before the new entry joins it. The fixture starts
        // with one connection, so the first import becomes "imported-1".
        std::string id = "imported-" + std::to_string(listed.size());
        ConnectionSummary saved = summary(id, ProtocolKind::Modbus, LinkState::NotConnected, json.value("site", ""));
        saved.name = name;
        listed.push_back(saved);
        return id;
    }
};

// An app with one Modbus plug-in, which already lists "linea" at the project's only site, "bench".
// Members are destroyed in reverse order, so the app goes before the harness and the folder it was
// used with.
struct TransferImport : ::testing::Test {
    ::hvx_test::TempDir dir;
    tessel_ui::testing::Harness harness;
    // Not owned: it points at the plug-in inside the app's registry and is valid only while `app`
    // lives.
    Importing* modbus = nullptr;
    std::unique_ptr<frame::App> app;

    TransferImport() {
        std::vector<PluginEntry> entries;
        auto plugin = std::make_unique<Importing>(ProtocolKind::Modbus,
                                                  std::vector{summary("linea", ProtocolKind::Modbus,
                                                                      LinkState::NotConnected, "bench")});
        // Taken before the move below, which leaves `plugin` empty but does not relocate the
        // object itself.
        modbus = plugin.get();
        entries.push_back(PluginEntry{std::move(plugin), false});
        project::Project project;
        project.name = "Test";
        project.sites = {{"bench", "Test bench"}};
        app = std::make_unique<frame::App>(Registry::from_entries(std::move(entries)), std::move(project), Settings{},
                                           std::nullopt);
        // Takes the plug-in's connections into the registry before the first frame, so that
        // "linea" is known when a file is previewed.
        AppProbe::registry(*app).merge_connections();
        frames();
    }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i) harness.frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    void click(std::string_view id) {
        // A fatal assertion in a helper ends the helper only; the calling test runs on, so its
        // later checks may fail as well.
        ASSERT_TRUE(harness.item(id)) << id;
        // The rectangle comes from a frame already drawn, so after a change of state a frame must
        // run before the click.
        harness.move_mouse(harness.rect(id).centre());
        frames(1);
        // Press and release get a frame each, because the app sees the mouse only when a frame
        // runs; both within one frame would hide the press.
        harness.mouse_down();
        frames(1);
        harness.mouse_up();
        frames(2);
    }
    // A disabled button is still an item but does not sense clicks. A missing item gives false
    // too, so false alone does not prove that the button is drawn.
    bool clickable(std::string_view id) {
        const auto item = harness.item(id);
        return item && item->sense == tessel_ui::Sense::Click;
    }
    // The file chosen in the import's file dialog.
    void choose(const std::string& text) {
        const auto path = dir.path() / "connections.hvx.json";
        ASSERT_TRUE(hvx_core::write_file_atomic(path, text));
        // Hands the path over as the result of a finished file dialog, so no native dialog opens.
        // The dialog reads the file from disk, which is why it is written first.
        app->finish_job(harness.ctx(), frame::JobKind::ImportConnections, frame::JobResult{path});
        frames(3);
        // The tests do not open the transfer dialog beforehand: handling the chosen file must
        // leave it open with a preview.
        ASSERT_TRUE(app->dialogs().transfer);
        ASSERT_TRUE(app->dialogs().transfer->preview) << app->dialogs().transfer->preview_error.value_or("");
    }
    // What the toast in the bottom-right corner reads once it has slid in, line by line (blanks
    // paint nothing).
    std::vector<std::string> toast_text() {
        // Moves the clock past the slide-in, then draws one frame so that the toast is painted at
        // its resting place.
        harness.advance(0.5);
        frames(1);
        // The area spans x 908 to 1264 and y 684 to 764 of the 1280 by 800 window.
        return harness.text_lines_in(tessel_ui::Rect({1280 - 16 - 356, 800 - 36 - 80}, {1280 - 16, 800 - 36}));
    }
};

// One entry for each outcome, by index: 0 imports and brings a new site, 1 previews well but is
// refused on saving, 2 is already saved, 3 has no plug-in. "bench" has another name here than in
// the project, to show that the project's name is kept.
constexpr std::string_view mixed_file = R"({"type": "Halvex Connections", "version": 1,
  "sites": [{"id": "hall", "name": "Hall"}, {"id": "roof", "name": "Roof"}, {"id": "bench", "name": "Other bench"}],
  "connections": [
    {"protocol": "modbus", "connection": {"name": "Boiler", "site": "hall"}},
    {"protocol": "modbus", "connection": {"name": "Broken", "site": "roof"}},
    {"protocol": "modbus", "connection": {"name": "Name of linea", "site": "bench"}},
    {"protocol": "mqtt", "connection": {"name": "Line"}}]})";

TEST_F(TransferImport, OneRefusedEntryGivesAnAmberReportAWarningToastAndOnlyTheImportedConnectionsSite) {
    choose(std::string(mixed_file));
    // Refers into the dialog's preview, which the import drops, so it may be read only before the
    // click on the import button.
    const ImportList& preview = *app->dialogs().transfer->preview;
    // "Broken" is ticked as well: its refusal comes only when it is saved, not in the preview.
    EXPECT_EQ(preview.selection, (std::set<std::size_t>{0, 1})) << "an entry already saved starts unticked";
    EXPECT_TRUE(harness.item("Choose another file…"));
    EXPECT_TRUE(harness.item("Name of linea · MB"));
    EXPECT_TRUE(harness.item("Can't import")) << "MQTT is not in this build";
    ASSERT_TRUE(clickable("Import 2 connections"));

    click("Import 2 connections");
    // Valid until the dialog is closed further down; after that the state is read through
    // dialogs() again.
    const frame::TransferDialog& dialog = *app->dialogs().transfer;
    EXPECT_FALSE(dialog.preview) << "the preview is gone after the import";
    ASSERT_TRUE(dialog.report);
    // Skipped counts every entry that was not saved: the refused one, the unticked one and the
    // MQTT one. With the one imported that makes the file's four.
    EXPECT_EQ(frame::imported_text(*dialog.report), "Imported 1 connection, 3 skipped.");
    // Shorter than the skipped count, since leaving out an entry that is already saved is no
    // problem to report.
    EXPECT_EQ(dialog.report->problems,
              (std::vector<std::string>{"Broken not saved: the port is taken", "MQTT is not in this build"}));
    EXPECT_TRUE(harness.item("Choose file…"));
    // The harness returns painted text without its blanks, hence the run-together strings below.
    const std::vector<std::string> lines = harness.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Imported1connection,3skipped."), lines.end()) << "the summary";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Brokennotsaved:theportistaken"), lines.end()) << "its problem";

    // Only the site of the connection that was saved joins the project, under the file's name for it.
    EXPECT_EQ(app->project().sites,
              (std::vector<project::ProjectSite>{{"bench", "Test bench"}, {"hall", "Hall"}}));
    // A site was added, so the project has changes to save; an import that brings no site leaves
    // it unchanged.
    EXPECT_TRUE(app->project().dirty);
    // The new site's row is keyed by its id after "s:" and starts unfolded, so the imported
    // connection shows under it.
    EXPECT_TRUE(app->explorer().expanded.contains("s:hall"));
    ASSERT_TRUE(app->registry().summary("imported-1"));
    EXPECT_EQ(app->registry().summary("imported-1")->name, "Boiler");

    // The title, the upload glyph centred beside both lines, then the detail.
    EXPECT_EQ(toast_text(), (std::vector<std::string>{"Imported1connection", std::string(tessel_ui::icons::upload),
                                                      "Nothingisdialled:openonewhenyouneedit"}));

    // Closing drops the report: the dialog opens empty again.
    click("Close");
    EXPECT_FALSE(app->dialogs().transfer);
    // Queued actions are carried out while frames run, hence the frames before the next check.
    app->queue(frame::act::TransferConnections{});
    frames();
    ASSERT_TRUE(app->dialogs().transfer);
    EXPECT_FALSE(app->dialogs().transfer->report);
    EXPECT_FALSE(app->dialogs().transfer->preview);
}

TEST_F(TransferImport, TickingEntriesChangesTheCountAndAnEntryThatCannotBeImportedStaysOut) {
    choose(std::string(mixed_file));
    // Ticks go by entry index: {0, 1} loses 0 and leaves {1}. The button is found by its label,
    // which holds the count, so its id changes with each tick.
    click("Boiler · MB");
    EXPECT_EQ(app->dialogs().transfer->preview->selection, (std::set<std::size_t>{1}));
    ASSERT_TRUE(clickable("Import 1 connection"));
    click("Boiler · MB");
    click("Broken · MB");
    // An entry already saved starts unticked but can be ticked by hand. After the three clicks 0
    // is back, 1 is out and 2 is in.
    click("Name of linea · MB");
    EXPECT_EQ(app->dialogs().transfer->preview->selection, (std::set<std::size_t>{0, 2}));
    click("Can't import");
    EXPECT_EQ(app->dialogs().transfer->preview->selection, (std::set<std::size_t>{0, 2})) << "no tick for it";
    click("Boiler · MB");
    click("Name of linea · MB");
    EXPECT_TRUE(app->dialogs().transfer->preview->selection.empty());
    // The button stays visible with nothing ticked, and only stops taking clicks.
    ASSERT_TRUE(harness.item("Import 0 connections"));
    EXPECT_FALSE(clickable("Import 0 connections"));
}

TEST_F(TransferImport, ARunningFileDialogDisablesTheImportAndTheFileChoice) {
    choose(std::string(mixed_file));
    // The sender stays in scope to the end of the test and sends nothing, so the job below remains
    // pending.
    auto [tx, rx] = hvx_core::channel<frame::JobResult>();
    // The pending job is of another kind than the import's own, so the buttons must also wait for
    // a file dialog opened for something else.
    AppProbe::file_dialog(*app).start(frame::JobKind::OpenProject, std::move(rx));
    frames();
    ASSERT_TRUE(harness.item("Import 2 connections"));
    EXPECT_FALSE(clickable("Import 2 connections"));
    EXPECT_FALSE(clickable("Choose another file…"));
    click("Import 2 connections");
    EXPECT_TRUE(app->dialogs().transfer->preview) << "nothing was imported";
    // The one left is "linea", which the fixture put there.
    EXPECT_EQ(modbus->listed.size(), 1u);
}

TEST_F(TransferImport, EveryEntrySavedGivesAGreenReportWithTheRemarks) {
    // A and B name a site the project has, and C names none; its note travels from the preview
    // into the report.
    choose(R"({"type": "Halvex Connections", "version": 1, "sites": [],
      "connections": [{"protocol": "modbus", "connection": {"name": "A", "site": "bench"}},
                      {"protocol": "modbus", "connection": {"name": "B", "site": "bench"}},
                      {"protocol": "modbus", "connection": {"name": "C", "note": "Map x is not in the maps folder"}}]})");
    click("Import 3 connections");
    const frame::TransferDialog& dialog = *app->dialogs().transfer;
    ASSERT_TRUE(dialog.report);
    EXPECT_EQ(frame::imported_text(*dialog.report), "Imported 3 connections.");
    EXPECT_TRUE(dialog.report->problems.empty()) << "a remark is no problem: the summary stays green";
    // Each remark is prefixed with its connection's name; A and B gave none, so they add no line.
    EXPECT_EQ(dialog.report->notes, (std::vector<std::string>{"C: Map x is not in the maps folder"}));
    EXPECT_EQ(dialog.report->imported.size(), 3u);
    EXPECT_EQ(app->project().sites.size(), 1u) << "no site listed in the file, none brought";
    // Connections are kept by the plug-in, so saving them does not by itself change the project.
    EXPECT_FALSE(app->project().dirty);
    EXPECT_EQ(toast_text().front(), "Imported3connections");
}

}  // namespace
}  // namespace halvex_test

// What the shell's file dialogs' answers change in the window, seen in the frames a window without
// input draws after them: the dialog's thread sends the answer and wakes the window, which draws the
// frame that takes it and then only the frames asked for.
#include "frame/app.hpp"
#include "shell_fixture.hpp"

#include <hvx_core/channel.hpp>
#include <hvx_test/support.hpp>
#include <tessel_ui/icons.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace halvex_test {
namespace {

using namespace halvex;

// A Modbus plug-in with two connections to export, that previews entries of the form {"name": ...}.
class Transferring : public NiceMock<ShellMock> {
public:
    using NiceMock<ShellMock>::NiceMock;
    std::vector<ExportEntry> export_connections() override {
        return {{"a", "Boiler", R"({"name": "Boiler"})"}, {"b", "Chiller", R"({"name": "Chiller"})"}};
    }
    hvx_core::Result<ImportPreview> check_import(std::string_view entry) override {
        return ImportPreview{nlohmann::json::parse(entry).at("name"), "TCP", std::nullopt};
    }
};

struct AnswerFrames : ::testing::Test {
    ::hvx_test::TempDir dir;
    tessel_ui::testing::Harness harness;
    std::unique_ptr<frame::App> app;

    AnswerFrames() {
        std::vector<PluginEntry> entries;
        entries.push_back(PluginEntry{std::make_unique<Transferring>(ProtocolKind::Modbus,
                                                                     std::vector<ConnectionSummary>{}),
                                      false});
        project::Project project;
        project.name = "Test";
        project.default_file_name = "test.hvx.yaml";
        app = std::make_unique<frame::App>(Registry::from_entries(std::move(entries)), std::move(project), Settings{},
                                           std::nullopt);
        frame();
        idle();
    }
    void frame() {
        harness.frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    // The frames the window asks for, run until it asks for none; false when it never settles.
    bool idle() { return harness.idle([&] { frame(); }) < 16; }
    // The last frame's text, line by line, joined.
    std::string shown() {
        std::string all;
        for (const std::string& line : harness.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}))) all += line + "\n";
        return all;
    }
    bool clickable(std::string_view id) {
        const auto item = harness.item(id);
        return item && item->sense == tessel_ui::Sense::Click;
    }
    // The file dialog for `kind` runs while the window is idle, then answers as the dialog's thread
    // does: the answer, then a wake-up.
    void answer(frame::JobKind kind, frame::JobResult result) {
        auto [tx, rx] = hvx_core::channel<frame::JobResult>();
        AppProbe::file_dialog(*app).start(kind, std::move(rx));
        frame();
        ASSERT_TRUE(idle());
        ASSERT_TRUE(app->file_dialog_busy());
        tx.send(std::move(result));
        harness.ctx().repaint_handle().request();
        harness.idle([&] { frame(); }, 30);  // a toast slides in for a quarter of a second, frame by frame
        ASSERT_FALSE(app->file_dialog_busy()) << "the woken frame took the answer";
    }
};

struct Case {
    const char* name;
    bool transfer_open;  // the transfer dialog is up while the file dialog runs
    frame::JobKind kind;
    std::function<frame::JobResult(const std::filesystem::path& dir)> answer;
    std::string text;       // a line the window shows after the answer, spaces left out
    std::string clickable;  // an item that takes clicks again once the dialog answered; empty: none
};

TEST_F(AnswerFrames, EveryAnswerShowsInTheFramesAfterItWithoutInput) {
    ::hvx_test::write_text(dir / "two.hvx.json", R"({"type": "Halvex Connections", "version": 1, "sites": [],
      "connections": [{"protocol": "modbus", "connection": {"name": "Boiler"}},
                      {"protocol": "modbus", "connection": {"name": "Chiller"}}]})");
    ::hvx_test::write_text(dir / "broken.hvx.json", "{");
    ::hvx_test::write_text(dir / "plant.hvx.yaml", "# Halvex project\nversion: 1\nname: Plant\n");
    ::hvx_test::write_text(dir / "file", "x");
    using frame::JobKind;
    using frame::JobResult;
    const auto cancelled = [](const std::filesystem::path&) { return JobResult{std::nullopt}; };
    const Case cases[] = {
        {"export", true, JobKind::ExportConnections, [](const auto& d) { return JobResult{d / "out.hvx.json"}; },
         "Exported2connections.", "Export to file…"},
        {"export_not_written", true, JobKind::ExportConnections,
         [](const auto& d) { return JobResult{d / "file" / "out.hvx.json"}; }, "", "Export to file…"},
        {"export_cancelled", true, JobKind::ExportConnections, cancelled, "", "Export to file…"},
        {"export_with_the_dialog_closed", false, JobKind::ExportConnections,
         [](const auto& d) { return JobResult{d / "again.hvx.json"}; }, "Exported2connections.", "Export to file…"},
        {"import", true, JobKind::ImportConnections, [](const auto& d) { return JobResult{d / "two.hvx.json"}; },
         "Chiller·MB", "Import 2 connections"},
        {"import_not_a_file", true, JobKind::ImportConnections,
         [](const auto& d) { return JobResult{d / "broken.hvx.json"}; }, "", "Choose file…"},
        {"import_cancelled", true, JobKind::ImportConnections, cancelled, "", "Choose file…"},
        {"open_project", false, JobKind::OpenProject, [](const auto& d) { return JobResult{d / "plant.hvx.yaml"}; },
         "Projectopened", ""},
        {"save_project", false, JobKind::SaveProject, [](const auto& d) { return JobResult{d / "saved.hvx.yaml"}; },
         "Projectsaved", ""},
        {"export_tags", false, JobKind::ExportTags, [](const auto& d) { return JobResult{d / "tags.csv"}; },
         "Tagsexported", ""},
        {"no_file_dialog", false, JobKind::ExportTags,
         [](const auto&) { return JobResult(hvx_core::fail("The file dialog failed")); }, "Nofiledialog", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.transfer_open) {
            app->queue(frame::act::TransferConnections{});
            frame();
            ASSERT_TRUE(idle());
            ASSERT_TRUE(app->dialogs().transfer);
        } else {
            AppProbe::dialogs(*app).transfer.reset();
        }
        answer(c.kind, c.answer(dir.path()));
        if (!c.text.empty()) {
            EXPECT_NE(shown().find(c.text), std::string::npos) << shown();
        }
        if (!c.clickable.empty()) {
            EXPECT_TRUE(clickable(c.clickable)) << c.clickable << " greyed";
        }
        // The next case starts from a quiet window without the toast of this one.
        AppProbe::dialogs(*app).transfer.reset();
        harness.advance(5);
        frame();
        ASSERT_TRUE(idle());
    }
}

TEST_F(AnswerFrames, AnIdleWindowAsksForNoFrame) {
    EXPECT_FALSE(harness.scheduler().sleep_budget(harness.now())) << "settled after the first frames";
    app->queue(frame::act::TransferConnections{});
    frame();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(harness.scheduler().sleep_budget(harness.now())) << "with the transfer dialog up";
}

}  // namespace
}  // namespace halvex_test

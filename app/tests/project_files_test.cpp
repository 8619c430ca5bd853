// Opening, saving and starting projects through the shell's actions and file dialogs, with real files
// in a temporary folder: the dialogs each action asks for, the toasts, the recent projects, the
// question about unsaved changes, the project's dialogs a new project closes, and the tags CSV export.
#include "frame/app.hpp"
#include "frame/jobs.hpp"
#include "project/project_file.hpp"
#include "shell_fixture.hpp"

#include <hvx_core/channel.hpp>
#include <hvx_core/file_write.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace halvex_test {
namespace {

using namespace halvex;
using frame::JobKind;
using frame::JobResult;

// No session bus and no display: every file dialog ends at once with why there is none.
std::optional<std::string> no_desktop(const char*) { return std::nullopt; }

std::string no_blanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

struct ProjectFiles : ::testing::Test, ShellDriver {
    frame::App& app = *shell.app;
    ::hvx_test::TempDir dir;

    ProjectFiles() : ShellDriver({{ProtocolKind::Modbus, {summary("linea", ProtocolKind::Modbus, LinkState::Connected)}}}) {
        AppProbe::dialog_env(app) = no_desktop;
        AppProbe::home(app) = dir.path();
        AppProbe::project(app) = project::Project::sample();
        shell.frame();
    }
    std::string title() const { return app.notice() ? app.notice()->title : std::string("(no toast)"); }
    std::string detail() const { return app.notice() ? app.notice()->body : std::string(); }
    void answer(JobKind kind, const std::filesystem::path& path) {
        app.finish_job(shell.harness().ctx(), kind, JobResult{path});
    }
    // Frames until `done`, while the file dialog's thread works beside the window (its pace is the
    // machine's: a sanitizer or a loaded machine slows it), or until the wait is plainly stuck.
    template <typename Done>
    void frames_until(Done done) {
        const auto stuck = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < stuck) {
            shell.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Frames until the file dialog's thread has put the path prompt up (no desktop portal here).
    bool prompt_up() {
        frames_until([&] { return AppProbe::dialogs(app).path.has_value(); });
        shell.frame();
        return AppProbe::dialogs(app).path.has_value();
    }
    // Frames until the file dialog's answer was taken.
    void dialog_done() {
        frames_until([&] { return !app.file_dialog_busy(); });
    }
    // What the window reads once the answer's notice has become the toast and slid in, line by line
    // without blanks (they paint nothing). The answer may be taken in any frame of a click, so the
    // toast is read where the user reads it rather than as a notice still waiting.
    std::string window_text() {
        shell.frame();
        shell.harness().advance(0.5);
        shell.frame();
        std::string text;
        for (const auto& line : shell.harness().text_lines_in(shell.harness().ctx().screen_rect())) text += line + "\n";
        return text;
    }
};

TEST_F(ProjectFiles, EachDialogAsksWhatItsPurposeNeeds) {
    AppProbe::project(app).file_path = dir / "plant-floor.hvx.yaml";
    struct Case {
        JobKind kind;
        std::string_view title;
        std::optional<std::string> name;
        bool in_project_folder;
        std::string_view filter;
        std::vector<std::string> extensions;
    };
    const Case cases[] = {
        {JobKind::OpenProject, "Open a project", std::nullopt, true, "Halvex project", {"yaml", "yml"}},
        {JobKind::SaveProject, "Save the project", "plant-floor.hvx.yaml", false, "Halvex project", {"yaml", "yml"}},
        {JobKind::ExportTags, "Export the tags", "plant-floor.tags.csv", true, "CSV", {"csv"}},
        {JobKind::ExportConnections, "Export connections", "connections.hvx.json", true, "Connections (JSON)",
         {"json"}},
        {JobKind::ImportConnections, "Import connections", std::nullopt, true, "Connections (JSON)", {"json"}},
    };
    for (const Case& c : cases) {
        const auto request = frame::request_for(app, c.kind);
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.file_name, c.name) << c.title;
        EXPECT_EQ(request.start_folder, c.in_project_folder ? std::optional(dir.path()) : std::nullopt) << c.title;
        EXPECT_EQ(request.filter.name, c.filter);
        EXPECT_EQ(request.filter.extensions, c.extensions) << c.title;
    }

    // Another ending is suggested unchanged; a bare file name has no folder to start in.
    AppProbe::project(app).file_path = "plant.yaml";
    const auto bare = frame::request_for(app, JobKind::ExportTags);
    EXPECT_EQ(bare.file_name, "plant.yaml");
    EXPECT_FALSE(bare.start_folder);
    AppProbe::project(app).file_path.reset();
    EXPECT_FALSE(frame::request_for(app, JobKind::OpenProject).start_folder);
}

TEST_F(ProjectFiles, CtrlSSavesABoundProjectWithoutADialog) {
    const auto path = dir / "plans" / "plant-floor.hvx.yaml";
    AppProbe::project(app).file_path = path;
    AppProbe::project(app).dirty = true;
    AppProbe::settings(app).recent_projects = {(dir / "other.hvx.yaml").string(), path.string()};
    shell.harness().press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    shell.frame();

    EXPECT_FALSE(app.file_dialog_busy()) << "no dialog";
    EXPECT_EQ(title(), "Project saved");
    EXPECT_EQ(detail(), "~/plans/plant-floor.hvx.yaml");
    EXPECT_EQ(app.notice()->icon, tessel_ui::icons::save);
    EXPECT_EQ(*hvx_core::read_file(path), project::yaml::write(app.project())) << "the missing folder was made";
    EXPECT_FALSE(app.project().dirty);
    EXPECT_EQ(app.settings().recent_projects, (std::vector<std::string>{path.string(), (dir / "other.hvx.yaml").string()}));
    EXPECT_EQ(app.settings().last_project, path.string());
}

TEST_F(ProjectFiles, ASavedProjectReopensByteForByte) {
    const auto path = dir / "floor.yaml";  // no ".hvx.yaml": the name is used as given
    answer(JobKind::SaveProject, path);
    ASSERT_EQ(title(), "Project saved");
    const std::string first = *hvx_core::read_file(path);
    EXPECT_EQ(first, project::sample_text());
    EXPECT_FALSE(std::filesystem::exists(dir / "floor.yaml.hvx.yaml"));

    AppProbe::project(app) = project::Project{};
    AppProbe::fusion(app).selected = "cr1.temp";
    AppProbe::fusion(app).view = frame::act::TagsView::Pairs;
    answer(JobKind::OpenProject, path);
    EXPECT_EQ(title(), "Project opened");
    EXPECT_EQ(detail(), "floor.yaml");
    EXPECT_EQ(app.notice()->icon, tessel_ui::icons::folder_open);
    EXPECT_EQ(app.project().name, "Plant floor");
    EXPECT_EQ(app.project().file_path, path);
    EXPECT_FALSE(app.fusion().selected) << "the tags page starts over";
    EXPECT_EQ(app.fusion().view, frame::act::TagsView::Tags);

    answer(JobKind::SaveProject, dir / "again.yaml");
    EXPECT_EQ(*hvx_core::read_file(dir / "again.yaml"), first);
}

TEST_F(ProjectFiles, RecentProjectsKeepEightNewestFirst) {
    std::vector<std::string> recent;
    for (int i = 0; i < 8; ++i) {
        const auto path = dir / ("p" + std::to_string(i) + ".hvx.yaml");
        ASSERT_TRUE(hvx_core::write_atomic(path, project::sample_text()));
        recent.push_back(path.string());
    }
    AppProbe::settings(app).recent_projects = recent;
    answer(JobKind::OpenProject, recent[2]);
    ASSERT_EQ(app.settings().recent_projects.size(), 8u);
    EXPECT_EQ(app.settings().recent_projects[0], recent[2]);
    EXPECT_EQ(app.settings().recent_projects[1], recent[0]);
    EXPECT_EQ(app.settings().recent_projects[3], recent[3]);

    const auto ninth = dir / "ninth.hvx.yaml";
    ASSERT_TRUE(hvx_core::write_atomic(ninth, project::sample_text()));
    answer(JobKind::OpenProject, ninth);
    ASSERT_EQ(app.settings().recent_projects.size(), 8u);
    EXPECT_EQ(app.settings().recent_projects[0], ninth.string());
    EXPECT_EQ(app.settings().recent_projects.back(), recent[6]) << "the oldest went";
}

TEST_F(ProjectFiles, FailuresChangeNothing) {
    const auto broken = dir / "broken.hvx.yaml";
    ASSERT_TRUE(hvx_core::write_atomic(broken, "# Halvex project\nversion: 1\nname: [\n"));
    AppProbe::project(app).dirty = true;
    const project::Project before = app.project();
    app.open_tab(view_of("linea"));
    answer(JobKind::OpenProject, broken);
    EXPECT_EQ(title(), "The project could not be opened");
    EXPECT_FALSE(detail().empty());
    EXPECT_EQ(app.notice()->icon, tessel_ui::icons::alert_triangle);
    EXPECT_EQ(app.project(), before);
    EXPECT_EQ(app.strip().tabs.size(), 1u);
    EXPECT_TRUE(app.settings().recent_projects.empty());

    ASSERT_TRUE(hvx_core::write_atomic(dir / "file", "x"));
    answer(JobKind::SaveProject, dir / "file" / "p.hvx.yaml");
    EXPECT_EQ(title(), "The project could not be saved");
    EXPECT_FALSE(detail().empty());
    EXPECT_TRUE(app.project().dirty);
    EXPECT_FALSE(app.project().file_path) << "still unbound";
}

TEST_F(ProjectFiles, WithoutADesktopEveryDialogAsksForThePathInTheWindow) {
    AppProbe::project(app).dirty = false;
    ASSERT_TRUE(hvx_core::write_atomic(dir / "plant-floor.tags.csv", "earlier"));
    struct Case {
        const char* what;
        AppAction action;
        std::string shown;                  // the path the prompt opens with
        std::optional<std::string> typed;   // typed over it
        int submits;                        // presses of the prompt's button
        std::string toast;
        std::string detail;
    };
    const std::string home = dir.path().string();
    const Case cases[] = {
        {"save", frame::act::SaveProject{}, home + "/plant-floor.hvx.yaml", std::nullopt, 1, "Project saved",
         "~/plant-floor.hvx.yaml"},
        {"tags over an earlier file", frame::act::ExportTags{}, home + "/plant-floor.tags.csv", std::nullopt, 2,
         "Tags exported", "~/plant-floor.tags.csv"},
        {"open", frame::act::OpenProject{}, home + "/", home + "/plant-floor.hvx.yaml", 1, "Project opened",
         "plant-floor.hvx.yaml"},
    };
    for (const Case& c : cases) {
        app.queue(c.action);
        ASSERT_TRUE(prompt_up()) << c.what;
        EXPECT_EQ(AppProbe::dialogs(app).path->path, c.shown) << c.what;
        if (c.typed) {  // typed over what the field shows, as a user does
            shell.harness().press_key(tessel_ui::Key::A, tessel_ui::mods::ctrl);
            shell.frame();
            shell.harness().type_text(*c.typed);
            shell.frame();
            EXPECT_EQ(AppProbe::dialogs(app).path->path, *c.typed) << c.what;
        }
        const std::string button = std::string(AppProbe::dialogs(app).path->request.save() ? "Save" : "Open");
        for (int n = 0; n < c.submits; ++n) {
            pointer.click(n == 0 ? button : std::string("Replace"));
            shell.frame();
        }
        dialog_done();
        const std::string shown = window_text();
        const std::size_t toast = shown.find("\n" + no_blanks(c.toast) + "\n");
        ASSERT_NE(toast, std::string::npos) << c.what << ":\n" << shown;
        EXPECT_NE(shown.find("\n" + no_blanks(c.detail) + "\n", toast), std::string::npos) << c.what << ":\n" << shown;
        EXPECT_FALSE(AppProbe::dialogs(app).path) << c.what;
    }
    EXPECT_EQ(*hvx_core::read_file(dir / "plant-floor.hvx.yaml"), project::sample_text());
    EXPECT_NE(*hvx_core::read_file(dir / "plant-floor.tags.csv"), "earlier") << "replaced only when asked twice";
}

TEST_F(ProjectFiles, ACancelledPromptIsACancelledDialog) {
    AppProbe::dialog_env(app) = [](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "DISPLAY") return ":99";
        return std::nullopt;
    };
    app.queue(frame::act::OpenProject{});
    ASSERT_TRUE(prompt_up()) << "a display without a reachable portal asks in the window";
    pointer.click("Cancel");
    dialog_done();
    ASSERT_FALSE(app.file_dialog_busy());
    EXPECT_EQ(title(), "(no toast)");
}

TEST_F(ProjectFiles, ReplacingUnsavedChangesAsksFirst) {
    AppProbe::project(app).dirty = true;
    const project::Project before = app.project();
    app.queue(frame::act::NewProject{});
    frames();
    ASSERT_TRUE(shell.harness().item("Discard")) << "the question is up";
    EXPECT_EQ(app.project(), before) << "nothing replaced yet";
    click("Cancel");
    EXPECT_FALSE(shell.harness().item("Discard"));
    EXPECT_EQ(app.project(), before);

    app.queue(frame::act::OpenProject{});
    frames();
    EXPECT_FALSE(app.file_dialog_busy()) << "no file dialog before the answer";
    pointer.click("Discard");
    ASSERT_TRUE(prompt_up()) << "the open dialog was asked for";
    pointer.click("Cancel");
    dialog_done();
    EXPECT_EQ(app.project(), before) << "nothing chosen, nothing replaced";

    AppProbe::settings(app).last_project = "somewhere";
    app.queue(frame::act::NewProject{});
    frames();
    click("Discard");
    EXPECT_EQ(app.project().name, "Untitled");
    EXPECT_EQ(app.project().file_name(), "untitled.hvx.yaml");
    EXPECT_FALSE(app.project().dirty);
    EXPECT_FALSE(app.settings().last_project);
}

TEST_F(ProjectFiles, SaveInTheQuestionSavesAndThenGoesOn) {
    const auto path = dir / "plant.hvx.yaml";
    AppProbe::project(app).file_path = path;
    AppProbe::project(app).dirty = true;
    app.queue(frame::act::NewProject{});
    frames();
    click("Save");
    EXPECT_EQ(*hvx_core::read_file(path), project::sample_text());
    EXPECT_EQ(app.project().name, "Untitled") << "the new project follows the save";

    // Without a file the save needs a dialog; when none can be shown, the project stays.
    AppProbe::project(app) = project::Project::sample();
    AppProbe::project(app).dirty = true;
    app.queue(frame::act::NewProject{});
    frames();
    pointer.click("Save");
    ASSERT_TRUE(prompt_up());
    pointer.click("Cancel");
    dialog_done();
    EXPECT_EQ(app.project().name, "Plant floor");
    EXPECT_FALSE(app.dialogs().after_save) << "a later save goes on with nothing";
}

TEST_F(ProjectFiles, AProjectChangedWhileTheOpenDialogIsUpStays) {
    const auto other = dir / "other.hvx.yaml";
    ASSERT_TRUE(hvx_core::write_atomic(other, "version: 1\nname: Other plant\n"));
    for (const bool changed : {true, false}) {
        SCOPED_TRACE(changed);
        AppProbe::project(app) = project::Project::sample();
        app.queue(frame::act::OpenProject{});
        app.drain_actions();  // the dialog is up; its answer has not come
        if (changed) {
            AppProbe::project(app).tags.pop_back();
            AppProbe::project(app).dirty = true;
        }
        const project::Project before = app.project();
        answer(JobKind::OpenProject, other);
        if (changed) {
            EXPECT_EQ(app.project(), before) << "the change made meanwhile stays";
            EXPECT_EQ(title(), "The project was not opened");
        } else {
            EXPECT_EQ(app.project().name, "Other plant");
        }
        frames();  // the file dialog's own answer (no desktop here) comes and goes
    }

    // Nor does a new project take the place of one whose save dialog is up.
    AppProbe::project(app) = project::Project::sample();
    AppProbe::project(app).dirty = true;
    app.queue(frame::act::SaveProject{});
    app.drain_actions();
    ASSERT_TRUE(app.file_dialog_busy());
    app.queue(frame::act::NewProject{.discard_changes = true});
    app.drain_actions();
    EXPECT_EQ(app.project().name, "Plant floor");
    frames();
}

// The Open dialog leaves the window usable, so the user may open one of the project's dialogs over
// the project the chosen file replaces. The chosen project shares its ids but names its site, tag and
// pair otherwise: the dialog closes with the project it was opened over, and its button, still where
// it was, changes nothing in the new one.
TEST_F(ProjectFiles, AnOpenedProjectClosesTheDialogsOfTheOneBefore) {
    project::Project other = project::Project::sample();
    other.name = "Other plant";
    other.sites[0].name = "Other bench";
    other.tags[0].label = "other_room.temp";
    other.pairs[0].label = "Other room temperature";
    const auto path = dir / "other.hvx.yaml";
    ASSERT_TRUE(hvx_core::write_atomic(path, project::yaml::write(other)));
    hvx_core::Result<project::Project> opened = project::Project::load(path);
    ASSERT_TRUE(opened);
    opened->file_path = path;

    struct Case {
        AppAction opens;
        std::string_view confirm;
    };
    const Case cases[] = {
        {frame::act::EditTag{"cr1.temp"}, "Save tag"},
        {frame::act::SitePrompt{"bench"}, "Rename"},
        {frame::act::EditPair{"g1"}, "Save pair"},
        {frame::act::ConfirmDeleteTag{"cr1.temp"}, "Delete tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confirm);
        AppProbe::project(app) = project::Project::sample();
        app.queue(frame::act::OpenProject{});
        app.drain_actions();
        // The Open dialog stays up until the test answers it.
        auto [tx, rx] = hvx_core::channel<JobResult>();
        AppProbe::file_dialog(app).start(JobKind::OpenProject, std::move(rx));
        act(c.opens);
        frames();
        ASSERT_TRUE(h().item(c.confirm)) << "the dialog is up over the open project";
        const auto where = h().rect(c.confirm).centre();

        tx.send(JobResult{path});
        frames();
        EXPECT_EQ(app.project().name, "Other plant");
        EXPECT_FALSE(h().item(c.confirm)) << "the dialog closed with the project it was opened over";
        pointer.click(where);
        frames();
        EXPECT_EQ(app.project(), *opened) << "nothing of the dialog reached the new project";
        EXPECT_FALSE(app.project().dirty);
    }
}

// A new project that follows the save asked for in the question about unsaved changes: the save
// dialog leaves the window usable too, and the tag editor opened meanwhile adds nothing to it.
TEST_F(ProjectFiles, ANewProjectClosesTheDialogsOfTheOneBefore) {
    AppProbe::project(app).dirty = true;
    AppProbe::dialogs(app).after_save = frame::Replacement::NewProject;
    auto [tx, rx] = hvx_core::channel<JobResult>();
    AppProbe::file_dialog(app).start(JobKind::SaveProject, std::move(rx));
    act(frame::act::EditTag{"cr1.temp"});
    frames();
    ASSERT_TRUE(h().item("Save tag"));
    const auto where = h().rect("Save tag").centre();

    tx.send(JobResult{dir / "saved.hvx.yaml"});
    frames();
    EXPECT_EQ(app.project().name, "Untitled") << "the new project follows the save";
    EXPECT_FALSE(h().item("Save tag"));
    pointer.click(where);
    frames();
    EXPECT_TRUE(app.project().tags.empty());
    EXPECT_FALSE(app.project().dirty);
}

TEST_F(ProjectFiles, ClosingTheWindowWithUnsavedChangesAsksFirst) {
    tessel_ui::Context& ctx = shell.harness().ctx();
    EXPECT_TRUE(app.may_close(ctx)) << "nothing unsaved: the window closes at once";

    AppProbe::project(app).dirty = true;
    EXPECT_FALSE(app.may_close(ctx));
    frames();
    ASSERT_TRUE(shell.harness().item("Discard")) << "the question is up";
    // The screen's lines of glyphs (spaces draw none); the question wraps after "Save them".
    std::string shown;
    for (const std::string& line : shell.harness().text_lines_in({{0, 0}, {1280, 800}})) shown += line + "\n";
    EXPECT_NE(shown.find("\nbeforeclosingHalvex?\n"), std::string::npos) << shown;
    click("Cancel");
    EXPECT_FALSE(ctx.take_close_request()) << "the window stays";

    // Save writes the file first; then the window closes and asks nothing more.
    const auto path = dir / "plant.hvx.yaml";
    AppProbe::project(app).file_path = path;
    EXPECT_FALSE(app.may_close(ctx));
    frames();
    click("Save");
    EXPECT_EQ(*hvx_core::read_file(path), project::sample_text());
    EXPECT_TRUE(ctx.take_close_request());
    EXPECT_TRUE(app.may_close(ctx));
}

TEST_F(ProjectFiles, DiscardInTheQuestionClosesTheWindowWithoutSaving) {
    tessel_ui::Context& ctx = shell.harness().ctx();
    const auto path = dir / "plant.hvx.yaml";
    AppProbe::project(app).file_path = path;
    AppProbe::project(app).dirty = true;
    EXPECT_FALSE(app.may_close(ctx));
    frames();
    click("Discard");
    EXPECT_TRUE(ctx.take_close_request());
    EXPECT_TRUE(app.may_close(ctx));
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing saved";
}

// A quit signal (kill, Ctrl+C in the terminal, the session's end) closes the window as its close
// button does: at once with nothing unsaved, else after the question; one more while the question is
// up closes without it, and nothing is saved.
TEST_F(ProjectFiles, AQuitSignalClosesTheWindowAsItsCloseButtonDoes) {
    tessel_ui::Context& ctx = shell.harness().ctx();
    bool signalled = false;
    app.set_quit_requests([&] { return std::exchange(signalled, false); });
    const auto path = dir / "plant.hvx.yaml";
    AppProbe::project(app).file_path = path;
    // The signal's frame takes it; the question shows in the frames after.
    const auto quit_signal = [&] {
        signalled = true;
        shell.frame();
        frames();
    };
    // The question before closing is on the screen (its lines of glyphs; spaces draw none).
    const auto asking = [&] {
        std::string shown;
        for (const std::string& line : shell.harness().text_lines_in({{0, 0}, {1280, 800}})) shown += line + "\n";
        return shown.find("\nclosingHalvex?\n") != std::string::npos;
    };

    AppProbe::project(app).dirty = true;
    quit_signal();
    EXPECT_FALSE(ctx.take_close_request()) << "the project holds changes";
    ASSERT_TRUE(asking());
    click("Cancel");
    EXPECT_FALSE(ctx.take_close_request());
    EXPECT_FALSE(asking());

    quit_signal();
    EXPECT_FALSE(ctx.take_close_request()) << "cancelled, the question is asked again";
    ASSERT_TRUE(asking());
    quit_signal();
    EXPECT_TRUE(ctx.take_close_request()) << "a second signal while it is up";
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing saved";
}

TEST_F(ProjectFiles, AQuitSignalWithNothingUnsavedClosesTheWindowAtOnce) {
    tessel_ui::Context& ctx = shell.harness().ctx();
    bool signalled = false;
    app.set_quit_requests([&] { return std::exchange(signalled, false); });
    frames();
    EXPECT_FALSE(ctx.take_close_request()) << "no signal, no close";
    signalled = true;
    shell.frame();
    EXPECT_TRUE(ctx.take_close_request());
}

TEST_F(ProjectFiles, TheTagsExportWritesTheTagsPage) {
    ON_CALL(*shell.mocks[0], read_tag(::testing::_)).WillByDefault([](const project::ProjectTag& tag) {
        Reading r;
        r.value = tag.id == "big" ? TagValue{std::int64_t{9007199254740993}} : TagValue{std::string("=cmd")};
        r.read_at = 1'714'552'200'250;
        return hvx_core::Result<Reading>(r);
    });
    ON_CALL(*shell.mocks[0], address_text(::testing::_)).WillByDefault([](const project::ProjectTag& tag) {
        return "unit 1 · " + tag.id;
    });
    AppProbe::project(app).tags.clear();
    for (const char* id : {"big", "text"}) {
        project::ProjectTag tag;
        tag.id = id;
        tag.label = std::string("+") + id;
        tag.connection = "linea";
        AppProbe::project(app).tags.push_back(tag);
    }
    const auto path = dir / "out" / "plant-floor.tags.csv";
    answer(JobKind::ExportTags, path);
    EXPECT_EQ(title(), "Tags exported");
    EXPECT_EQ(detail(), "~/out/plant-floor.tags.csv");
    EXPECT_EQ(app.notice()->icon, tessel_ui::icons::download);
    EXPECT_EQ(*hvx_core::read_file(path),
              "tag,connection,protocol,address,value,eu,quality,updated\r\n"
              "'+big,Name of linea,Modbus,unit 1 · big,9007199254740993,,good,2024-05-01T08:30:00.250Z\r\n"
              "'+text,Name of linea,Modbus,unit 1 · text,'=cmd,,good,2024-05-01T08:30:00.250Z\r\n");

    ASSERT_TRUE(hvx_core::write_atomic(dir / "file", "x"));
    answer(JobKind::ExportTags, dir / "file" / "t.csv");
    EXPECT_EQ(title(), "The tags could not be exported");
    EXPECT_FALSE(detail().empty());
}

}  // namespace
}  // namespace halvex_test

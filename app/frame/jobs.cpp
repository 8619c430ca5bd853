// The file-dialog job and the project's open, save and tags export.
#include "frame/jobs.hpp"

#include "frame/shell_access.hpp"
#include "app_helpers/rows.hpp"
#include "file_dialog/file_dialog.hpp"
#include "fmt/display.hpp"
#include "fusion/tags_csv.hpp"
#include "project/project_file.hpp"

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/utf8.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::frame {

namespace {

constexpr std::size_t recent_limit = 8;
constexpr std::string_view tags_extension = ".tags.csv";

const file_dialog::Filter& project_filter() {
    static const file_dialog::Filter filter{"Halvex project", {"yaml", "yml"}};
    return filter;
}

const file_dialog::Filter& connections_filter() {
    static const file_dialog::Filter filter{"Connections (JSON)", {"json"}};
    return filter;
}

// The folder of the project's file; none without a file or for a bare file name.
std::optional<std::filesystem::path> project_folder(const project::Project& project) {
    if (!project.file_path) return std::nullopt;
    std::filesystem::path folder = project.file_path->parent_path();
    if (folder.empty()) return std::nullopt;
    return folder;
}

// The project's file name with every ".hvx.yaml" turned into ".tags.csv".
std::string tags_file_name(std::string name) {
    const std::string_view from = project::file_extension;
    for (std::size_t at = name.find(from); at != std::string::npos; at = name.find(from, at + tags_extension.size()))
        name.replace(at, from.size(), tags_extension);
    return name;
}

void remember_project(App& app) {
    if (!app.project().file_path) return;
    const std::string text = remembered_text(*app.project().file_path);
    app.edit_settings().change([&](Settings& settings) {
        auto& recent = settings.recent_projects;
        recent.erase(std::remove(recent.begin(), recent.end(), text), recent.end());
        recent.insert(recent.begin(), text);
        if (recent.size() > recent_limit) recent.resize(recent_limit);
        settings.last_project = text;
    });
}

request::ShowToast warning(std::string title, std::string detail) {
    return request::ShowToast{std::move(title), std::move(detail), std::string(tessel_ui::icons::alert_triangle),
                              Tone::None};
}

}  // namespace

std::string remembered_text(const std::filesystem::path& path) { return hvx_core::utf8::lossy(path.native()); }

file_dialog::DialogRequest request_for(const App& app, JobKind kind) {
    file_dialog::DialogRequest request;
    request.start_folder = project_folder(app.project());
    switch (kind) {
        case JobKind::OpenProject:
            request.title = "Open a project";
            request.filter = project_filter();
            break;
        case JobKind::SaveProject:
            request.title = "Save the project";
            request.file_name = app.project().file_name();
            request.start_folder.reset();
            request.filter = project_filter();
            break;
        case JobKind::ExportTags:
            request.title = "Export the tags";
            request.file_name = tags_file_name(app.project().file_name());
            request.filter = {"CSV", {"csv"}};
            break;
        case JobKind::ExportConnections:
            request.title = "Export connections";
            request.file_name = "connections.hvx.json";
            request.filter = connections_filter();
            break;
        case JobKind::ImportConnections:
            request.title = "Import connections";
            request.filter = connections_filter();
            break;
    }
    return request;
}

bool start_job(App& app, JobKind kind) {
    if (app.file_dialog_busy()) return false;
    return app.start_file_dialog(kind, request_for(app, kind));
}

std::optional<std::pair<JobKind, JobResult>> FileDialogSlot::poll() {
    if (!rx_) return std::nullopt;
    hvx_core::Received<JobResult> got = rx_->try_recv();
    if (got.status == hvx_core::RecvStatus::Empty) return std::nullopt;
    rx_.reset();
    if (got.status == hvx_core::RecvStatus::Value) return std::pair{purpose_, std::move(*got.value)};
    return std::pair{purpose_, JobResult(hvx_core::fail("The file dialog failed"))};
}

bool save_project(App& app, const std::filesystem::path& path) {
    const hvx_core::Status written = hvx_core::write_atomic(path, project::yaml::write(app.project()));
    if (!written) {
        HVX_WARN("halvex::project", fmt::format("the project was not saved: {}", written.error()),
                 {"path", path.string()});
        app.notify(warning("The project could not be saved", written.error()));
        return false;
    }
    project::Project& project = ShellAccess::project(app);
    project.file_path = path;
    project.dirty = false;
    remember_project(app);
    app.notify(request::ShowToast{"Project saved", app.project().location_text(app.home()),
                                  std::string(tessel_ui::icons::save), Tone::None});
    return true;
}

void finish_save(App& app, bool saved) {
    const std::optional<Replacement> then = std::exchange(ShellAccess::dialogs(app).after_save, std::nullopt);
    if (saved && then) app.queue(replacement_action(*then));
}

void open_project(App& app, const std::filesystem::path& path) {
    hvx_core::Result<project::Project> loaded = project::Project::load(path);
    if (!loaded) {
        app.notify(warning("The project could not be opened", loaded.error()));
        return;
    }
    project::Project& project = ShellAccess::project(app);
    project = std::move(*loaded);
    project.file_path = path;
    project.dirty = false;
    ShellAccess::fusion(app).start_over();
    ShellAccess::dialogs(app).close_project_dialogs();
    remember_project(app);
    app.notify(request::ShowToast{"Project opened", app.project().file_name(),
                                  std::string(tessel_ui::icons::folder_open), Tone::None});
}

void export_tags(App& app, const std::filesystem::path& path) {
    const auto rows = fusion::tags::tag_rows(app.registry(), tag_plugins(app.registry(), app.project().tags));
    const hvx_core::Status written = hvx_core::write_atomic(path, fusion::tags::tags_csv(rows));
    if (!written) {
        app.notify(warning("The tags could not be exported", written.error()));
        return;
    }
    app.notify(request::ShowToast{"Tags exported", display::home_relative(path, app.home()),
                                  std::string(tessel_ui::icons::download), Tone::None});
}

namespace {

// The chosen project replaces the open one unless that was changed while the dialog was up: those
// changes were never part of the question about unsaved changes.
void finish_open(App& app, const std::filesystem::path& path, const std::optional<project::Project>& replaces) {
    if (replaces && !(app.project() == *replaces)) {
        app.notify(warning("The project was not opened",
                           "It changed while the file dialog was open. Save or discard those changes, then open the "
                           "file again."));
        return;
    }
    open_project(app, path);
}

}  // namespace

void App::finish_job(tessel_ui::Context& /*ctx*/, JobKind kind, JobResult result) {
    const std::optional<project::Project> replaces = std::exchange(open_replaces_, std::nullopt);
    if (!result) {
        if (kind == JobKind::SaveProject) finish_save(*this, false);
        notify(warning("No file dialog", result.error()));
        return;
    }
    if (!*result) {  // cancelled
        if (kind == JobKind::SaveProject) finish_save(*this, false);
        return;
    }
    const std::filesystem::path& path = **result;
    switch (kind) {
        case JobKind::OpenProject: finish_open(*this, path, replaces); break;
        case JobKind::SaveProject: finish_save(*this, save_project(*this, path)); break;
        case JobKind::ExportTags: export_tags(*this, path); break;
        case JobKind::ExportConnections: finish_export(*this, path); break;
        case JobKind::ImportConnections: finish_import(*this, path); break;
    }
}

}  // namespace halvex::frame

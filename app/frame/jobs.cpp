// The file-dialog job and the project's open and save.
#include "frame/jobs.hpp"

#include "file_dialog/file_dialog.hpp"
#include "project/project_file.hpp"

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::frame {

namespace {

constexpr std::size_t recent_limit = 8;

file_dialog::DialogRequest request_for(const App& app, JobKind kind) {
    file_dialog::DialogRequest request;
    const file_dialog::Filter projects{"Halvex projects", {"hvx.yaml", "yaml"}};
    switch (kind) {
        case JobKind::OpenProject:
            request.title = "Open a project";
            request.filter = projects;
            break;
        case JobKind::SaveProject:
            request.title = "Save the project";
            request.file_name = app.project.file_name();
            request.filter = projects;
            break;
        case JobKind::ExportTags:
            request.title = "Export tags";
            request.file_name = "tags.csv";
            request.filter = {"CSV files", {"csv"}};
            break;
        case JobKind::ImportConnections:
            request.title = "Import connections";
            request.filter = {"Connections files", {"hvx.json", "json"}};
            break;
        default:
            request.title = "Export connections";
            request.file_name = "connections.hvx.json";
            request.filter = {"Connections files", {"hvx.json", "json"}};
            break;
    }
    if (app.project_dir) request.start_folder = *app.project_dir;
    return request;
}

void remember_recent(App& app, const std::filesystem::path& path) {
    const std::string text = path.string();
    auto& recent = app.settings.recent_projects;
    recent.erase(std::remove(recent.begin(), recent.end(), text), recent.end());
    recent.insert(recent.begin(), text);
    if (recent.size() > recent_limit) recent.resize(recent_limit);
    app.settings.last_project = text;
    app.settings_changed();
}

}  // namespace

bool start_job(App& app, JobKind kind) {
    if (app.job_rx || !app.repaint) return false;
    app.pending_job = kind;
    app.job_rx = file_dialog::spawn(*app.repaint, request_for(app, kind));
    return true;
}

void save_project(App& app, const std::filesystem::path& path) {
    const hvx_core::Status written = hvx_core::write_file_atomic(path, project::yaml::write(app.project));
    if (!written) {
        HVX_WARN("halvex::project", fmt::format("the project was not saved: {}", written.error()),
                 {"path", path.string()});
        app.notice = Notice{"The project could not be saved", written.error(),
                            std::string(tessel_ui::icons::alert_triangle), Tone::Bad};
        return;
    }
    app.project.file_path = path;
    app.project.dirty = false;
    remember_recent(app, path);
    app.notice = Notice{"Project saved", app.project.file_name(), std::string(tessel_ui::icons::check), Tone::Good};
}

void open_project(App& app, const std::filesystem::path& path) {
    hvx_core::Result<project::Project> loaded = project::Project::load(path);
    if (!loaded) {
        app.notice = Notice{"The project could not be opened", loaded.error(),
                            std::string(tessel_ui::icons::alert_triangle), Tone::Bad};
        return;
    }
    app.project = std::move(*loaded);
    remember_recent(app, path);
    app.notice = Notice{"Project opened", app.project.file_name(), std::string(tessel_ui::icons::check), Tone::Good};
}

void App::finish_job(tessel_ui::Context& /*ctx*/, JobKind kind, JobResult result) {
    if (!result) {
        notice = Notice{"No file dialog", result.error(), std::string(tessel_ui::icons::alert_triangle), Tone::Warning};
        return;
    }
    if (!*result) return;  // cancelled
    const std::filesystem::path& path = **result;
    switch (kind) {
        case JobKind::OpenProject: open_project(*this, path); break;
        case JobKind::SaveProject: save_project(*this, path); break;
        case JobKind::ExportConnections: finish_export(*this, path); break;
        case JobKind::ImportConnections: finish_import(*this, path); break;
        default:
            // The tags CSV is written by the project's export code.
            notice = Notice{"The tags could not be exported", "Exporting is not part of this build yet",
                            std::string(tessel_ui::icons::alert_triangle), Tone::Warning};
            break;
    }
}

}  // namespace halvex::frame

// The one background file-dialog job of the shell (open a project, save it under a new name, export
// the tags), and saving the project to a known path.
#pragma once

#include "frame/app.hpp"

#include <filesystem>

namespace halvex::frame {

// Starts the file dialog for `kind` unless a job runs already (then nothing happens and the result
// is false). Without a window to wake (before the first frame) nothing starts either.
bool start_job(App& app, JobKind kind);

// Writes the project to `path` and says so in the toast; on success the project takes the path and
// is no longer dirty, and the path goes to the recent projects.
void save_project(App& app, const std::filesystem::path& path);

// Opens the project at `path` in place of the current one ("Project opened" or "The project could
// not be opened").
void open_project(App& app, const std::filesystem::path& path);

}  // namespace halvex::frame

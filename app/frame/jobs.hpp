// The one file dialog of the shell at a time (open a project, save it under a new name, export the
// tags, export or import connections), and what the answers do with the project.
#pragma once

#include "frame/app.hpp"

#include <filesystem>
#include <string_view>

namespace halvex::frame {

// The dialog the shell shows for `kind`: its title, suggested name, start folder and filter.
file_dialog::DialogRequest request_for(const App& app, JobKind kind);

// Starts the file dialog for `kind` unless one runs already (then nothing happens and the result is
// false). Without a window to wake (before the first frame) nothing starts either.
bool start_job(App& app, JobKind kind);

// Writes the project to `path` as it stands (no extension added) and says so in the toast; on
// success the project takes the path and is no longer dirty, and the path goes first in the recent
// projects. False when the file could not be written.
bool save_project(App& app, const std::filesystem::path& path);

// Goes on with what waited for a save (the question about unsaved changes) when it worked, and
// forgets it either way.
void finish_save(App& app, bool saved);

// Opens the project at `path` in place of the current one ("Project opened" or "The project could
// not be opened"); the tags page starts over and the dialogs that worked on the replaced one close.
void open_project(App& app, const std::filesystem::path& path);

// Writes the tags page's values as CSV to `path` ("Tags exported" or "The tags could not be
// exported").
void export_tags(App& app, const std::filesystem::path& path);

// The answer of the export's file dialog: writes the file to `path` and shows the outcome (or why
// there is none) in the transfer dialog, opening it when it was closed.
void finish_export(App& app, const std::filesystem::path& path);

// The answer of the import's file dialog: reads the file and shows its preview (or why there is
// none) in the transfer dialog, opening it when it was closed.
void finish_import(App& app, const std::filesystem::path& path);

// The preview of a connections file's text (or why it gives none) in the transfer dialog, opening it
// when it was closed: what an import shows once the file is read.
void preview_import(App& app, std::string_view text);

// The path as the settings remember it: its text, with bytes that are not UTF-8 replaced.
std::string remembered_text(const std::filesystem::path& path);

}  // namespace halvex::frame

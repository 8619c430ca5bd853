// The shell's file chooser, lent to every plug-in through its host context: a plug-in's Open and
// Save dialogs ask it instead of talking to the desktop themselves.
#pragma once

#include <hvx_core/result.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvex {

struct FileFilter {
    std::string name;                     // "CSV"
    std::vector<std::string> extensions;  // "csv" (a leading dot is allowed); empty: no filter
};

struct FileRequest {
    std::string title;                     // the dialog's window title
    std::optional<std::string> file_name;  // a suggested name: with one the dialog saves, else it opens
    std::optional<std::filesystem::path> start_folder;
    FileFilter filter;
    // The folder the caller names for a desktop without a file-chooser portal: a save goes there
    // under a free name (the suggested one, else "-2", "-3", ...); an open answers the failure, and
    // the caller reads its own fixed file there. None: the program's own path prompt asks instead,
    // unless `prompt` is off because the caller has a path field of its own for the failure.
    std::optional<std::filesystem::path> fallback_folder = std::nullopt;
    bool prompt = true;

    bool save() const { return file_name.has_value(); }
};

// The chosen path, none when the user cancelled, or why no dialog could run.
using FileAnswer = hvx_core::Result<std::optional<std::filesystem::path>>;

// Runs one dialog to its end on the calling thread, waiting for the user: call it from a worker,
// never from a frame. A copy may be kept and called from any thread.
using FileChooser = std::function<FileAnswer(const FileRequest&)>;

}  // namespace halvex

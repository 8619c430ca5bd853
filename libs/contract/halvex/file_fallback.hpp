// What a file dialog does when the desktop has no file-chooser portal (many plant laptops have
// none): a save whose caller names a folder goes there under a free name, and any other dialog asks
// for the path in the program's own prompt, which the window shows. Decided here once, for the
// shell's dialogs and for every plug-in's, so an exporter only names its folder.
#pragma once

#include <halvex/file_chooser.hpp>

#include <hvx_core/repaint.hpp>
#include <hvx_core/result.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace halvex::files {

namespace fs = std::filesystem;

// A chooser's failure that says no portal could be asked ("No desktop portal (...)"), as against a
// portal that failed while it ran.
bool is_no_portal(std::string_view error);

// `wanted` when nothing is there yet (a dangling link counts as something); else the first free
// "stem-2.ext", "stem-3.ext", ... beside it, so a name the program picks never replaces a file.
fs::path free_path(const fs::path& wanted);

// The in-window path prompts: a dialog's worker asks and waits, the window shows the oldest one and
// answers it. Shared by both through a shared pointer, since a worker may outlive the window.
class PathPrompts {
public:
    struct Asked {
        std::uint64_t id = 0;
        FileRequest request;
    };

    // The window's handle, asked for a frame when a prompt comes.
    void set_repaint(hvx_core::RepaintHandle repaint);
    // On a worker: waits for the window's answer, the typed path or none when the user cancelled.
    // A stop request, or prompts closed at exit, end the wait with "The file dialog was closed".
    FileAnswer ask(const FileRequest& request, std::stop_token stop = {});
    // On the window: the oldest prompt not answered yet.
    std::optional<Asked> front() const;
    void answer(std::uint64_t id, std::optional<fs::path> path);
    // Every wait ends, and later asks end at once.
    void close();

private:
    struct Waiting {
        Asked asked;
        std::optional<FileAnswer> answer;
    };
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Waiting> waiting_;
    std::uint64_t next_id_ = 1;
    bool closed_ = false;
    hvx_core::RepaintHandle repaint_;
};

// The prompt's first text: for a save the suggested name in the start folder (else in `home`), for
// an open that folder with a closing separator.
std::string prompt_text(const FileRequest& request, const std::optional<fs::path>& home);
// A path typed into the prompt (blanks around it ignored), or what to say instead: "Type the path
// of the file.", "Type the full path, from the root of the disk.", "That is a folder: add a file
// name.", for an open "There is no file <path>.", for a save "The folder <folder> does not exist."
// Reads the file system, never changes it.
hvx_core::Result<fs::path> check_prompted_path(const FileRequest& request, std::string_view typed);

// The answer of a dialog whose chooser found no portal (`why`): for a save with a fallback folder
// its suggested name there, made free; without a fallback folder the prompt's answer when the
// request allows one and there are prompts; else the failure `why` as it stands.
FileAnswer without_portal(const FileRequest& request, std::string why, PathPrompts* prompts,
                          std::stop_token stop = {});

// Whether `without_portal` would wait for the window's prompt rather than answer at once.
bool waits_for_prompt(const FileRequest& request, const PathPrompts* prompts);

}  // namespace halvex::files

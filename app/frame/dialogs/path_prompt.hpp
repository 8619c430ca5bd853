// The path prompt: where the desktop has no file-chooser portal, the program's own small dialog
// asks for the path of the file to open or save, for the shell's dialogs and for every plug-in's
// (halvex::files::PathPrompts). Its state lives in `AppDialogs::path` while a prompt is shown.
#pragma once

#include <halvex/file_fallback.hpp>

#include <tessel_ui/context.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace halvex::frame {

struct PathPromptDialog {
    std::uint64_t id = 0;  // the prompt it answers
    FileRequest request;
    std::string path;                  // as typed
    std::optional<std::string> error;  // why the last submit was refused
    // A save's typed path that is taken already and was submitted once: a second submit replaces it.
    std::optional<std::string> replace;
    bool focused = false;  // the field has had the keyboard once
};

// The id its dialog frame keeps its state under.
inline constexpr std::string_view path_prompt_id = "hvx-path";

// The prompt for `asked`, its path filled in from the request (the home folder when it names none).
PathPromptDialog open_path_prompt(const files::PathPrompts::Asked& asked, const std::optional<std::filesystem::path>& home);

// A submit: the checked path, or none with the words left in `dialog.error` (a save over an existing
// file is let through only when submitted twice with the same path).
std::optional<std::filesystem::path> submit_path(PathPromptDialog& dialog);

// The prompt's turn in the dialog layer: shows the oldest prompt not answered, and answers it on a
// submit or a cancel.
void show_path_prompt(std::optional<PathPromptDialog>& record, files::PathPrompts& prompts,
                      const std::optional<std::filesystem::path>& home, tessel_ui::Context& ctx);

}  // namespace halvex::frame

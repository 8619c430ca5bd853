// What a view asks of the plug-in while it draws: a toast, the offline decoder opened with some
// bytes, or bytes saved where the user picks. The plug-in carries them out after the page is drawn.
#pragma once

#include <halvex/file_chooser.hpp>
#include <halvex/plugin_ctx.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace mqtt_ui::views {

// Bytes ready to be saved, with what the Save dialog shows and what the toast says once written.
struct SaveFileAction {
    std::string title;                            // the dialog's title: "Export packets"
    std::string file_name;                        // the suggested name
    std::optional<std::filesystem::path> folder;  // where the dialog opens
    halvex::FileFilter filter;
    std::string contents;
    std::string done_title;   // "12 packets exported"
    bool owner_only = false;  // the file is readable by its owner alone
    friend bool operator==(const SaveFileAction&, const SaveFileAction&) = default;
};

// The toast and the decoder are the application's own requests, handed on as they are.
using ViewAction = std::variant<halvex::request::ShowToast, halvex::request::OpenDecoder, SaveFileAction>;

}  // namespace mqtt_ui::views

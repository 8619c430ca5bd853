// The "File" segment of the tags page: the project as its file would hold it, read-only.
#pragma once

#include <tessel_ui/ui.hpp>

#include <string_view>

namespace halvex::fusion {

// Draws `text` (the project file's YAML, lines ended by "\n" or "\r\n") in the ui's available area.
void project_file_preview(tessel_ui::Ui& ui, std::string_view text);

}  // namespace halvex::fusion

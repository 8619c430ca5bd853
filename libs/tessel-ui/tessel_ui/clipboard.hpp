// The system clipboard, through the window's back end.
#pragma once

#include <string_view>

namespace tessel_ui {

// Puts `text` on the clipboard as it stands. Outside a toolkit context (a plug-in's action run
// without a window) there is no clipboard and nothing happens.
void copy_text(std::string_view text);

}  // namespace tessel_ui

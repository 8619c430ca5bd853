// The Recordings tab: the recording that runs now with its Stop button, the readings files and frame
// logs found in the recordings folder as a table with an inspector, and the inspector's actions (open
// the folder, open a frame in the decoder, delete after a confirmation). The list comes from the
// plug-in's recordings-scan thread, asked for when the page opens, when a recording has just ended,
// on Rescan and after a delete; never every frame, and never read on the window's thread.
#pragma once

#include <tessel_ui/ui.hpp>

namespace mb_ui::plugin {
struct ViewCtx;
struct RecordingsState;
}  // namespace mb_ui::plugin

namespace mb_ui::recordings {

// The program the folder is shown with.
inline constexpr const char* folder_opener = "xdg-open";

void show(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::RecordingsState& page);

}  // namespace mb_ui::recordings

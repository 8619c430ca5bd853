// The application's dialogs use the toolkit's dialog frame (modal over a dimmed backdrop, header,
// body, footer of buttons), which the plug-ins' dialogs share.
#pragma once

#include <tessel_ui/chrome/dialog_frame.hpp>

namespace halvex::frame {

using AppDialog = tessel_ui::chrome::DialogFrame;
using tessel_ui::chrome::forget_dialog;
using tessel_ui::chrome::show_dialog;

}  // namespace halvex::frame

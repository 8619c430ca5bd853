// The new-connection protocol picker: while `picker_open` is set, a popup in the middle of the window
// lists the plug-ins' protocols; choosing one starts that plug-in's new-connection dialog, Escape or a
// click outside closes the picker.
#pragma once

#include <tessel_ui/ui.hpp>

namespace halvex::frame {

class App;

void protocol_picker(App& app, tessel_ui::Ui& ui);

}  // namespace halvex::frame

// Whether a toolkit context is current: dialogs and other windows of their own are drawn only then
// (a plug-in's frame may run without one, as in tests of its state).
#pragma once

namespace tessel_ui {

bool has_toolkit_context();

}  // namespace tessel_ui

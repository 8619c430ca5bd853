// The frame's keyboard steps: the flag that says whether the user navigates by keyboard, and the
// global shortcuts turned into actions.
#pragma once

#include <vector>

namespace tessel_ui {
class Context;
}

namespace halvex {
struct AppAction;
}

namespace halvex::frame {

class App;

// Stores true under the focus-visible key after an arrow key or Tab press without a pointer press,
// false after a pointer press; leaves it alone in a frame with neither.
void update_focus_visible(tessel_ui::Context& ctx);

// Ctrl+K, Ctrl+Shift+L, Ctrl+N, Ctrl+B, Ctrl+O, Ctrl+S and Ctrl+W. While a text field, the protocol
// picker or one of the shell's dialogs holds the focus only Ctrl+K is taken (and does nothing unless
// the palette is open); while the palette is open only Ctrl+K and Ctrl+Shift+L
// act (the others are swallowed); Ctrl+S is left to the page when the active tab has unsaved edits.
// What they ask for goes to `out`.
void take_shortcuts(const App& app, std::vector<AppAction>& out, tessel_ui::Context& ctx);

}  // namespace halvex::frame

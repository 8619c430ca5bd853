// Quitting from outside the window. SIGTERM (`kill`, the session's end at logout), SIGINT (Ctrl+C in
// the terminal) and SIGHUP (the terminal went away) would end the program on the spot, before the
// plug-ins' shutdown: a recording's last buffered second, a settings change still waiting and an
// MQTT session's DISCONNECT would be lost. Here each of them is noted and wakes the window, whose
// next frame takes it as a close request (App::update).
#pragma once

#include <hvx_core/repaint.hpp>

#include <memory>

namespace halvex::quit_signals {

// Installs the handlers and starts the thread that wakes the window through `window` once it holds
// the window's handle (a signal before that waits for the first frame). Once, early in main. A signal
// the program was started with ignored (nohup) stays ignored. No signal is blocked, so a program
// started from here (git, the folder opener) begins with the default actions and the usual mask.
void install(std::shared_ptr<const hvx_core::RepaintCell> window);

// Whether a quit signal came since the last call; false when the handlers are not installed.
bool take();

}  // namespace halvex::quit_signals

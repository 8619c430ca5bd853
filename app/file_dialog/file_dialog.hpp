// The application's open and save dialogs: the desktop's own file chooser, reached through the
// desktop portal. Each dialog runs on a "hvx-file-dialog" thread of its own so that the window keeps
// drawing; its one answer arrives on a channel the caller polls once per frame.
#pragma once

#include "dialog_request.hpp"

#include <halvex/file_fallback.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>
#include <hvx_core/session_bus.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <stop_token>

namespace tessel_ui {
class Context;
}

namespace halvex::file_dialog {

// DISPLAY or WAYLAND_DISPLAY is set.
bool display_present(const hvx_core::EnvLookup& env);
// DBUS_SESSION_BUS_ADDRESS is set, or XDG_RUNTIME_DIR is set and holds "bus".
bool session_bus_present(const hvx_core::EnvLookup& env);

// Starts the dialog and gives the receiver of its one answer. A desktop without a portal goes to
// halvex::files::without_portal: the request's fallback folder, or the window's path `prompts`,
// which the dialog's thread waits for. Without a display and without a session bus, when no prompt
// is to be waited for, nothing is started and the answer is already waiting ("No desktop portal (no
// D-Bus session bus)" without a fallback folder); a thread that cannot be started leaves the
// operating system's text instead. A start folder that is not an existing directory is dropped.
hvx_core::Receiver<Answer> spawn(tessel_ui::Context& ctx, DialogRequest request);
hvx_core::Receiver<Answer> spawn(const hvx_core::RepaintHandle& repaint, DialogRequest request,
                                 const hvx_core::EnvLookup& env = hvx_core::process_env,
                                 std::shared_ptr<files::PathPrompts> prompts = nullptr);

// The dialog runner: runs the request (a save dialog when it suggests a file name) to its end on the
// calling thread, sends its one answer and asks the window for a frame so the answer is seen.
void run(DialogRequest request, hvx_core::Sender<Answer> answer, hvx_core::RepaintHandle repaint,
         std::stop_token stop = {}, const hvx_core::EnvLookup& env = hvx_core::process_env,
         files::PathPrompts* prompts = nullptr);

// At exit: closes the dialogs still open and waits up to `bound` in all for their threads. False when
// some thread did not end in time (it is then left to end on its own).
bool shutdown(std::chrono::milliseconds bound);

// How many dialog threads this process has started.
std::size_t dialogs_started();

}  // namespace halvex::file_dialog

// The dialog's "Test connection": it opens what the form describes (the serial port, the TCP socket
// or the SSH tunnel) on a short-lived named thread and closes it again, sending no Modbus frame.
// The answer comes back over a channel the dialog polls each frame.
#pragma once

#include <mb_ui/connection_dialog/dialog.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace mb_ui::connection_dialog {

// Starts `body` on a detached thread named `name`; false, with the system's text in `error`, when
// the thread could not be created. Tests hand in their own.
using TestSpawner = std::function<bool(std::string_view name, std::function<void()> body, std::string& error)>;
TestSpawner default_test_spawner();

// Runs the checks and, when they pass, the test of the form's transport. `view` lends the secret
// store and the known-hosts file of an SSH test.
void start_test(NewConnDialog& dialog, plugin::ViewCtx& view, const TestSpawner& spawn = default_test_spawner());

// The user trusts the bastion key the last test showed: the test runs again and pins it.
void accept_shown_key(NewConnDialog& dialog, plugin::ViewCtx& view, const TestSpawner& spawn = default_test_spawner());

}  // namespace mb_ui::connection_dialog

// A plug-in's file dialogs without waiting in a frame: each request runs the host's chooser on a
// detached worker thread and answers once on a channel that the plug-in polls every frame. The
// answer asks for a frame, so the window wakes to show it.
#pragma once

#include <halvex/file_chooser.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>
#include <hvx_core/session_bus.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace halvex::files {

namespace fs = std::filesystem;

struct Picked {
    fs::path path;
    friend bool operator==(const Picked&, const Picked&) = default;
};
struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
};
struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
};
using DialogOutcome = std::variant<Picked, Cancelled, Failed>;
struct Pending {
    friend bool operator==(const Pending&, const Pending&) = default;
};
using DialogPoll = std::variant<Pending, Picked, Cancelled, Failed>;
using DialogHandle = hvx_core::Receiver<DialogOutcome>;

// What a dialog needs of the plug-in: the chooser it runs (none: every dialog fails with "No file
// chooser in this build") and the handle that asks for a frame when it answers.
struct Host {
    FileChooser chooser;
    hvx_core::RepaintHandle repaint;
};

// Told of a picked path on the worker, before the answer is sent (e.g. to remember its folder).
using OnPicked = std::function<void(const fs::path&)>;

// Starts the dialog on a thread named `thread_name`: it runs the chooser, sends the one outcome (a
// failure of the chooser as Failed with its text), then asks for a frame. A thread that cannot
// start gives Failed.
DialogHandle spawn_dialog(const Host& host, FileRequest request, const char* thread_name = "file-dialog",
                          OnPicked on_picked = {});
// Whether the desktop can show a dialog at all: a display (DISPLAY or WAYLAND_DISPLAY set, even
// empty) or a session bus (hvx_core::session_bus_address). Without either the reason is "No desktop
// portal (no D-Bus session bus)", and a plug-in answers with it at once instead of starting a thread.
std::optional<std::string> portal_unavailable(const hvx_core::EnvLookup& env = hvx_core::process_env);

// A handle whose first poll gives Failed with `text`.
DialogHandle failed_dialog(std::string text);
// Never waits; a worker gone without an answer gives Failed "The file dialog failed".
DialogPoll poll_dialog(DialogHandle& handle);

}  // namespace halvex::files

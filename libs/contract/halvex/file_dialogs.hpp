// A plug-in's file dialogs without waiting in a frame: each request runs the host's chooser on a
// detached worker thread and answers once on a channel that the plug-in polls every frame. The
// answer asks for a frame, so the window wakes to show it.
#pragma once

#include <halvex/file_chooser.hpp>
#include <halvex/file_fallback.hpp>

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
// chooser in this build"), the handle that asks for a frame when it answers, and the window's path
// prompts for a desktop without a portal (none: such a dialog fails with the chooser's words).
struct Host {
    FileChooser chooser;
    hvx_core::RepaintHandle repaint;
    std::shared_ptr<PathPrompts> prompts = nullptr;
};

// Told of a picked path on the worker, before the answer is sent (e.g. to remember its folder).
using OnPicked = std::function<void(const fs::path&)>;

// Starts the dialog on a thread named `thread_name`: it runs the chooser, sends the one outcome (a
// failure of the chooser as Failed with its text), then asks for a frame. A chooser that finds no
// portal, or `no_portal` (the reason, found before), leads to `without_portal`: the fallback folder
// or the window's prompt, answered at once with no thread when no prompt is needed. A thread that
// cannot start gives Failed.
DialogHandle spawn_dialog(const Host& host, FileRequest request, const char* thread_name = "file-dialog",
                          OnPicked on_picked = {}, std::optional<std::string> no_portal = std::nullopt);
// Whether the desktop can show a dialog at all: a display (DISPLAY or WAYLAND_DISPLAY set, even
// empty) or a session bus (hvx_core::session_bus_address). Without either the reason is "No desktop
// portal (no D-Bus session bus)", which a plug-in hands to spawn_dialog instead of asking the chooser.
std::optional<std::string> portal_unavailable(const hvx_core::EnvLookup& env = hvx_core::process_env);

// A handle whose first poll gives Failed with `text`.
DialogHandle failed_dialog(std::string text);
// Never waits; a worker gone without an answer gives Failed "The file dialog failed".
DialogPoll poll_dialog(DialogHandle& handle);

}  // namespace halvex::files

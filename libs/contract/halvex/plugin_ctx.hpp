// The host context a plug-in receives for one call, and the requests through which it asks the
// application for something. A plug-in never changes the shell's state itself: it appends requests,
// and the application applies them in push order after the call sites of the frame have returned.
#pragma once

#include <halvex/file_chooser.hpp>
#include <halvex/file_fallback.hpp>
#include <halvex/project_records.hpp>
#include <halvex/records.hpp>

#include <hvx_core/secret_store.hpp>
#include <halvex/tab_key.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace halvex {

namespace request {
// Closes every open tab whose key carries this connection id.
struct CloseTabsOf {
    std::string connection;
};
// Shows the application's toast; `kind` chooses the accent colour (None: the icon's own, if any).
struct ShowToast {
    std::string title;
    std::string body;
    std::string icon;  // one icon-font glyph
    Tone kind = Tone::Muted;
};
// Shows a side section; with `toggle`, hides the panel when that section is already shown.
struct ShowSide {
    bool toggle = false;
    SideSection section = SideSection::Explorer;
};
// Makes the connection the one the Browse section shows, and shows that section.
struct BrowseConnection {
    std::string connection;
};
// Puts the bytes into the decoder page and opens it with that decoder ("auto" detects).
struct OpenDecoder {
    std::string decoder;
    std::vector<std::uint8_t> bytes;
};
// Starts a new connection of that protocol; without one the user picks the protocol.
struct NewConnection {
    std::optional<ProtocolKind> kind;
};
// Starts recording this connection (without one: the active tab's), or stops the recording.
struct ToggleRecording {
    std::optional<std::string> connection;
};
// Expands the explorer so that the connection's row shows.
struct RevealConnection {
    std::string connection;
};
// Opens the application's form for a new project tag, filled in from this one.
struct AddTag {
    project::ProjectTag prefill;
};
}  // namespace request

// In this order. OpenTab activates an open tab whose key matches instead of opening a second one.
using PluginRequest =
    std::variant<halvex::OpenTab, request::CloseTabsOf, request::ShowToast, request::ShowSide,
                 request::BrowseConnection, request::OpenDecoder, request::NewConnection, request::ToggleRecording,
                 request::RevealConnection, request::AddTag>;

// Built by the shell right before one plug-in call from its own state and dropped right after: it
// borrows everything but the request queue, so a plug-in must not keep it (or anything it points to)
// beyond the call. Within one frame step every plug-in sees the same values.
struct PluginCtx {
    std::span<const project::ProjectSite> sites;  // the open project's sites
    std::span<const std::string> connection_ids;  // every id of the merged connection list, in order
    std::span<const project::ProjectTag> tags;    // the open project's tags
    std::vector<PluginRequest>& requests;         // append only
    const halvex::TabKey* active_tab = nullptr;  // as it was when the queue was last applied
    std::uint64_t now_ms = 0;                      // wall clock at the frame's start; 0 before the epoch
    const std::string* recording = nullptr;        // the connection being recorded
    hvx_core::SecretStore& secrets;                // the process-wide store
    const std::filesystem::path* project_dir = nullptr;  // the project file's folder; none without a file
    bool narrow = false;                                 // the window's content is narrower than 960 points
    // The desktop's file chooser; none where the shell has none (tests). A plug-in copies it into
    // the worker that runs a dialog.
    const FileChooser* file_chooser = nullptr;
    // The window's path prompts, which ask for a path when the desktop has no portal; none in tests
    // that set none. A plug-in keeps a copy for its dialogs (halvex::files::Host).
    std::shared_ptr<files::PathPrompts> path_prompts = nullptr;

    void request(PluginRequest r) const { requests.push_back(std::move(r)); }
};

// The narrow rule for the window's usable width, rounded to 1/32 point: below 960 points is narrow,
// exactly 960 is wide.
inline bool is_narrow(float usable_width) { return std::round(usable_width * 32.0f) / 32.0f < 960.0f; }

}  // namespace halvex

// What the side panel, the explorer tree, its menus and the stripe ask the application to do. The
// views change no application state themselves: each click becomes one of these, collected in the
// view's own list during the frame and handed to the application's dispatcher afterwards, which
// turns every alternative into the dispatcher action of the same name.
#pragma once

#include "registry/records.hpp"

#include <hvx_core/tab_key.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace halvex::frame {

namespace intent {
// Opens (or selects) the tab of this key.
struct OpenTab {
    TabKey key;
};
// Performs a plug-in's navigation target, on behalf of the plug-in at `plugin` when there is one.
struct Navigate {
    std::optional<std::size_t> plugin;
    NavTarget target;
};
// Hands a command to the plug-in's run_command.
struct RunCommand {
    std::string command;
    std::size_t plugin = 0;
};
// Shows a side section; with `toggle`, hides the panel when that section is already shown.
struct ShowSide {
    bool toggle = false;
    std::uint8_t section = 0;
};
// Opens the command palette with this query.
struct OpenPalette {
    std::string query;
};
// Starts a new connection with that plug-in; without one the user picks the protocol.
struct NewConnection {
    std::optional<std::size_t> plugin;
};
struct Toast {
    std::string title;
    std::string body;
    Glyph glyph;
    std::uint8_t kind = 0;
};
struct OpenProject {};
struct NewProject {};
// Opens or closes an explorer node ("s:" and a site id, "c:" and a connection id).
struct ToggleExpanded {
    std::string node;
};
// Opens the connection's default view.
struct OpenConnection {
    std::string connection;
};
// Opens the project tags page on a tag (when given) and a view (0 tags, 1 pairs, 2 file).
struct OpenTags {
    std::optional<std::string> tag;
    std::uint8_t view = 0;
};
struct NewConnectionInSite {
    std::string site;
};
// Opens the site prompt: renaming that site or, without one, creating a site.
struct SitePrompt {
    std::optional<std::string> site;
};
struct DeleteSite {
    std::string site;
};
struct MoveConnection {
    std::string connection;
    std::string site;
};
// 0 opens the transfer dialog, 1 starts an import, 2 an export.
struct TransferConnections {
    std::uint8_t direction = 0;
};
// Stops the running recording.
struct StopRecording {};
}  // namespace intent

using Intent = std::variant<intent::OpenTab, intent::Navigate, intent::RunCommand, intent::ShowSide,
                            intent::OpenPalette, intent::NewConnection, intent::Toast, intent::OpenProject,
                            intent::NewProject, intent::ToggleExpanded, intent::OpenConnection, intent::OpenTags,
                            intent::NewConnectionInSite, intent::SitePrompt, intent::DeleteSite,
                            intent::MoveConnection, intent::TransferConnections, intent::StopRecording>;

using Intents = std::vector<Intent>;

}  // namespace halvex::frame

// The menu of a demo connection's explorer row: its views and recording while it is up, Browse for
// OPC UA and MQTT, then editing, connecting (or the canned failure's own way out) and deleting.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace halvex::demo {

namespace menu {
// Opens the demo's connection dialog for this connection.
struct Edit {
    bool operator==(const Edit&) const = default;
};
// Hands a command to the demo's command handler.
struct Run {
    std::string command;
    bool operator==(const Run&) const = default;
};
// Connects or disconnects the canned connection.
struct SetState {
    LinkState state = LinkState::NotConnected;
    bool operator==(const SetState&) const = default;
};
}  // namespace menu

// What choosing an item does: a request for the shell, or something for the demo itself.
using MenuChoice = std::variant<halvex::OpenTab, request::ToggleRecording, request::BrowseConnection, menu::Edit,
                                menu::Run, menu::SetState>;

struct MenuItem {
    Glyph icon;
    std::string label;
    MenuChoice choice;
    bool separator_before = false;
    bool destructive = false;
};

// The items for `connection` of a demo of `kind`; `recording` is the connection being recorded.
std::vector<MenuItem> connection_menu_items(const fixture::DemoConnection& connection, ProtocolKind kind,
                                            const std::string* recording);

// Draws the items into the open menu; pushes the shell's requests of a chosen item and returns the
// choice that the demo itself must carry out, if any.
std::optional<MenuChoice> show_connection_menu(tessel_ui::Ui& ui, PluginCtx& ctx, std::span<const MenuItem> items);

}  // namespace halvex::demo

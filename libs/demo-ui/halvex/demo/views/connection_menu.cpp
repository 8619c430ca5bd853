/*
 * Builds the menu of a canned connection and turns a click into an action. connection_menu_items
 * gives each entry the choice it stands for; show_connection_menu draws the entries, passes a
 * shell request to the context and returns any other choice to its caller. Entries depend on fixed
 * connection ids as well as on kind and state, so an id changed in the fixture must be changed
 * here too.
 */
#include <halvex/demo/views/connection_menu.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <type_traits>

namespace halvex::demo {
namespace {

namespace icons = tessel_ui::icons;

struct ViewItem {
    Glyph icon;
    std::string_view label;
    std::string_view tab;
};

// The id can override the kind's usual list: "mbsim" gets a single Simulator entry, and "irr"
// reads "Devices" but opens the same "bus" tab as the other Modbus connections.
std::vector<ViewItem> view_items(const fixture::DemoConnection& c, ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus:
            if (c.id == "mbsim") return {{icons::flask_conical, "Simulator", "sim"}};
            return {{icons::activity, c.id == "irr" ? "Devices" : "Bus", "bus"},
                    {icons::arrow_left_right, "Traffic", "traffic"},
                    {icons::radar, "Scan unit IDs", "scan"}};
        case ProtocolKind::OpcUa:
            return {{icons::list_tree, "Address space", "space"},
                    {icons::server, "Server", "server"},
                    {icons::activity, "Trace", "trace"}};
        case ProtocolKind::Mqtt: break;
    }
    // Built step by step, unlike the lists above, because one entry in the middle is optional.
    std::vector<ViewItem> out{{icons::plug, "Session", "session"}, {icons::rss, "Topics", "topics"}};
    // The telemetry broker carries no Sparkplug traffic.
    if (c.id != "tele") out.push_back({icons::radio_tower, "Sparkplug", "sparkplug"});
    out.push_back({icons::arrow_left_right, "Packets", "packets"});
    out.push_back({icons::list_filter, "Subscriptions", "subs"});
    return out;
}

MenuItem item(Glyph icon, std::string label, MenuChoice choice) {
    // The two flags are separator_before and destructive; callers that need them set them on the
    // returned item.
    return MenuItem{icon, std::move(label), std::move(choice), false, false};
}

// A connection that is not up connects as the bench simulator when it is one ("…sim"), else as a
// plain connection.
LinkState connected_state(std::string_view id) {
    return id.ends_with("sim") ? LinkState::Serving : LinkState::Connected;
}

// The ids are tested before the state, so "gw2", "pal" and "pump" keep their own entry and never
// show Connect or Disconnect, even when live.
MenuItem link_item(const fixture::DemoConnection& c) {
    if (c.id == "gw2") return item(icons::refresh_cw, "Review certificate\u2026", menu::Run{"review:gw2"});
    if (c.id == "pal" || c.id == "pump") return item(icons::refresh_cw, "Retry", menu::Run{"retry:" + c.id});
    if (c.live()) return item(icons::unplug, "Disconnect", menu::SetState{LinkState::NotConnected});
    return item(icons::plug, "Connect", menu::SetState{connected_state(c.id)});
}

}  // namespace

// A connection that is not live gets just Edit, the link entry and Delete. A live "irr" gets
// seven: three views, recording and those same three, with no Browse because it is Modbus.
std::vector<MenuItem> connection_menu_items(const fixture::DemoConnection& c, ProtocolKind kind,
                                            const std::string* recording) {
    std::vector<MenuItem> out;
    if (c.live()) {
        for (const auto& view : view_items(c, kind))
            out.push_back(item(view.icon, std::string(view.label),
                               halvex::OpenTab{TabKey::with_target(std::string(view.tab), c.id)}));
        // A null `recording` counts as no recording, so the entry then offers to start one.
        const bool recorded = recording && *recording == c.id;
        out.push_back(item(icons::circle_dot, recorded ? "Stop recording" : "Record this connection",
                           request::ToggleRecording{c.id}));
        if (kind != ProtocolKind::Modbus)
            out.push_back(item(icons::list_tree, "Browse", request::BrowseConnection{c.id}));
    }
    auto edit = item(icons::pencil, "Edit connection\u2026", menu::Edit{});
    edit.separator_before = true;
    out.push_back(std::move(edit));
    out.push_back(link_item(c));
    auto remove = item(icons::trash_2, "Delete connection", menu::Run{"delete:" + c.id});
    remove.separator_before = true;
    remove.destructive = true;
    out.push_back(std::move(remove));
    return out;
}

std::optional<MenuChoice> show_connection_menu(tessel_ui::Ui& ui, PluginCtx& ctx, std::span<const MenuItem> items) {
    // The loop runs on after a hit so that the remaining entries are still drawn in this pass.
    std::optional<MenuChoice> chosen;
    for (const auto& entry : items) {
        if (entry.separator_before) tessel_ui::widgets::separator(ui);
        constexpr std::uint8_t icon_column = 2;
        if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(ui, entry.icon, entry.label, std::nullopt,
                                                                   entry.destructive, true, icon_column)))
            chosen = entry.choice;
    }
    if (!chosen) return std::nullopt;
    return std::visit(
        [&](const auto& choice) -> std::optional<MenuChoice> {
            // The type of the choice decides at compile time: one that can construct a
            // PluginRequest goes to the context, and the others are returned. A new MenuChoice
            // alternative is sorted the same way without a change here.
            if constexpr (std::is_constructible_v<PluginRequest, decltype(choice)>) {
                ctx.request(choice);
                return std::nullopt;
            } else {
                return choice;
            }
        },
        *chosen);
}

}  // namespace halvex::demo

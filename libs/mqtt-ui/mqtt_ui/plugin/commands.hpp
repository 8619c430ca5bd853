// The MQTT plug-in's command texts, as the palette, menus and links address it: a name, ":" and an
// argument; commands with two parts split the argument again at its first ":". Reading a text is
// kept apart from running it so that every text's meaning can be checked on its own.
#pragma once

#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/notation.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace mqtt_ui::plugin::commands {

struct OpenMap {
    std::string name;
};
struct StartSimulator {};
// A workspace tab of a connection, with what it should show first (a subscription number, a topic
// or an edge node).
struct OpenTab {
    std::string id;
    WorkspaceTab tab = WorkspaceTab::Session;
    std::optional<std::string> focus;
    friend bool operator==(const OpenTab&, const OpenTab&) = default;
};
struct Edit {
    std::string id;
};
struct Delete {
    std::string id;
};
struct Record {
    std::string id;
};
struct Connect {
    std::string id;
};
struct Publish {
    std::string id;
};
// "rebirth:{id}:{group}/{node}", or "rebirth:{id}:{node}" for the first group with such a node
// (Sparkplug ids hold no "/").
struct Rebirth {
    std::string id;
    std::string node;
    std::optional<std::string> group;
    friend bool operator==(const Rebirth&, const Rebirth&) = default;
};
struct Discover {};
struct Disconnect {
    std::string id;
};

using Command = std::variant<OpenMap, StartSimulator, OpenTab, Edit, Delete, Record, Connect, Publish, Rebirth,
                             Discover, Disconnect>;

// The command a text names; none for an unknown name, a missing second part or an unknown tab.
std::optional<Command> parse(std::string_view text);

// A subscription number: decimal digits after an optional "+", at most 4294967295.
std::optional<std::uint32_t> subscription_number(std::string_view text);
// The filter of "0:{filter}", which names a subscription that has no number (MQTT 3.1.1 has none,
// MQTT 5 numbers start at 1); none for any other text or an empty filter.
std::optional<std::string_view> unnumbered_filter(std::string_view text);

// "Decoded", "Text", "Hex": the payload notations by id, and the value each sets.
std::optional<PayloadNotation> notation_value(std::string_view id);

}  // namespace mqtt_ui::plugin::commands

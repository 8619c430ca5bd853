// Reading the MQTT plug-in's command texts. See commands.hpp.
#include <mqtt_ui/plugin/commands.hpp>

#include <charconv>

namespace mqtt_ui::plugin::commands {
namespace {

// The argument's two parts split at its first ":"; none without one.
std::optional<std::pair<std::string, std::string>> two_parts(std::string_view arg) {
    // Only the first ":" splits, so a topic or filter may hold more of them: "c1:a:b" gives "c1"
    // and "a:b". Either part may be empty.
    const auto colon = arg.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return std::pair{std::string(arg.substr(0, colon)), std::string(arg.substr(colon + 1))};
}

}  // namespace

// One leading "+" is dropped and a digit must follow, so "+7" gives 7, while "++7", "-7" and "+"
// give none. "0" is accepted and gives 0.
std::optional<std::uint32_t> subscription_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: from_chars reports 4294967296 through ec, but reads "12a" as 12
    // without an error and only end shows the rest.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The result is a view into the argument, so it must not outlive that text. "0:a/b" gives "a/b".
std::optional<std::string_view> unnumbered_filter(std::string_view text) {
    if (!text.starts_with("0:") || text.size() == 2) return std::nullopt;
    return text.substr(2);
}

// The ids are matched exactly, in lower case: "Hex" gives none.
std::optional<PayloadNotation> notation_value(std::string_view id) {
    if (id == "decoded") return PayloadNotation::Decoded;
    if (id == "text") return PayloadNotation::Text;
    if (id == "hex") return PayloadNotation::Hex;
    return std::nullopt;
}

// Without a ":" the whole text is the name and the argument is empty, so "edit" alone still
// parses, as an Edit with an empty id. Whether an id exists is left to the code that runs the
// command.
std::optional<Command> parse(std::string_view text) {
    const auto colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const std::string_view arg = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
    const std::string id(arg);
    if (name == "map") return OpenMap{id};
    // "sim-start" is the name the home page's simulator button has always sent.
    if (name == "sim" || name == "sim-start") return StartSimulator{};
    if (name == "edit") return Edit{id};
    if (name == "delete") return Delete{id};
    if (name == "record") return Record{id};
    if (name == "connect") return Connect{id};
    if (name == "session") return OpenTab{id, WorkspaceTab::Session, std::nullopt};
    if (name == "publish") return Publish{id};
    if (name == "discover") return Discover{};
    if (name == "disconnect") return Disconnect{id};
    // Every name that gets past this line needs two parts, so a new command with a single argument
    // belongs above it.
    if (name != "subs" && name != "open" && name != "topic" && name != "rebirth" && name != "sparkplug") return std::nullopt;
    auto parts = two_parts(arg);
    if (!parts) return std::nullopt;
    auto& [conn, rest] = *parts;
    if (name == "subs") {
        // The focus keeps its "0:" prefix: "subs:c1:0:a/b" opens c1 with focus "0:a/b", which
        // tells a filter from a number.
        if (unnumbered_filter(rest)) return OpenTab{conn, WorkspaceTab::Subs, rest};
        const auto number = subscription_number(rest);
        // Going through the number gives one spelling, so "+07" becomes "7". A text that is no
        // number still opens the tab, with no focus.
        return OpenTab{conn, WorkspaceTab::Subs, number ? std::optional(std::to_string(*number)) : std::nullopt};
    }
    if (name == "open") {
        const auto tab = tab_from_name(rest);
        if (!tab) return std::nullopt;
        return OpenTab{conn, *tab, std::nullopt};
    }
    if (name == "topic") return OpenTab{conn, WorkspaceTab::Topics, rest};
    if (name == "sparkplug") return OpenTab{conn, WorkspaceTab::Sparkplug, rest};
    // The group comes first in the text but last in Rebirth: "rebirth:c1:g/n" gives node "n" and
    // group "g".
    if (const auto slash = rest.find('/'); slash != std::string::npos) return Rebirth{conn, rest.substr(slash + 1), rest.substr(0, slash)};
    return Rebirth{conn, rest, std::nullopt};
}

}  // namespace mqtt_ui::plugin::commands
